#include "InstallLock.h"

#include "Folders.h"
#include "Posix.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

constexpr char kLockName[] = "WYNInstallation.lock";
constexpr char kNotPlain[] = "it is not a plain file";
// Where the system keeps it. FSFindFolder says no path with its failure, and the box names
// the folder that could not be used.
constexpr char kTemporaryItems[] = "/private/tmp/TemporaryItems";

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The temporary items folder, made when missing; false, with the path as far as known, when
// it cannot be had.
bool TemporaryItems(std::string& folder)
{
    FSRef ref;
    UInt8 path[1040] = "";
    const OSErr found = FSFindFolder(kOnSystemDisk, kTemporaryFolderType, kCreateFolder, &ref);
    // A folder that is not one (dirNFErr) still has its place.
    const bool placed = (found == noErr || found == dirNFErr) && FSRefMakePath(&ref, path, sizeof path) == noErr;
    folder = placed ? reinterpret_cast<const char*>(path) : kTemporaryItems;
    return found == noErr && placed;
}

// Why the folder could not be had: the first step of its path that is no folder, as the
// user would go to mend it, and what it is.
void WhyNoFolder(const std::string& folder, std::string& place, std::string& cause)
{
    place = folder;
    cause = "it cannot be used";
    for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string step = folder.substr(0, end);
        struct stat named {}, target {};
        if (macsim::lstat(step.c_str(), &named) != 0) {
            place = step;
            cause = std::strerror(errno);
            return;
        }
        const bool reached = macsim::stat(step.c_str(), &target) == 0;
        if (S_ISLNK(named.st_mode) && !reached) {
            place = step;
            cause = "it is a link that leads to no folder";
            return;
        }
        if (!reached || !S_ISDIR(target.st_mode)) {
            place = step;
            cause = reached ? "it is not a folder" : std::strerror(errno);
            return;
        }
        if (end == std::string::npos)
            return;
    }
}

}  // namespace

std::string InstallLock::LockFile()
{
    std::string folder;
    if (!TemporaryItems(folder)) {
        errno = ENOENT;
        return std::string();
    }
    return folder + "/" + kLockName;
}

bool InstallLock::Refuse(const std::string& place, bool folder, const std::string& cause, bool busy)
{
    m_busy = busy;
    m_refused = place;
    m_refusedFolder = folder;
    m_cause = cause;
    return false;
}

bool InstallLock::Take()
{
    if (Held())
        return true;
    std::string folder;
    if (!TemporaryItems(folder)) {
        std::string place, cause;
        WhyNoFolder(folder, place, cause);
        return Refuse(place, true, cause);
    }
    const std::string file = folder + "/" + kLockName;
    // A holder removes the file as it lets go, so the file opened may be gone, or another
    // in its place, by the time its lock is had: only a lock on the file the name still
    // names counts.
    for (;;) {
        // Without blocking: a pipe at the name would hold the open until a writer came.
        const int fd = macsim::open(file.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        struct stat held {}, named {};
        if (fd < 0) {
            // A link (refused by O_NOFOLLOW) or a folder: said as what it is, not as the
            // open's errno.
            const int cause = errno;
            const bool other = macsim::lstat(file.c_str(), &named) == 0 && !S_ISREG(named.st_mode);
            return Refuse(file, false, other ? kNotPlain : std::strerror(cause));
        }
        const bool plain = ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode);
        if (!plain) {
            const std::string cause = held.st_mode ? kNotPlain : std::strerror(errno);
            macsim::close(fd);
            return Refuse(file, false, cause);
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int cause = errno;
            macsim::close(fd);
            return Refuse(file, false, std::strerror(cause), cause == EWOULDBLOCK);
        }
        const bool looked = macsim::stat(file.c_str(), &named) == 0;
        const int cause = errno;
        if (looked && SameFile(held, named)) {
            m_fd = fd;
            m_file = file;
            m_busy = false;
            m_refused.clear();
            m_cause.clear();
            return true;
        }
        macsim::close(fd);
        // Gone or replaced: the next open finds what is there now.
        if (!looked && cause != ENOENT)
            return Refuse(file, false, std::strerror(cause));
    }
}

void InstallLock::Release()
{
    if (m_fd < 0)
        return;
    // Removed while still held, so no other run locks the file after it is let go and
    // before it is gone. Only while the name still names the file held: one removed from
    // under this run may have been replaced by a user's file or by the lock file of
    // another run, which must stay, or a third run would take the lock beside that one.
    struct stat held {}, named {};
    if (::fstat(m_fd, &held) == 0 && macsim::lstat(m_file.c_str(), &named) == 0 && SameFile(held, named))
        macsim::unlink(m_file.c_str());
    macsim::close(m_fd);
    m_fd = -1;
    m_file.clear();
}
