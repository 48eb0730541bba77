#include "MacsimRoot.h"

#include <cstdlib>
#include <vector>

namespace macsim {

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
    std::string folded;
    if (!NormalizeMacPath(root, folded))
        folded = "/";  // a relative MACSIM_ROOT is taken from the host's "/"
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
