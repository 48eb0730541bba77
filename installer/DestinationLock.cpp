#include "DestinationLock.h"

#include "Folders.h"
#include "MacPathResolver.h"
#include "Posix.h"
#include "WYNSystemFolders.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

constexpr char kLockPrefix[] = "WYNDestination-";

// The folder as the volume finds it: the part that can be looked up resolved (links
// followed, names spelled as on disk), the rest appended as given. Two runs may both be
// about to make the folder, so a missing one must name its lock as it will once made.
// Empty, with errno, for a path that is no path at all.
std::string FolderAsFound(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    std::string rest;
    for (;;) {
        macsim::ResolvedPath resolved;
        const int err = macsim::ResolveMacPath(path, macsim::LeafLink::Follow, resolved);
        if (err == 0)
            return resolved.mac == "/" && !rest.empty() ? rest : resolved.mac + rest;
        const size_t slash = path.find_last_of('/');
        if (err == EINVAL || slash == std::string::npos) {
            errno = err;
            return std::string();
        }
        rest = path.substr(slash) + rest;
        path.resize(std::max<size_t>(slash, 1));
    }
}

// FNV-1a: the same name in every build, and short enough for a file name.
uint64_t NameHash(const std::string& text)
{
    uint64_t hash = 14695981039346656037ULL;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    return hash;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

std::string DestinationLock::LockFileOf(const std::string& destination)
{
    const std::string folder = FolderAsFound(destination);
    char temp[1040] = "";
    if (folder.empty() || !GetAPath(kTemporaryFolderType, sizeof temp, temp)) {
        if (!folder.empty())
            errno = ENOENT;
        return std::string();
    }
    char name[sizeof kLockPrefix + 16];
    std::snprintf(name, sizeof name, "%s%016llx", kLockPrefix,
                  static_cast<unsigned long long>(NameHash(macsim::FoldedAsTheVolumeCompares(folder))));
    return std::string(temp) + "/" + name;
}

bool DestinationLock::Take(const std::string& destination)
{
    const std::string file = LockFileOf(destination);
    if (file.empty()) {
        const int cause = errno;
        Release();
        errno = cause;
        return false;
    }
    if (Held() && file == m_file)
        return true;
    Release();
    // A holder removes the file as it lets go, so the file opened may be gone, or another
    // in its place, by the time its lock is had: only a lock on the file the name still
    // names counts.
    for (;;) {
        const int fd = macsim::open(file.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int cause = errno;
            macsim::close(fd);
            errno = cause;
            return false;
        }
        struct stat held, named;
        const bool looked = ::fstat(fd, &held) == 0 && macsim::stat(file.c_str(), &named) == 0;
        const int cause = errno;
        if (looked && SameFile(held, named)) {
            m_fd = fd;
            m_file = file;
            return true;
        }
        macsim::close(fd);
        // Gone or replaced: the next open finds what is there now.
        if (!looked && cause != ENOENT) {
            errno = cause;
            return false;
        }
    }
}

void DestinationLock::Release()
{
    if (m_fd < 0)
        return;
    // Removed while still held, so no other run locks the file after it is let go and
    // before it is gone.
    macsim::unlink(m_file.c_str());
    macsim::close(m_fd);
    m_fd = -1;
    m_file.clear();
}
