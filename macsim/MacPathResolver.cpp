#include "MacPathResolver.h"

#include "FileSidecar.h"
#include "Files.h"
#include "FolderIndex.h"
#include "MacsimRoot.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace macsim {
namespace {

std::atomic<bool> gCaseSensitive{false};
constexpr int kMaxLinkHops = 40;

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Puts a path's components before those pending, dropping empty ones and ".". pending is a
// stack: its next component is its last.
void PushComponents(std::string_view path, std::vector<std::string>& pending)
{
    const size_t before = pending.size();
    ForEachPathPart(path, [&](std::string_view part) {
        if (!part.empty() && part != ".")
            pending.emplace_back(part);
        return true;
    });
    std::reverse(pending.begin() + std::ptrdiff_t(before), pending.end());
}

std::string JoinMac(const std::vector<std::string>& parts)
{
    std::string mac;
    for (const std::string& p : parts)
        mac += "/" + p;
    return mac.empty() ? "/" : mac;
}

}  // namespace

void SetCaseSensitiveLookup(bool caseSensitive) { gCaseSensitive = caseSensitive; }

bool CaseSensitiveLookup() { return gCaseSensitive; }

std::string FoldedAsTheVolumeCompares(std::string name)
{
    if (!gCaseSensitive)
        for (char& c : name)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
    return name;
}

std::string HostOfResolved(const std::string& mac)
{
    std::string root = Root();
    if (root.empty())
        return mac;
    return mac == "/" ? root : root + mac;
}

namespace {

// FindEntry within one lookup of a path: drained is as FolderIndex::Find has it.
int FindIn(const std::string& hostDir, std::string_view name, std::string& actual, struct stat* st,
           const struct stat* folder, bool* drained)
{
    if (IsSidecarName(name))
        return ENOENT;
    struct stat local;
    if (!st)
        st = &local;
    // Once this lookup has taken the index's notices (an earlier component was not spelled
    // as on disk), a folder already indexed, whose identity the caller has just seen,
    // answers from its index before any look at the name as given: a failed host lookup
    // searches the folder on disk and costs more than the rest of a component together.
    // Before that, the name as given is tried first, so exact paths cost no more than
    // one host lookup per component.
    if (folder && drained && *drained && !gCaseSensitive) {
        switch (FolderIndex::Get().Find(hostDir, folder, name, actual, true, drained)) {
        case FolderIndex::Answer::Missing:
            return ENOENT;
        case FolderIndex::Answer::Found:
            if (::lstat((hostDir + "/" + actual).c_str(), st) == 0)
                return 0;
            FolderIndex::Get().Forget(hostDir);  // gone since: look again below
            break;
        case FolderIndex::Answer::Unknown:
            break;
        }
    }
    std::string exact = hostDir + "/" + std::string(name);
    if (::lstat(exact.c_str(), st) == 0) {
        actual = std::string(name);
        return 0;
    }
    int err = errno;
    if (err != ENOENT || gCaseSensitive)
        return err;
    switch (FolderIndex::Get().Find(hostDir, folder, name, actual, false, drained)) {
    case FolderIndex::Answer::Missing:
        return ENOENT;
    case FolderIndex::Answer::Found:
        if (::lstat((hostDir + "/" + actual).c_str(), st) == 0)
            return 0;
        FolderIndex::Get().Forget(hostDir);  // gone since: read the folder itself
        break;
    case FolderIndex::Answer::Unknown:
        break;
    }
    DIR* dir = ::opendir(hostDir.empty() ? "/" : hostDir.c_str());
    if (!dir)
        return errno;
    bool found = false;
    std::string best;
    while (struct dirent* entry = ::readdir(dir)) {
        std::string_view entryName = entry->d_name;
        if (EqualNoCase(entryName, name) && !IsSidecarName(entryName) &&
            (!found || entryName < best)) {
            best = std::string(entryName);
            found = true;
        }
    }
    ::closedir(dir);
    if (!found)
        return ENOENT;
    if (::lstat((hostDir + "/" + best).c_str(), st) != 0)
        return errno;
    actual = best;
    return 0;
}

}  // namespace

int FindEntry(const std::string& hostDir, std::string_view name, std::string& actual,
              struct stat* st, const struct stat* folder)
{
    return FindIn(hostDir, name, actual, st, folder, nullptr);
}

namespace {

// Answers a path from the name indexes and one look at the item, when they can tell: no
// "..", no link on the way, every folder on it indexed (and so kept by its notices, which
// see changes made outside macsim too). False leaves the path to the walk below, which
// looks at each component on disk: for a name straight under the root that is one look,
// cheaper than taking the notices first.
bool QuickResolve(std::string_view macPath, LeafLink leaf, const std::string& root, ResolvedPath& out)
{
    size_t count = 0;
    std::string_view leafName;
    const bool plain = ForEachPathPart(macPath, [&](std::string_view part) {
        if (part == ".." || part.size() > kMaxMacName)
            return false;
        if (!part.empty() && part != ".") {
            ++count;
            leafName = part;
        }
        return true;
    });
    if (!plain || count < 2 || IsSidecarName(leafName))
        return false;
    std::shared_ptr<const FolderIndex::Handle> at;
    const FolderIndex::Answer answer =
        FolderIndex::Get().Spell(root, macPath, count, gCaseSensitive, out.mac, at);
    struct stat st;
    const bool exists = answer == FolderIndex::Answer::Found;
    if (answer == FolderIndex::Answer::Unknown || !at ||
        (exists && (::fstatat(at->fd, out.mac.c_str() + 1, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
                    (S_ISLNK(st.st_mode) && leaf == LeafLink::Follow)))) {
        out.mac.clear();
        return false;
    }
    out.host = root + out.mac;
    out.exists = exists;
    out.statKnown = exists;
    if (exists)
        out.st = st;
    return true;
}

}  // namespace

int ResolveMacPath(std::string_view macPath, LeafLink leaf, ResolvedPath& out)
{
    if (macPath.empty() || macPath.find('\0') != std::string_view::npos)
        return EINVAL;
    if (macPath.size() > kMaxMacPath)
        return ENAMETOOLONG;
    const std::string& root = Root();
    if (QuickResolve(macPath, leaf, root, out))
        return 0;
    std::vector<std::string> pending;
    pending.reserve(8);
    PushComponents(macPath, pending);
    std::vector<std::string> resolved;
    std::string host = root;  // host path of the components resolved so far
    struct stat hostSt;       // its stat data, when known
    bool hostStKnown = false;
    bool exists = true;
    bool drained = false;  // the index's notices taken: once serves the whole path
    int hops = 0;
    while (!pending.empty()) {
        std::string part = std::move(pending.back());
        pending.pop_back();
        if (part == "..") {
            if (!resolved.empty()) {
                host.resize(host.size() - resolved.back().size() - 1);
                resolved.pop_back();
            }
            hostStKnown = false;
            continue;
        }
        if (part.size() > kMaxMacName)
            return ENAMETOOLONG;
        bool last = pending.empty();
        std::string actual;
        struct stat st;
        int err = FindIn(host, part, actual, &st, hostStKnown ? &hostSt : nullptr, &drained);
        if (err == ENOENT && last) {
            resolved.push_back(part);
            exists = false;
            break;
        }
        if (err)
            return err;
        if (S_ISLNK(st.st_mode) && (!last || leaf == LeafLink::Follow)) {
            if (++hops > kMaxLinkHops)
                return ELOOP;
            std::string linkHost = host + "/" + actual;
            std::string target(size_t(st.st_size > 0 ? st.st_size : 0) + 256, '\0');
            ssize_t n = ::readlink(linkHost.c_str(), target.data(), target.size());
            if (n < 0)
                return errno;
            target.resize(size_t(n));
            if (!target.empty() && target.front() == '/') {
                resolved.clear();
                host = root;
                hostStKnown = false;
            }
            PushComponents(target, pending);
            continue;
        }
        if (!last && !S_ISDIR(st.st_mode))
            return ENOTDIR;
        host += "/" + actual;
        resolved.push_back(std::move(actual));
        hostSt = st;
        hostStKnown = true;
    }
    out.mac = JoinMac(resolved);
    if (out.mac.size() > kMaxMacPath)
        return ENAMETOOLONG;
    out.host = HostOfResolved(out.mac);
    out.exists = exists;
    out.statKnown = exists && hostStKnown && !resolved.empty();
    if (out.statKnown)
        out.st = hostSt;
    return 0;
}

}  // namespace macsim
