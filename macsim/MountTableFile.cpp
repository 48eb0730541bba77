#include "MountTableFile.h"

#include "FileChanges.h"
#include "FileSidecar.h"
#include "MacPathResolver.h"
#include "MacsimRoot.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace macsim::mounts {

namespace {

const char kTableName[] = "/.macsim-mounts";
const char kNewTableName[] = "/.macsim-mounts.new";
const char kLockName[] = "/.macsim-mounts.lock";
const char kUsersName[] = "/.macsim-mounts.users";

// A whole number of any length; past UINT64_MAX it reads as that.
bool ParseCount(const std::string& word, UInt64& value)
{
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = 0;
    for (char digit : word)
        if (__builtin_mul_overflow(value, 10u, &value) || __builtin_add_overflow(value, UInt64(digit - '0'), &value)) {
            value = UINT64_MAX;
            break;
        }
    return true;
}

// A room figure written by hand past the 64-bit limit reads as the limit.
SInt64 Figure(UInt64 value) { return SInt64(std::min<UInt64>(value, INT64_MAX)); }

// One line of the table; false for a line that breaks the rules. measured tells whether
// a counted volume's room was given (else it is to be measured).
bool ParseLine(const std::string& line, MountedVolume& volume, bool& measured)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    if (fields.size() < 3 || fields.size() > 6 || !DeviceForm(fields[0]) ||
        !MountPointForm(fields[1], volume.mountPoint) || (fields[2] != "removable" && fields[2] != "fixed"))
        return false;
    volume.device = fields[0];
    volume.removable = fields[2] == "removable";
    UInt64 value = 0;
    if (fields.size() > 5 && fields[5] != "-") {
        if (!ParseCount(fields[5], value))
            return false;
        volume.capacity = Figure(value);
    }
    if (fields.size() > 4 && fields[4] != "-") {
        if (!ParseCount(fields[4], value) || value == 0 || value > INT32_MAX)
            return false;
        volume.blockSize = UInt32(value);
    }
    const std::string free = fields.size() > 3 ? fields[3] : "-";
    measured = true;
    if (volume.capacity >= 0) {
        // A counted volume always knows its room; given no figure, the room its files
        // leave, measured as the table is read. Its files may hold more than it does.
        const bool below = free.size() > 1 && free[0] == '-';
        if (free == "-" || free == "?") {
            measured = false;
            return true;
        }
        if (!ParseCount(below ? free.substr(1) : free, value))
            return false;
        volume.freeBytes = std::min(below ? -Figure(value) : Figure(value), volume.capacity);
    } else if (free == "?") {
        volume.spaceUnknown = true;
    } else if (free != "-") {
        if (!ParseCount(free, value))
            return false;
        volume.freeBytes = Figure(value);
    }
    return true;
}

std::string FormatLine(const MountedVolume& v)
{
    return v.device + "\t" + v.mountPoint + "\t" + (v.removable ? "removable" : "fixed") + "\t" +
           (v.spaceUnknown ? "?" : v.freeBytes < 0 && v.capacity < 0 ? "-" : std::to_string(v.freeBytes)) + "\t" +
           (v.blockSize == 0 ? "-" : std::to_string(v.blockSize)) +
           (v.capacity < 0 ? "" : "\t" + std::to_string(v.capacity)) + "\n";
}

// Every process that counts changes to files holds a shared lock on the users file of its
// root for as long as it lives (a process works in one root at a time), and the lock file
// keeps how many did so without having ended: one that ends (exit, or moving to another
// root) takes itself off, one killed stays on.
struct Counter {
    std::mutex mutex;
    std::string root;
    int fd = -1;
    pid_t pid = 0;  // a child made by fork shares its parent's lock but is not counted
};

Counter& ThisProcess()
{
    static Counter* counter = new Counter;  // kept for the process's life, as its lock
    return *counter;
}

bool CountsIn(const std::string& root)
{
    Counter& self = ThisProcess();
    std::lock_guard<std::mutex> hold(self.mutex);
    return self.fd >= 0 && self.root == root;
}

// Opens one of the table's lock files to read and write, making it when missing: only
// making it changes the file system, and the table's every reader opens one.
int OpenOrMake(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0 || errno != ENOENT)
        return fd;
    return host::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
}

// flock(2) waiting through signals: a lock another process holds may take a while. An
// errno value, 0 on success.
int Lock(int fd, int operation)
{
    while (::flock(fd, operation) != 0)
        if (errno != EINTR)
            return errno;
    return 0;
}

// The number the lock file keeps, read and written through its descriptor.
long ReadCount(int lockFd)
{
    char text[24] = {};
    const ssize_t n = ::pread(lockFd, text, sizeof text - 1, 0);
    return n > 0 ? std::max(0L, std::strtol(text, nullptr, 10)) : 0;
}

void WriteCount(int lockFd, long count)
{
    char text[24];
    const int n = std::snprintf(text, sizeof text, "%-20ld\n", count);
    host::pwrite(lockFd, text, size_t(n), 0);
}

// The process ends its counting in a root: it takes itself off the count.
void EndCounting(const std::string& root)
{
    const int lockFd = ::open((root + kLockName).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (lockFd < 0)
        return;
    const long count = Lock(lockFd, LOCK_EX) == 0 ? ReadCount(lockFd) : 0;
    if (count > 0)
        WriteCount(lockFd, count - 1);
    ::close(lockFd);
}

void EndCountingAtExit()
{
    Counter& self = ThisProcess();
    std::string root;
    {
        std::lock_guard<std::mutex> hold(self.mutex);
        if (self.fd < 0 || self.pid != ::getpid())
            return;
        root = self.root;
    }
    EndCounting(root);
}

// Counts this process in a root, under that root's table lock; true when it was not yet.
bool CountIn(const std::string& root)
{
    Counter& self = ThisProcess();
    std::string left;
    {
        std::lock_guard<std::mutex> hold(self.mutex);
        if (self.fd >= 0 && self.root == root)
            return false;
        if (self.fd >= 0) {
            if (self.pid == ::getpid())
                left = self.root;
            ::close(self.fd);
        }
        static std::once_flag atExit;
        std::call_once(atExit, [] { std::atexit(EndCountingAtExit); });
        self.root = root;
        self.pid = ::getpid();
        self.fd = OpenOrMake(root + kUsersName);
        if (self.fd >= 0)
            Lock(self.fd, LOCK_SH);
    }
    if (!left.empty())
        EndCounting(left);
    return true;
}

// Whether some process that counted changes in the root still lives.
bool CounterLives(const std::string& root)
{
    if (CountsIn(root))
        return true;
    const int fd = ::open((root + kUsersName).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool lives = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return lives;
}

int WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = host::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += size_t(n);
    }
    return 0;
}

// Whether the table has a capacity, as this thread last saw it. Every write asks: each
// thread keeps its own answer, keyed by the table file's identity (a change by any process
// gives it a new one), so writers on several threads neither queue on a lock nor build the
// table's path each time; a table this thread saves is known as it is saved.
struct KnownTable {
    std::string root, path;
    dev_t dev = 0;
    ino_t ino = 0;
    struct timespec mtime = {0, 0};
    off_t size = -1;
    bool anyCapacity = false;

    bool Is(const struct stat& st) const
    {
        return ino == st.st_ino && dev == st.st_dev && mtime.tv_sec == st.st_mtim.tv_sec &&
               mtime.tv_nsec == st.st_mtim.tv_nsec && size == st.st_size;
    }
    void Remember(const struct stat& st, const std::vector<MountedVolume>& lines)
    {
        dev = st.st_dev;
        ino = st.st_ino;
        mtime = st.st_mtim;
        size = st.st_size;
        anyCapacity = std::any_of(lines.begin(), lines.end(), [](const MountedVolume& v) { return v.capacity >= 0; });
    }
};

KnownTable& ThisThreadsTable()
{
    thread_local KnownTable known;
    return known;
}

}  // namespace

bool CountingHere() { return CountsIn(Root()); }

std::string TablePath() { return Root() + kTableName; }

bool IsFolder(const std::string& host)
{
    struct stat st;
    return ::lstat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "/" or "/Volumes/NAME", normalised; false for any other place.
bool MountPointForm(const std::string& path, std::string& normal)
{
    if (!NormalizeMacPath(path, normal))
        return false;
    if (normal == "/")
        return true;
    const std::string prefix = std::string(kVolumes) + "/";
    return normal.size() > prefix.size() && normal.compare(0, prefix.size(), prefix) == 0 &&
           normal.find('/', prefix.size()) == std::string::npos;
}

bool DeviceForm(const std::string& device)
{
    return !device.empty() && device.size() < kMountFromNameSize &&
           device.find_first_of(std::string("\t\n\r\0", 4)) == std::string::npos;
}

// What a file of this name and size holds of its volume's room. A companion's header is
// the catalogue information a real disk keeps outside any file, so only its resource fork
// takes room, as a data fork does; counting the header too would make a full disk refuse
// a Finder type or a date.
UInt64 UncountedBytes(std::string_view name) { return IsSidecarName(name) ? UInt64(kSidecarHeaderSize) : 0; }

UInt64 HeldOf(std::string_view name, UInt64 size)
{
    const UInt64 free = UncountedBytes(name);
    return size > free ? size - free : 0;
}

std::string_view LeafOfHost(const std::string& host)
{
    const size_t slash = host.rfind('/');
    return std::string_view(host).substr(slash == std::string::npos ? 0 : slash + 1);
}

// The simulated folder of a host path inside the root.
bool MacFolderOfHost(const std::string& host, std::string& mac)
{
    const size_t slash = host.rfind('/');
    return slash != std::string::npos && MacPathFromHost(host.substr(0, slash == 0 ? 1 : slash), mac);
}

// The bytes the files below a host folder hold; for the startup volume, the other volumes
// and macsim's own files are not on it.
UInt64 UsedBytes(const std::string& host, bool startup, OpenFiles* open)
{
    UInt64 used = 0;
    DIR* dir = ::opendir(host.c_str());
    if (!dir)
        return 0;
    while (struct dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." ||
            (startup && (name == kVolumes + 1 || name.compare(0, 7, ".macsim") == 0)))
            continue;
        struct stat st;
        const std::string path = host + "/" + name;
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        if (open && S_ISREG(st.st_mode))
            open->Counted(st);
        const UInt64 held = S_ISDIR(st.st_mode) ? UsedBytes(path, false, open)
                            : S_ISREG(st.st_mode) ? HeldOf(name, UInt64(st.st_size))
                                                  : 0;
        if (__builtin_add_overflow(used, held, &used))
            used = UINT64_MAX;
    }
    ::closedir(dir);
    return used;
}

// The room a volume of a capacity has left: the capacity less what its files hold now.
SInt64 RoomLeft(const MountedVolume& volume, OpenFiles* open)
{
    const UInt64 used = UsedBytes(HostOfResolved(volume.mountPoint), volume.mountPoint == "/", open);
    return SaturatedSub(volume.capacity, Figure(used));
}

SInt64 SaturatedAdd(SInt64 a, SInt64 b)
{
    SInt64 sum;
    return __builtin_add_overflow(a, b, &sum) ? (b < 0 ? INT64_MIN : INT64_MAX) : sum;
}

SInt64 SaturatedSub(SInt64 a, SInt64 b)
{
    SInt64 difference;
    return __builtin_sub_overflow(a, b, &difference) ? (b > 0 ? INT64_MIN : INT64_MAX) : difference;
}

void TakeRoom(MountedVolume& volume, SInt64 bytes)
{
    volume.freeBytes = std::min(volume.capacity, SaturatedSub(volume.freeBytes, bytes));
}

LockedTable::LockedTable(bool writing)
{
    Open(writing);
    if (!measured_ || error_)
        return;
    // A capacity given without its free figure, or left by a process that died
    // counting, was measured: the figure is written back once, so later reads need not
    // walk the volume again. Where the table cannot be written, each read measures it.
    if (!writing && !Open(true)) {
        Open(false);
        return;
    }
    if (measured_)
        Save();  // failing, the next read measures again
}

// The table replaced whole by the lines; the old one stays when that fails.
int LockedTable::Save()
{
    std::string text = "# device\tmount point\tremovable|fixed\tfree bytes\tblock size\tcapacity\n";
    for (const MountedVolume& v : lines)
        text += FormatLine(v);
    const std::string scratch = root_ + kNewTableName;
    const int fd = host::open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return errno;
    struct stat st;
    int err = WriteAll(fd, text);
    if (!err && ::fstat(fd, &st) != 0)
        err = errno;
    if (::close(fd) != 0 && !err)
        err = errno;
    if (!err && host::rename(scratch.c_str(), (root_ + kTableName).c_str()) != 0)
        err = errno;
    if (err) {
        host::unlink(scratch.c_str());
        return err;
    }
    KnownTable& known = ThisThreadsTable();
    if (known.root == root_)
        known.Remember(st, lines);
    if (stale_) {
        WriteCount(lockFd_, 0);
        count_ = 0;
        stale_ = false;
    }
    return 0;
}

// This process is about to change files its figures count: from now on the figures are
// trusted while it lives, and measured again by the next reader if it is killed.
void LockedTable::Counting()
{
    const long count = (stale_ ? 0 : count_) + (CountIn(root_) ? 1 : 0);
    stale_ = false;
    if (count != count_)
        WriteCount(lockFd_, count);
    count_ = count;
}

// Opens and reads the table afresh under its lock; false with error_ set.
bool LockedTable::Open(bool writing)
{
    Close();
    lines.clear();
    measured_ = stale_ = false;
    count_ = 0;
    error_ = 0;
    root_ = Root();
    lockFd_ = OpenOrMake(root_ + kLockName);
    if (lockFd_ < 0 && writing) {
        error_ = errno;
        return false;
    }
    // A root this process may not write to is only read, without the lock: a table
    // is always whole.
    if (lockFd_ >= 0) {
        error_ = Lock(lockFd_, writing ? LOCK_EX : LOCK_SH);
        if (error_)
            return false;
        count_ = ReadCount(lockFd_);
        stale_ = count_ > 0 && !CounterLives(root_);
    }
    error_ = Read();
    return error_ == 0;
}

void LockedTable::Close()
{
    if (lockFd_ >= 0)
        ::close(lockFd_);
    lockFd_ = -1;
}

int LockedTable::Read()
{
    std::string text;
    const int fd = ::open((root_ + kTableName).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno == ENOENT ? 0 : errno;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            return err;
        }
        if (n == 0)
            break;
        text.append(buffer, size_t(n));
    }
    ::close(fd);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        MountedVolume volume;
        bool given = true;
        if (!line.empty() && line[0] != '#' && ParseLine(line, volume, given)) {
            if (volume.capacity >= 0 && (!given || stale_)) {
                volume.freeBytes = RoomLeft(volume);
                measured_ = true;
            }
            lines.push_back(volume);
        }
    }
    return 0;
}

}  // namespace macsim::mounts

namespace macsim {

using namespace mounts;

bool MountTable::AnyCapacity()
{
    KnownTable& known = ThisThreadsTable();
    if (known.root != Root() || known.path.empty()) {
        known.root = Root();
        known.path = known.root + kTableName;
        known.ino = 0;
    }
    struct stat st;
    if (::stat(known.path.c_str(), &st) != 0)
        return false;
    if (!known.Is(st)) {
        LockedTable table(false);
        known.Remember(st, table.lines);
    }
    return known.anyCapacity;
}

}  // namespace macsim
