// Open forks: a table of host file descriptors under small reference numbers, each with
// its own 64-bit mark. Numbers start at 1 and the lowest free one is reused, so 0 is never
// handed out and stays free to mean "not open".
#include "FileRefTable.h"

#include "FileSidecar.h"
#include "MountTable.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The highest reference number handed out. It is the largest value an SInt16 holds, so every
// number fits the SInt16 refNum of FSRead, FSWrite and the other older calls.
constexpr size_t kMaxOpenForks = 32767;

// One open fork, shared between the table and any call in progress. Its descriptor closes only
// when the last holder lets go, so a close that happens during a transfer waits until the transfer
// drops its copy.
struct OpenFork {
    int fd = -1;
    bool canRead = false;
    bool canWrite = false;
    std::mutex lock;  // guards mark and orders I/O on this fork
    // The fork-relative offset of the next transfer at fsAtMark. The base is never added to it.
    SInt64 mark = 0;
    SInt64 base = 0;  // where the fork starts in the host file (a resource fork's header)
    ~OpenFork()
    {
        if (fd >= 0)
            macsim::MountTable::Close(fd);
    }
};

class ForkTable {
public:
    // Reuses the lowest empty slot before it grows the vector, and the reference number is the
    // slot index plus one. For example, with slots [A, empty, C] the new fork gets 2.
    OSErr Add(std::shared_ptr<OpenFork> fork, FSIORefNum& refNum)
    {
        std::lock_guard<std::mutex> hold(lock_);
        for (size_t i = 0; i < forks_.size(); ++i) {
            if (!forks_[i]) {
                forks_[i] = std::move(fork);
                refNum = FSIORefNum(i + 1);
                return noErr;
            }
        }
        // Gives tmfoErr only when no slot is empty and all 32767 slots exist.
        if (forks_.size() >= kMaxOpenForks)
            return tmfoErr;
        forks_.push_back(std::move(fork));
        refNum = FSIORefNum(forks_.size());
        return noErr;
    }
    // Returns a copy of the pointer, which keeps the fork alive after the table lock is dropped.
    // Out-of-range numbers, including 0 and negatives, give null, and so do emptied slots.
    std::shared_ptr<OpenFork> Find(FSIORefNum refNum)
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (refNum < 1 || size_t(refNum) > forks_.size())
            return nullptr;
        return forks_[size_t(refNum) - 1];
    }
    std::shared_ptr<OpenFork> Remove(FSIORefNum refNum)
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (refNum < 1 || size_t(refNum) > forks_.size())
            return nullptr;
        // Moving the pointer out leaves the slot empty for the next Add. The vector never shrinks.
        return std::move(forks_[size_t(refNum) - 1]);
    }

private:
    std::mutex lock_;
    std::vector<std::shared_ptr<OpenFork>> forks_;
};

ForkTable& Forks()
{
    static ForkTable table;
    return table;
}

bool IsDataForkName(UniCharCount length, const UniChar* name)
{
    // An empty or null name selects the data fork, matching the zero-length name that
    // FSGetDataForkName reports.
    return length == 0 || !name;
}

OSErr ForkSize(const OpenFork& fork, SInt64& size)
{
    struct stat st;
    if (::fstat(fork.fd, &st) != 0)
        return macsim::OSErrFromErrno(errno);
    // The host size less the header. A companion shorter than its header counts as an empty fork,
    // not a negative size.
    size = std::max<SInt64>(0, SInt64(st.st_size) - fork.base);
    return noErr;
}

// The absolute offset a position mode and offset name; posErr before the start.
OSErr Position(const OpenFork& fork, UInt16 mode, SInt64 offset, SInt64& position)
{
    SInt64 base = 0;
    // Only the low two bits pick the mode. fsAtMark discards the offset, so it always lands on the
    // mark.
    switch (mode & 3) {
    case fsAtMark: offset = 0; base = fork.mark; break;
    case fsFromStart: base = 0; break;
    case fsFromLEOF: {
        OSErr err = ForkSize(fork, base);
        if (err != noErr)
            return err;
        break;
    }
    case fsFromMark: base = fork.mark; break;
    }
    // Checks for signed overflow before adding. For example, with mark 100, fsFromMark and offset
    // -150, the sum is -50 and the answer is posErr.
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0)
        return posErr;
    position = base + offset;
    return noErr;
}

// Opens the data fork of an existing file with host flags for the permission.
OSErr OpenDataFork(const std::string& host, SInt8 permissions, FSIORefNum& refNum)
{
    auto fork = std::make_shared<OpenFork>();
    // O_NOFOLLOW refuses to open a symbolic link at the last component of the path.
    int flags = O_CLOEXEC | O_NOFOLLOW;
    switch (permissions) {
    case fsRdPerm: flags |= O_RDONLY; fork->canRead = true; break;
    case fsWrPerm: flags |= O_WRONLY; fork->canWrite = true; break;
    case fsCurPerm:
    case fsRdWrPerm: flags |= O_RDWR; fork->canRead = fork->canWrite = true; break;
    default: return paramErr;
    }
    fork->fd = ::open(host.c_str(), flags);
    // fsCurPerm first asks for read and write. It settles for read-only only when that open fails,
    // and clears canWrite so later writes get wrPermErr.
    if (fork->fd < 0 && permissions == fsCurPerm) {  // the most the file allows
        fork->canWrite = false;
        fork->fd = ::open(host.c_str(), O_CLOEXEC | O_NOFOLLOW | O_RDONLY);
    }
    if (fork->fd < 0)
        return errno == EACCES || errno == EPERM ? OSErr(afpAccessDenied) : macsim::OSErrFromErrno(errno);
    return Forks().Add(std::move(fork), refNum);
}

bool IsResourceForkName(UniCharCount length, const UniChar* name)
{
    HFSUniStr255 rsrc;
    // Compares against the same name FSGetResourceForkName hands out, so a caller that passes that
    // name back matches.
    FSGetResourceForkName(&rsrc);
    return length == rsrc.length && std::equal(name, name + length, rsrc.unicode);
}

// The resource fork lives in the item's companion, after its header. Reading a file that
// never had one finds no fork; writing makes the companion.
OSErr OpenResourceFork(const std::string& host, SInt8 permissions, FSIORefNum& refNum)
{
    auto fork = std::make_shared<OpenFork>();
    // fsCurPerm counts as writing here, so it creates a missing companion instead of falling back
    // to read-only.
    bool writing = permissions != fsRdPerm;
    // Accepts only permissions from fsCurPerm to fsRdWrPerm.
    if (permissions < fsCurPerm || permissions > fsRdWrPerm)
        return paramErr;
    fork->fd = macsim::OpenSidecarForFork(host, writing);
    if (fork->fd < 0)
        return errno == ENOENT ? OSErr(errFSForkNotFound) : macsim::OSErrFromErrno(errno);
    // Every offset into this fork is shifted past the companion's header.
    fork->base = macsim::kSidecarHeaderSize;
    fork->canRead = permissions != fsWrPerm;
    fork->canWrite = writing;
    return Forks().Add(std::move(fork), refNum);
}

OSErr Transfer(FSIORefNum refNum, bool writing, UInt16 mode, SInt64 offset, ByteCount count,
               void* buffer, ByteCount* actual)
{
    if (actual)
        *actual = 0;
    std::shared_ptr<OpenFork> fork = Forks().Find(refNum);
    if (!fork)
        return rfNumErr;
    if (!buffer && count > 0)
        return paramErr;
    // Permission is checked before the fork lock is taken, since the flags never change after
    // open.
    if (writing ? !fork->canWrite : !fork->canRead)
        return writing ? wrPermErr : afpAccessDenied;
    // Held for the whole transfer, so two transfers on one fork cannot interleave and no update to
    // the mark is lost.
    std::lock_guard<std::mutex> hold(fork->lock);
    SInt64 position = 0;
    OSErr err = Position(*fork, mode, offset, position);
    if (err != noErr)
        return err;
    ByteCount done = 0;
    char* bytes = static_cast<char*>(buffer);
    // Loops because pread and the write may move fewer bytes than asked for. An interrupted call
    // is retried.
    while (done < count) {
        // The host offset. For example, with base H, position 10 and 4 bytes already done, the
        // next byte goes to H + 14.
        off_t at = off_t(fork->base + position + SInt64(done));
        ssize_t n = writing ? macsim::MountTable::WriteWithinRoom(fork->fd, bytes + done, count - done, at)
                            : ::pread(fork->fd, bytes + done, count - done, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            err = macsim::OSErrFromErrno(errno);
            break;
        }
        // No progress was made. For a read this is the end of the fork; for a write it means no
        // room is left.
        if (n == 0) {
            err = writing ? OSErr(dskFulErr) : OSErr(eofErr);
            break;
        }
        done += ByteCount(n);
    }
    // The mark advances by what was actually moved, even when an error stopped the loop, and
    // actual reports the same count.
    fork->mark = position + SInt64(done);
    if (actual)
        *actual = done;
    return err;
}

}  // namespace

OSErr FSGetDataForkName(HFSUniStr255* dataForkName)
{
    if (!dataForkName)
        return paramErr;
    // A length of zero is the data fork's name, which IsDataForkName accepts.
    dataForkName->length = 0;
    return noErr;
}

OSErr FSGetResourceForkName(HFSUniStr255* resourceForkName)
{
    if (!resourceForkName)
        return paramErr;
    static const char16_t name[] = u"RESOURCE_FORK";
    // sizeof name is 28 bytes, or 14 code units with the terminator, so the length is 13.
    resourceForkName->length = UInt16(sizeof name / 2 - 1);
    for (size_t i = 0; i < resourceForkName->length; ++i)
        resourceForkName->unicode[i] = name[i];
    return noErr;
}

OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName,
                 SInt8 permissions, FSIORefNum* forkRefNum)
{
    if (!forkRefNum)
        return paramErr;
    *forkRefNum = 0;
    std::string mac, host;
    struct stat st;
    // Any failure from here on leaves *forkRefNum at 0, a number that never names an open fork.
    OSErr err = macsim::ExistingItem(ref, mac, host, st);
    if (err != noErr)
        return err;
    // Directories have no forks to open.
    if (S_ISDIR(st.st_mode))
        return notAFileErr;
    if (IsDataForkName(forkNameLength, forkName))
        return OpenDataFork(host, permissions, *forkRefNum);
    // Any name other than the data and resource fork names has no fork behind it.
    if (!IsResourceForkName(forkNameLength, forkName))
        return errFSForkNotFound;
    return OpenResourceFork(host, permissions, *forkRefNum);
}

OSErr FSReadFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset,
                 ByteCount requestCount, void* buffer, ByteCount* actualCount)
{
    return Transfer(forkRefNum, false, positionMode, positionOffset, requestCount, buffer,
                    actualCount);
}

OSErr FSWriteFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset,
                  ByteCount requestCount, const void* buffer, ByteCount* actualCount)
{
    return Transfer(forkRefNum, true, positionMode, positionOffset, requestCount,
                    const_cast<void*>(buffer), actualCount);
}

OSErr FSGetForkPosition(FSIORefNum forkRefNum, SInt64* position)
{
    std::shared_ptr<OpenFork> fork = Forks().Find(forkRefNum);
    if (!fork)
        return rfNumErr;
    if (!position)
        return paramErr;
    // Read under the fork lock so that a transfer's update to the mark is seen whole.
    std::lock_guard<std::mutex> hold(fork->lock);
    *position = fork->mark;
    return noErr;
}

OSErr FSSetForkPosition(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset)
{
    std::shared_ptr<OpenFork> fork = Forks().Find(forkRefNum);
    if (!fork)
        return rfNumErr;
    std::lock_guard<std::mutex> hold(fork->lock);
    SInt64 position = 0, size = 0;
    OSErr err = Position(*fork, positionMode, positionOffset, position);
    if (err == noErr)
        err = ForkSize(*fork, size);
    if (err != noErr)
        return err;
    // Past the end, the mark is clamped to the end and eofErr is returned. For example, with size
    // 50, fsFromStart and offset 80, the mark becomes 50.
    if (position > size) {
        fork->mark = size;
        return eofErr;
    }
    fork->mark = position;
    return noErr;
}

OSErr FSGetForkSize(FSIORefNum forkRefNum, SInt64* forkSize)
{
    std::shared_ptr<OpenFork> fork = Forks().Find(forkRefNum);
    if (!fork)
        return rfNumErr;
    if (!forkSize)
        return paramErr;
    return ForkSize(*fork, *forkSize);
}

OSErr FSSetForkSize(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset)
{
    std::shared_ptr<OpenFork> fork = Forks().Find(forkRefNum);
    if (!fork)
        return rfNumErr;
    if (!fork->canWrite)
        return wrPermErr;
    std::lock_guard<std::mutex> hold(fork->lock);
    SInt64 size = 0;
    // The position named by mode and offset becomes the new fork length. For example, fsFromLEOF
    // with offset 10 grows the fork by 10 bytes.
    OSErr err = Position(*fork, positionMode, positionOffset, size);
    if (err != noErr)
        return err;
    // The host file is sized to base plus length, so a resource fork keeps its header.
    if (macsim::MountTable::ResizeWithinRoom(fork->fd, off_t(fork->base + size)) != 0)
        return macsim::OSErrFromErrno(errno);
    // A mark beyond the new end is pulled back to it.
    if (fork->mark > size)
        fork->mark = size;
    return noErr;
}

OSErr FSCloseFork(FSIORefNum forkRefNum)
{
    std::shared_ptr<OpenFork> fork = Forks().Remove(forkRefNum);
    // Dropping the removed pointer closes the descriptor, unless a transfer still holds the fork.
    return fork ? OSErr(noErr) : OSErr(rfNumErr);
}

OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, SInt16* refNum)
{
    if (!refNum)
        return paramErr;
    *refNum = 0;
    FSRef ref;
    OSErr err = FSpMakeFSRef(spec, &ref);
    if (err != noErr)
        return err;
    return FSOpenFork(&ref, 0, nullptr, permission, refNum);
}

OSErr FSRead(SInt16 refNum, SInt32* count, void* buffer)
{
    // A negative count is refused before it is converted to the unsigned ByteCount.
    if (!count || *count < 0)
        return paramErr;
    ByteCount actual = 0;
    // Always transfers at the mark. count is set to the bytes moved even when an error such as
    // eofErr ends the read early.
    OSErr err = FSReadFork(refNum, fsAtMark, 0, ByteCount(*count), buffer, &actual);
    *count = SInt32(actual);
    return err;
}

OSErr FSWrite(SInt16 refNum, SInt32* count, const void* buffer)
{
    if (!count || *count < 0)
        return paramErr;
    ByteCount actual = 0;
    OSErr err = FSWriteFork(refNum, fsAtMark, 0, ByteCount(*count), buffer, &actual);
    *count = SInt32(actual);
    return err;
}

OSErr GetFPos(SInt16 refNum, SInt64* filePos) { return FSGetForkPosition(refNum, filePos); }

OSErr SetFPos(SInt16 refNum, SInt16 posMode, SInt64 posOff)
{
    return FSSetForkPosition(refNum, UInt16(posMode), posOff);
}

OSErr GetEOF(SInt16 refNum, SInt64* logEOF) { return FSGetForkSize(refNum, logEOF); }

// fsFromStart makes logEOF an absolute length.
OSErr SetEOF(SInt16 refNum, SInt64 logEOF) { return FSSetForkSize(refNum, fsFromStart, logEOF); }

OSErr FSClose(SInt16 refNum) { return FSCloseFork(refNum); }
