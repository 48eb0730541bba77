// Finds the host entry a simulated path names, the way the Mac's file system would: each
// component is looked up exactly first and then without regard to ASCII letter case;
// symbolic links are followed inside the simulated volume (an absolute target is a
// simulated path, never a host one), so no lookup leaves MACSIM_ROOT.
#pragma once

#include <string>
#include <string_view>
#include <sys/stat.h>

namespace macsim {

// Longest simulated path and name accepted; longer ones are refused, never cut.
constexpr size_t kMaxMacPath = 1024;
constexpr size_t kMaxMacName = 255;

enum class LeafLink { Follow, Keep };

struct ResolvedPath {
    std::string mac;   // normalised, spelled as on disk, no links
    std::string host;  // the host path of mac
    bool exists = false;
    bool statKnown = false;  // st holds the last component's lstat data, taken on the way
    struct stat st {};
};

// Resolves a simulated path (a relative one is taken from "/"). A missing last component
// is allowed (exists false, spelled as given) when its folder exists. Answers 0 or an
// errno value: ENOENT, ENOTDIR, ELOOP, ENAMETOOLONG, EINVAL (empty or holding NUL).
int ResolveMacPath(std::string_view macPath, LeafLink leaf, ResolvedPath& out);

// The host path of an already resolved simulated path.
std::string HostOfResolved(const std::string& mac);

// The name of an entry of a host folder: name itself when present, else (unless lookups
// are case-sensitive) the first entry in byte order equal to it without regard to ASCII
// case. Answers 0 or an errno value (ENOENT, ENOTDIR, EACCES...); st, when given, gets
// the entry's lstat data. hostDir "" stands for the host's "/". folder, when the caller
// has it, is the folder's own stat data.
int FindEntry(const std::string& hostDir, std::string_view name, std::string& actual,
              struct stat* st = nullptr, const struct stat* folder = nullptr);

bool CaseSensitiveLookup();

// A name or path as the volume compares it: without ASCII letter case unless lookups keep it.
std::string FoldedAsTheVolumeCompares(std::string name);

}  // namespace macsim
