#include "InstallLock.h"

#include "Folders.h"
#include "Posix.h"
#include "WYNSystemFolders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

constexpr char kLockName[] = "WYNInstallation.lock";

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

std::string InstallLock::LockFile()
{
    char temp[1040] = "";
    if (!GetAPath(kTemporaryFolderType, sizeof temp, temp)) {
        errno = ENOENT;
        return std::string();
    }
    return std::string(temp) + "/" + kLockName;
}

bool InstallLock::Refuse(const std::string& cause, bool busy)
{
    m_busy = busy;
    m_cause = cause;
    return false;
}

bool InstallLock::Take()
{
    if (Held())
        return true;
    const std::string file = LockFile();
    if (file.empty())
        return Refuse(std::strerror(errno));
    // A holder removes the file as it lets go, so the file opened may be gone, or another
    // in its place, by the time its lock is had: only a lock on the file the name still
    // names counts.
    for (;;) {
        // Without blocking: a pipe at the name would hold the open until a writer came.
        const int fd = macsim::open(file.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (fd < 0)
            return Refuse(std::strerror(errno));
        struct stat held {}, named {};
        const bool plain = ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode);
        if (!plain) {
            const std::string cause = held.st_mode ? "it is not a plain file" : std::strerror(errno);
            macsim::close(fd);
            return Refuse(cause);
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int cause = errno;
            macsim::close(fd);
            return Refuse(std::strerror(cause), cause == EWOULDBLOCK);
        }
        const bool looked = macsim::stat(file.c_str(), &named) == 0;
        const int cause = errno;
        if (looked && SameFile(held, named)) {
            m_fd = fd;
            m_file = file;
            m_busy = false;
            m_cause.clear();
            return true;
        }
        macsim::close(fd);
        // Gone or replaced: the next open finds what is there now.
        if (!looked && cause != ENOENT)
            return Refuse(std::strerror(cause));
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
