#include "MacsimRoot.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace macsim {

namespace {

// The folded host folder a MACSIM_ROOT value names: a relative value is a folder below the
// current one. A relative root with no current folder to stand on (it was removed) could
// only be guessed, so the program stops there.
std::string RootFolder(const std::string& value)
{
    std::string absolute = value;
    if (value.front() != '/') {
        char here[PATH_MAX];
        if (!getcwd(here, sizeof here)) {
            std::fprintf(stderr, "MACSIM_ROOT \"%s\" is relative, and the current folder it would be found "
                                 "from cannot be read.\n", value.c_str());
            std::_Exit(2);
        }
        absolute = std::string(here) + "/" + value;
    }
    std::string folded;
    NormalizeMacPath(absolute, folded);
    return folded;
}

// A relative MACSIM_ROOT is made absolute once, from the folder the program starts in, so
// the root stays where it was when the program changes folder, and the programs it starts
// inherit the same root.
const bool gRootMadeAbsolute = [] {
    const char* env = std::getenv("MACSIM_ROOT");
    if (env && *env && *env != '/')
        setenv("MACSIM_ROOT", RootFolder(env).c_str(), 1);
    return true;
}();

}  // namespace

const std::string& Root()
{
    // Every path lookup asks: the folded form is kept while the variable stays the same.
    thread_local std::string lastValue, lastRoot;
    thread_local bool known = false;
    const char* env = std::getenv("MACSIM_ROOT");
    const char* value = (env && *env) ? env : "/";
    if (known && lastValue == value)
        return lastRoot;
    std::string root = value;
    const std::string folded = RootFolder(root);
    lastValue = std::move(root);
    lastRoot = folded == "/" ? "" : folded;
    known = true;
    return lastRoot;
}

bool NormalizeMacPath(std::string_view macPath, std::string& out)
{
    if (macPath.empty() || macPath.front() != '/' || macPath.find('\0') != std::string_view::npos)
        return false;
    std::vector<std::string_view> parts;
    ForEachPathPart(macPath, [&](std::string_view part) {
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        return true;
    });
    std::string folded;
    for (std::string_view part : parts) {
        folded += '/';
        folded += part;
    }
    out = folded.empty() ? "/" : folded;
    return true;
}

bool HostPath(std::string_view macPath, std::string& hostPath)
{
    std::string folded;
    if (!NormalizeMacPath(macPath, folded))
        return false;
    std::string root = Root();
    hostPath = root.empty() ? folded : (folded == "/" ? root : root + folded);
    return true;
}

bool MacPathFromHost(std::string_view hostPath, std::string& macPath)
{
    std::string folded;
    if (!NormalizeMacPath(hostPath, folded))
        return false;
    std::string root = Root();
    if (root.empty()) {
        macPath = folded;
        return true;
    }
    if (folded == root) {
        macPath = "/";
        return true;
    }
    if (folded.size() > root.size() && folded.compare(0, root.size(), root) == 0 &&
        folded[root.size()] == '/') {
        macPath = folded.substr(root.size());
        return true;
    }
    return false;
}

}  // namespace macsim
