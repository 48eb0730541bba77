#include "MountTable.h"

#include "FileRefTable.h"
#include "FileSidecar.h"
#include "MacPathResolver.h"
#include "MacsimRoot.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <map>
#include <mutex>
#include <string_view>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace macsim {
namespace {

const char kTableName[] = "/.macsim-mounts";
const char kNewTableName[] = "/.macsim-mounts.new";
const char kLockName[] = "/.macsim-mounts.lock";
const char kUsersName[] = "/.macsim-mounts.users";
const char kShelf[] = "/.macsim-discs";
const char kVolumes[] = "/Volumes";
const char kStartupDevice[] = "/dev/disk0";
const char kUntabledDevicePrefix[] = "/dev/vol/";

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

bool ParseCount(const std::string& word, UInt64 limit, UInt64& value)
{
    if (word.empty() || word.size() > 19 || word.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stoull(word);
    return value <= limit;
}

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
        if (!ParseCount(fields[5], UInt64(INT64_MAX), value))
            return false;
        volume.capacity = SInt64(value);
    }
    if (fields.size() > 4 && fields[4] != "-") {
        if (!ParseCount(fields[4], INT32_MAX, value) || value == 0)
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
        if (!ParseCount(below ? free.substr(1) : free, UInt64(INT64_MAX), value))
            return false;
        volume.freeBytes = std::min(below ? -SInt64(value) : SInt64(value), volume.capacity);
    } else if (free == "?") {
        volume.spaceUnknown = true;
    } else if (free != "-") {
        if (!ParseCount(free, UInt64(INT64_MAX), value))
            return false;
        volume.freeBytes = SInt64(value);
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
UInt64 UsedBytes(const std::string& host, bool startup)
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
        if (S_ISDIR(st.st_mode))
            used += UsedBytes(path, false);
        else if (S_ISREG(st.st_mode))
            used += HeldOf(name, UInt64(st.st_size));
    }
    ::closedir(dir);
    return used;
}

// The room a volume of a capacity has left: the capacity less what its files hold now.
SInt64 RoomLeft(const MountedVolume& volume)
{
    return volume.capacity - SInt64(UsedBytes(HostOfResolved(volume.mountPoint), volume.mountPoint == "/"));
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
    ::pwrite(lockFd, text, size_t(n), 0);
}

// The process ends its counting in a root: it takes itself off the count.
void EndCounting(const std::string& root)
{
    const int lockFd = ::open((root + kLockName).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (lockFd < 0)
        return;
    int rc;
    while ((rc = ::flock(lockFd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    const long count = rc == 0 ? ReadCount(lockFd) : 0;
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
        self.fd = ::open((root + kUsersName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        while (self.fd >= 0 && ::flock(self.fd, LOCK_SH) != 0 && errno == EINTR) {
        }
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
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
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

// The table, read under its lock, held for the life of the object, so a change (and the
// folder moves that go with it) is atomic for every process of the root.
class LockedTable {
public:
    explicit LockedTable(bool writing)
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
    ~LockedTable() { Close(); }
    LockedTable(const LockedTable&) = delete;
    LockedTable& operator=(const LockedTable&) = delete;

    int error() const { return error_; }

    // The table replaced whole by the lines; the old one stays when that fails.
    int Save()
    {
        std::string text = "# device\tmount point\tremovable|fixed\tfree bytes\tblock size\tcapacity\n";
        for (const MountedVolume& v : lines)
            text += FormatLine(v);
        const std::string scratch = root_ + kNewTableName;
        const int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0)
            return errno;
        struct stat st;
        int err = WriteAll(fd, text);
        if (!err && ::fstat(fd, &st) != 0)
            err = errno;
        if (::close(fd) != 0 && !err)
            err = errno;
        if (!err && ::rename(scratch.c_str(), (root_ + kTableName).c_str()) != 0)
            err = errno;
        if (err) {
            ::unlink(scratch.c_str());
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
    void Counting()
    {
        const long count = (stale_ ? 0 : count_) + (CountIn(root_) ? 1 : 0);
        stale_ = false;
        if (count != count_)
            WriteCount(lockFd_, count);
        count_ = count;
    }

    std::vector<MountedVolume> lines;

private:
    // Opens and reads the table afresh under its lock; false with error_ set.
    bool Open(bool writing)
    {
        Close();
        lines.clear();
        measured_ = stale_ = false;
        count_ = 0;
        error_ = 0;
        root_ = Root();
        lockFd_ = ::open((root_ + kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (lockFd_ < 0 && writing) {
            error_ = errno;
            return false;
        }
        // A root this process may not write to is only read, without the lock: a table
        // is always whole.
        if (lockFd_ >= 0) {
            while (::flock(lockFd_, writing ? LOCK_EX : LOCK_SH) != 0) {
                if (errno != EINTR) {
                    error_ = errno;
                    return false;
                }
            }
            count_ = ReadCount(lockFd_);
            stale_ = count_ > 0 && !CounterLives(root_);
        }
        error_ = Read();
        return error_ == 0;
    }
    void Close()
    {
        if (lockFd_ >= 0)
            ::close(lockFd_);
        lockFd_ = -1;
    }
    int Read()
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

    std::string root_;
    int lockFd_ = -1;
    int error_ = 0;
    bool measured_ = false;  // Read measured a capacity's room
    long count_ = 0;        // processes counting that have not ended, as the lock file says
    bool stale_ = false;    // some, and none of them lives: the figures were measured again
};

// The mount point a line names as spelled on disk, when its folder is there.
bool MountedFolder(const MountedVolume& line, std::string& mac)
{
    if (line.mountPoint == "/") {
        mac = "/";
        return true;
    }
    ResolvedPath resolved;
    if (ResolveMacPath(line.mountPoint, LeafLink::Keep, resolved) != 0 || !resolved.exists ||
        !IsFolder(resolved.host))
        return false;
    mac = resolved.mac;
    return true;
}

std::vector<MountedVolume> Collect(const std::vector<MountedVolume>& lines)
{
    MountedVolume startup{kStartupDevice, "/", false, -1, 0};
    std::vector<MountedVolume> tabled;
    for (const MountedVolume& line : lines) {
        std::string mac;
        if (line.mountPoint == "/") {
            startup = line;
            startup.removable = false;
        } else if (MountedFolder(line, mac) &&
                   std::none_of(tabled.begin(), tabled.end(),
                                [&mac](const MountedVolume& v) { return v.mountPoint == mac; })) {
            tabled.push_back(line);
            tabled.back().mountPoint = mac;
        }
    }
    std::vector<MountedVolume> volumes{startup};
    volumes.insert(volumes.end(), tabled.begin(), tabled.end());

    ResolvedPath folder;
    if (ResolveMacPath(kVolumes, LeafLink::Follow, folder) != 0 || !folder.exists)
        return volumes;
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.host.c_str())) {
        while (struct dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != ".." && !IsSidecarName(name) && IsFolder(folder.host + "/" + name))
                names.push_back(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string mac = folder.mac + "/" + name;
        if (std::none_of(tabled.begin(), tabled.end(), [&mac](const MountedVolume& v) { return v.mountPoint == mac; }))
            volumes.push_back({(kUntabledDevicePrefix + name).substr(0, kMountFromNameSize - 1), mac, false, -1, 0});
    }
    return volumes;
}

// The line of the table for a mounted volume, or -1.
long LineOf(const std::vector<MountedVolume>& lines, const std::string& mountPoint)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string mac;
        if (MountedFolder(lines[i], mac) && mac == mountPoint)
            return long(i);
    }
    return -1;
}

const MountedVolume* Find(const std::vector<MountedVolume>& volumes, const std::string& mountPoint)
{
    for (const MountedVolume& v : volumes)
        if (v.mountPoint == mountPoint)
            return &v;
    return nullptr;
}

bool OnVolume(const std::string& mac, const std::string& mountPoint)
{
    return mountPoint == "/" || mac == mountPoint ||
           (mac.size() > mountPoint.size() && mac.compare(0, mountPoint.size(), mountPoint) == 0 &&
            mac[mountPoint.size()] == '/');
}

MountedVolume LongestPrefix(const std::vector<MountedVolume>& volumes, const std::string& mac)
{
    const MountedVolume* best = &volumes.front();
    for (const MountedVolume& v : volumes)
        if (OnVolume(mac, v.mountPoint) && v.mountPoint.size() > best->mountPoint.size())
            best = &v;
    return *best;
}

// Makes a folder of "/" (one level) when missing; the resolved result in out.
int EnsureTopFolder(const char* mac, ResolvedPath& out)
{
    int err = ResolveMacPath(mac, LeafLink::Follow, out);
    if (err)
        return err;
    if (!out.exists) {
        if (::mkdir(out.host.c_str(), 0755) != 0 && errno != EEXIST)
            return errno;
        return ResolveMacPath(mac, LeafLink::Follow, out);
    }
    return IsFolder(out.host) ? 0 : ENOTDIR;
}

void CopyName(char* out, size_t size, const std::string& text)
{
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

void Fill(const MountedVolume& v, struct statfs& info)
{
    std::memset(&info, 0, sizeof info);
    VolumeSpace space;
    if (MountTable::Space(v, space) == 0) {
        info.f_bsize = space.blockSize;
        info.f_blocks = space.totalBlocks;
        info.f_bfree = space.freeBlocks;
        info.f_bavail = space.freeBlocks;
    }
    info.f_flags = kMountLocal | (v.removable ? UInt32(kMountRemovable) : 0u);
    CopyName(info.f_fstypename, sizeof info.f_fstypename, "hfs");
    CopyName(info.f_mntonname, sizeof info.f_mntonname, v.mountPoint);
    CopyName(info.f_mntfromname, sizeof info.f_mntfromname, v.device);
}

// A folder's companion follows it to a place where nothing stood, uncounted: a folder's
// companion holds no fork, and the table's lock is held already.
void MoveFolderSidecar(const std::string& fromHost, const std::string& toHost)
{
    ::rename(SidecarPath(fromHost).c_str(), SidecarPath(toHost).c_str());
}

// The line of the table for a mounted volume, added (as the volume reads now) when it has
// none.
size_t LineForVolume(std::vector<MountedVolume>& lines, const MountedVolume& volume)
{
    long line = -1;
    if (volume.mountPoint == "/") {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].mountPoint == "/")
                line = long(i);
    } else {
        line = LineOf(lines, volume.mountPoint);
    }
    if (line < 0) {
        lines.push_back(volume);
        line = long(lines.size()) - 1;
    }
    return size_t(line);
}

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

// The table's line of the volume holding a simulated folder, when that volume has a
// capacity; null otherwise.
MountedVolume* CountedLine(LockedTable& table, const std::string& macFolder)
{
    if (table.error())
        return nullptr;
    const MountedVolume volume = LongestPrefix(Collect(table.lines), macFolder);
    return volume.capacity < 0 ? nullptr : &table.lines[LineForVolume(table.lines, volume)];
}

// What a file at a host path holds of its volume's room (0 for anything but a file).
SInt64 HeldAt(const std::string& host)
{
    struct stat st;
    if (::lstat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return SInt64(HeldOf(LeafOfHost(host), UInt64(st.st_size)));
}

// What one change takes from each volume of a capacity (negative: gives back), by line of
// the table. Without a table (no volume has a capacity) it counts nothing.
class Tally {
public:
    explicit Tally(LockedTable* table) : table_(table)
    {
        if (table_)
            volumes_ = Collect(table_->lines);
    }

    // The change takes bytes from the volume holding a simulated folder, or of a host path.
    void Take(const std::string& macFolder, SInt64 bytes)
    {
        const long line = bytes ? Line(macFolder) : -1;
        if (line >= 0)
            taken_[line] += bytes;
    }
    void TakeAt(const std::string& host, SInt64 bytes)
    {
        std::string folder;
        if (bytes && MacFolderOfHost(host, folder))
            Take(folder, bytes);
    }
    // The room left on the volume of a folder besides what the change takes already; -1
    // for a volume without a capacity.
    SInt64 Room(const std::string& macFolder)
    {
        const long line = Line(macFolder);
        if (line < 0)
            return -1;
        auto taken = taken_.find(line);
        return std::max<SInt64>(0, table_->lines[size_t(line)].freeBytes - (taken == taken_.end() ? 0 : taken->second));
    }
    bool SameVolume(const std::string& oneFolder, const std::string& otherFolder) const
    {
        return !table_ || LongestPrefix(volumes_, oneFolder).mountPoint == LongestPrefix(volumes_, otherFolder).mountPoint;
    }
    // What the change made differs from what it planned: it is counted from nothing again.
    void Recount()
    {
        taken_.clear();
        recounted_ = true;
    }

    bool recounted() const { return recounted_; }
    bool Empty() const
    {
        return std::all_of(taken_.begin(), taken_.end(), [](const auto& t) { return t.second == 0; });
    }
    // Whether each volume has the room for what the change takes from it, all told.
    bool Fits() const
    {
        return std::all_of(taken_.begin(), taken_.end(), [this](const auto& t) {
            return t.second <= 0 || t.second <= table_->lines[size_t(t.first)].freeBytes;
        });
    }
    void ApplyTo(std::vector<MountedVolume>& lines) const
    {
        for (const auto& t : taken_)
            lines[size_t(t.first)].freeBytes -= t.second;
    }

private:
    long Line(const std::string& macFolder)
    {
        if (!table_)
            return -1;
        const MountedVolume volume = LongestPrefix(volumes_, macFolder);
        return volume.capacity < 0 ? -1 : long(LineForVolume(table_->lines, volume));
    }

    LockedTable* table_;
    std::vector<MountedVolume> volumes_;
    std::map<long, SInt64> taken_;
    bool recounted_ = false;
};

// The one place a change to files is made and counted. Under the table's lock, measure
// says what the change will take from each volume (or answers an errno value); one that
// does not fit fails ENOSPC. The new figures are saved before make makes the change, so a
// table that cannot be saved fails the call with nothing changed; a change that fails
// (make answers an errno value) puts the old figures back, and one that made less than
// planned recounts what it made. A process killed in between leaves the mark that has the
// next reader measure the volumes again.
int Counted(const std::function<int(Tally&)>& measure, const std::function<int(Tally&)>& make)
{
    if (!MountTable::AnyCapacity()) {
        Tally none(nullptr);
        return make(none);
    }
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

// rename(2) that never replaces: EEXIST when something stands at the new name.
int RenameNoReplace(const std::string& fromHost, const std::string& toHost)
{
    if (::renameat2(AT_FDCWD, fromHost.c_str(), AT_FDCWD, toHost.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A host file system without the no-replace rename: look first, then rename.
    struct stat st;
    if (::lstat(toHost.c_str(), &st) == 0)
        return EEXIST;
    return ::rename(fromHost.c_str(), toHost.c_str()) == 0 ? 0 : errno;
}

}  // namespace

std::vector<MountedVolume> MountTable::Volumes()
{
    LockedTable table(false);
    return Collect(table.lines);
}

MountedVolume MountTable::VolumeOfPath(const std::string& mac)
{
    return LongestPrefix(Volumes(), mac);
}

int MountTable::Space(const MountedVolume& volume, VolumeSpace& space)
{
    if (volume.spaceUnknown)
        return EIO;
    struct statvfs vfs;
    if (::statvfs(HostOfResolved(volume.mountPoint).c_str(), &vfs) != 0)
        return errno;
    UInt64 hostBlock = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    UInt64 totalBytes = UInt64(vfs.f_blocks) * hostBlock;
    if (volume.capacity >= 0)
        totalBytes = UInt64(volume.capacity);
    UInt64 freeBytes = volume.capacity >= 0   ? UInt64(std::max<SInt64>(volume.freeBytes, 0))
                       : volume.freeBytes >= 0 ? UInt64(volume.freeBytes)
                                               : UInt64(vfs.f_bavail) * hostBlock;
    space.blockSize = volume.blockSize ? volume.blockSize : UInt32(std::min<UInt64>(hostBlock, INT32_MAX));
    space.totalBlocks = std::max(totalBytes, freeBytes) / space.blockSize;
    space.freeBlocks = freeBytes / space.blockSize;
    return 0;
}

int MountTable::Mount(const std::string& device, const std::string& mountPoint, bool removable,
                      const std::string& fromFolder)
{
    std::string normal;
    if (!DeviceForm(device) || !MountPointForm(mountPoint, normal) || normal == "/")
        return EINVAL;
    LockedTable table(true);
    if (table.error())
        return table.error();
    ResolvedPath volumes, target;
    int err = EnsureTopFolder(kVolumes, volumes);
    if (!err)
        err = ResolveMacPath(normal, LeafLink::Keep, target);
    if (err)
        return err;
    std::vector<MountedVolume> mounted = Collect(table.lines);
    for (const MountedVolume& v : mounted)
        if (v.device == device || (v.mountPoint == target.mac && LineOf(table.lines, v.mountPoint) >= 0))
            return EBUSY;
    if (!fromFolder.empty()) {
        ResolvedPath from;
        err = ResolveMacPath(fromFolder, LeafLink::Follow, from);
        if (err)
            return err;
        if (!from.exists)
            return ENOENT;
        if (!IsFolder(from.host))
            return ENOTDIR;
        if (from.mac == "/" || LongestPrefix(mounted, from.mac).mountPoint != "/")
            return EBUSY;
        if (target.exists)
            return EEXIST;
        // The folder's files leave the startup volume (the shelf of ejected discs was never on it).
        MountedVolume* startup = CountedLine(table, "/");
        if (startup && from.mac.compare(0, sizeof kShelf, std::string(kShelf) + "/") != 0) {
            table.Counting();
            startup->freeBytes += SInt64(UsedBytes(from.host, false));
        }
        if (::rename(from.host.c_str(), target.host.c_str()) != 0)
            return errno;
        MoveFolderSidecar(from.host, target.host);
    } else if (!target.exists) {
        if (::mkdir(target.host.c_str(), 0755) != 0)
            return errno;
    } else if (!IsFolder(target.host)) {
        return ENOTDIR;
    }
    auto stale = [&](const MountedVolume& line) {
        std::string mac;
        return line.device == device || line.mountPoint == normal ||
               (MountedFolder(line, mac) && mac == target.mac);
    };
    table.lines.erase(std::remove_if(table.lines.begin(), table.lines.end(), stale), table.lines.end());
    table.lines.push_back({device, target.mac, removable, -1, 0});
    return table.Save();
}

int MountTable::Unmount(const std::string& mountPoint, std::string* keptAt)
{
    std::string normal;
    if (!MountPointForm(mountPoint, normal))
        return ENOENT;
    if (normal == "/")
        return EBUSY;
    LockedTable table(true);
    if (table.error())
        return table.error();
    ResolvedPath target;
    if (ResolveMacPath(normal, LeafLink::Keep, target) != 0 || !target.exists)
        return ENOENT;
    std::vector<MountedVolume> mounted = Collect(table.lines);
    const MountedVolume* volume = Find(mounted, target.mac);
    if (!volume)
        return ENOENT;
    if (!volume->removable)
        return EBUSY;
    ResolvedPath shelf, place;
    int err = EnsureTopFolder(kShelf, shelf);
    if (err)
        return err;
    std::string leaf = LeafOfPath(target.mac);
    for (int n = 1;; ++n) {
        std::string name = n == 1 ? leaf : leaf + " " + std::to_string(n);
        err = ResolveMacPath(shelf.mac + "/" + name, LeafLink::Keep, place);
        if (err)
            return err;
        if (!place.exists)
            break;
    }
    long line = LineOf(table.lines, target.mac);
    if (::rename(target.host.c_str(), place.host.c_str()) != 0)
        return errno;
    MoveFolderSidecar(target.host, place.host);
    if (line >= 0)
        table.lines.erase(table.lines.begin() + line);
    if (keptAt)
        *keptAt = place.mac;
    return table.Save();
}

int MountTable::SetFreeSpace(const std::string& mountPoint, UInt64 freeBytes, UInt32 blockSize)
{
    return ChangeVolume(mountPoint, [&](MountedVolume& volume) {
        const SInt64 room = SInt64(std::min<UInt64>(freeBytes, INT64_MAX));
        if (volume.capacity >= 0)  // what the files hold stays as it is
            volume.capacity = std::max<SInt64>(0, std::min<SInt64>(INT64_MAX - room, volume.capacity - volume.freeBytes) + room);
        volume.freeBytes = room;
        volume.spaceUnknown = false;
        if (blockSize)
            volume.blockSize = blockSize;
    });
}

int MountTable::SetSpaceUnknown(const std::string& mountPoint)
{
    return ChangeVolume(mountPoint, [](MountedVolume& volume) { volume.spaceUnknown = true; });
}

int MountTable::SetCapacity(const std::string& mountPoint, UInt64 capacity)
{
    return ChangeVolume(mountPoint, [&](MountedVolume& volume) {
        volume.capacity = SInt64(std::min<UInt64>(capacity, INT64_MAX));
        volume.freeBytes = RoomLeft(volume);
        volume.spaceUnknown = false;
    });
}

int MountTable::ChangeVolume(const std::string& mountPoint, const std::function<void(MountedVolume&)>& change)
{
    std::string normal;
    if (!MountPointForm(mountPoint, normal))
        return ENOENT;
    LockedTable table(true);
    if (table.error())
        return table.error();
    std::string mac = "/";
    if (normal != "/") {
        ResolvedPath target;
        if (ResolveMacPath(normal, LeafLink::Keep, target) != 0 || !target.exists)
            return ENOENT;
        mac = target.mac;
    }
    std::vector<MountedVolume> mounted = Collect(table.lines);
    const MountedVolume* volume = Find(mounted, mac);
    if (!volume)
        return ENOENT;
    change(table.lines[LineForVolume(table.lines, *volume)]);
    return table.Save();
}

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

ssize_t MountTable::WriteWithinRoom(int fd, const void* data, size_t n, off_t offset)
{
    auto plain = [&] { return offset < 0 ? ::write(fd, data, n) : ::pwrite(fd, data, n, offset); };
    std::string folder, leaf;
    if (n == 0 || !AnyCapacity() || !FileOfDescriptor(fd, folder, leaf))
        return plain();
    UInt64 size = 0, at = 0;
    ssize_t written = -1;
    const int err = Counted(
        [&](Tally& tally) {
            const SInt64 room = tally.Room(folder);
            if (room < 0)
                return 0;
            struct stat st;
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
            // theirs, and a companion's header takes none.
            size = UInt64(st.st_size);
            at = UInt64(position);
            const UInt64 limit = std::max(size, UncountedBytes(leaf)) + UInt64(room);
            if (at >= limit)
                return ENOSPC;
            n = size_t(std::min<UInt64>(n, limit - at));
            tally.Take(folder, SInt64(HeldOf(leaf, std::max(size, at + n)) - HeldOf(leaf, size)));
            return 0;
        },
        [&](Tally& tally) {
            written = plain();
            if (written < 0)
                return errno;
            if (size_t(written) < n) {
                tally.Recount();
                tally.Take(folder, SInt64(HeldOf(leaf, std::max(size, at + UInt64(written))) - HeldOf(leaf, size)));
            }
            return 0;
        });
    if (err) {
        errno = err;
        return -1;
    }
    return written;
}

int MountTable::ResizeWithinRoom(int fd, off_t size)
{
    std::string folder, leaf;
    if (size < 0 || !AnyCapacity() || !FileOfDescriptor(fd, folder, leaf))
        return ::ftruncate(fd, size);
    const int err = Counted(
        [&](Tally& tally) {
            struct stat st;
            if (::fstat(fd, &st) != 0)
                return errno;
            tally.Take(folder, SInt64(HeldOf(leaf, UInt64(size))) - SInt64(HeldOf(leaf, UInt64(st.st_size))));
            return 0;
        },
        [&](Tally&) { return ::ftruncate(fd, size) == 0 ? 0 : errno; });
    if (err) {
        errno = err;
        return -1;
    }
    return 0;
}

int MountTable::Open(const std::string& host, int flags, mode_t mode)
{
    int fd = -1;
    auto open = [&](Tally&) {
        fd = ::open(host.c_str(), flags, mode);
        return fd < 0 ? errno : 0;
    };
    Tally none(nullptr);
    // A file opened to be emptied gives its bytes back (a new or empty one has none).
    const int err = (flags & O_TRUNC) && HeldAt(host) > 0 ? Counted([&](Tally& tally) { tally.TakeAt(host, -HeldAt(host)); return 0; }, open)
                                      : open(none);
    if (err)
        errno = err;
    return fd;
}

namespace {

// Removes a host item that is not a folder (when item is set) and its companion.
int Remove(const std::string& host, bool item)
{
    const std::string side = SidecarPath(host);
    SInt64 itemHeld = 0;
    return Counted(
        [&](Tally& tally) {
            itemHeld = item ? HeldAt(host) : 0;
            tally.TakeAt(host, -itemHeld - HeldAt(side));
            return 0;
        },
        [&](Tally& tally) {
            if (item && ::unlink(host.c_str()) != 0)
                return errno;
            if (::unlink(side.c_str()) == 0 || errno == ENOENT)
                return 0;
            const int err = errno;
            tally.Recount();
            tally.TakeAt(host, -itemHeld);
            return err;
        });
}

}  // namespace

int MountTable::RemoveItem(const std::string& host) { return Remove(host, true); }

int MountTable::RemoveCompanion(const std::string& host) { return Remove(host, false); }

int MountTable::Rename(const std::string& fromHost, const std::string& toHost, bool replace)
{
    const std::string fromSide = SidecarPath(fromHost), toSide = SidecarPath(toHost);
    bool itself = false;
    std::string fromFolder, toFolder;
    SInt64 held = 0, heldThere = 0;  // what the item holds where it stands, and at its new name
    auto countItem = [&](Tally& tally) {
        tally.Take(fromFolder, -held);
        tally.Take(toFolder, heldThere);
    };
    return Counted(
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
            const SInt64 side = HeldAt(fromSide);
            tally.Take(toFolder, (replacing ? -HeldAt(toHost) : 0) - HeldAt(toSide) + side);
            tally.Take(fromFolder, -side);
            return 0;
        },
        [&](Tally& tally) {
            if (itself)  // two names of one file: the host leaves both as they are
                return ::rename(fromHost.c_str(), toHost.c_str()) == 0 ? 0 : errno;
            if (int err = replace ? (::rename(fromHost.c_str(), toHost.c_str()) == 0 ? 0 : errno)
                                  : RenameNoReplace(fromHost, toHost))
                return err;
            if (::rename(fromSide.c_str(), toSide.c_str()) == 0)
                return 0;
            // An item without a companion replaced whatever stood there: that one's goes.
            int err = errno;
            if (err == ENOENT)
                err = ::unlink(toSide.c_str()) == 0 || errno == ENOENT ? 0 : errno;
            if (err) {
                tally.Recount();
                countItem(tally);
            }
            return err;
        });
}

void MountTable::GiveBackOpenFile(int fd)
{
    std::string folder, leaf;
    if (!AnyCapacity() || !FileOfDescriptor(fd, folder, leaf))
        return;
    Counted(
        [&](Tally& tally) {
            struct stat st;
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
                tally.Take(folder, -SInt64(HeldOf(leaf, UInt64(st.st_size))));
            return 0;
        },
        [](Tally&) { return 0; });
}

int statfs(const char* path, struct statfs* info)
{
    if (!path || !info) {
        errno = EFAULT;
        return -1;
    }
    ResolvedPath resolved;
    int err = ResolveMacPath(path, LeafLink::Follow, resolved);
    if (!err && !resolved.exists)
        err = ENOENT;
    if (err) {
        errno = err;
        return -1;
    }
    const MountedVolume volume = MountTable::VolumeOfPath(resolved.mac);
    if (volume.spaceUnknown) {
        errno = EIO;
        return -1;
    }
    Fill(volume, *info);
    return 0;
}

int getmntinfo(struct statfs** entries, int)
{
    if (!entries) {
        errno = EFAULT;
        return -1;
    }
    thread_local std::vector<struct statfs> records;
    std::vector<MountedVolume> volumes = MountTable::Volumes();
    records.resize(volumes.size());
    for (size_t i = 0; i < volumes.size(); ++i)
        Fill(volumes[i], records[i]);
    *entries = records.data();
    return int(records.size());
}

}  // namespace macsim

OSErr UnmountVol(ConstStr63Param volName, FSVolumeRefNum vRefNum)
{
    std::string mountPoint;
    if (volName && volName[0]) {
        std::string name(reinterpret_cast<const char*>(volName) + 1, volName[0]);
        if (name.back() == ':')
            name.pop_back();
        if (name.empty() || name.find_first_of(std::string(":/\0", 3)) != std::string::npos)
            return nsvErr;
        mountPoint = "/Volumes/" + name;
    } else if (!macsim::RootOfVolume(vRefNum, mountPoint)) {
        return nsvErr;
    }
    switch (int err = macsim::MountTable::Unmount(mountPoint)) {
    case 0: return noErr;
    case EBUSY: return fBsyErr;
    case ENOENT: return nsvErr;
    default: return macsim::OSErrFromErrno(err);
    }
}
