#include "MountTable.h"

#include "FileRefTable.h"
#include "FileSidecar.h"
#include "MacPathResolver.h"
#include "MacsimRoot.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <string_view>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace macsim {
namespace {

const char kTableName[] = "/.macsim-mounts";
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

// One line of the table; false for a line that breaks the rules.
bool ParseLine(const std::string& line, MountedVolume& volume)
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
    if (fields.size() > 3 && fields[3] == "?") {
        volume.spaceUnknown = true;
    } else if (fields.size() > 3 && fields[3] != "-") {
        if (!ParseCount(fields[3], UInt64(INT64_MAX), value))
            return false;
        volume.freeBytes = SInt64(value);
    }
    if (fields.size() > 4 && fields[4] != "-") {
        if (!ParseCount(fields[4], INT32_MAX, value) || value == 0)
            return false;
        volume.blockSize = UInt32(value);
    }
    if (fields.size() > 5 && fields[5] != "-") {
        if (!ParseCount(fields[5], UInt64(INT64_MAX), value))
            return false;
        volume.capacity = SInt64(value);
        // A counted volume always knows its room; given no figure, the room its files
        // leave, measured as the table is read.
        if (volume.freeBytes >= 0)
            volume.freeBytes = std::min(volume.freeBytes, volume.capacity);
        volume.spaceUnknown = false;
    }
    return true;
}

std::string FormatLine(const MountedVolume& v)
{
    return v.device + "\t" + v.mountPoint + "\t" + (v.removable ? "removable" : "fixed") + "\t" +
           (v.spaceUnknown ? "?" : v.freeBytes < 0 ? "-" : std::to_string(v.freeBytes)) + "\t" +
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
    const UInt64 used = UsedBytes(HostOfResolved(volume.mountPoint), volume.mountPoint == "/");
    return used >= UInt64(volume.capacity) ? 0 : volume.capacity - SInt64(used);
}

// The table file, read under its lock and held locked for the life of the object, so a
// change (and the folder moves that go with it) is atomic for every process of the root.
class LockedTable {
public:
    explicit LockedTable(bool writing)
    {
        Open(writing);
        if (!measured_ || error_)
            return;
        // A capacity given without its free figure was measured: the figure is written
        // back once, so later reads need not walk the volume again. Where the table cannot
        // be written, each read measures it.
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

    int Save() const
    {
        std::string text = "# device\tmount point\tremovable|fixed\tfree bytes\tblock size\tcapacity\n";
        for (const MountedVolume& v : lines)
            text += FormatLine(v);
        if (::ftruncate(fd_, 0) != 0)
            return errno;
        size_t done = 0;
        while (done < text.size()) {
            ssize_t n = ::pwrite(fd_, text.data() + done, text.size() - done, off_t(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n < 0 ? errno : EIO;
            done += size_t(n);
        }
        return 0;
    }

    std::vector<MountedVolume> lines;

private:
    // Opens and reads the table afresh under its lock; false with error_ set.
    bool Open(bool writing)
    {
        Close();
        lines.clear();
        measured_ = false;
        error_ = 0;
        std::string path = Root() + kTableName;
        int flags = (writing ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW;
        fd_ = ::open(path.c_str(), flags, 0644);
        if (fd_ < 0) {
            error_ = !writing && errno == ENOENT ? 0 : errno;
            return error_ == 0;
        }
        while (::flock(fd_, writing ? LOCK_EX : LOCK_SH) != 0) {
            if (errno != EINTR) {
                error_ = errno;
                return false;
            }
        }
        error_ = Read();
        return error_ == 0;
    }
    void Close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    int Read()
    {
        std::string text;
        char buffer[4096];
        for (;;) {
            ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno;
            if (n == 0)
                break;
            text.append(buffer, size_t(n));
        }
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            start = end == std::string::npos ? text.size() : end + 1;
            MountedVolume volume;
            if (!line.empty() && line[0] != '#' && ParseLine(line, volume))
                lines.push_back(volume);
        }
        for (MountedVolume& volume : lines) {
            if (volume.capacity >= 0 && volume.freeBytes < 0) {
                volume.freeBytes = RoomLeft(volume);
                measured_ = true;
            }
        }
        return 0;
    }

    int fd_ = -1;
    int error_ = 0;
    bool measured_ = false;  // Read measured a capacity's room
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

// A folder's companion follows it to a place where nothing stood. Not MoveSidecar: that one
// counts room, under the table's lock its caller already holds.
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

// Room taken (negative) or given back, never past the capacity nor below nothing.
void ChangeRoom(MountedVolume& line, SInt64 freed)
{
    const SInt64 room = std::max<SInt64>(line.freeBytes, 0);
    line.freeBytes = freed >= 0 ? std::min(line.capacity, room + std::min(freed, line.capacity))
                                : std::max<SInt64>(0, room + freed);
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
    UInt64 freeBytes = volume.freeBytes >= 0 ? UInt64(volume.freeBytes) : UInt64(vfs.f_bavail) * hostBlock;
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
        if (::rename(from.host.c_str(), target.host.c_str()) != 0)
            return errno;
        MoveFolderSidecar(from.host, target.host);
        // The folder's files leave the startup volume (the shelf of ejected discs was never on it).
        MountedVolume* startup = CountedLine(table, "/");
        if (startup && from.mac.compare(0, sizeof kShelf, std::string(kShelf) + "/") != 0)
            ChangeRoom(*startup, SInt64(UsedBytes(target.host, false)));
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
        volume.freeBytes = SInt64(std::min<UInt64>(freeBytes, INT64_MAX));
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
    // Keyed by the table file's identity: a change by any process gives it a new one.
    struct Key {
        std::string path;
        dev_t dev = 0;
        ino_t ino = 0;
        struct timespec mtime = {0, 0};
        off_t size = -1;
        bool operator==(const Key& o) const
        {
            return path == o.path && dev == o.dev && ino == o.ino && mtime.tv_sec == o.mtime.tv_sec &&
                   mtime.tv_nsec == o.mtime.tv_nsec && size == o.size;
        }
    };
    // Every write asks: each thread keeps its own answer, so writers on several threads
    // neither queue on a lock nor build the table's path each time.
    thread_local Key cached;
    thread_local bool answer = false;
    thread_local Key key;
    thread_local std::string keyRoot;
    if (keyRoot != Root() || key.path.empty()) {
        keyRoot = Root();
        key.path = keyRoot + kTableName;
    }
    struct stat st;
    if (::stat(key.path.c_str(), &st) != 0)
        return false;
    key.dev = st.st_dev;
    key.ino = st.st_ino;
    key.mtime = st.st_mtim;
    key.size = st.st_size;
    if (!(key == cached)) {
        LockedTable table(false);
        answer = std::any_of(table.lines.begin(), table.lines.end(),
                             [](const MountedVolume& v) { return v.capacity >= 0; });
        cached = key;
    }
    return answer;
}

ssize_t MountTable::WriteWithinRoom(int fd, const void* data, size_t n, off_t offset)
{
    auto plain = [&] { return offset < 0 ? ::write(fd, data, n) : ::pwrite(fd, data, n, offset); };
    std::string folder, leaf;
    if (n == 0 || !AnyCapacity() || !FileOfDescriptor(fd, folder, leaf))
        return plain();
    LockedTable table(true);
    MountedVolume* line = CountedLine(table, folder);
    if (!line)
        return plain();
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return -1;
    off_t at = offset;
    if (at < 0) {
        const int flags = ::fcntl(fd, F_GETFL);
        at = flags >= 0 && (flags & O_APPEND) ? st.st_size : ::lseek(fd, 0, SEEK_CUR);
        if (at < 0)
            return -1;
    }
    // Only what the file grows by takes room; bytes written over its own keep theirs, and
    // a companion's header takes none.
    const UInt64 size = UInt64(st.st_size);
    const UInt64 room = UInt64(std::max<SInt64>(line->freeBytes, 0));
    const UInt64 limit = std::max(size, UncountedBytes(leaf)) + room;
    if (UInt64(at) >= limit) {
        errno = ENOSPC;
        return -1;
    }
    n = size_t(std::min<UInt64>(n, limit - UInt64(at)));
    const ssize_t written = plain();
    if (written <= 0)
        return written;
    const UInt64 end = UInt64(at) + UInt64(written);
    if (end > size && HeldOf(leaf, end) > HeldOf(leaf, size)) {
        ChangeRoom(*line, -SInt64(HeldOf(leaf, end) - HeldOf(leaf, size)));
        if (int err = table.Save()) {
            errno = err;
            return -1;
        }
    }
    return written;
}

int MountTable::ResizeWithinRoom(int fd, off_t size)
{
    std::string folder, leaf;
    if (size < 0 || !AnyCapacity() || !FileOfDescriptor(fd, folder, leaf))
        return ::ftruncate(fd, size);
    LockedTable table(true);
    MountedVolume* line = CountedLine(table, folder);
    if (!line)
        return ::ftruncate(fd, size);
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return -1;
    const SInt64 before = SInt64(HeldOf(leaf, UInt64(st.st_size)));
    const SInt64 after = SInt64(HeldOf(leaf, UInt64(size)));
    if (after - before > std::max<SInt64>(line->freeBytes, 0)) {
        errno = ENOSPC;
        return -1;
    }
    if (::ftruncate(fd, size) != 0)
        return -1;
    if (after == before)
        return 0;
    ChangeRoom(*line, before - after);
    if (int err = table.Save()) {
        errno = err;
        return -1;
    }
    return 0;
}

void MountTable::GiveBack(const std::string& macFolder, UInt64 bytes)
{
    if (bytes == 0 || !AnyCapacity())
        return;
    LockedTable table(true);
    if (MountedVolume* line = CountedLine(table, macFolder)) {
        ChangeRoom(*line, SInt64(std::min<UInt64>(bytes, INT64_MAX)));
        table.Save();
    }
}

void MountTable::GiveBackOpenFile(int fd)
{
    struct stat st;
    std::string folder, leaf;
    if (AnyCapacity() && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        FileOfDescriptor(fd, folder, leaf))
        GiveBack(folder, HeldOf(leaf, UInt64(st.st_size)));
}

UInt64 MountTable::Held(const std::string& host)
{
    struct stat st;
    if (!AnyCapacity() || ::lstat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return HeldOf(LeafOfHost(host), UInt64(st.st_size));
}

void MountTable::Freed(const std::string& host, UInt64 bytes)
{
    std::string folder;
    if (bytes && MacFolderOfHost(host, folder))
        GiveBack(folder, bytes);
}

void MountTable::Moved(const std::string& fromHost, const std::string& toHost)
{
    struct stat st;
    std::string fromFolder, toFolder;
    if (!AnyCapacity() || ::lstat(toHost.c_str(), &st) != 0 || !MacFolderOfHost(fromHost, fromFolder) ||
        !MacFolderOfHost(toHost, toFolder))
        return;
    if (fromFolder == toFolder &&
        (!S_ISREG(st.st_mode) || UncountedBytes(LeafOfHost(fromHost)) == UncountedBytes(LeafOfHost(toHost))))
        return;  // the usual rename in place changes nothing
    LockedTable table(true);
    if (table.error())
        return;
    const std::vector<MountedVolume> volumes = Collect(table.lines);
    const std::string from = LongestPrefix(volumes, fromFolder).mountPoint;
    const std::string to = LongestPrefix(volumes, toFolder).mountPoint;
    UInt64 before = 0, after = 0;
    if (S_ISREG(st.st_mode)) {
        before = HeldOf(LeafOfHost(fromHost), UInt64(st.st_size));
        after = HeldOf(LeafOfHost(toHost), UInt64(st.st_size));
    } else if (S_ISDIR(st.st_mode) && from != to) {
        before = after = UsedBytes(toHost, false);
    }
    if (from == to && before == after)
        return;
    bool changed = false;
    if (MountedVolume* line = CountedLine(table, fromFolder)) {
        ChangeRoom(*line, SInt64(before));
        changed = true;
    }
    if (MountedVolume* line = CountedLine(table, toFolder)) {
        ChangeRoom(*line, -SInt64(after));
        changed = true;
    }
    if (changed)
        table.Save();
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
