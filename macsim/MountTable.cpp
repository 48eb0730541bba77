/*
 * Builds the simulated Mac's list of mounted volumes from the shared table's lines and the folders
 * under the volumes folder, and answers statfs, getmntinfo and UnmountVol from it. Collect puts
 * volumes in mount order: "/" first (a default startup line when the table has none), then each
 * line whose mount point resolves to an existing folder, once, then untabled folders sorted by
 * name. Each call that changes the table (Mount, Unmount, and ChangeVolume with the setters built
 * on it) opens a BatchHold before its LockedTable, folds the batch's figures into the lines, edits
 * them and saves through SaveFolded. Readers instead add the batch's figures to the collected
 * list, so this process sees the room as if its batch had ended.
 */
#include "MountTableFile.h"

#include "FileChanges.h"
#include "FileRefTable.h"
#include "FileSidecar.h"
#include "MacPathResolver.h"
#include "MacsimRoot.h"
#include "UnnamedFiles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace macsim {
namespace mounts {

// Device of the startup line that Collect makes when the table has no line for "/".
const char kStartupDevice[] = "/dev/disk0";
// An untabled folder named CD1 reads as "/dev/vol/CD1", cut to fit f_mntfromname with its NUL.
const char kUntabledDevicePrefix[] = "/dev/vol/";

// The mount point a line names as spelled on disk, when its folder is there.
bool MountedFolder(const MountedVolume& line, std::string& mac)
{
    // "/" needs no resolving, so its line is mounted even when resolving would fail.
    if (line.mountPoint == "/") {
        mac = "/";
        return true;
    }
    ResolvedPath resolved;
    // The leaf is resolved with LeafLink::Keep; a mount point that fails to resolve, is missing or
    // is not a folder makes the line unmounted.
    if (ResolveMacPath(line.mountPoint, LeafLink::Keep, resolved) != 0 || !resolved.exists ||
        !IsFolder(resolved.host))
        return false;
    // Later comparisons use this on-disk spelling, so two lines naming one folder differently
    // still match.
    mac = resolved.mac;
    return true;
}

std::vector<MountedVolume> Collect(const std::vector<MountedVolume>& lines)
{
    // A fixed startup volume with host figures; a table line for "/" replaces it, and with several
    // the last wins, yet it stays non-removable whatever its kind says.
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
            // Only the first line for each resolved mount point is kept; a later duplicate is
            // dropped.
            tabled.push_back(line);
            tabled.back().mountPoint = mac;
        }
    }
    std::vector<MountedVolume> volumes{startup};
    volumes.insert(volumes.end(), tabled.begin(), tabled.end());

    // When the volumes folder cannot be resolved or is missing, only the tabled volumes are
    // returned.
    ResolvedPath folder;
    if (ResolveMacPath(kVolumes, LeafLink::Follow, folder) != 0 || !folder.exists)
        return volumes;
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.host.c_str())) {
        while (struct dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            // Sidecar names and non-folders are skipped, so companions and loose files never read
            // as volumes.
            if (name != "." && name != ".." && !IsSidecarName(name) && IsFolder(folder.host + "/" + name))
                names.push_back(name);
        }
        ::closedir(dir);
    }
    // readdir gives no set order; sorting fixes the untabled volumes' mount order by name.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string mac = folder.mac + "/" + name;
        // A folder already mounted from a table line is not listed a second time.
        if (std::none_of(tabled.begin(), tabled.end(), [&mac](const MountedVolume& v) { return v.mountPoint == mac; }))
            volumes.push_back({(kUntabledDevicePrefix + name).substr(0, kMountFromNameSize - 1), mac, false, -1, 0});
    }
    return volumes;
}

// The line of the table for a mounted volume, or -1.
long LineOf(const std::vector<MountedVolume>& lines, const std::string& mountPoint)
{
    // Indexes the raw lines, not the collected volumes; when several lines resolve to the folder
    // the first wins.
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
    // Matches whole components: "/Volumes/CD" holds "/Volumes/CD/a" but not "/Volumes/CD1"; "/"
    // holds every path.
    return mountPoint == "/" || mac == mountPoint ||
           (mac.size() > mountPoint.size() && mac.compare(0, mountPoint.size(), mountPoint) == 0 &&
            mac[mountPoint.size()] == '/');
}

MountedVolume LongestPrefix(const std::vector<MountedVolume>& volumes, const std::string& mac)
{
    // Starts at front(), which Collect makes "/", so the list must not be empty. For
    // "/Volumes/CD/a" with "/" and "/Volumes/CD" mounted, the longer "/Volumes/CD" wins.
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
        // An EEXIST from a folder made meanwhile is accepted; resolving again makes out describe
        // the folder now there.
        if (host::mkdir(out.host.c_str(), 0755) != 0 && errno != EEXIST)
            return errno;
        return ResolveMacPath(mac, LeafLink::Follow, out);
    }
    // Something that exists but is not a folder answers ENOTDIR.
    return IsFolder(out.host) ? 0 : ENOTDIR;
}

void CopyName(char* out, size_t size, const std::string& text)
{
    // Cuts to size - 1 bytes and always ends with a NUL; size must be at least 1.
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

void Fill(const MountedVolume& v, struct statfs& info)
{
    // Zeroed first, so when Space fails the record keeps zero block figures but still gets its
    // flags and names.
    std::memset(&info, 0, sizeof info);
    VolumeSpace space;
    if (MountTable::Space(v, space) == 0) {
        info.f_bsize = space.blockSize;
        info.f_blocks = space.totalBlocks;
        info.f_bfree = space.freeBlocks;
        // f_bavail equals f_bfree: no blocks are set aside.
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
    // The rename's result is ignored, so a folder without a companion moves without one.
    host::rename(SidecarPath(fromHost).c_str(), SidecarPath(toHost).c_str());
}

// The line of the table for a mounted volume, added (as the volume reads now) when it has
// none.
size_t LineForVolume(std::vector<MountedVolume>& lines, const MountedVolume& volume)
{
    long line = -1;
    // "/" is matched by its raw spelling, the last such line winning, as in Collect.
    if (volume.mountPoint == "/") {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].mountPoint == "/")
                line = long(i);
    } else {
        line = LineOf(lines, volume.mountPoint);
    }
    // A volume with no line (the default startup volume or an untabled folder) gets its collected
    // form appended, so a change to it is saved.
    if (line < 0) {
        lines.push_back(volume);
        line = long(lines.size()) - 1;
    }
    return size_t(line);
}

// The table's line of the volume holding a simulated folder, when that volume has a
// capacity; null otherwise.
MountedVolume* CountedLine(LockedTable& table, const std::string& macFolder)
{
    if (table.error())
        return nullptr;
    const MountedVolume volume = LongestPrefix(Collect(table.lines), macFolder);
    // A volume without a capacity gives null, and no line is added for it; the pointer is into
    // table.lines and holds only until they change.
    return volume.capacity < 0 ? nullptr : &table.lines[LineForVolume(table.lines, volume)];
}

// Saves a table this process changed with its batch's figures folded in; failing, the
// batch holds them again.
int SaveFolded(LockedTable& table, BatchHold& batch)
{
    // Saved runs only on success, so a failed save leaves the batch holding its figures.
    const int err = table.Save();
    if (!err)
        batch.Saved();
    return err;
}

}  // namespace mounts

using namespace mounts;

std::vector<MountedVolume> MountTable::Volumes()
{
    // This process sees the room its batch holds, as if the batch had ended.
    BatchHold batch;
    LockedTable table(false);
    std::vector<MountedVolume> volumes = Collect(table.lines);
    // The batch's figures go onto the collected copy, never into the table.
    batch.AddTo(volumes);
    return volumes;
}

MountedVolume MountTable::VolumeOfPath(const std::string& mac)
{
    return LongestPrefix(Volumes(), mac);
}

int MountTable::Space(const MountedVolume& volume, VolumeSpace& space)
{
    // EIO comes before any host call.
    if (volume.spaceUnknown)
        return EIO;
    struct statvfs vfs;
    if (::statvfs(HostOfResolved(volume.mountPoint).c_str(), &vfs) != 0)
        return errno;
    // f_frsize is the unit of f_blocks; f_bsize is used when it is 0.
    UInt64 hostBlock = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    UInt64 totalBytes = UInt64(vfs.f_blocks) * hostBlock;
    // With a capacity, total is the capacity and free is freeBytes clamped at 0 (it is negative
    // when overfull); without one, a freeBytes of -1 takes the host's f_bavail.
    if (volume.capacity >= 0)
        totalBytes = UInt64(volume.capacity);
    UInt64 freeBytes = volume.capacity >= 0   ? UInt64(std::max<SInt64>(volume.freeBytes, 0))
                       : volume.freeBytes >= 0 ? UInt64(volume.freeBytes)
                                               : UInt64(vfs.f_bavail) * hostBlock;
    // The host's block is clamped to INT32_MAX to fit the 32-bit field.
    space.blockSize = volume.blockSize ? volume.blockSize : UInt32(std::min<UInt64>(hostBlock, INT32_MAX));
    // Total is at least free. Example: host total 4 GiB, freeBytes 8 GiB, block 4096: totalBlocks
    // and freeBlocks are both 2097152.
    space.totalBlocks = std::max(totalBytes, freeBytes) / space.blockSize;
    space.freeBlocks = freeBytes / space.blockSize;
    return 0;
}

int MountTable::Mount(const std::string& device, const std::string& mountPoint, bool removable,
                      const std::string& fromFolder)
{
    std::string normal;
    // Forms are checked before any lock; "/" can never be mounted again.
    if (!DeviceForm(device) || !MountPointForm(mountPoint, normal) || normal == "/")
        return EINVAL;
    BatchHold batch;
    LockedTable table(true);
    if (table.error())
        return table.error();
    // The batch's figures are folded in first so the save writes them.
    batch.FoldInto(table.lines);
    ResolvedPath volumes, target;
    // The volumes folder is made when missing so the target can resolve under it.
    int err = EnsureTopFolder(kVolumes, volumes);
    if (!err)
        err = ResolveMacPath(normal, LeafLink::Keep, target);
    if (err)
        return err;
    std::vector<MountedVolume> mounted = Collect(table.lines);
    // EBUSY for a device already mounted or a target that is a tabled volume; an untabled folder
    // at the target may still be taken over by the new line.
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
        // The source must be on the startup volume and not "/" itself, so a mounted volume's
        // folder is never moved.
        if (from.mac == "/" || LongestPrefix(mounted, from.mac).mountPoint != "/")
            return EBUSY;
        if (target.exists)
            return EEXIST;
        // The folder's files leave the startup volume (the shelf of ejected discs was never on it).
        MountedVolume* startup = CountedLine(table, "/");
        // A folder outside the shelf gives its used bytes back to the startup volume's room before
        // it moves.
        if (startup && from.mac.compare(0, sizeof kShelf, std::string(kShelf) + "/") != 0) {
            table.Counting();
            // Used bytes are clamped to INT64_MAX before negation so the negation cannot overflow.
            TakeRoom(*startup, -SInt64(std::min<UInt64>(UsedBytes(from.host, false), INT64_MAX)));
        }
        if (host::rename(from.host.c_str(), target.host.c_str()) != 0)
            return errno;
        MoveFolderSidecar(from.host, target.host);
    } else if (!target.exists) {
        if (host::mkdir(target.host.c_str(), 0755) != 0)
            return errno;
    } else if (!IsFolder(target.host)) {
        return ENOTDIR;
    }
    // Drops old lines for this device, this spelling of the mount point or the same folder, so the
    // new line is the only one.
    auto stale = [&](const MountedVolume& line) {
        std::string mac;
        return line.device == device || line.mountPoint == normal ||
               (MountedFolder(line, mac) && mac == target.mac);
    };
    table.lines.erase(std::remove_if(table.lines.begin(), table.lines.end(), stale), table.lines.end());
    // Appended with host figures and no capacity, so it comes last among tabled volumes.
    table.lines.push_back({device, target.mac, removable, -1, 0});
    return SaveFolded(table, batch);
}

int MountTable::Unmount(const std::string& mountPoint, std::string* keptAt)
{
    std::string normal;
    if (!MountPointForm(mountPoint, normal))
        return ENOENT;
    if (normal == "/")
        return EBUSY;
    BatchHold batch;
    LockedTable table(true);
    if (table.error())
        return table.error();
    batch.FoldInto(table.lines);
    ResolvedPath target;
    if (ResolveMacPath(normal, LeafLink::Keep, target) != 0 || !target.exists)
        return ENOENT;
    std::vector<MountedVolume> mounted = Collect(table.lines);
    const MountedVolume* volume = Find(mounted, target.mac);
    if (!volume)
        return ENOENT;
    // Untabled folders and the default startup volume are never removable, so only a removable
    // table line ejects.
    if (!volume->removable)
        return EBUSY;
    ResolvedPath shelf, place;
    int err = EnsureTopFolder(kShelf, shelf);
    if (err)
        return err;
    std::string leaf = LeafOfPath(target.mac);
    // Finds the first free shelf name: "CD1", then "CD1 2", "CD1 3" and so on.
    for (int n = 1;; ++n) {
        std::string name = n == 1 ? leaf : leaf + " " + std::to_string(n);
        err = ResolveMacPath(shelf.mac + "/" + name, LeafLink::Keep, place);
        if (err)
            return err;
        if (!place.exists)
            break;
    }
    // Taken before the rename, as LineOf resolves the folder and would no longer find it once
    // moved.
    long line = LineOf(table.lines, target.mac);
    if (host::rename(target.host.c_str(), place.host.c_str()) != 0)
        return errno;
    MoveFolderSidecar(target.host, place.host);
    if (line >= 0)
        table.lines.erase(table.lines.begin() + line);
    if (keptAt)
        *keptAt = place.mac;
    return SaveFolded(table, batch);
}

int MountTable::SetFreeSpace(const std::string& mountPoint, UInt64 freeBytes, UInt32 blockSize)
{
    return ChangeVolume(mountPoint, [&](MountedVolume& volume) {
        // Clamped to INT64_MAX to fit the signed figure.
        const SInt64 room = SInt64(std::min<UInt64>(freeBytes, INT64_MAX));
        if (volume.capacity >= 0) {
            // What the files hold stays as it is; past the limit the capacity stops there,
            // and the room with it.
            const SInt64 held = SaturatedSub(volume.capacity, volume.freeBytes);
            volume.capacity = std::max<SInt64>(0, SaturatedAdd(held, room));
            volume.freeBytes = SaturatedSub(volume.capacity, held);
        } else {
            volume.freeBytes = room;
        }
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
    // Measured with no file of this process half changed, and with the files it has open
    // (named by now or not).
    const NoChangeUnderWay measuring;
    // The volumes are read before ChangeVolume takes the lock; they later decide which unnamed
    // files belong to the measured volume.
    const std::vector<MountedVolume> volumes = Volumes();
    OpenFiles open;
    std::string measured;
    const int err = ChangeVolume(
        mountPoint,
        [&](MountedVolume& volume) {
            measured = volume.mountPoint;
            volume.capacity = SInt64(std::min<UInt64>(capacity, INT64_MAX));
            // The room is measured against the new capacity, then less what open files hold
            // uncounted on this volume.
            const SInt64 left = RoomLeft(volume, &open);
            volume.freeBytes = SaturatedSub(left, open.HeldUncounted(volumes, measured));
            volume.spaceUnknown = false;
        },
        [&] { open.Mark(); });
    if (!err) {
        // Only on success are the unnamed files under the measured volume forgotten and the open
        // files recorded.
        UnnamedFiles::ForgetWhere(
            [&](const std::string& folder) { return LongestPrefix(volumes, folder).mountPoint == measured; });
        open.Record();
    }
    return err;
}

int MountTable::ChangeVolume(const std::string& mountPoint, const std::function<void(MountedVolume&)>& change,
                             const std::function<void()>& saved)
{
    std::string normal;
    if (!MountPointForm(mountPoint, normal))
        return ENOENT;
    BatchHold batch;
    LockedTable table(true);
    if (table.error())
        return table.error();
    batch.FoldInto(table.lines);
    // "/" skips resolving and is always found among the collected volumes.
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
    // The change edits the raw line, one being added for a volume without one so the edit is
    // saved.
    change(table.lines[LineForVolume(table.lines, *volume)]);
    const int err = SaveFolded(table, batch);
    // The saved callback runs only when the save succeeded.
    if (!err && saved)
        saved();
    return err;
}

int statfs(const char* path, struct statfs* info)
{
    // Null arguments give EFAULT, answered C-library style as -1 with errno.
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
    // The whole call fails with EIO, whereas getmntinfo still lists such a volume with zero
    // figures.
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
    // thread_local keeps the returned records valid until this thread's next call; the flags are
    // ignored and the table is read afresh each time.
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
    // The Pascal string's first byte is its length; a non-empty name wins over vRefNum.
    if (volName && volName[0]) {
        std::string name(reinterpret_cast<const char*>(volName) + 1, volName[0]);
        // One trailing colon is dropped ("CD1:" becomes "CD1"); an empty rest or any colon, slash
        // or NUL gives nsvErr.
        if (name.back() == ':')
            name.pop_back();
        if (name.empty() || name.find_first_of(std::string(":/\0", 3)) != std::string::npos)
            return nsvErr;
        mountPoint = "/Volumes/" + name;
    } else if (!macsim::RootOfVolume(vRefNum, mountPoint)) {
        return nsvErr;
    }
    // Unmount's errno values become File Manager results; unlisted ones go through OSErrFromErrno.
    switch (int err = macsim::MountTable::Unmount(mountPoint)) {
    case 0: return noErr;
    case EBUSY: return fBsyErr;
    case ENOENT: return nsvErr;
    default: return macsim::OSErrFromErrno(err);
    }
}
