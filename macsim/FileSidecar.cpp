/*
 * Keeps the hidden companion beside each host item, which holds the Finder information, the
 * creation date and the resource fork behind a 32-byte header that starts with a magic tag. Header
 * fields are written at fixed offsets with positioned I/O, so writing one field leaves the others
 * as they were. A companion is created with a zeroed header the first time anything is written to
 * it. Deletes, renames and copies go through MountTable, so a volume with a capacity counts the
 * room they use or free.
 */
#include "FileSidecar.h"

#include "FileChanges.h"
#include "MountTable.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace macsim {
namespace {

constexpr char kPrefix[] = ".~side~.";
// sizeof counts the terminating NUL, hence the minus one: 8 for ".~side~.".
constexpr size_t kPrefixLength = sizeof kPrefix - 1;
constexpr UInt8 kMagic[4] = {'W', 'S', 'D', 'C'};

int ReadAll(int fd, UInt8* buffer, size_t size, off_t at)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::pread(fd, buffer + done, size - done, at + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte read before size bytes arrive means the file ended early; it is reported as
        // EIO so a short companion is never taken as valid.
        if (n <= 0)
            return n == 0 ? EIO : errno;
        done += size_t(n);
    }
    return 0;
}

int WriteAll(int fd, const UInt8* buffer, size_t size, off_t at)
{
    size_t done = 0;
    while (done < size) {
        // A header takes no room (MountTable.h); a resource fork does.
        ssize_t n = MountTable::WriteWithinRoom(fd, buffer + done, size - done, at + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes is reported as EIO so the loop cannot spin.
        if (n <= 0)
            return n == 0 ? EIO : errno;
        done += size_t(n);
    }
    return 0;
}

// Opens or creates the companion with a valid header; -1 with errno on failure.
int OpenOrCreate(const std::string& hostPath)
{
    // O_CREAT without O_TRUNC keeps an existing fork, and O_NOFOLLOW refuses a companion path that
    // is a symbolic link.
    int fd = host::open(SidecarPath(hostPath).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return -1;
    struct stat st;
    // A file shorter than the header, new or cut short, gets a fresh zeroed header carrying the
    // magic; a longer one is left as it is.
    if (::fstat(fd, &st) == 0 && st.st_size < kSidecarHeaderSize) {
        UInt8 header[kSidecarHeaderSize] = {};
        std::memcpy(header, kMagic, sizeof kMagic);
        int err = WriteAll(fd, header, sizeof header, 0);
        if (err) {
            ::close(fd);
            errno = err;
            return -1;
        }
    }
    return fd;
}

}  // namespace

bool IsSidecarName(std::string_view hostName)
{
    // Any name starting with the prefix matches, including the scratch names FileTree.cpp makes.
    return hostName.size() >= kPrefixLength && hostName.substr(0, kPrefixLength) == kPrefix;
}

std::string SidecarPath(const std::string& hostPath)
{
    size_t slash = hostPath.rfind('/');
    size_t leaf = slash == std::string::npos ? 0 : slash + 1;
    // The prefix goes before the leaf: "/a/b.txt" becomes "/a/.~side~.b.txt", and a path without a
    // slash gets it at the front.
    return hostPath.substr(0, leaf) + kPrefix + hostPath.substr(leaf);
}

SidecarInfo ReadSidecar(const std::string& hostPath)
{
    SidecarInfo info;
    // The companion is opened without O_CREAT, so reading never makes one; a missing or unopenable
    // companion yields blank info with exists false.
    int fd = ::open(SidecarPath(hostPath).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return info;
    UInt8 header[kSidecarHeaderSize];
    struct stat st;
    // A companion shorter than the header, or one without the magic, is treated as absent.
    if (::fstat(fd, &st) == 0 && ReadAll(fd, header, sizeof header, 0) == 0 &&
        std::memcmp(header, kMagic, sizeof kMagic) == 0) {
        info.exists = true;
        std::memcpy(info.finderInfo, header + 4, sizeof info.finderInfo);
        std::memcpy(info.createDate, header + 20, sizeof info.createDate);
        // The fork is everything past the header: a 100-byte companion holds 68 bytes of resource
        // fork.
        info.rsrcSize = UInt64(st.st_size - kSidecarHeaderSize);
    }
    ::close(fd);
    return info;
}

int WriteSidecarInfo(const std::string& hostPath, const UInt8* finderInfo, const UInt8* createDate)
{
    int fd = OpenOrCreate(hostPath);
    if (fd < 0)
        return errno;
    int err = 0;
    // Finder information takes 16 bytes at offset 4 and the date 8 bytes at offset 20; a null
    // pointer leaves its field as stored, and a failure on the first write skips the second.
    if (finderInfo)
        err = WriteAll(fd, finderInfo, 16, 4);
    if (!err && createDate)
        err = WriteAll(fd, createDate, 8, 20);
    ::close(fd);
    return err;
}

int OpenSidecarForFork(const std::string& hostPath, bool writing)
{
    if (writing)
        return OpenOrCreate(hostPath);
    // Without O_CREAT, a missing companion gives -1 with ENOENT.
    return ::open(SidecarPath(hostPath).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
}

int DeleteSidecar(const std::string& hostPath) { return MountTable::RemoveCompanion(hostPath); }

int DeleteWithSidecar(const std::string& hostPath) { return MountTable::RemoveItem(hostPath); }

int RenameWithSidecar(const std::string& fromHost, const std::string& toHost)
{
    return MountTable::Rename(fromHost, toHost, true);
}

int CopySidecar(const std::string& fromHost, const std::string& toHost)
{
    int in = ::open(SidecarPath(fromHost).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return errno == ENOENT ? DeleteSidecar(toHost) : errno;
    // O_TRUNC replaces an existing companion at the destination.
    const int out = MountTable::Open(SidecarPath(toHost), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    int err = out < 0 ? errno : 0;
    UInt8 buffer[65536];
    // The whole file is copied, header included, at matching offsets; the loop ends at end of file
    // (n == 0, err stays 0) or at the first error.
    for (off_t at = 0; !err;) {
        ssize_t n = ::pread(in, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            err = n < 0 ? errno : 0;
            break;
        }
        err = WriteAll(out, buffer, size_t(n), at);
        at += n;
    }
    ::close(in);
    if (out >= 0)
        ::close(out);
    return err;
}

}  // namespace macsim
