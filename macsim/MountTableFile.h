// What the calls of MountTable.h share, for macsim's own files: the table's file, read and
// replaced whole under its lock; the processes counting changes in a root; what files hold
// of a volume's room; and the volumes the table's lines make.
#pragma once

#include "MountTable.h"

#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace macsim::mounts {

inline constexpr char kVolumes[] = "/Volumes";
inline constexpr char kShelf[] = "/.macsim-discs";  // where ejected discs are kept

bool IsFolder(const std::string& host);
// "/" or "/Volumes/NAME", normalised; false for any other place.
bool MountPointForm(const std::string& path, std::string& normal);
bool DeviceForm(const std::string& device);

// What a file of this name and size holds of its volume's room (a companion: its fork).
UInt64 UncountedBytes(std::string_view name);
UInt64 HeldOf(std::string_view name, UInt64 size);
std::string_view LeafOfHost(const std::string& host);
// The simulated folder of a host path inside the root.
bool MacFolderOfHost(const std::string& host, std::string& mac);
class OpenFiles;
// The bytes the files below a host folder hold; for the startup volume, the other volumes
// and macsim's own files are not on it. Each file counted that is one of open is marked.
UInt64 UsedBytes(const std::string& host, bool startup, OpenFiles* open = nullptr);
// The room a volume of a capacity has left: the capacity less what its files hold now.
SInt64 RoomLeft(const MountedVolume& volume, OpenFiles* open = nullptr);

// Room figures saturate at the limits of their type rather than wrap: a volume told it has
// more room than 64 bits hold would otherwise turn full at the first removal.
SInt64 SaturatedAdd(SInt64 a, SInt64 b);
SInt64 SaturatedSub(SInt64 a, SInt64 b);
// A change takes bytes from the room of a volume of a capacity (gives them back when
// negative); the room never passes the capacity.
void TakeRoom(MountedVolume& volume, SInt64 bytes);

// The table, read under its lock, held for the life of the object, so a change (and the
// folder moves that go with it) is atomic for every process of the root.
class LockedTable {
public:
    explicit LockedTable(bool writing);
    ~LockedTable() { Close(); }
    LockedTable(const LockedTable&) = delete;
    LockedTable& operator=(const LockedTable&) = delete;

    int error() const { return error_; }
    // The table replaced whole by the lines; the old one stays when that fails.
    int Save();
    // This process is about to change files its figures count: from now on the figures
    // are trusted while it lives, and measured again by the next reader if it is killed.
    void Counting();

    std::vector<MountedVolume> lines;

private:
    bool Open(bool writing);
    void Close();
    int Read();

    std::string root_;
    int lockFd_ = -1;
    int error_ = 0;
    bool measured_ = false;  // Read measured a capacity's room
    long count_ = 0;         // processes counting that have not ended, as the lock file says
    bool stale_ = false;     // some, and none of them lives: the figures were measured again
};

// Holds the files of a change, by their names, against the other changes of this process
// made in a batch at the same time: each file is measured and changed by one at a time.
// Taken before the batch.
class Guard {
public:
    explicit Guard(std::initializer_list<std::string_view> names);
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    std::vector<size_t> held_;
};

// Whether this process counts changes in the current root already (LockedTable::Counting).
bool CountingHere();
// The host path of the table's file.
std::string TablePath();

// The batch of this process (MountTable::Batch, MountTableBatch.cpp), held for as long as
// the object lives: every counted change, the table's readers and writers of this process
// hold it before the table's lock, so a change is counted once, by the batch or the table.
class BatchHold {
public:
    BatchHold();
    ~BatchHold();  // figures folded into a table not saved are the batch's again
    BatchHold(const BatchHold&) = delete;
    BatchHold& operator=(const BatchHold&) = delete;

    // Whether a batch is open: changes are then counted by it.
    bool Open() const;
    // Lets the batch go while a change counted in it is made (its files held by a Guard),
    // so that the process's threads make their changes at once; held again after.
    void Release() { lock_.unlock(); }
    void Retake() { lock_.lock(); }
    // The mounted volumes as the batch last read them (read again when the table or the
    // volumes' folder changed since); the freeBytes of a volume with a capacity is the room
    // the batch took ahead and may use without the table.
    std::vector<MountedVolume> Volumes();
    // Takes room ahead for a volume from the table, so that the batch holds total bytes of
    // it, or all the volume has when that is less. An errno value (the table's), 0 when read.
    int Reserve(const std::string& mountPoint, SInt64 total);
    // A change took bytes from a volume (gave them back when negative), or, undone, did not.
    void Take(const std::string& mountPoint, SInt64 bytes, bool undo = false);
    // This process is about to change files counted: it is marked as counting in the root.
    int Counting();
    // After a change: what the batch holds past its bounds goes to the table.
    void Settle();
    // The figures the batch holds, folded into a table about to be changed by this process
    // (Saved once it is), or added to what a reader of it sees.
    void FoldInto(std::vector<MountedVolume>& lines);
    void Saved() { folding_ = false; }
    void AddTo(std::vector<MountedVolume>& volumes) const;

    // What the batch holds of a volume's room that the table counts as taken: bytes its
    // changes gave back, and room it took ahead that no file holds yet.
    struct Owed {
        SInt64 given = 0, reserved = 0;
    };

private:
    std::unique_lock<std::mutex> lock_;
    std::map<std::string, Owed> folded_;
    bool folding_ = false;
};

// The files this process has open, each held by a descriptor of this object's own, so
// that it is known whatever the thread that opened it does with it meanwhile (names it,
// closes it) (VolumeRoom.cpp). A walk of a volume marks those it counted; the others hold
// their bytes too: a file without a name may be named yet, and one named where the walk
// had passed is on the volume all the same.
class OpenFiles {
public:
    OpenFiles();
    ~OpenFiles();
    OpenFiles(const OpenFiles&) = delete;
    OpenFiles& operator=(const OpenFiles&) = delete;

    // A file a walk counted, as lstat saw it.
    void Counted(const struct stat& st);
    // What the files the walk did not count hold on the volume of a mount point; each
    // without a name is recorded as holding that (UnnamedFiles::Measured) once Record runs,
    // and Mark leaves the figures on the file for any other process that has it open
    // (VolumeRoom.cpp), under the table's lock once the measure is saved.
    SInt64 HeldUncounted(const std::vector<MountedVolume>& volumes, const std::string& mountPoint);
    void Mark() const;
    void Record() const;

private:
    struct File {
        int fd = -1;
        struct stat st = {};
        bool counted = false;
        std::string folder;
        SInt64 held = 0;
    };
    std::vector<File> files_;
    std::vector<const File*> unnamed_;
};

// A change to files this process is making, counted or not, for as long as the object
// lives (MountTableBatch.cpp). A measure of the volumes' files (MountTable::SetCapacity)
// waits until no change of this process is under way and holds new ones back meanwhile:
// a file half written as it is measured would otherwise hold bytes no figure counts. A
// change nested in another on the same thread is part of it.
class ChangeUnderWay {
public:
    ChangeUnderWay();
    ~ChangeUnderWay();
    ChangeUnderWay(const ChangeUnderWay&) = delete;
    ChangeUnderWay& operator=(const ChangeUnderWay&) = delete;
};
// For as long as the object lives, no change of this process is under way.
class NoChangeUnderWay {
public:
    NoChangeUnderWay();
    ~NoChangeUnderWay();
    NoChangeUnderWay(const NoChangeUnderWay&) = delete;
    NoChangeUnderWay& operator=(const NoChangeUnderWay&) = delete;
};

// The mounted volumes the lines make, in mount order (MountTable.cpp).
std::vector<MountedVolume> Collect(const std::vector<MountedVolume>& lines);
// The volume holding a simulated path: the longest mount point prefix.
MountedVolume LongestPrefix(const std::vector<MountedVolume>& volumes, const std::string& mac);
// The line of the table for a mounted volume, added (as the volume reads now) when it has
// none.
size_t LineForVolume(std::vector<MountedVolume>& lines, const MountedVolume& volume);

}  // namespace macsim::mounts
