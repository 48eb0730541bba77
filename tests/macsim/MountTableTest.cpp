/*
 * Checks the mount table: how statfs and getmntinfo find and list volumes, and how Mount, Unmount
 * and UnmountVol treat removable and fixed volumes and the discs they shelve. It also covers how
 * free space and capacity are set and then kept as files change. Each test writes files under the
 * test root, mounts or configures volumes, then reads results back through statfs, the File
 * Manager and the table file /.macsim-mounts. A volume with a capacity counts the bytes its files
 * hold, so growth past it fails and removals give room back. The file ends with mount script
 * commands and the user name lookup.
 */
#include "FileTree.h"
#include "Files.h"
#include "Folders.h"
#include "MountTable.h"
#include "Posix.h"
#include "Script.h"
#include "TestRoot.h"
#include "UserName.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A row that compares whole, so expected and listed tables can be checked with one EXPECT_EQ and
// printed on failure.
struct Mounted {
    std::string on, from;
    bool removable;
    bool operator==(const Mounted& o) const { return on == o.on && from == o.from && removable == o.removable; }
};

std::ostream& operator<<(std::ostream& out, const Mounted& m)
{
    return out << m.on << " from " << m.from << (m.removable ? " removable" : " fixed");
}

std::vector<Mounted> Listed()
{
    struct macsim::statfs* entries = nullptr;
    // The call fills the pointer with its entries and returns how many there are.
    int count = macsim::getmntinfo(&entries, macsim::MNT_WAIT);
    std::vector<Mounted> out;
    for (int i = 0; i < count; ++i)
        out.push_back({entries[i].f_mntonname, entries[i].f_mntfromname,
                       (entries[i].f_flags & macsim::kMountRemovable) != 0});
    return out;
}

// The mount point statfs gives for a path, or "errno N".
std::string MountOf(const std::string& path)
{
    struct macsim::statfs info;
    if (macsim::statfs(path.c_str(), &info) != 0)
        return "errno " + std::to_string(errno);
    return info.f_mntonname;
}

// The path goes through an FSRef to an FSSpec, whose vRefNum names the volume the path lies on.
FSVolumeRefNum VolumeOf(const std::string& path)
{
    FSRef ref;
    FSSpec spec{};
    EXPECT_EQ(noErr, FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr)) << path;
    EXPECT_EQ(noErr, FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr));
    return spec.vRefNum;
}

std::string UserName(Boolean shortName)
{
    // The name is a copy the caller releases, and it is released only when one came back.
    CFStringRef name = CSCopyUserName(shortName);
    std::string text = macsim::TextOfCFString(name);
    if (name)
        CFRelease(name);
    return text;
}

}  // namespace

TEST(MountTable, StatfsFindsTheLongestMountPoint)
{
    wyntest::WriteFile("/Volumes/CD1/Data/a.txt", "a");
    wyntest::WriteFile("/Volumes/CD10/b.txt", "b");
    wyntest::WriteFile("/Applications/Volumes/CD1/c.txt", "c");
    // The arguments are device, mount point, and whether the volume is removable.
    ASSERT_EQ(0, macsim::MountTable::Mount("/dev/disk1", "/Volumes/CD1", true));

    const struct {
        const char* path;
        const char* mount;
    } cases[] = {
        {"/Volumes/CD1/Data/a.txt", "/Volumes/CD1"},
        {"/Volumes/CD1", "/Volumes/CD1"},
        {"/volumes/cd1/data", "/Volumes/CD1"},  // found without regard to case
        {"/Volumes/CD10/b.txt", "/Volumes/CD10"},  // a name prefix is not a mount prefix
        {"/Applications/Volumes/CD1/c.txt", "/"},
        {"/Volumes", "/"},
        {"/", "/"},
        {"/Volumes/CD1/Data/missing", "errno 2"},
    };
    // A missing file fails with ENOENT ("errno 2") even inside a mounted volume.
    for (const auto& c : cases)
        EXPECT_EQ(c.mount, MountOf(c.path)) << c.path;

    struct macsim::statfs info;
    ASSERT_EQ(0, macsim::statfs("/Volumes/CD1/Data", &info));
    EXPECT_STREQ("/dev/disk1", info.f_mntfromname);
    EXPECT_NE(0u, info.f_flags & macsim::kMountRemovable);
    // CD10 was never mounted, so as a plain folder under /Volumes it is fixed and named
    // "/dev/vol/" plus its folder name.
    ASSERT_EQ(0, macsim::statfs("/Volumes/CD10", &info));
    EXPECT_STREQ("/dev/vol/CD10", info.f_mntfromname);
    EXPECT_EQ(0u, info.f_flags & macsim::kMountRemovable);
}

TEST(MountTable, ListsStartupThenMountOrderThenOtherFolders)
{
    wyntest::WriteFile("/Volumes/Zeta/x", "");
    wyntest::WriteFile("/Volumes/Alpha/x", "");
    wyntest::WriteFile("/Volumes/Stray.txt", "not a volume");
    ASSERT_EQ(0, macsim::MountTable::Mount("/dev/disk3", "/Volumes/Zeta", false));
    ASSERT_EQ(0, macsim::MountTable::Mount("/dev/disk2", "/Volumes/CD", true));
    // A device already in a drive, or a point already in use, gives EBUSY. Points outside
    // /Volumes, and the root itself, give EINVAL.
    EXPECT_EQ(EBUSY, macsim::MountTable::Mount("/dev/disk2", "/Volumes/Other", true));
    EXPECT_EQ(EBUSY, macsim::MountTable::Mount("/dev/disk9", "/Volumes/CD", true));
    EXPECT_EQ(EINVAL, macsim::MountTable::Mount("/dev/disk9", "/Elsewhere/CD", true));
    EXPECT_EQ(EINVAL, macsim::MountTable::Mount("/dev/disk9", "/", true));

    // The startup volume comes first, then mounts in mount order (Zeta before CD despite the
    // names), then other folders. CD is listed although no folder was written for it, and
    // Stray.txt, a file, is not listed.
    std::vector<Mounted> expected = {
        {"/", "/dev/disk0", false},
        {"/Volumes/Zeta", "/dev/disk3", false},
        {"/Volumes/CD", "/dev/disk2", true},
        {"/Volumes/Alpha", "/dev/vol/Alpha", false},
    };
    EXPECT_EQ(expected, Listed());
}

TEST(MountTable, OnlyRemovableVolumesEject)
{
    wyntest::WriteFile("/Volumes/CD1/Disc1/setup.txt", "one");
    wyntest::WriteFile("/Volumes/Backup/b.txt", "b");
    wyntest::WriteFile("/Volumes/Fixed/f.txt", "f");
    ASSERT_EQ(0, macsim::MountTable::Mount("/dev/disk1", "/Volumes/CD1", true));
    ASSERT_EQ(0, macsim::MountTable::Mount("/dev/disk4", "/Volumes/Fixed", false));

    const struct {
        const char* path;
        OSErr result;
    } cases[] = {
        {"/Applications", fBsyErr},
        {"/Volumes/Backup/b.txt", fBsyErr},  // a folder the table does not name is fixed
        {"/Volumes/Fixed/f.txt", fBsyErr},
        {"/Volumes/CD1/Disc1/setup.txt", noErr},
    };
    // The file makes /Applications exist, so VolumeOf can resolve it.
    wyntest::WriteFile("/Applications/x", "");
    for (const auto& c : cases)
        EXPECT_EQ(c.result, UnmountVol(nullptr, VolumeOf(c.path))) << c.path;

    // After ejection the path is gone from /Volumes, while the contents sit on the shelf under
    // /.macsim-discs.
    EXPECT_EQ("errno 2", MountOf("/Volumes/CD1/Disc1"));
    EXPECT_EQ("/Volumes/Fixed", MountOf("/Volumes/Fixed/f.txt"));
    EXPECT_EQ("one", wyntest::ReadFile("/.macsim-discs/CD1/Disc1/setup.txt"));  // the disc is kept
    std::vector<Mounted> expected = {
        {"/", "/dev/disk0", false},
        {"/Volumes/Fixed", "/dev/disk4", false},
        {"/Volumes/Backup", "/dev/vol/Backup", false},
    };
    EXPECT_EQ(expected, Listed());
    // The names are length-prefixed: 4 then "CD1:", 5 then "Fixed". The ejected CD1 is no longer a
    // volume.
    EXPECT_EQ(nsvErr, UnmountVol(reinterpret_cast<const UInt8*>("\4CD1:"), 0));
    EXPECT_EQ(fBsyErr, UnmountVol(reinterpret_cast<const UInt8*>("\5Fixed"), 0));
}

TEST(MountTable, ADriveMountsAnotherDiscOrTheSameOneElsewhere)
{
    wyntest::WriteFile("/Volumes/CD1/Disc1/one.txt", "one");
    wyntest::WriteFile("/Discs/Second/Disc2/two.txt", "two");
    ASSERT_EQ(0, macsim::MountTable::Mount("/dev/disk1", "/Volumes/CD1", true));
    std::string kept;
    // Unmount reports where the disc was shelved.
    ASSERT_EQ(0, macsim::MountTable::Unmount("/Volumes/CD1", &kept));
    EXPECT_EQ("/.macsim-discs/CD1", kept);

    // Once ejected, the drive is free again. The last argument mounts that folder's contents as
    // the disc.
    ASSERT_EQ(0, macsim::MountTable::Mount("/dev/disk1", "/Volumes/CD2", true, "/Discs/Second"));
    EXPECT_EQ("two", wyntest::ReadFile("/Volumes/CD2/Disc2/two.txt"));
    struct macsim::statfs info;
    ASSERT_EQ(0, macsim::statfs("/Volumes/CD2/Disc2", &info));
    EXPECT_STREQ("/dev/disk1", info.f_mntfromname);

    // The first disc goes back in, at another mount point; a second ejection of a disc
    // of the same name does not overwrite the one on the shelf.
    ASSERT_EQ(0, macsim::MountTable::Unmount("/Volumes/CD2"));
    wyntest::WriteFile("/Volumes/CD1/other.txt", "a folder took the old name");
    // A folder now holds the old name, so mounting there gives EEXIST, and the disc goes in under
    // "CD1 1" instead.
    EXPECT_EQ(EEXIST, macsim::MountTable::Mount("/dev/disk1", "/Volumes/CD1", true, kept));
    ASSERT_EQ(0, macsim::MountTable::Mount("/dev/disk1", "/Volumes/CD1 1", true, kept));
    EXPECT_EQ("one", wyntest::ReadFile("/Volumes/CD1 1/Disc1/one.txt"));
    // A missing source gives ENOENT, and a source that is itself a mounted volume gives EBUSY.
    EXPECT_EQ(ENOENT, macsim::MountTable::Mount("/dev/disk5", "/Volumes/CD5", true, "/Discs/Missing"));
    EXPECT_EQ(EBUSY, macsim::MountTable::Mount("/dev/disk5", "/Volumes/CD5", true, "/Volumes/CD1"));

    ASSERT_EQ(0, macsim::MountTable::Unmount("/Volumes/CD1 1", &kept));
    // The shelf name follows the mount point's name, so it cannot overwrite the first "CD1" disc.
    EXPECT_EQ("/.macsim-discs/CD1 1", kept);
    // A second unmount of the same point finds nothing and gives ENOENT.
    EXPECT_EQ(ENOENT, macsim::MountTable::Unmount("/Volumes/CD1 1"));
}

TEST(MountTable, FreeSpaceIsSetPerVolume)
{
    wyntest::WriteFile("/Volumes/CD1/x", "");
    wyntest::WriteFile("/Volumes/Big/x", "");
    ASSERT_EQ(0, macsim::MountTable::Mount("/dev/disk1", "/Volumes/CD1", true));
    // With no block size given, the host's block size is used, and 0 free bytes leaves 0 free
    // blocks.
    ASSERT_EQ(0, macsim::MountTable::SetFreeSpace("/Volumes/CD1", 0));
    // 40000 << 20 bytes in 512-byte blocks is 40000 * 2048 = 81920000 blocks.
    ASSERT_EQ(0, macsim::MountTable::SetFreeSpace("/Volumes/Big", 40000ull << 20, 512));
    // Free bytes round down to whole blocks: 123456789 / 4096 = 30140.
    ASSERT_EQ(0, macsim::MountTable::SetFreeSpace("/", 123456789, 4096));
    EXPECT_EQ(ENOENT, macsim::MountTable::SetFreeSpace("/Volumes/None", 1));

    const struct {
        const char* path;
        UInt32 blockSize;
        UInt64 freeBlocks;
    } cases[] = {
        {"/Volumes/CD1/x", 0, 0},  // the host's block size
        {"/Volumes/Big", 512, (40000ull << 20) / 512},
        {"/", 4096, 123456789 / 4096},
    };
    for (const auto& c : cases) {
        struct macsim::statfs info;
        ASSERT_EQ(0, macsim::statfs(c.path, &info)) << c.path;
        // A zero block size in a case means the host's size, which is not checked.
        if (c.blockSize) {
            EXPECT_EQ(c.blockSize, info.f_bsize) << c.path;
        }
        EXPECT_EQ(c.freeBlocks, info.f_bavail) << c.path;
        EXPECT_GE(info.f_blocks, info.f_bavail) << c.path;

        FSVolumeInfo volume{};
        ASSERT_EQ(noErr, FSGetVolumeInfo(VolumeOf(c.path), 0, nullptr, kFSVolInfoSizes, &volume, nullptr, nullptr));
        EXPECT_EQ(info.f_bsize, volume.blockSize) << c.path;
        // The File Manager's count is capped at 0xFFFFFFFF; all three cases here stay below it.
        EXPECT_EQ(std::min<UInt64>(c.freeBlocks, 0xFFFFFFFFu), volume.freeBlocks) << c.path;
    }
}

TEST(MountTable, AVolumeWithoutFiguresFailsStatfsUntilItHasSome)
{
    wyntest::WriteFile("/Volumes/Net/x", "");
    ASSERT_EQ(0, macsim::MountTable::Mount("/dev/disk4", "/Volumes/Net", false));
    // The volume is marked as having no free-space figures at all.
    ASSERT_EQ(0, macsim::MountTable::SetSpaceUnknown("/Volumes/Net"));
    EXPECT_EQ(ENOENT, macsim::MountTable::SetSpaceUnknown("/Volumes/None"));
    struct macsim::statfs info;
    errno = 0;
    // Inside that volume statfs fails with EIO rather than answering with made-up figures.
    EXPECT_EQ(-1, macsim::statfs("/Volumes/Net/x", &info));
    EXPECT_EQ(EIO, errno);
    EXPECT_EQ(0, macsim::statfs("/Volumes", &info));  // the startup volume still answers
    // The table records "?" where the free figure would be.
    EXPECT_NE(std::string::npos, wyntest::ReadFile("/.macsim-mounts").find("/Volumes/Net\tfixed\t?"));
    // 4096 bytes in 512-byte blocks gives 8 free blocks.
    ASSERT_EQ(0, macsim::MountTable::SetFreeSpace("/Volumes/Net", 4096, 512));
    ASSERT_EQ(0, macsim::statfs("/Volumes/Net/x", &info));
    EXPECT_EQ(8u, info.f_bavail);
}

// Room left on the volume of a path, in bytes, as statfs gives it (blocks of one byte).
UInt64 RoomOf(const char* path)
{
    struct macsim::statfs info;
    EXPECT_EQ(0, macsim::statfs(path, &info)) << path;
    // With the 1-byte blocks the tests set, f_bavail is already bytes; the product also covers
    // other sizes.
    return info.f_bavail * info.f_bsize;
}

TEST(MountTable, AVolumeWithACapacityFillsUpAndRemovalsGiveRoomBack)
{
    wyntest::WriteFile("/Volumes/Small/old.bin", std::string(300, 'o'));
    wyntest::WriteFile("/Elsewhere/big.bin", std::string(5000, 'e'));  // another volume's
    ASSERT_EQ(0, macsim::MountTable::Mount("/dev/disk5", "/Volumes/Small", false));
    // Free space 0 in 1-byte blocks, then a capacity of 1000, leaves 1000 - 300 = 700 for the file
    // already there.
    ASSERT_EQ(0, macsim::MountTable::SetFreeSpace("/Volumes/Small", 0, 1));
    ASSERT_EQ(0, macsim::MountTable::SetCapacity("/Volumes/Small", 1000));
    EXPECT_EQ(700u, RoomOf("/Volumes/Small"));  // what the file already there leaves
    struct macsim::statfs info;
    ASSERT_EQ(0, macsim::statfs("/Volumes/Small", &info));
    // The capacity becomes the volume's total block count.
    EXPECT_EQ(1000u, info.f_blocks);

    const int fd = macsim::open("/Volumes/Small/new.bin", O_RDWR | O_CREAT | O_TRUNC);
    ASSERT_GE(fd, 0);
    const std::string bytes(500, 'n');
    // 700 - 500 = 200 bytes of room remain.
    EXPECT_EQ(500, macsim::write(fd, bytes.data(), 500));
    EXPECT_EQ(200u, RoomOf("/Volumes/Small"));
    // Over its own bytes a file takes no room; past its end only what fits goes.
    EXPECT_EQ(100, macsim::pwrite(fd, bytes.data(), 100, 0));
    // A 500-byte write at 400 covers 100 existing bytes plus 400 new ones, but only 200 fit, so
    // 300 are written and the file reaches 700.
    EXPECT_EQ(300, macsim::pwrite(fd, bytes.data(), 500, 400));
    EXPECT_EQ(0u, RoomOf("/Volumes/Small"));
    EXPECT_EQ(1, macsim::write(fd, bytes.data(), 1));  // at 500, inside the file
    errno = 0;
    // Writing one byte at offset 700 would grow the full file, so it fails with ENOSPC.
    EXPECT_EQ(-1, macsim::pwrite(fd, bytes.data(), 1, 700));
    EXPECT_EQ(ENOSPC, errno);
    ::close(fd);
    EXPECT_EQ(700u, wyntest::ReadFile("/Volumes/Small/new.bin").size());

    // Another volume is not limited; a removed file frees its bytes.
    const int other = macsim::open("/Elsewhere/more.bin", O_WRONLY | O_CREAT);
    ASSERT_GE(other, 0);
    EXPECT_EQ(500, macsim::write(other, bytes.data(), 500));
    ::close(other);
    ASSERT_EQ(0, macsim::unlink("/Volumes/Small/new.bin"));
    EXPECT_EQ(700u, RoomOf("/Volumes/Small"));
    // A file made without a name counts on the volume of its folder.
    const int unnamed = ::open(wyntest::HostPath("/Volumes/Small").c_str(), O_TMPFILE | O_RDWR, 0600);
    if (unnamed >= 0) {
        EXPECT_EQ(500, macsim::write(unnamed, bytes.data(), 500));
        EXPECT_EQ(200u, RoomOf("/Volumes/Small"));
        ::close(unnamed);
    }
}

// What the files below a volume's folder hold: their bytes, a hidden companion those of
// its resource fork (its 32-byte header is catalogue information).
UInt64 HeldBelow(const std::string& macFolder)
{
    UInt64 held = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(wyntest::HostPath(macFolder))) {
        // Links and anything but regular files are not counted.
        if (!entry.is_regular_file() || entry.is_symlink())
            continue;
        const UInt64 size = entry.file_size();
        // rfind with position 0 tests for the prefix. A side file counts its size minus the
        // 32-byte header, never below 0; for example, 732 bytes count as 700.
        held += entry.path().filename().string().rfind(".~side~.", 0) == 0 ? (size > 32 ? size - 32 : 0) : size;
    }
    return held;
}

FSRef RefOf(const std::string& path)
{
    FSRef ref{};
    EXPECT_EQ(noErr, FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr)) << path;
    return ref;
}

// Opens a fork of a file (the resource fork when resource is set), does the work, closes it.
OSErr WithFork(const std::string& path, bool resource, const std::function<OSErr(FSIORefNum)>& work)
{
    HFSUniStr255 name{};
    // An empty name, length 0, selects the data fork; the resource fork needs its name filled in.
    if (resource)
        FSGetResourceForkName(&name);
    const FSRef ref = RefOf(path);
    FSIORefNum fork = 0;
    OSErr err = FSOpenFork(&ref, name.length, name.unicode, fsRdWrPerm, &fork);
    if (err != noErr)
        return err;
    // Once open, the fork is closed whatever the work returned. An open error returns before any
    // close.
    err = work(fork);
    FSCloseFork(fork);
    return err;
}

OSErr WriteAtEnd(const std::string& path, bool resource, size_t bytes)
{
    const std::string data(bytes, 'w');
    return WithFork(path, resource, [&](FSIORefNum fork) {
        // Offset 0 from the logical end of file appends, so the fork grows by exactly the given
        // byte count.
        return FSWriteFork(fork, fsFromLEOF, 0, data.size(), data.data(), nullptr);
    });
}

OSErr SetSize(const std::string& path, bool resource, SInt64 size)
{
    // fsFromStart makes the size absolute.
    return WithFork(path, resource, [&](FSIORefNum fork) { return FSSetForkSize(fork, fsFromStart, size); });
}

// Every way a file is removed, replaced, moved, shortened or grown leaves each volume of a
// capacity the room its files do not hold.
TEST(MountTable, EveryChangeToAFileKeepsTheRoomWhatTheFilesLeave)
{
    // The copy's target name in UTF-16; one lambda captures it by reference.
    const std::u16string aName = u"a.bin";
    struct Case {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"FSDeleteObject", [] {
             const FSRef ref = RefOf("/Volumes/Small/a.bin");
             EXPECT_EQ(noErr, FSDeleteObject(&ref));
         }},
        {"unlink", [] { EXPECT_EQ(0, macsim::unlink("/Volumes/Small/a.bin")); }},
        {"unlink of a file with a resource fork", [] {
             ASSERT_EQ(noErr, WriteAtEnd("/Volumes/Small/a.bin", true, 700));
             EXPECT_EQ(0, macsim::unlink("/Volumes/Small/a.bin"));
         }},
        {"FSDeleteObject of a file with a resource fork", [] {
             ASSERT_EQ(noErr, WriteAtEnd("/Volumes/Small/a.bin", true, 700));
             const FSRef ref = RefOf("/Volumes/Small/a.bin");
             EXPECT_EQ(noErr, FSDeleteObject(&ref));
         }},
        {"FSDeleteObjectTree", [] {
             const FSRef ref = RefOf("/Volumes/Small/Folder");
             EXPECT_EQ(noErr, FSDeleteObjectTree(&ref, false));
         }},
        {"FSDeleteObjectTree of the contents", [] {
             const FSRef ref = RefOf("/Volumes/Small/Folder");
             EXPECT_EQ(noErr, FSDeleteObjectTree(&ref, true));
         }},
        {"rename over a file", [] { EXPECT_EQ(0, macsim::rename("/Volumes/Small/Folder/b.bin", "/Volumes/Small/a.bin")); }},
        {"FSCopyObjectTree over a file", [&] {
             const FSRef from = RefOf("/Volumes/Small/Folder/Sub/c.bin"), into = RefOf("/Volumes/Small");
             EXPECT_EQ(noErr, FSCopyObjectTree(&from, &into, aName.size(), reinterpret_cast<const UniChar*>(aName.data()),
                                               true, nullptr));
         }},
        {"moved to another volume", [] { EXPECT_EQ(0, macsim::rename("/Volumes/Small/a.bin", "/Volumes/Other/a.bin")); }},
        {"truncate", [] { EXPECT_EQ(0, macsim::truncate("/Volumes/Small/a.bin", 100)); }},
        {"FSSetForkSize shorter", [] { EXPECT_EQ(noErr, SetSize("/Volumes/Small/a.bin", false, 10)); }},
        {"FSSetForkSize of the resource fork", [] {
             ASSERT_EQ(noErr, WriteAtEnd("/Volumes/Small/a.bin", true, 700));
             EXPECT_EQ(noErr, SetSize("/Volumes/Small/a.bin", true, 50));
         }},
        {"FSSetForkSize longer", [] { EXPECT_EQ(noErr, SetSize("/Volumes/Small/a.bin", false, 5000)); }},
        {"rewritten shorter", [] {
             FILE* file = macsim::fopen("/Volumes/Small/a.bin", "w");
             ASSERT_NE(nullptr, file);
             EXPECT_GT(std::fputs("short", file), 0);
             EXPECT_EQ(0, std::fclose(file));
         }},
        {"FSWriteFork past the end", [] { EXPECT_EQ(noErr, WriteAtEnd("/Volumes/Small/keep.bin", false, 400)); }},
    };
    const UInt64 capacity = 20000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh /Volumes and no table, so no mount or capacity carries
        // over from an earlier case.
        std::filesystem::remove_all(wyntest::HostPath("/Volumes"));
        std::filesystem::remove(wyntest::HostPath("/.macsim-mounts"));
        wyntest::WriteFile("/Volumes/Small/keep.bin", std::string(1000, 'k'));
        wyntest::WriteFile("/Volumes/Small/a.bin", std::string(3000, 'a'));
        wyntest::WriteFile("/Volumes/Small/Folder/b.bin", std::string(2000, 'b'));
        wyntest::WriteFile("/Volumes/Small/Folder/Sub/c.bin", std::string(500, 'c'));
        wyntest::WriteFile("/Volumes/Other/o.bin", std::string(100, 'o'));
        // Both volumes get a capacity, so a file moved to Other must be charged there as well.
        for (const char* volume : {"/Volumes/Small", "/Volumes/Other"}) {
            ASSERT_EQ(0, macsim::MountTable::SetFreeSpace(volume, 0, 1));
            ASSERT_EQ(0, macsim::MountTable::SetCapacity(volume, capacity));
        }
        c.change();
        for (const char* volume : {"/Volumes/Small", "/Volumes/Other"})
            EXPECT_EQ(capacity - HeldBelow(volume), RoomOf(volume)) << volume;
    }
}

// A disc mounted from a folder of the startup volume takes its files' room with it.
TEST(MountTable, AFolderMountedAsADiscGivesItsRoomBackToTheStartupVolume)
{
    wyntest::WriteFile("/Discs/Two/d.bin", std::string(400, 'd'));
    ASSERT_EQ(0, macsim::MountTable::SetFreeSpace("/", 0, 1));
    ASSERT_EQ(0, macsim::MountTable::SetCapacity("/", 100000));
    // d.bin's 400 bytes count against the startup volume until the folder becomes a disc of its
    // own.
    const UInt64 before = RoomOf("/");
    ASSERT_EQ(0, macsim::MountTable::Mount("/dev/disk9", "/Volumes/Two", true, "/Discs/Two"));
    EXPECT_EQ(before + 400, RoomOf("/"));
}

// A full volume still takes a Finder type and refuses what a fork would grow by.
TEST(MountTable, AFullVolumeTakesCatalogueInformationButNoMoreBytes)
{
    wyntest::WriteFile("/Volumes/Small/a.bin", std::string(1000, 'a'));
    ASSERT_EQ(0, macsim::MountTable::SetFreeSpace("/Volumes/Small", 0, 1));
    ASSERT_EQ(0, macsim::MountTable::SetCapacity("/Volumes/Small", 1000));
    const FSRef ref = RefOf("/Volumes/Small/a.bin");
    FSCatalogInfo info{};
    // Eight bytes of Finder information, type then creator; setting them must not need room.
    std::memcpy(info.finderInfo, "TEXTwyn ", 8);
    EXPECT_EQ(noErr, FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info));
    // Growth by even one byte is refused, in either fork and by setting a larger size.
    EXPECT_EQ(dskFulErr, WriteAtEnd("/Volumes/Small/a.bin", false, 1));
    EXPECT_EQ(dskFulErr, WriteAtEnd("/Volumes/Small/a.bin", true, 1));
    EXPECT_EQ(dskFulErr, SetSize("/Volumes/Small/a.bin", false, 1001));
    errno = 0;
    // The POSIX path refuses the same growth with ENOSPC, and the file keeps its 1000 bytes.
    EXPECT_EQ(-1, macsim::truncate("/Volumes/Small/a.bin", 1001));
    EXPECT_EQ(ENOSPC, errno);
    EXPECT_EQ(1000u, wyntest::ReadFile("/Volumes/Small/a.bin").size());
    EXPECT_EQ(0u, RoomOf("/Volumes/Small"));
}

TEST(MountTable, ReadsATableWrittenByHand)
{
    // What a test writes for a program it starts in the same root; broken lines are skipped.
    wyntest::WriteFile("/Volumes/CD1/x", "");
    // Fields are device, mount point, kind, then optional free bytes and block size, separated by
    // tabs. Expected to drop: comments, blank lines, the /Volumes/Gone line (its folder was never
    // written), the nested mount, the unknown kind, the bad number and the line without tabs.
    wyntest::WriteFile("/.macsim-mounts",
                       "# a comment\n"
                       "\n"
                       "/dev/disk7\t/Volumes/CD1\tremovable\t1048576\t1024\n"
                       "/dev/disk8\t/Volumes/Gone\tremovable\n"
                       "/dev/bad\t/Volumes/CD1/Sub\tfixed\n"
                       "/dev/bad\t/Volumes/CD1\tejectable\n"
                       "/dev/bad\t/Volumes/CD1\tfixed\t12x\n"
                       "/dev/root\t/\tremovable\t-\t-\n"
                       "/dev/bad no tabs /Volumes/CD1 fixed\n");
    std::vector<Mounted> expected = {
        {"/", "/dev/root", false},
        {"/Volumes/CD1", "/dev/disk7", true},
    };
    EXPECT_EQ(expected, Listed());
    struct macsim::statfs info;
    ASSERT_EQ(0, macsim::statfs("/Volumes/CD1/x", &info));
    // 1048576 free bytes in 1024-byte blocks gives 1024 blocks.
    EXPECT_EQ(1024u, info.f_bsize);
    EXPECT_EQ(1024u, info.f_bavail);
    EXPECT_EQ(fBsyErr, UnmountVol(nullptr, VolumeOf("/Volumes")));  // "/" stays, whatever the line says
}

// A capacity written by hand without a free figure ("-" or "?") leaves the room its
// files do not take, and writes count against it from there.
TEST(MountTable, AHandWrittenCapacityWithoutAFreeFigureLeavesTheRoomItsFilesDoNotTake)
{
    wyntest::WriteFile("/Volumes/Small/old.bin", std::string(300, 'o'));
    wyntest::WriteFile("/Volumes/Tiny/x", "");
    // The sixth field is the capacity. Small has 20000 minus the 300 bytes already there, so
    // 19700. Tiny's only file is empty, so it has 512.
    wyntest::WriteFile("/.macsim-mounts", "/dev/disk2\t/Volumes/Small\tfixed\t-\t1\t20000\n"
                                          "/dev/disk3\t/Volumes/Tiny\tfixed\t?\t1\t512\n");
    EXPECT_EQ(19700u, RoomOf("/Volumes/Small"));
    EXPECT_EQ(512u, RoomOf("/Volumes/Tiny"));
    // Measured once: the first read writes the figure back.
    EXPECT_NE(std::string::npos, wyntest::ReadFile("/.macsim-mounts").find("/Volumes/Small\tfixed\t19700\t1\t20000"));
    const int fd = macsim::open("/Volumes/Small/new.bin", O_WRONLY | O_CREAT);
    ASSERT_GE(fd, 0);
    // 19700 - 500 = 19200, and removing old.bin then gives back 300, for 19500.
    EXPECT_EQ(500, macsim::write(fd, std::string(500, 'n').data(), 500));
    ::close(fd);
    EXPECT_EQ(19200u, RoomOf("/Volumes/Small"));
    ASSERT_EQ(0, macsim::unlink("/Volumes/Small/old.bin"));
    EXPECT_EQ(19500u, RoomOf("/Volumes/Small"));
}

TEST(MountTable, AScriptPutsADiscIntoADrive)
{
    wyntest::WriteFile("/Discs/Second/two.txt", "two");
    std::vector<macsim::Script::Action> actions;
    std::string error;
    // "mount" takes device, point, kind and an optional source folder, with quotes around names
    // that hold spaces. "room" sets a volume's free bytes.
    ASSERT_TRUE(macsim::Script::Parse("mount \"/dev/disk1\" \"/Volumes/Disc 2\" removable \"/Discs/Second\"\n"
                                      "mount /dev/disk2 /Volumes/Hard fixed\n"
                                      "room /Volumes/Hard 4096\n",
                                      actions, error))
        << error;
    macsim::Script script(actions);
    // Wait reports whether every action succeeded and fills the error text otherwise.
    ASSERT_TRUE(script.Wait(error)) << error;
    std::vector<Mounted> expected = {
        {"/", "/dev/disk0", false},
        {"/Volumes/Disc 2", "/dev/disk1", true},
        {"/Volumes/Hard", "/dev/disk2", false},
    };
    EXPECT_EQ(expected, Listed());
    EXPECT_EQ("two", wyntest::ReadFile("/Volumes/Disc 2/two.txt"));
    const int fd = macsim::open("/Volumes/Hard/fill.bin", O_WRONLY | O_CREAT);
    ASSERT_GE(fd, 0);
    // 5000 bytes are asked for but only 4096 fit, so the write is short instead of failing.
    EXPECT_EQ(4096, macsim::write(fd, std::string(5000, 'f').data(), 5000));
    ::close(fd);

    ASSERT_TRUE(macsim::Script::Parse("mount /dev/disk3 /Volumes/Disc3 removable /Discs/None\n", actions, error));
    macsim::Script failing(actions);
    // A missing source fails the script, and the error names the offending line.
    EXPECT_FALSE(failing.Wait(error));
    EXPECT_NE(std::string::npos, error.find("line 1")) << error;
}

TEST(UserName, ComesFromTheOverrideOrThePasswordDatabase)
{
    // The login is whatever follows "/Users/" in the home folder.
    std::string login = macsim::HomeFolder().substr(std::string("/Users/").size());
    unsetenv("MACSIM_USER_NAME");
    // Without the override, the name comes from the password database and must not be empty.
    EXPECT_FALSE(UserName(false).empty());
    setenv("MACSIM_USER_NAME", "Anne Dupr\xc3\xa9", 1);
    EXPECT_EQ("Anne Dupr\xc3\xa9", UserName(false));
    // The override changes only the full name; the short name stays the login.
    EXPECT_EQ(login, UserName(true));
    unsetenv("MACSIM_USER_NAME");
}
