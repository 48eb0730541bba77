// The mount table of the simulated Mac: which volumes are mounted, from which device, at
// which mount point, whether they eject, and how much room they have. "/" is always
// mounted; every folder under "/Volumes" is a volume too. The table is shared by every
// process working in the same MACSIM_ROOT (a test and the program it runs), so it lives in
// a file there and each call reads it afresh:
//
//   <MACSIM_ROOT>/.macsim-mounts   one volume a line, fields separated by one tab:
//       DEVICE  MOUNTPOINT  KIND  [FREE  [BLOCKSIZE  [CAPACITY]]]
//     DEVICE      the device name (f_mntfromname), at most 89 bytes: "/dev/disk1"
//     MOUNTPOINT  "/" or "/Volumes/NAME" (f_mntonname)
//     KIND        "removable" (may be ejected) or "fixed"
//     FREE        free bytes, or "-" for the host's own figure (the default)
//     BLOCKSIZE   bytes a block, or "-" for the host's own (the default)
//     CAPACITY    bytes the volume holds, or "-" for no limit (the default). With one,
//                 FREE is the room left, kept by every process's changes (see below),
//                 negative while the files hold more than the capacity; a FREE of "-"
//                 starts as the capacity less what the volume's files hold
//     FREE and CAPACITY past 9223372036854775807 (the 64-bit limit) read as that limit;
//     no change takes FREE past CAPACITY, and none wraps it
//   Blank lines and lines starting with '#' are skipped, and so is a line that breaks
//   these rules. A line whose mount point has no folder is not mounted.
//
// The table is replaced whole (written beside it and renamed over it) under the lock of
// <MACSIM_ROOT>/.macsim-mounts.lock, which its readers take too, so a process killed at
// any moment leaves the old table or the new one; a table that cannot be saved leaves the
// old one. Each process that counts changes to files holds a shared lock on
// <MACSIM_ROOT>/.macsim-mounts.users for as long as it lives, and the lock file keeps (as
// a number) how many such processes have not ended; one that exits takes itself off. The
// first reader that finds some still on with none of them alive measures each counted
// volume again: a process killed in the middle of a change, or holding files without a
// name, leaves the next run the room its volume's files leave.
//
// A folder under "/Volumes" without a line is a fixed volume from the device
// "/dev/vol/NAME"; "/" without a line is fixed, from "/dev/disk0". Mount order: "/",
// the lines in the order they were mounted, then the other folders of "/Volumes" by name.
//
// Ejecting a removable volume moves its folder out of "/Volumes" to the shelf
// "/.macsim-discs/NAME" (" 2", " 3"... appended when taken), as a disc taken out of its
// drive; mounting may bring a folder from anywhere back under "/Volumes", so a test can
// put a second disc into the same drive at another mount point.
//
// A volume given a capacity fills up as a real one does, without a small file system of
// its own: a file holds its bytes, a companion (FileSidecar.h) its resource fork, and the
// room left is always the capacity less what the volume's files hold. Every change macsim
// makes to a file (Posix.h, the File Manager's forks, copies, moves and deletes) goes
// through the counted calls below: each is made under the table's lock and counted once,
// by its net effect on each volume. One that would take more than a volume's room fails
// ENOSPC (dskFulErr) and changes nothing, and so does one whose new figures cannot be
// saved. A file that loses its name gives its bytes back at once, even while open; what it
// is written past them takes room until its last descriptor closes (Close). Writes made
// with the host's own calls are not counted.
//
// Many changes at once (clearing thousands of files, replacing them, putting them back)
// are counted as a batch (MountTable::Batch): while one is open in a process, that
// process's changes, on any thread, are counted in it rather than in the table, each
// measured and made as one as under the table's lock, and the table is written when the
// last batch ends. The batch keeps the room its changes give back, and takes room ahead
// from the table for those that take some (what the change needs and, where the volume
// keeps as much again for others, up to 16 MB more), so a change that does not fit in
// the room the volume's files leave still fails ENOSPC and changes nothing. Past 16 MB
// given back, or held ahead, the batch writes the table. So while a batch runs, the table
// of a volume is never higher than the room its files leave, and lower by what the batch
// holds: less than 16 MB given back plus at most 16 MB taken ahead (a change that needs
// more takes what it needs). Another process reads that figure, and is refused a change
// that fits in the room but not in it. The batch's own process reads the room as if the
// batch had ended (statfs, getmntinfo), and its own changes to the table (SetCapacity,
// SetFreeSpace, Mount, Unmount) fold the batch's figures in first. A process killed in a
// batch is still counting: the next reader measures the volumes again. A capacity set by
// another process while a batch runs measures the files as they are, and the batch then
// adds what it holds once more: set capacities between batches.
#pragma once

#include "Files.h"

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace macsim {

constexpr size_t kMountFromNameSize = 90;
constexpr size_t kMountOnNameSize = 1024;
constexpr size_t kMountTypeNameSize = 16;

// Bits of f_flags.
enum : UInt32 {
    kMountLocal = 0x1,
    kMountRemovable = 0x2,
};

// The C library's record of a mounted file system, as the system's code reads it. Names
// are NUL-terminated; block counts are in blocks of f_bsize bytes.
struct statfs {
    UInt32 f_bsize;
    UInt64 f_blocks;
    UInt64 f_bfree;
    UInt64 f_bavail;
    UInt32 f_flags;
    char f_fstypename[kMountTypeNameSize];
    char f_mntonname[kMountOnNameSize];
    char f_mntfromname[kMountFromNameSize];
};

enum { MNT_WAIT = 1, MNT_NOWAIT = 2 };

// The file system holding an existing simulated path (links followed): the mounted
// volume whose mount point is the longest prefix of it, component by component. 0, or -1
// with errno (ENOENT, ENOTDIR, EFAULT...).
int statfs(const char* path, struct statfs* info);
// Every mounted volume in mount order; *entries points at records that stay valid until
// the calling thread's next call. Both flags read the table afresh. The count, or -1 with
// errno.
int getmntinfo(struct statfs** entries, int flags);

struct MountedVolume {
    std::string device;
    std::string mountPoint;  // as spelled on disk
    bool removable = false;
    SInt64 freeBytes = -1;   // -1: the host's figure
    UInt32 blockSize = 0;    // 0: the host's
    bool spaceUnknown = false;  // gives no size figures, as a volume whose server does not answer
    SInt64 capacity = -1;    // -1: no limit; else freeBytes is the room its writes keep
};

// The size figures of a mounted volume.
struct VolumeSpace {
    UInt32 blockSize = 0;
    UInt64 totalBlocks = 0;
    UInt64 freeBlocks = 0;
};

class MountTable {
public:
    // Every mounted volume in mount order, "/" first.
    static std::vector<MountedVolume> Volumes();
    // The volume holding a resolved simulated path (longest mount point prefix).
    static MountedVolume VolumeOfPath(const std::string& mac);
    // A volume's figures: the table's free space and block size where set, else the
    // host's statvfs of its folder. An errno value, 0 on success.
    static int Space(const MountedVolume& volume, VolumeSpace& space);

    // Mounts a device at "/Volumes/NAME": the folder there becomes the volume (made when
    // missing), or, when fromFolder names a simulated folder, that folder is moved there
    // first (the mount point must then be free). EBUSY when the device or the mount
    // point is already mounted from the table, EEXIST when fromFolder cannot move to an
    // existing mount point, EINVAL for a bad name. An errno value, 0 on success.
    static int Mount(const std::string& device, const std::string& mountPoint, bool removable,
                     const std::string& fromFolder = "");
    // Ejects a removable volume: its folder goes to the shelf (its simulated path into
    // keptAt when given). EBUSY for "/" and for fixed volumes, ENOENT when nothing is
    // mounted there.
    static int Unmount(const std::string& mountPoint, std::string* keptAt = nullptr);
    // The free space a volume reports from now on (blockSize 0 keeps the one it has).
    static int SetFreeSpace(const std::string& mountPoint, UInt64 freeBytes, UInt32 blockSize = 0);
    // From now on the volume gives no size figures: statfs of a path on it fails with EIO
    // (until SetFreeSpace gives it some again).
    static int SetSpaceUnknown(const std::string& mountPoint);
    // From now on the volume holds capacity bytes: its room is what the files on it leave
    // of that (measured now, once no change of this process is under way, with the files
    // it has open without a name), and changes through macsim honour it. SetFreeSpace then sets
    // the room left directly, the capacity becoming what the files hold plus that room (at
    // most the 64-bit limit, the room then what the files leave of it).
    static int SetCapacity(const std::string& mountPoint, UInt64 capacity);

    // The counted changes. Each answers as the host call it makes; where no volume has a
    // capacity, each is that call alone.
    //
    // Writes to a descriptor as the room of its file's volume allows (at offset, or at the
    // descriptor's position when offset is -1): what write(2) or pwrite(2) answer, -1 with
    // ENOSPC when not one byte fits.
    static ssize_t WriteWithinRoom(int fd, const void* data, size_t n, off_t offset);
    // Sets the size of the file a descriptor is open on, as ftruncate(2) does: what it
    // grows by is taken (-1 with ENOSPC when it does not fit), what it loses given back.
    static int ResizeWithinRoom(int fd, off_t size);
    // open(2) of a host path; with O_TRUNC, what the file held is given back. Only an open
    // that may make or empty a regular file is a change a measure waits for, and it never
    // waits itself (a FIFO's open, which waits for its other end, holds no measure back).
    static int Open(const std::string& host, int flags, mode_t mode);
    // Removes the host item (anything but a folder) and its companion, or the companion
    // alone; an errno value, 0 on success (and for a companion that is not there).
    static int RemoveItem(const std::string& host);
    static int RemoveCompanion(const std::string& host);
    // Renames a host item and carries its companion (an item without one leaves none at
    // its new place), replacing what stood there unless replace is false (EEXIST then). An
    // item renamed onto itself stays as it is. An errno value, 0 on success.
    static int Rename(const std::string& fromHost, const std::string& toHost, bool replace);
    // Moves a host item aside to a fresh place, never replacing anything there (EEXIST),
    // with its room counted as Rename counts it. Item and companion move as two changes:
    //   aside (MoveAside): companion first;
    //   back (Rename): item first,
    // so that a kill between leaves the companion alone in the folder it left, and a
    // recovery puts it back. An item whose move fails stays where it was, its companion
    // put back beside it, and the failure's errno is answered.
    static int MoveAside(const std::string& fromHost, const std::string& toHost);
    // close(2) of a descriptor. A file written after it lost its name (removed or replaced
    // while open, or made without one) took room for what it grew by since; its last
    // descriptor in this process gives that back as it closes.
    static int Close(int fd);
    // What Close gives back, given back now for a file made without a name that is about
    // to be dropped, whatever other descriptors it has.
    static void GiveBackOpenFile(int fd);
    // Whether some volume has a capacity (a cheap test, made before every counted call).
    static bool AnyCapacity();

    // While one lives, the counted changes of every thread of this process are counted as
    // one batch (see above); batches may overlap and nest, and the figures go to the table
    // when the last ends. Where no volume has a capacity it costs a lock and nothing more.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };

private:
    // Changes the table's line of a mounted volume (adding one for a volume that has none);
    // saved runs once the table is saved, still under its lock.
    static int ChangeVolume(const std::string& mountPoint, const std::function<void(MountedVolume&)>& change,
                            const std::function<void()>& saved = nullptr);
};

}  // namespace macsim

typedef const unsigned char* ConstStr63Param;

// Ejects the volume of vRefNum, or of volName when that Pascal string names one ("CD1" or
// "CD1:"). Only removable volumes eject: fBsyErr for the startup volume and fixed ones,
// nsvErr for no such volume.
OSErr UnmountVol(ConstStr63Param volName, FSVolumeRefNum vRefNum);
