/*
 * Appends one tab-separated, escaped line per act to the host file named by MACSIM_JOURNAL. It
 * does nothing when that variable is unset or empty.
 */
#include "Journal.h"

#include "FileChanges.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace macsim {

void JournalAct(const std::vector<std::string>& fields)
{
    const char* path = std::getenv("MACSIM_JOURNAL");
    if (!path || !*path)
        return;
    std::string line;
    for (const std::string& field : fields) {
        if (!line.empty())
            line += '\t';
        for (char c : field) {
            // Escaping the backslash as well keeps the line unambiguous: a field holding a tab
            // becomes \t, while one holding a backslash followed by t becomes \\t.
            if (c == '\t')
                line += "\\t";
            else if (c == '\n')
                line += "\\n";
            else if (c == '\\')
                line += "\\\\";
            else
                line += c;
        }
    }
    line += '\n';
    int fd = host::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return;
    ssize_t n;
    // The whole line goes out in one write, which is retried only on EINTR.
    do
        n = host::write(fd, line.data(), line.size());
    while (n < 0 && errno == EINTR);
    ::close(fd);
}

}  // namespace macsim
