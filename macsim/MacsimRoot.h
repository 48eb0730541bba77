// The simulated startup volume: every absolute path of the simulated Mac ("/Applications",
// "/Volumes/CD1") lives on the host under one root folder, MACSIM_ROOT ("/" when unset;
// a relative value is taken from the folder the program starts in).
// Everything in macsim that touches the host file system maps its paths through here.
#pragma once

#include <string>
#include <string_view>

namespace macsim {

// The host folder standing for "/", without a trailing slash ("" for the host's own "/").
// Read from MACSIM_ROOT on every call, so a test may point it elsewhere between runs; the
// answer is the calling thread's own and holds until its next call. A relative MACSIM_ROOT
// names a folder below the current one; the value a program starts with is made absolute
// (in its environment too) before main, from the folder it started in.
const std::string& Root();

// Folds an absolute simulated path into its plain form: repeated slashes folded, "."
// dropped, ".." removes the component before it and never climbs above "/". Answers false
// (and leaves out alone) for an empty or relative path or one holding a NUL.
bool NormalizeMacPath(std::string_view macPath, std::string& out);

// Calls each(part) for the parts of path between its slashes, empty ones included, until
// each answers false; false when it did.
template <typename Each>
bool ForEachPathPart(std::string_view path, Each&& each)
{
    for (size_t pos = 0; pos < path.size();) {
        size_t next = path.find('/', pos);
        if (next == std::string_view::npos)
            next = path.size();
        if (!each(path.substr(pos, next - pos)))
            return false;
        pos = next + 1;
    }
    return true;
}

// The host path of an absolute simulated path; false where NormalizeMacPath refuses.
bool HostPath(std::string_view macPath, std::string& hostPath);

// The simulated path of a host path that lies inside the root; false when it lies outside.
bool MacPathFromHost(std::string_view hostPath, std::string& macPath);

}  // namespace macsim
