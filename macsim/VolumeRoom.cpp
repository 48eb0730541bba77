// The counted changes of MountTable.h: each change to a file of the simulated volumes is
// made here, in one place, and counted once by its net effect on each volume's room.
#include "MountTableFile.h"

#include "FileChanges.h"
#include "FileSidecar.h"
#include "MacsimRoot.h"
#include "UnnamedFiles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace macsim {

using namespace mounts;

namespace {

// The simulated folder of the file a descriptor is open on (also one made without a name)
// and the file's host name there.
bool FileOfDescriptor(int fd, std::string& mac, std::string& leaf)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
    if (length <= 0)
        return false;
    std::string host(target, size_t(length));
    const size_t slash = host.rfind('/');
    if (slash == std::string::npos)
        return false;
    leaf = host.substr(slash + 1);
    host.resize(slash == 0 ? 1 : slash);
    if (MacPathFromHost(host, mac))
        return true;
    // The root may be named through a link; the kernel gives the real path.
    char real[PATH_MAX];
    const std::string root = Root();
    if (root.empty() || !::realpath(root.c_str(), real))
        return false;
    const std::string base = real;
    if (host == base) {
        mac = "/";
        return true;
    }
    if (host.compare(0, base.size() + 1, base + "/") != 0)
        return false;
    mac = host.substr(base.size());
    return true;
}

// What a file at a host path holds of its volume's room (0 for anything but a file).
SInt64 HeldAt(const std::string& host)
{
    struct stat st;
    if (::lstat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return SInt64(HeldOf(LeafOfHost(host), UInt64(st.st_size)));
}

// A measure counts each file open without a name whole, as it holds then, and the process
// that changes the file must count from there on. A measure made by another process that
// has the file open too (a child made by fork holds its parent's descriptors) cannot reach
// this one's record of it, so it leaves its figures on the file itself, under the table's
// lock, and this process takes them up, under the same lock, before it next changes the
// file or gives its room back. Where a file cannot carry them (a file system without user
// attributes), only a measure made in this process is known.
constexpr char kMeasuredMark[] = "user.macsim.measured";

// The figures a measure left on a file without a name become this process's record of it.
void TakeUpMeasure(int fd, const struct stat& st, const std::string& folder)
{
    char text[48];
    const ssize_t n = ::fgetxattr(fd, kMeasuredMark, text, sizeof text - 1);
    if (n <= 0)
        return;
    ::fremovexattr(fd, kMeasuredMark);
    text[n] = 0;
    unsigned long long size = 0;
    long long held = 0;
    if (std::sscanf(text, "%llu %lld", &size, &held) != 2)
        return;
    struct stat then = st;
    then.st_size = off_t(size);
    UnnamedFiles::Measured(then, folder, SInt64(held));
}

// The size a file open without a name had when this process first changed it so (0 for a
// file with a name): its room up to there was given back as the name went, or counted by a
// measure since.
UInt64 UnnamedSince(int fd, const struct stat& st, const std::string& folder)
{
    if (st.st_nlink != 0)
        return 0;
    TakeUpMeasure(fd, st, folder);
    return UnnamedFiles::Note(st);
}

// The file at a host path is about to lose its name, giving back what it holds: a file
// this process knew without a name, since closed, had the same inode and is none of it.
void ForgetUnnamedAt(const std::string& host)
{
    struct stat st;
    if (UnnamedFiles::Any() && ::lstat(host.c_str(), &st) == 0)
        UnnamedFiles::Forget(st);
}

// The kind of item at a host path (st_mode), 0 for none. A folder where a companion would
// stand was put there by another program: it is none of macsim's, and stays as it is.
mode_t KindAt(const std::string& host)
{
    struct stat st;
    return ::lstat(host.c_str(), &st) == 0 ? st.st_mode : 0;
}

// What one change takes from each volume of a capacity (negative: gives back), by line of
// the table, or by volume of a batch. Without either (no volume has a capacity) it counts
// nothing.
class Tally {
public:
    explicit Tally(LockedTable* table) : lines_(table ? &table->lines : nullptr)
    {
        if (table)
            volumes_ = Collect(table->lines);
    }
    // Counted by the batch: a volume's free figure is the room the batch holds of it.
    explicit Tally(BatchHold& batch) : batch_(&batch), lines_(&volumes_) { volumes_ = batch.Volumes(); }

    // The change takes bytes from the volume holding a simulated folder, or of a host path.
    void Take(const std::string& macFolder, SInt64 bytes)
    {
        const long line = bytes ? Line(macFolder) : -1;
        if (line >= 0)
            taken_[line] = SaturatedAdd(taken_[line], bytes);
    }
    void TakeAt(const std::string& host, SInt64 bytes)
    {
        std::string folder;
        if (bytes && MacFolderOfHost(host, folder))
            Take(folder, bytes);
    }
    // The room left on the volume of a folder besides what the change takes already, of
    // which it would take wanted more; -1 for a volume without a capacity. A batch takes
    // room ahead for it from the table when it holds too little.
    SInt64 Room(const std::string& macFolder, SInt64 wanted = 0)
    {
        const long line = Line(macFolder);
        if (line < 0)
            return -1;
        if (batch_ && wanted > 0 && SaturatedAdd(Taken(line), wanted) > Free(line))
            Reserve(line, SaturatedAdd(Taken(line), wanted));
        return std::max<SInt64>(0, SaturatedSub(Free(line), Taken(line)));
    }
    bool SameVolume(const std::string& oneFolder, const std::string& otherFolder) const
    {
        return !lines_ || LongestPrefix(volumes_, oneFolder).mountPoint == LongestPrefix(volumes_, otherFolder).mountPoint;
    }
    // What the change made differs from what it planned: it is counted from nothing again.
    void Recount()
    {
        taken_.clear();
        recounted_ = true;
    }

    bool recounted() const { return recounted_; }
    int error() const { return error_; }
    bool Empty() const
    {
        return std::all_of(taken_.begin(), taken_.end(), [](const auto& t) { return t.second == 0; });
    }
    // Whether each volume has the room for what the change takes from it, all told (a
    // batch first takes room ahead where it holds too little).
    bool Fits()
    {
        for (const auto& t : taken_)
            if (batch_ && t.second > Free(t.first))
                Reserve(t.first, t.second);
        return !error_ && std::all_of(taken_.begin(), taken_.end(),
                                      [this](const auto& t) { return t.second <= 0 || t.second <= Free(t.first); });
    }
    void ApplyTo(std::vector<MountedVolume>& lines) const
    {
        for (const auto& t : taken_)
            TakeRoom(lines[size_t(t.first)], t.second);
    }
    // The change is counted by the batch, or, undone, no longer.
    void ApplyToBatch(bool undo) const
    {
        for (const auto& t : taken_)
            batch_->Take(volumes_[size_t(t.first)].mountPoint, t.second, undo);
    }

private:
    long Line(const std::string& macFolder)
    {
        if (!lines_)
            return -1;
        const MountedVolume volume = LongestPrefix(volumes_, macFolder);
        if (volume.capacity < 0)
            return -1;
        // Finding a volume's line resolves every line's mount point, and one change asks
        // for the same volume several times; a batch's volumes are its lines.
        auto known = lines_by_.find(volume.mountPoint);
        if (known == lines_by_.end()) {
            long line = -1;
            for (size_t i = 0; batch_ && i < volumes_.size(); ++i)
                if (volumes_[i].mountPoint == volume.mountPoint)
                    line = long(i);
            known = lines_by_.emplace(volume.mountPoint, batch_ ? line : long(LineForVolume(*lines_, volume))).first;
        }
        return known->second;
    }
    SInt64 Free(long line) const { return (*lines_)[size_t(line)].freeBytes; }
    SInt64 Taken(long line) const
    {
        const auto taken = taken_.find(line);
        return taken == taken_.end() ? 0 : taken->second;
    }
    void Reserve(long line, SInt64 total)
    {
        MountedVolume& volume = volumes_[size_t(line)];
        if (!error_)
            error_ = batch_->Reserve(volume.mountPoint, total);
        for (const MountedVolume& now : batch_->Volumes())
            if (now.mountPoint == volume.mountPoint)
                volume.freeBytes = now.freeBytes;
    }

    BatchHold* batch_ = nullptr;
    std::vector<MountedVolume>* lines_;
    std::vector<MountedVolume> volumes_;
    std::map<std::string, long> lines_by_;  // by mount point
    std::map<long, SInt64> taken_;
    bool recounted_ = false;
    int error_ = 0;
};

// A change counted by the open batch of this process (held): as Counted below, with the
// batch's figures for the table's. The change is made with the batch let go, its files
// held by the caller's Guard, so each file is measured and changed as one, as under the
// table's lock, while other files change at once.
int CountedInBatch(BatchHold& batch, const std::function<int(Tally&)>& measure, const std::function<int(Tally&)>& make)
{
    Tally tally(batch);
    if (int err = measure(tally))
        return err;
    if (!tally.Fits())
        return tally.error() ? tally.error() : ENOSPC;
    const Tally plan = tally;
    if (!plan.Empty()) {
        if (int err = batch.Counting())
            return err;
        plan.ApplyToBatch(false);
    }
    batch.Release();
    const int err = make(tally);
    batch.Retake();
    if (tally.recounted() || err) {
        // The plan is undone; what was made instead, less than it, is counted.
        plan.ApplyToBatch(true);
        if (tally.recounted())
            tally.ApplyToBatch(false);
    }
    batch.Settle();
    return err;
}

// The one place a change to files is made and counted, once the caller has seen that some
// volume has a capacity (AnyCapacity). Under the table's lock, measure says what the
// change will take from each volume (or answers an errno value); one that does not fit
// fails ENOSPC. The new figures are saved before make makes the change, so a table that
// cannot be saved fails the call with nothing changed; a change that fails (make answers an
// errno value) puts the old figures back, and one that made less than planned recounts
// what it made. A process killed in between leaves the mark that has the next reader
// measure the volumes again. In a batch, the batch counts it.
int Counted(const std::function<int(Tally&)>& measure, const std::function<int(Tally&)>& make,
            std::initializer_list<std::string_view> names = {})
{
    const Guard files(names);
    BatchHold batch;
    if (batch.Open())
        return CountedInBatch(batch, measure, make);
    LockedTable table(true);
    if (table.error())
        return table.error();
    Tally tally(&table);
    if (int err = measure(tally))
        return err;
    if (!tally.Fits())
        return ENOSPC;
    const std::vector<MountedVolume> before = table.lines;
    const bool planned = !tally.Empty();
    if (planned) {
        table.Counting();
        tally.ApplyTo(table.lines);
        if (int err = table.Save())
            return err;
    }
    const int err = make(tally);
    if (!tally.recounted() && (!err || !planned))
        return err;
    table.lines = before;
    if (tally.recounted()) {
        if (!tally.Empty())
            table.Counting();
        tally.ApplyTo(table.lines);
    }
    table.Save();  // failing, the mark has the volumes measured once this process is gone
    return err;
}

// Counted where some volume has a capacity; elsewhere only made.
int CountedIfAny(const std::function<int(Tally&)>& measure, const std::function<int(Tally&)>& make,
                 std::initializer_list<std::string_view> names)
{
    if (MountTable::AnyCapacity())
        return Counted(measure, make, names);
    Tally none(nullptr);
    return make(none);
}

// rename(2) that never replaces: EEXIST when something stands at the new name.
int RenameNoReplace(const std::string& fromHost, const std::string& toHost)
{
    if (host::renameat2(AT_FDCWD, fromHost.c_str(), AT_FDCWD, toHost.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A host file system without the no-replace rename: look first, then rename, as the
    // one change counted above.
    struct stat st;
    if (::lstat(toHost.c_str(), &st) == 0)
        return EEXIST;
    return ::rename(fromHost.c_str(), toHost.c_str()) == 0 ? 0 : errno;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_ino == b.st_ino && a.st_dev == b.st_dev; }

// Visits the descriptors this process has open, by number and by name in /proc, until
// visit answers false. Those opened meanwhile may be visited too.
void ForEachDescriptor(const std::function<bool(int fd, const std::string& path)>& visit)
{
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return;
    while (const struct dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && !*end && fd != ::dirfd(dir) &&
            !visit(int(fd), "/proc/self/fd/" + std::string(entry->d_name)))
            break;
    }
    ::closedir(dir);
}

// Whether a descriptor of this process other than except is open on the file.
bool OpenInThisProcess(const struct stat& file, int except)
{
    bool open = false;
    ForEachDescriptor([&](int fd, const std::string&) {
        struct stat st;
        open = fd != except && ::fstat(fd, &st) == 0 && SameFile(st, file);
        return !open;
    });
    return open;
}

}  // namespace

OpenFiles::OpenFiles()
{
    std::vector<int> own;
    ForEachDescriptor([&](int fd, const std::string& path) {
        if (std::find(own.begin(), own.end(), fd) != own.end())
            return true;
        // Opened anew through its name in /proc: the descriptor is another thread's.
        File file;
        file.fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
        if (file.fd < 0)
            return true;
        own.push_back(file.fd);
        const bool added = ::fstat(file.fd, &file.st) == 0 && S_ISREG(file.st.st_mode) &&
                           std::none_of(files_.begin(), files_.end(),
                                        [&](const File& f) { return SameFile(f.st, file.st); });
        if (added)
            files_.push_back(file);
        else
            ::close(file.fd);
        return true;
    });
}

OpenFiles::~OpenFiles()
{
    for (const File& file : files_)
        ::close(file.fd);
}

void OpenFiles::Counted(const struct stat& st)
{
    for (File& file : files_)
        if (SameFile(file.st, st))
            file.counted = true;
}

SInt64 OpenFiles::HeldUncounted(const std::vector<MountedVolume>& volumes, const std::string& mountPoint)
{
    SInt64 held = 0;
    unnamed_.clear();
    for (File& file : files_) {
        std::string leaf;
        if (file.counted || ::fstat(file.fd, &file.st) != 0 || !FileOfDescriptor(file.fd, file.folder, leaf) ||
            LongestPrefix(volumes, file.folder).mountPoint != mountPoint)
            continue;
        file.held = SInt64(HeldOf(leaf, UInt64(file.st.st_size)));
        held = SaturatedAdd(held, file.held);
        if (file.st.st_nlink == 0)
            unnamed_.push_back(&file);
    }
    return held;
}

void OpenFiles::Mark() const
{
    for (const File* file : unnamed_) {
        const std::string figures = std::to_string(file->st.st_size) + " " + std::to_string(file->held);
        // Through the name /proc gives the descriptor: the file has none of its own.
        ::setxattr(("/proc/self/fd/" + std::to_string(file->fd)).c_str(), kMeasuredMark, figures.data(),
                   figures.size(), 0);
    }
}

void OpenFiles::Record() const
{
    for (const File* file : unnamed_)
        UnnamedFiles::Measured(file->st, file->folder, file->held);
}

ssize_t MountTable::WriteWithinRoom(int fd, const void* data, size_t n, off_t offset)
{
    // A pipe's or a device's bytes are no file's, and its write may wait on a reader for
    // as long as it likes: it holds no measure back.
    struct stat kind;
    if (::fstat(fd, &kind) == 0 && !S_ISREG(kind.st_mode))
        return offset < 0 ? ::write(fd, data, n) : ::pwrite(fd, data, n, offset);
    const ChangeUnderWay change;
    auto plain = [&] { return offset < 0 ? host::write(fd, data, n) : host::pwrite(fd, data, n, offset); };
    std::string folder, leaf;
    if (n == 0 || !AnyCapacity() || !FileOfDescriptor(fd, folder, leaf))
        return plain();
    UInt64 size = 0, at = 0;
    SInt64 taken = 0;
    ssize_t written = -1;
    struct stat st = {};
    bool unnamed = false;
    const int err = Counted(
        [&](Tally& tally) {
            if (tally.Room(folder) < 0)
                return 0;
            if (::fstat(fd, &st) != 0)
                return errno;
            // On a descriptor opened to append, pwrite(2) too writes at the end.
            const int flags = ::fcntl(fd, F_GETFL);
            const off_t position = flags >= 0 && (flags & O_APPEND) ? st.st_size
                                   : offset >= 0                    ? offset
                                                                    : ::lseek(fd, 0, SEEK_CUR);
            if (position < 0)
                return errno;
            // Only what the file grows by takes room; bytes written over its own keep
            // theirs, and a companion's header takes none. A file without a name gave its
            // bytes back as the name went: only what it grows by past them is its own.
            unnamed = st.st_nlink == 0;
            size = std::max(UInt64(st.st_size), UnnamedSince(fd, st, folder));
            at = UInt64(position);
            const SInt64 room = tally.Room(folder, SInt64(HeldOf(leaf, std::max(size, at + n)) - HeldOf(leaf, size)));
            const UInt64 limit = std::max(size, UncountedBytes(leaf)) + UInt64(room);
            if (at >= limit)
                return ENOSPC;
            n = size_t(std::min<UInt64>(n, limit - at));
            taken = SInt64(HeldOf(leaf, std::max(size, at + n)) - HeldOf(leaf, size));
            tally.Take(folder, taken);
            return 0;
        },
        [&](Tally& tally) {
            written = plain();
            if (written < 0)
                return errno;
            if (size_t(written) < n) {
                tally.Recount();
                taken = SInt64(HeldOf(leaf, std::max(size, at + UInt64(written))) - HeldOf(leaf, size));
                tally.Take(folder, taken);
            }
            return 0;
        },
        {leaf});
    if (err) {
        errno = err;
        return -1;
    }
    if (unnamed)
        UnnamedFiles::Took(st, folder, taken);
    return written;
}

int MountTable::ResizeWithinRoom(int fd, off_t size)
{
    const ChangeUnderWay change;
    std::string folder, leaf;
    if (size < 0 || !AnyCapacity() || !FileOfDescriptor(fd, folder, leaf))
        return host::ftruncate(fd, size);
    struct stat st = {};
    SInt64 taken = 0;
    const int err = Counted(
        [&](Tally& tally) {
            if (::fstat(fd, &st) != 0)
                return errno;
            const UInt64 since = UnnamedSince(fd, st, folder);
            taken = SInt64(HeldOf(leaf, std::max(UInt64(size), since))) -
                    SInt64(HeldOf(leaf, std::max(UInt64(st.st_size), since)));
            tally.Take(folder, taken);
            return 0;
        },
        [&](Tally&) { return host::ftruncate(fd, size) == 0 ? 0 : errno; }, {leaf});
    if (err) {
        errno = err;
        return -1;
    }
    if (st.st_nlink == 0)
        UnnamedFiles::Took(st, folder, taken);
    return 0;
}

namespace {

// Whether an open may change the room: it may make or empty a regular file.
bool MayMakeOrCut(const std::string& hostPath, int flags)
{
    if (!(flags & (O_CREAT | O_TRUNC)))
        return false;
    struct stat st;
    const int found = (flags & O_NOFOLLOW) ? ::lstat(hostPath.c_str(), &st) : ::stat(hostPath.c_str(), &st);
    return found != 0 || S_ISREG(st.st_mode);
}

// An open that may make or empty a regular file, as one change under way, which never
// waits: a FIFO or a device put there since it was looked at is left alone (wouldWait), for
// the caller to open as it asked without holding any measure back.
int OpenMakingOrCutting(const std::string& hostPath, int flags, mode_t mode, bool& wouldWait)
{
    const ChangeUnderWay change;
    const bool blocking = !(flags & O_NONBLOCK);
    int fd = -1;
    auto open = [&](Tally&) {
        fd = host::open(hostPath.c_str(), flags | O_NONBLOCK, mode);
        // A lease another process holds on the file is broken as a blocking open breaks it.
        if (fd < 0 && errno == EWOULDBLOCK && blocking)
            fd = ::open(hostPath.c_str(), flags, mode);
        wouldWait = blocking && fd < 0 && errno == ENXIO;  // a FIFO without a reader
        if (fd < 0)
            return errno;
        struct stat st;
        if (blocking && ::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
            ::close(fd);
            fd = -1;
            wouldWait = true;
            return EAGAIN;
        }
        if (blocking)
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return 0;
    };
    Tally none(nullptr);
    // A file opened to be emptied gives its bytes back (a new or empty one has none).
    const int err = (flags & O_TRUNC) && MountTable::AnyCapacity() && HeldAt(hostPath) > 0
                        ? Counted([&](Tally& tally) { tally.TakeAt(hostPath, -HeldAt(hostPath)); return 0; }, open,
                                  {LeafOfHost(hostPath)})
                        : open(none);
    if (err)
        errno = err;
    return fd;
}

}  // namespace

int MountTable::Open(const std::string& hostPath, int flags, mode_t mode)
{
    // Only an open that makes or empties a regular file is a change a measure waits for;
    // any other (a FIFO's waits for its other end) goes on beside measures.
    bool wouldWait = false;
    if (MayMakeOrCut(hostPath, flags)) {
        const int fd = OpenMakingOrCutting(hostPath, flags, mode, wouldWait);
        if (!wouldWait)
            return fd;
    }
    return host::open(hostPath.c_str(), flags, mode);
}

namespace {

// Removes a host item that is not a folder (when item is set) and its companion.
int Remove(const std::string& hostPath, bool item)
{
    const ChangeUnderWay change;
    const std::string side = SidecarPath(hostPath);
    SInt64 itemHeld = 0;
    return CountedIfAny(
        [&](Tally& tally) {
            if (item)
                ForgetUnnamedAt(hostPath);
            itemHeld = item ? HeldAt(hostPath) : 0;
            tally.TakeAt(hostPath, -itemHeld);
            tally.TakeAt(hostPath, -HeldAt(side));
            return 0;
        },
        [&](Tally& tally) {
            if (item && host::unlink(hostPath.c_str()) != 0)
                return errno;
            if (host::unlink(side.c_str()) == 0 || errno == ENOENT || errno == EISDIR)  // a folder there stays
                return 0;
            const int err = errno;
            tally.Recount();
            tally.TakeAt(hostPath, -itemHeld);
            return err;
        },
        {LeafOfHost(hostPath)});
}

// Which of an item and its companion moves first (MountTable.h).
enum class Order { ItemFirst, CompanionFirst };

int MoveWithCompanion(const std::string& fromHost, const std::string& toHost, bool replace, Order order)
{
    const ChangeUnderWay change;
    const std::string fromSide = SidecarPath(fromHost), toSide = SidecarPath(toHost);
    bool itself = false;
    std::string fromFolder, toFolder;
    SInt64 held = 0, heldThere = 0;  // what the item holds where it stands, and at its new name
    SInt64 sideHeld = 0;             // what its companion holds
    auto countItem = [&](Tally& tally) {
        tally.Take(fromFolder, -held);
        tally.Take(toFolder, heldThere);
    };
    return CountedIfAny(
        [&](Tally& tally) {
            struct stat from, to;
            if (::lstat(fromHost.c_str(), &from) != 0 || !MacFolderOfHost(fromHost, fromFolder) ||
                !MacFolderOfHost(toHost, toFolder))
                return 0;  // the rename fails as the host's does
            const bool replacing = ::lstat(toHost.c_str(), &to) == 0;
            itself = replacing && to.st_dev == from.st_dev && to.st_ino == from.st_ino;
            if (itself || (replacing && !replace))
                return 0;  // nothing changes, or the rename fails
            if (S_ISREG(from.st_mode)) {
                held = SInt64(HeldOf(LeafOfHost(fromHost), UInt64(from.st_size)));
                heldThere = SInt64(HeldOf(LeafOfHost(toHost), UInt64(from.st_size)));
            } else if (S_ISDIR(from.st_mode) && !tally.SameVolume(fromFolder, toFolder)) {
                held = heldThere = SInt64(UsedBytes(fromHost, false));
            }
            countItem(tally);
            // The replaced item goes, its companion with it; the item's own follows it.
            sideHeld = HeldAt(fromSide);
            if (replacing) {
                ForgetUnnamedAt(toHost);
                tally.Take(toFolder, -HeldAt(toHost));
            }
            tally.Take(toFolder, -HeldAt(toSide));
            tally.Take(toFolder, sideHeld);
            tally.Take(fromFolder, -sideHeld);
            return 0;
        },
        [&](Tally& tally) {
            if (itself)  // two names of one file: the host leaves both as they are
                return host::rename(fromHost.c_str(), toHost.c_str()) == 0 ? 0 : errno;
            const mode_t fromKind = KindAt(fromSide), toKind = KindAt(toSide);
            const bool carried = fromKind && !S_ISDIR(fromKind);
            // Found before anything moves: the item's companion cannot go where a folder stands.
            if (carried && S_ISDIR(toKind))
                return EISDIR;
            auto moveItem = [&] {
                return replace ? (host::rename(fromHost.c_str(), toHost.c_str()) == 0 ? 0 : errno)
                               : RenameNoReplace(fromHost, toHost);
            };
            if (order == Order::CompanionFirst && carried) {
                // Never over another companion: the place is fresh.
                if (int err = RenameNoReplace(fromSide, toSide))
                    return err;
                const int err = moveItem();
                // The item stays where it was: its companion goes back beside it.
                if (err && RenameNoReplace(toSide, fromSide) != 0) {
                    tally.Recount();
                    tally.Take(fromFolder, -sideHeld);
                    tally.Take(toFolder, sideHeld);
                }
                return err;
            }
            if (int err = moveItem())
                return err;
            // The item's companion follows it; one without replaced whatever stood there,
            // and that one's companion goes.
            int err = 0;
            if (carried)
                err = host::rename(fromSide.c_str(), toSide.c_str()) == 0 ? 0 : errno;
            else if (toKind && !S_ISDIR(toKind))
                err = host::unlink(toSide.c_str()) == 0 || errno == ENOENT ? 0 : errno;
            if (err) {
                tally.Recount();
                countItem(tally);
            }
            return err;
        },
        {LeafOfHost(fromHost), LeafOfHost(toHost)});
}

// Gives back what a file without a name took since it lost its name, or since a measure
// counted it whole (its figures taken up first), now that this process lets it go.
void GiveBackUnnamed(int fd, const struct stat& st)
{
    std::string folder, leaf;
    if (!MountTable::AnyCapacity() || !FileOfDescriptor(fd, folder, leaf)) {
        UnnamedFiles::Forget(st);
        return;
    }
    Counted(
        [&](Tally& tally) {
            TakeUpMeasure(fd, st, folder);
            UnnamedFile file;
            if (UnnamedFiles::Take(st, file))
                for (const auto& taken : file.taken)
                    tally.Take(taken.first, -taken.second);
            return 0;
        },
        [](Tally&) { return 0; });
}

}  // namespace

int MountTable::RemoveItem(const std::string& host) { return Remove(host, true); }

int MountTable::RemoveCompanion(const std::string& host) { return Remove(host, false); }

int MountTable::Rename(const std::string& fromHost, const std::string& toHost, bool replace)
{
    return MoveWithCompanion(fromHost, toHost, replace, Order::ItemFirst);
}

int MountTable::MoveAside(const std::string& fromHost, const std::string& toHost)
{
    return MoveWithCompanion(fromHost, toHost, false, Order::CompanionFirst);
}

void MountTable::GiveBackOpenFile(int fd)
{
    const ChangeUnderWay change;
    struct stat st;
    if (::fstat(fd, &st) == 0)
        GiveBackUnnamed(fd, st);
}

int MountTable::Close(int fd)
{
    struct stat st;
    if ((!UnnamedFiles::Any() && !AnyCapacity()) || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return ::close(fd);
    if (st.st_nlink > 0) {
        // A file given a name again holds its bytes as any other; what a measure left on it
        // while it had none is no one's now.
        ::fremovexattr(fd, kMeasuredMark);
        const int result = ::close(fd);
        const int err = errno;
        UnnamedFiles::Forget(st);
        errno = err;
        return result;
    }
    // One without a name goes with its last descriptor in this process, given back before
    // it closes so that no measure counts it between the two.
    const ChangeUnderWay change;
    if (!OpenInThisProcess(st, fd))
        GiveBackUnnamed(fd, st);
    return ::close(fd);
}

}  // namespace macsim
