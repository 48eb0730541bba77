/*
 * Joins a relative configuration path under a root one component at a time, refusing unsafe paths
 * and any existing component that is a symbolic link.
 */
#include "SafePath.h"

#include "InstallPaths.h"
#include "Posix.h"

#include <string>
#include <sys/stat.h>

bool JoinUnder(const WYNString& root, const char* relative, WYNString& out)
{
    std::string path;
    if (root.IsEmpty() || !root.ToString(path) || IsUnsafeRelativePath(relative))
        return false;
    // Trailing separators go, but a root of "/" stays whole.
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    std::string rest = relative;
    for (char& c : rest)
        c = c == '\\' ? '/' : c;
    size_t start = 0;
    while (start < rest.size()) {
        size_t end = rest.find('/', start);
        if (end == std::string::npos)
            end = rest.size();
        const std::string component = rest.substr(start, end - start);
        start = end + 1;
        // Empty and "." components add nothing: "a//./b" joins as root/a/b.
        if (component.empty() || component == ".")
            continue;
        path += (path == "/" ? "" : "/") + component;
        struct stat st;
        // lstat sees the link itself; a component that does not exist yet passes.
        if (macsim::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            return false;
    }
    WYNString joined;
    if (!joined.SetFromSBCS(path.c_str()))
        return false;
    out = joined;
    return true;
}
