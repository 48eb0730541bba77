/*
 * Reads and writes a preferences user's login items as a line-based text file. Paths are escaped
 * on the way out and unescaped on the way in, so a path holding CR or LF stays on one line. A
 * write goes to a ".new" file beside the target, and only a complete, closed file is renamed over
 * the old one.
 */
#include "LoginItems.h"

#include "Folders.h"
#include "Posix.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace macsim {
namespace {

const char kHeader[] = "AutoLaunchedApplicationDictionary";

std::string Escape(const std::string& path)
{
    std::string out;
    for (char c : path) {
        if (c == '%')
            out += "%25";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

// Only the three sequences Escape writes are decoded; any other '%' text, such as "%41", is kept
// as it stands.
std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 3, "%25") == 0)
            out += '%', i += 2;
        else if (text.compare(i, 3, "%0D") == 0)
            out += '\r', i += 2;
        else if (text.compare(i, 3, "%0A") == 0)
            out += '\n', i += 2;
        else
            out += text[i];
    }
    return out;
}

// Creates the folders above path (0755 under the umask).
void MakeParents(const std::string& path)
{
    // Starting at 1 skips the leading slash, so "/a/b/f" makes "/a" and then "/a/b". Results are
    // not checked; a folder that already exists fails harmlessly, and fopen reports a real
    // problem.
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        macsim::mkdir(path.substr(0, at).c_str());
}

}  // namespace

std::string LoginItemsPath(PreferencesUser user)
{
    if (user == kCFPreferencesCurrentUser)
        return HomeFolder() + "/Library/Preferences/loginwindow.prefs";
    if (user == kCFPreferencesAnyUser)
        return "/Library/Preferences/loginwindow.prefs";
    return std::string();
}

bool ReadLoginItems(PreferencesUser user, std::vector<LoginItem>& items)
{
    items.clear();
    std::string path = LoginItemsPath(user);
    if (path.empty())
        return false;
    FILE* file = macsim::fopen(path.c_str(), "r");
    if (!file)
        return errno == ENOENT;
    std::string line;
    for (int c;;) {
        c = std::getc(file);
        // A line is tested when LF or end of file is reached, so a last line without LF is still
        // read.
        if (c != EOF && c != '\n') {
            line += char(c);
            continue;
        }
        const char kHide[] = "Hide=", kPath[] = "\tPath=";
        // In "Hide=1\tPath=/x" the digit is at 5, "\tPath=" fills 6 to 11 and the path starts at
        // 12. The header line and any other line fail this test and are dropped.
        if (line.size() >= 12 && line.compare(0, 5, kHide) == 0 &&
            (line[5] == '0' || line[5] == '1') && line.compare(6, 6, kPath) == 0) {
            LoginItem item;
            item.hide = line[5] == '1';
            item.path = Unescape(line.substr(12));
            items.push_back(item);
        }
        line.clear();
        if (c == EOF)
            break;
    }
    bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

bool WriteLoginItems(PreferencesUser user, const std::vector<LoginItem>& items)
{
    std::string path = LoginItemsPath(user);
    if (path.empty())
        return false;
    MakeParents(path);
    std::string temp = path + ".new";
    FILE* file = macsim::fopen(temp.c_str(), "w");
    if (!file)
        return false;
    bool ok = std::fprintf(file, "%s\n", kHeader) > 0;
    for (const LoginItem& item : items)
        ok = ok && std::fprintf(file, "Hide=%d\tPath=%s\n", item.hide ? 1 : 0,
                                Escape(item.path).c_str()) > 0;
    // fclose is evaluated first, so the file is closed even after a failed write.
    ok = std::fclose(file) == 0 && ok;
    if (!ok || macsim::rename(temp.c_str(), path.c_str()) != 0) {
        macsim::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace macsim
