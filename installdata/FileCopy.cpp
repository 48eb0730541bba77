#include "FileCopyCore.h"

#include "FileChanges.h"
#include "FileSidecar.h"
#include "InstallPaths.h"
#include "KeptFiles.h"
#include "MacPathResolver.h"
#include "MountTable.h"
#include "Posix.h"
#include "WYNPath.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

bool CopyFlags::WaitWhilePaused() const
{
    while (pause && pause->load()) {
        if (Cancelled())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Cancelled();
}

namespace {

using Outcome = CopyOutcome;

bool Utf8Path(const WCHAR* path, std::string& utf8)
{
    std::u16string full;
    return WYNMakeFullPath(path, full) && WYNPathToUTF8(full, utf8);
}

bool WriteAll(int fd, const char* data, size_t n, off_t at)
{
    while (n > 0) {
        ssize_t written = macsim::pwrite(fd, data, n, at);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        at += written;
        n -= size_t(written);
    }
    return true;
}

// Copies a descriptor's bytes from offset on into another's at the same offset, chunk by
// chunk, honouring pause and cancel between chunks.
Outcome CopyBytes(int from, int to, off_t offset, SInt64* copied, CopyProgressProc progress,
                  const CopyFlags& flags)
{
    static thread_local std::vector<char> buffer(kCopyChunkSize);
    for (off_t at = offset;;) {
        if (flags.WaitWhilePaused())
            return Outcome::kCancelled;
        ssize_t got = ::pread(from, buffer.data(), buffer.size(), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Outcome::kFailed;
        if (got == 0)
            return Outcome::kDone;
        if (!WriteAll(to, buffer.data(), size_t(got), at))
            return errno == ENOSPC ? Outcome::kNoRoom : Outcome::kFailed;
        at += got;
        if (progress)
            progress(SInt64(got));
        if (copied)
            *copied += SInt64(got);
        if (size_t(got) < buffer.size())
            return Outcome::kDone;  // a short read of a file is its end
    }
}

// The copy under its temporary name: removed with its companion unless it is put in place.
// Keeps errno as it was for the life of the object.
struct ErrnoKept {
    ErrnoKept() : saved(errno) {}
    ~ErrnoKept() { errno = saved; }
    const int saved;
};

// A copy that takes a new name and has no companion is made without any name where the
// host allows (named through its descriptor's entry under /proc), so its folder changes
// once instead of three times.
class TempCopy {
public:
    ~TempCopy() { Remove(); }
    // mode: the copy's final mode; an unnamed copy gets it at once where the umask keeps it.
    bool Create(const std::string& folderHost, bool unnamed, mode_t mode)
    {
        static const bool canName = ::access("/proc/self/fd", X_OK) == 0;
        if (unnamed && canName) {
            const bool exact = (mode & macsim::ProcessUmask()) == 0;
            fd = macsim::host::open(folderHost.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, exact ? mode : 0600);
            if (fd >= 0) {
                modeSet = exact;
                return true;
            }
        }
        host = folderHost + "/" + kept::kScratchCopy + kept::RunTag() + "XXXXXX";
        fd = macsim::host::mkostemp(&host[0], O_CLOEXEC);
        if (fd < 0)
            host.clear();
        return fd >= 0;
    }
    bool Unnamed() const { return fd >= 0 && host.empty(); }
    bool Close()
    {
        // Through macsim, so that a copy made without a name and given one since is counted
        // as any named file.
        const bool ok = fd < 0 || macsim::close(fd) == 0;
        fd = -1;
        return ok;
    }
    // Renames it onto target, its companion following (or the replaced item's going).
    bool PutInPlace(const std::string& target)
    {
        if (Unnamed()) {
            const std::string self = "/proc/self/fd/" + std::to_string(fd);
            if (macsim::host::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) != 0) {
                Remove();
                return false;
            }
            return Close();
        }
        if (!Close())
            return false;
        // Its companion follows it, or the replaced file's goes; either's room comes back.
        const int err = macsim::RenameWithSidecar(host, target);
        struct stat st;
        if (err == 0 || ::lstat(host.c_str(), &st) != 0)
            host.swap(placed);  // in place; a companion that could not follow is still a failure
        return err == 0;
    }
    void Remove()
    {
        const ErrnoKept kept;  // the failure that brought it here is told, not its cleaning
        // A copy without a name gives its room back as it closes.
        if (Unnamed())
            macsim::MountTable::GiveBackOpenFile(fd);
        Close();
        if (!host.empty()) {
            macsim::DeleteWithSidecar(host);
            host.clear();
        }
    }
    int fd = -1;
    std::string host;
    bool modeSet = false;

private:
    std::string placed;
};

}  // namespace

// Works on host paths resolved once: every File Manager call would resolve the paths
// again, which made a copy of many small files cost several times the host's.
CopyOutcome CopyFileWithOutcome(WCHAR* source, WCHAR* destination, SInt64* copied,
                                CopyProgressProc progress, const CopyFlags& flags,
                                bool withMacData, KeptFiles* keep)
{
    if (copied)
        *copied = 0;
    if (!source || !destination)
        return Outcome::kFailed;
    ReplaceAntiW(source);
    ReplaceAntiW(destination);
    std::string from, to;
    if (!Utf8Path(source, from) || !Utf8Path(destination, to))
        return Outcome::kFailed;
    size_t slash = to.rfind('/');
    if (slash == std::string::npos || slash + 1 == to.size())
        return Outcome::kFailed;

    macsim::ResolvedPath src, dest;
    struct stat srcSt;
    if (macsim::ResolveMacPath(from, macsim::LeafLink::Follow, src) != 0 || !src.exists ||
        macsim::ResolveMacPath(to, macsim::LeafLink::Keep, dest) != 0)
        return Outcome::kFailed;
    if (src.statKnown)
        srcSt = src.st;  // the lookup followed every link: the file's own data
    else if (::stat(src.host.c_str(), &srcSt) != 0)
        return Outcome::kFailed;
    HostTarget target{dest.host, dest.exists, keep};
    return CopyHostFile(src.host, srcSt, target, copied, progress, flags, withMacData);
}

CopyOutcome CopyHostFile(const std::string& sourceHost, const struct stat& srcSt,
                         const HostTarget& dest, SInt64* copied, CopyProgressProc progress,
                         const CopyFlags& flags, bool withMacData)
{
    if (copied)
        *copied = 0;
    if (S_ISDIR(srcSt.st_mode))
        return Outcome::kFailed;
    struct stat destSt;
    // A link standing where the copy goes is replaced, never looked through.
    if (dest.exists && ::lstat(dest.host.c_str(), &destSt) == 0 && destSt.st_dev == srcSt.st_dev &&
        destSt.st_ino == srcSt.st_ino)
        return Outcome::kDone;  // the file onto itself

    // The copy is made under a unique name beside the destination and renamed into place.
    TempCopy temp;
    const macsim::SidecarInfo side = withMacData ? macsim::ReadSidecar(sourceHost) : macsim::SidecarInfo();
    const int in = ::open(sourceHost.c_str(), O_RDONLY | O_CLOEXEC);
    // Programs stay executable; nothing becomes writable by others.
    const mode_t mode = (srcSt.st_mode & 0755) | 0644;
    if (in < 0 || !temp.Create(dest.host.substr(0, dest.host.rfind('/')), !dest.exists && !side.exists, mode)) {
        if (in >= 0)
            ::close(in);
        return Outcome::kFailed;
    }
    Outcome outcome = CopyBytes(in, temp.fd, 0, copied, progress, flags);
    ::close(in);
    if (outcome != Outcome::kDone)
        return outcome;

    // The resource fork, Finder information and creation date live in the companion; a
    // data-only copy, or a copy of a file without one, has none (blank information).
    if (withMacData) {
        if (side.exists) {
            const int rsrcIn = macsim::OpenSidecarForFork(sourceHost, false);
            const int rsrcOut = rsrcIn < 0 ? -1 : macsim::OpenSidecarForFork(temp.host, true);
            outcome = rsrcOut < 0 ? Outcome::kFailed
                                  : CopyBytes(rsrcIn, rsrcOut, off_t(macsim::kSidecarHeaderSize),
                                              nullptr, progress, flags);
            for (int fd : {rsrcIn, rsrcOut})
                if (fd >= 0)
                    ::close(fd);
            if (outcome != Outcome::kDone)
                return outcome;
            if (macsim::WriteSidecarInfo(temp.host, side.finderInfo, side.createDate) != 0)
                return Outcome::kFailed;
        }
        const struct timespec times[2] = {srcSt.st_atim, srcSt.st_mtim};
        if (::futimens(temp.fd, times) != 0)
            return Outcome::kFailed;
    }
    if (!temp.modeSet && macsim::host::fchmod(temp.fd, mode) != 0)
        return Outcome::kFailed;
    // What stands at the name goes aside first when it is from before the run; a new name is
    // the run's from now on.
    if (dest.keep && !dest.exists)
        dest.keep->Claim(dest.host);
    if (dest.keep && dest.exists && (errno = dest.keep->Keep(dest.host)) != 0)
        return Outcome::kFailed;
    if (!temp.PutInPlace(dest.host))
        return Outcome::kFailed;
    return Outcome::kDone;
}

int FileCopyMac(WCHAR* source, WCHAR* destination, SInt64* copied, CopyProgressProc progress,
                const std::atomic<bool>* cancel, const std::atomic<bool>* pause)
{
    CopyFlags flags(cancel, pause);
    const CopyOutcome outcome = CopyFileWithOutcome(source, destination, copied, progress, flags, true);
    return outcome == CopyOutcome::kDone || outcome == CopyOutcome::kCancelled;
}

int FileCopy(WCHAR* source, WCHAR* destination, SInt64* copied, CopyProgressProc progress,
             const std::atomic<bool>* cancel, const std::atomic<bool>* pause)
{
    CopyFlags flags(cancel, pause);
    const CopyOutcome outcome = CopyFileWithOutcome(source, destination, copied, progress, flags, false);
    return outcome == CopyOutcome::kDone || outcome == CopyOutcome::kCancelled;
}
