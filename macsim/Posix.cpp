#include "Posix.h"

#include "FileChanges.h"
#include "FileSidecar.h"
#include "MacPathResolver.h"
#include "MacsimRoot.h"
#include "MountTable.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace macsim {
namespace {

// Whether a path, however it was reached (links, ".."), ends in a companion's name
// (FileSidecar.h). Lookups never find one, so it resolves as missing; a program's call must
// not make, change or remove one either, or the companion's room would be counted as its
// item's too.
bool NamesACompanion(const ResolvedPath& resolved)
{
    return !resolved.exists && IsSidecarName(std::string_view(resolved.mac).substr(resolved.mac.rfind('/') + 1));
}

// The host path for a simulated path, or false with errno set; a companion's name fails
// with refused (EINVAL for a call that makes or changes an item, ENOENT for a lookup).
bool Host(const char* path, LeafLink leaf, std::string& host, int refused = EINVAL)
{
    if (!path) {
        errno = EFAULT;
        return false;
    }
    ResolvedPath resolved;
    int err = ResolveMacPath(path, leaf, resolved);
    if (!err && NamesACompanion(resolved))
        err = refused;
    if (err) {
        errno = err;
        return false;
    }
    host = std::move(resolved.host);
    return true;
}

// Open flags of a stdio mode; false for a mode fopen would refuse.
bool FlagsOfMode(const char* mode, int& flags, std::string& fdopenMode)
{
    if (!mode)
        return false;
    bool plus = false, exclusive = false, cloexec = false;
    for (const char* m = mode + 1; *m; ++m) {
        if (*m == '+')
            plus = true;
        else if (*m == 'x')
            exclusive = true;
        else if (*m == 'e')
            cloexec = true;
    }
    switch (mode[0]) {
    case 'r': flags = plus ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: return false;
    }
    if (exclusive && mode[0] != 'r')
        flags |= O_EXCL;
    if (cloexec)
        flags |= O_CLOEXEC;
    fdopenMode = std::string(1, mode[0]) + (plus ? "+" : "");
    return true;
}

}  // namespace

int open(const char* path, int flags, mode_t mode)
{
    std::string host;
    if (!Host(path, (flags & O_NOFOLLOW) ? LeafLink::Keep : LeafLink::Follow, host))
        return -1;
    // The leaf was resolved without links: a link put there since is not followed.
    return MountTable::Open(host, flags | O_NOFOLLOW, mode);
}

namespace {

// A stream over a descriptor whose writes go through macsim::write; it closes the descriptor.
FILE* CountedStream(int fd, const std::string& mode)
{
    cookie_io_functions_t io;
    io.read = [](void* cookie, char* buffer, size_t size) -> ssize_t {
        return ::read(int(reinterpret_cast<intptr_t>(cookie)), buffer, size);
    };
    io.write = [](void* cookie, const char* buffer, size_t size) -> ssize_t {
        const ssize_t n = MountTable::WriteWithinRoom(int(reinterpret_cast<intptr_t>(cookie)), buffer, size, -1);
        return n < 0 ? 0 : n;  // the stream's error
    };
    io.seek = [](void* cookie, off64_t* offset, int whence) -> int {
        const off_t at = ::lseek(int(reinterpret_cast<intptr_t>(cookie)), off_t(*offset), whence);
        if (at < 0)
            return -1;
        *offset = at;
        return 0;
    };
    io.close = [](void* cookie) { return MountTable::Close(int(reinterpret_cast<intptr_t>(cookie))); };
    return ::fopencookie(reinterpret_cast<void*>(intptr_t(fd)), mode.c_str(), io);
}

}  // namespace

FILE* fopen(const char* path, const char* mode)
{
    int flags = 0;
    std::string fdopenMode;
    if (!FlagsOfMode(mode, flags, fdopenMode)) {
        errno = EINVAL;
        return nullptr;
    }
    int fd = open(path, flags, 0644);
    if (fd < 0)
        return nullptr;
    // A stream that writes hands its bytes to macsim::write, so they take their room.
    FILE* file = (flags & O_ACCMODE) == O_RDONLY ? ::fdopen(fd, fdopenMode.c_str()) : CountedStream(fd, fdopenMode);
    if (!file) {
        int err = errno;
        ::close(fd);
        errno = err;
    }
    return file;
}

namespace {

// The item's data as the lookup just saw it, else asked again.
int StatOf(const char* path, LeafLink leaf, struct stat* st)
{
    if (!path || !st) {
        errno = EFAULT;
        return -1;
    }
    ResolvedPath resolved;
    int err = ResolveMacPath(path, leaf, resolved);
    if (!err && NamesACompanion(resolved))
        err = ENOENT;
    if (err) {
        errno = err;
        return -1;
    }
    if (resolved.statKnown && (leaf == LeafLink::Keep || !S_ISLNK(resolved.st.st_mode))) {
        *st = resolved.st;
        return 0;
    }
    return leaf == LeafLink::Keep ? ::lstat(resolved.host.c_str(), st) : ::stat(resolved.host.c_str(), st);
}

}  // namespace

int stat(const char* path, struct stat* st) { return StatOf(path, LeafLink::Follow, st); }

int lstat(const char* path, struct stat* st) { return StatOf(path, LeafLink::Keep, st); }

int access(const char* path, int mode)
{
    std::string host;
    return Host(path, LeafLink::Follow, host, ENOENT) ? ::access(host.c_str(), mode) : -1;
}

int mkdir(const char* path, mode_t mode)
{
    std::string host;
    return Host(path, LeafLink::Keep, host) ? macsim::host::mkdir(host.c_str(), mode) : -1;
}

int rmdir(const char* path)
{
    std::string host;
    if (!Host(path, LeafLink::Keep, host) || macsim::host::rmdir(host.c_str()) != 0)
        return -1;
    return DeleteSidecar(host) == 0 ? 0 : -1;
}

int unlink(const char* path)
{
    std::string host;
    if (!Host(path, LeafLink::Keep, host))
        return -1;
    if (int err = DeleteWithSidecar(host)) {
        errno = err;
        return -1;
    }
    return 0;
}

ssize_t write(int fd, const void* data, size_t n) { return MountTable::WriteWithinRoom(fd, data, n, -1); }

ssize_t pwrite(int fd, const void* data, size_t n, off_t offset)
{
    if (offset < 0) {
        errno = EINVAL;
        return -1;
    }
    return MountTable::WriteWithinRoom(fd, data, n, offset);
}

int close(int fd) { return MountTable::Close(fd); }

int rename(const char* from, const char* to)
{
    std::string fromHost, toHost, toMac;
    if (!Host(from, LeafLink::Keep, fromHost) || !Host(to, LeafLink::Keep, toHost))
        return -1;
    // The item found under another spelling of its own name takes the new spelling.
    if (toHost == fromHost && NormalizeMacPath(to, toMac) && toMac != "/")
        toHost = toHost.substr(0, toHost.rfind('/') + 1) + toMac.substr(toMac.rfind('/') + 1);
    if (int err = RenameWithSidecar(fromHost, toHost)) {
        errno = err;
        return -1;
    }
    return 0;
}

int chmod(const char* path, mode_t mode)
{
    std::string host;
    return Host(path, LeafLink::Follow, host, ENOENT) ? macsim::host::chmod(host.c_str(), mode) : -1;
}

int truncate(const char* path, off_t length)
{
    std::string host;
    if (!Host(path, LeafLink::Follow, host))
        return -1;
    if (length < 0) {
        errno = EINVAL;
        return -1;
    }
    // Through a descriptor, so the volume's room follows the new size.
    const int fd = ::open(host.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    const int rc = MountTable::ResizeWithinRoom(fd, length);
    const int err = errno;
    ::close(fd);
    errno = err;
    return rc;
}

int statvfs(const char* path, struct statvfs* info)
{
    std::string host;
    return Host(path, LeafLink::Follow, host, ENOENT) ? ::statvfs(host.c_str(), info) : -1;
}

DIR* opendir(const char* path)
{
    std::string host;
    return Host(path, LeafLink::Follow, host, ENOENT) ? ::opendir(host.c_str()) : nullptr;
}

struct dirent* readdir(DIR* dir)
{
    struct dirent* entry;
    while ((entry = ::readdir(dir)) != nullptr && IsSidecarName(entry->d_name)) {
    }
    return entry;
}

int closedir(DIR* dir) { return ::closedir(dir); }

namespace {

// Runs the host's creator on the host form of a template and copies the chosen name back.
template <typename Create>
bool CreateUnique(char* pathTemplate, Create create)
{
    std::string host;
    size_t length = pathTemplate ? std::strlen(pathTemplate) : 0;
    if (length < 6 || std::strcmp(pathTemplate + length - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return false;
    }
    if (!Host(pathTemplate, LeafLink::Keep, host))
        return false;
    if (!create(host.data()))
        return false;
    std::memcpy(pathTemplate + length - 6, host.data() + host.size() - 6, 6);
    return true;
}

}  // namespace

int mkstemp(char* pathTemplate)
{
    int fd = -1;
    bool made = CreateUnique(pathTemplate, [&fd](char* host) {
        fd = macsim::host::mkostemp(host, O_CLOEXEC);
        return fd >= 0;
    });
    return made ? fd : -1;
}

char* mkdtemp(char* pathTemplate)
{
    bool made = CreateUnique(pathTemplate, [](char* host) { return macsim::host::mkdtemp(host) != nullptr; });
    return made ? pathTemplate : nullptr;
}

mode_t ProcessUmask()
{
    static const mode_t mask = [] {
        unsigned value = 022;
        if (FILE* status = std::fopen("/proc/self/status", "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, status))
                if (std::sscanf(line, "Umask: %o", &value) == 1)
                    break;
            std::fclose(status);
        }
        return mode_t(value);
    }();
    return mask;
}

}  // namespace macsim
