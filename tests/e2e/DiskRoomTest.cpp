// The installer run whole on a startup volume of a fixed capacity: however a run ends, the
// room the volume reports afterwards is its capacity less what its files hold, so a run
// never leaves the disk fuller than the files on it make it, and the next run has the room.
#include "ArchiveFormat.h"
#include "ArchiveWriter.h"
#include "FileSidecar.h"
#include "KeptFiles.h"
#include "MacsimRoot.h"
#include "MountTable.h"
#include "Posix.h"
#include "ProductDisc.h"
#include "RunRecord.h"
#include "TestRoot.h"
#include "WizardScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using wyntest::HostPath;
using wyntest::ReadFile;
using wyntest::WriteFile;
using namespace wyne2e;

namespace {

std::string CancelledOnWelcome() { return On(kWelcome, {CancelOn(kWelcome)}); }
// No space question: the room is enough for what the product says it holds.
std::string ToTheFailure() { return UpToSetupType() + On(kSetupType, {Click(kSetupType, kNext)}) + ReadAndAnswer(); }

// The test's own records of a run, written beside the simulated Mac's files by the host.
bool IsRunRecord(const fs::path& relative)
{
    const std::string name = relative.string();
    return name == "run-errors.txt" || name == "run-script.txt" || name == "run-journal.txt";
}

// What the files of the startup volume hold below a folder: every file but those of the
// other volumes and macsim's own; a hidden companion holds its resource fork, not its
// header.
UInt64 HeldOnStartup(const std::string& below = "/")
{
    const fs::path root = HostPath("/");
    UInt64 held = 0;
    if (!fs::exists(HostPath(below)))
        return 0;
    for (auto it = fs::recursive_directory_iterator(HostPath(below)); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::path relative = fs::relative(it->path(), root);
        const std::string top = relative.begin()->string();
        if (top == "Volumes" || top.rfind(".macsim", 0) == 0 || IsRunRecord(relative)) {
            if (it->is_directory())
                it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file() || it->is_symlink())
            continue;
        const UInt64 size = it->file_size();
        const bool companion = it->path().filename().string().rfind(".~side~.", 0) == 0;
        held += companion ? (size > 32 ? size - 32 : 0) : size;
    }
    return held;
}

// The startup volume of the laid disc's table holds capacity bytes, counted in bytes. Its
// room is measured at once, before a run writes the test's records beside it.
void GiveStartupCapacity(UInt64 capacity)
{
    WriteFile("/.macsim-mounts", "/dev/disk0\t/\tfixed\t-\t1\t" + std::to_string(capacity) + "\n/dev/disk1\t" +
                                     Places::kDisc + "\tremovable\n");
    RoomOnStartup();
}

::testing::AssertionResult RoomIsWhatTheFilesLeave(UInt64 capacity)
{
    const UInt64 held = HeldOnStartup(), room = RoomOnStartup();
    if (room + held == capacity)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "room " << room << " + held " << held << " = " << room + held
                                         << ", not the capacity " << capacity;
}

// The archive with a run of its bytes inverted a third of the way in.
void DamageTheArchive(const std::string& archive)
{
    std::string damaged = archive;
    for (size_t i = damaged.size() / 3; i < damaged.size() / 3 + 64; ++i)
        damaged[i] = char(~damaged[i]);
    WriteFile(std::string(Places::kData) + "/archive.zwyn", damaged);
}

// The archive with the entry of "Read Me.txt" named, in place, as a hidden companion
// (which wynpack refuses to pack), and the trailer that makes it whole again.
void NameAnEntryAsACompanion(const std::string& archive)
{
    const std::string entry = std::string("\x0b\0\0\0", 4) + "Read Me.txt";
    const size_t at = archive.find(entry);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(archive.find(entry, at + 1), std::string::npos);
    std::string renamed = archive.substr(0, archive.size() - archive::kTrailerSize);
    renamed.replace(at + 4, 11, ".~side~.abc");
    wynpack::AppendTrailer(renamed);
    WriteFile(std::string(Places::kData) + "/archive.zwyn", renamed);
}

// What an install of the laid product holds on the startup volume once its last step is
// done, beyond what the volume held before. Its size follows the build (the product carries
// the sample program), so it is measured, never written down.
struct InstallHeld {
    UInt64 temporary = 0;  // what the run holds of its own: temporary files, its settings
    UInt64 files = 0;      // the product's files
    UInt64 keys = 0;       // the registry file its keys are written into, whole
    UInt64 keysAdded = 0;  // what the keys add to that file
    UInt64 log = 0;        // the uninstall log
};

// The room a whole install takes at its most: the registry file is written beside the old
// one before it replaces it.
UInt64 Whole(const InstallHeld& h) { return h.temporary + h.files + std::max(h.keys, h.keysAdded + h.log); }

// Every entry below the root but macsim's own.
std::set<fs::path> EntriesBelowTheRoot()
{
    std::set<fs::path> entries;
    for (auto it = fs::recursive_directory_iterator(HostPath("/")); it != fs::recursive_directory_iterator(); ++it)
        if (it->path().filename().string().rfind(".macsim", 0) != 0)
            entries.insert(it->path());
    return entries;
}

void RemoveEntriesAddedSince(const std::set<fs::path>& before)
{
    for (auto it = fs::recursive_directory_iterator(HostPath("/")); it != fs::recursive_directory_iterator(); ++it)
        if (it->path().filename().string().rfind(".macsim", 0) != 0 && !before.count(it->path())) {
            it.disable_recursion_pending();
            fs::remove_all(it->path());
        }
}

// Anything an install kept aside, left anywhere below the root.
std::string KeptAsideLeft() { return wyntest::ItemsNamed(KeptFiles::kReplacedFiles); }

// The script reads the completion page into the run's journal once the page is up: the
// run's last step is done, what it kept aside and its scratch folders are gone, and nothing
// of it changes the volume until the page ends. (The uninstall log is there earlier, while
// the run still removes its own folders.)
const std::string kReadTheCompletionPage = "read-text \"Wyn Sample Setup\"";
bool CompletionPageRead()
{
    return ReadFile("/run-journal.txt").find("window-text\tWyn Sample Setup") != std::string::npos;
}

// A typical install on ample room, measured on its completion page, which the stop signal
// ends as Finish does; the product's keys are the registry file's last section, after the
// installer's own settings. What the run added goes afterwards, so the volume holds what it
// held.
InstallHeld MeasureAnInstall()
{
    const std::set<fs::path> before = EntriesBelowTheRoot();
    const UInt64 heldBefore = HeldOnStartup();
    EXPECT_FALSE(fs::exists(HostPath(Places::kRegistry)));
    GiveStartupCapacity(heldBefore + kAmpleRoom);
    const std::string log = HostPath(std::string(Places::kDestination) + "/.uninstallinfos.log");
    InstallHeld held;
    bool measured = false;
    const SignalWhen measure{[&] {
                                 if (measured || !CompletionPageRead())
                                     return measured;
                                 EXPECT_EQ(KeptAsideLeft(), "") << "measured while the run removes its own folders";
                                 const UInt64 all = HeldOnStartup(), installed = HeldOnStartup(Places::kDestination);
                                 held.log = fs::file_size(log);
                                 held.files = installed - held.log;
                                 const std::string keys = ReadFile(Places::kRegistry);
                                 held.keys = keys.size();
                                 held.keysAdded = keys.size() - std::min(keys.find("[Wyn Tests]"), keys.size());
                                 held.temporary = all - heldBefore - installed - held.keysAdded;
                                 return measured = true;
                             },
                             {SIGTERM}};
    const ProgramRun run = RunInstaller(UpToSetupType() + On(kSetupType, {Click(kSetupType, kNext)}) +
                                            On(kComplete, {kReadTheCompletionPage}),
                                        "", 120, Places::kProgram, RootNamed::Absolute, {}, measure);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(measured) << run.errors;
    EXPECT_GT(held.keysAdded, 0u) << ReadFile(Places::kRegistry);
    RemoveEntriesAddedSince(before);
    EXPECT_EQ(HeldOnStartup(), heldBefore);
    return held;
}

// Room for the run's own files and half the product's: the space question comes, and the
// disk fills during the copy.
UInt64 NotForTheFiles(const InstallHeld& h) { return h.temporary + h.files / 2; }
// Room for the files, then not for the keys, or for the keys but not the uninstall log.
UInt64 NotForTheKeys(const InstallHeld& h) { return h.temporary + h.files + h.keys / 2; }
UInt64 NotForTheLog(const InstallHeld& h)
{
    return h.temporary + h.files + std::max(h.keys, h.keysAdded + h.log / 2);
}

// Room beyond what the volume holds before the run: a figure, or one taken from the
// install of the same product, measured first.
struct Room {
    Room(UInt64 bytes) : bytes(bytes) {}
    Room(UInt64 (*fromInstall)(const InstallHeld&)) : fromInstall(fromInstall) {}
    UInt64 Bytes() const { return fromInstall ? fromInstall(MeasureAnInstall()) : bytes; }
    UInt64 bytes = 0;
    UInt64 (*fromInstall)(const InstallHeld&) = nullptr;
};

// The test's records of a run would count as the volume's files when it is measured.
void ForgetRunRecords()
{
    for (const char* record : {"/run-errors.txt", "/run-script.txt", "/run-journal.txt"})
        fs::remove(HostPath(record));
}

// An earlier install of the product, made before a case's run: every host file below the
// destination (companions too), by relative path, and the registry file.
struct EarlierInstall {
    std::map<std::string, std::string> files;
    std::map<std::string, ino_t> inodes;
    std::string registry;
};
EarlierInstall gEarlier;

// Installs the product with room to spare, then gives two of its files Finder information
// (one a resource fork too), as the user's Finder may, and records what the install left.
void InstallEarlier(UInt64 room)
{
    GiveStartupCapacity(HeldOnStartup() + room);
    const ProgramRun run = RunInstaller(TypicalInstall(), "", 120);
    ASSERT_EQ(run.status, 0) << run.errors;
    ForgetRunRecords();
    const std::string destination = HostPath(Places::kDestination);
    UInt8 info[16] = {'T', 'E', 'X', 'T', 't', 't', 'x', 't'};
    for (const char* file : {"/Read Me.txt", "/MacOnly/Mac notes.txt"})
        ASSERT_EQ(macsim::WriteSidecarInfo(destination + file, info, nullptr), 0) << file;
    const int fork = macsim::OpenSidecarForFork(destination + "/Read Me.txt", true);
    ASSERT_GE(fork, 0);
    ASSERT_EQ(::pwrite(fork, "fork", 4, macsim::kSidecarHeaderSize), 4);
    ::close(fork);
    gEarlier.files = wyntest::FilesBelow(Places::kDestination);
    gEarlier.inodes.clear();
    for (const auto& entry : gEarlier.files) {
        struct stat st;
        if (::lstat((destination + "/" + entry.first).c_str(), &st) == 0)
            gEarlier.inodes[entry.first] = st.st_ino;
    }
    gEarlier.registry = ReadFile(Places::kRegistry);
}

// The run has replaced some file of the earlier install.
bool AnEarlierFileReplaced()
{
    const std::string destination = HostPath(Places::kDestination);
    for (const auto& [path, inode] : gEarlier.inodes) {
        struct stat st;
        if (::lstat((destination + "/" + path).c_str(), &st) != 0 || st.st_ino != inode)
            return true;
    }
    return false;
}

// A product whose copy takes a while, and the room of a second set of its files.
const ProductShape kSlowCopy{true, false, true, "", false, "", "Typical", 48 << 20};
constexpr UInt64 kRoomForASlowCopy = kAmpleRoom + (48 << 20);

struct RoomCase {
    const char* name;
    ProductShape shape;
    std::function<void(const std::string& archive)> arrange;
    std::function<std::string()> script;
    Room room;
    int status;
    const char* says = "";  // how the box a failure shows begins
    UInt64 earlierInstall = 0;  // not 0: the run goes over an install made first, with this room
    SignalWhen stop = {};
};

const RoomCase kRoomCases[] = {
    {"CancelledOnTheWelcomePage", {}, nullptr, CancelledOnWelcome, kAmpleRoom, 1},
    {"DamagedArchive", {}, DamageTheArchive, [] { return ReadAndAnswer(); }, kAmpleRoom, 2,
     "Can't open an archive file."},
    {"EntryNamedAsACompanion", {}, NameAnEntryAsACompanion, ToTheFailure, kAmpleRoom, 2,
     "The folder \"Application\" could not be extracted from the archive."},
    {"FailingInstallCommand", {true, false, true, "", false, "exit 3"}, nullptr,
     [] { return UpToSetupType() + On(kSetupType, {Click(kSetupType, kNext)}) + ReadAndAnswer(); }, kAmpleRoom, 2,
     "The install command failed"},
    // The user goes on past the space question; the disk fills during the copy.
    {"DiskFullDuringTheCopy", {}, nullptr,
     [] {
         return UpToSetupType() +
                On(kSetupType, {Click(kSetupType, kNext), "wait-window \"Wyn installer\" 60", "key Return",
                                "wait-gone \"Wyn installer\" 60"}) +
                ReadAndAnswer();
     },
     NotForTheFiles, 2, "The disk \"Startup Disk\" is full."},
    {"DiskFullAtTheRegistryStep", {}, nullptr, ToTheFailure, NotForTheKeys, 2, "The disk \"Startup Disk\" is full."},
    {"DiskFullForTheUninstallLog", {}, nullptr, ToTheFailure, NotForTheLog, 2, "The disk \"Startup Disk\" is full."},
    {"Installed", {}, nullptr, TypicalInstall, kAmpleRoom, 0},
    // A reinstall keeps every file it replaces aside until it ends: a failure or a stop
    // gives the earlier install back whole, and the room it had.
    {"ReinstallOutOfRoomDuringTheCopy", {}, nullptr,
     [] {
         return UpToSetupType() +
                On(kSetupType, {Click(kSetupType, kNext), "wait-window \"Wyn installer\" 60", "key Return",
                                "wait-gone \"Wyn installer\" 60"}) +
                ReadAndAnswer();
     },
     NotForTheFiles, 2, "The disk \"Startup Disk\" is full.", kAmpleRoom},
    {"ReinstallStoppedByTermDuringTheCopy", kSlowCopy, nullptr, [] { return UpToSetupType() + On(kSetupType, {Click(kSetupType, kNext)}) + "wait-dialog 99 600\n"; },
     kRoomForASlowCopy, 1, "", kRoomForASlowCopy, {AnEarlierFileReplaced, {SIGTERM}}},
    {"Reinstalled", {}, nullptr, TypicalInstall, kAmpleRoom, 0, "", kAmpleRoom},
};

void PrintTo(const RoomCase& c, std::ostream* out) { *out << c.name; }

class DiskRoom : public ::testing::TestWithParam<RoomCase> {};

TEST_P(DiskRoom, LeavesTheRoomItsFilesDoNotHold)
{
    const RoomCase& c = GetParam();
    std::string archive, error;
    ASSERT_TRUE(LayProductDisc(c.shape, archive, error)) << error;
    const UInt64 room = c.room.Bytes();
    if (c.arrange)
        c.arrange(archive);
    if (c.earlierInstall)
        InstallEarlier(c.earlierInstall);
    const UInt64 capacity = HeldOnStartup() + room;
    GiveStartupCapacity(capacity);
    const ProgramRun run = RunInstaller(c.script(), "", 120, Places::kProgram, RootNamed::Absolute, {}, c.stop);
    ASSERT_TRUE(run.finished) << run.errors;
    EXPECT_EQ(run.status, c.status) << run.errors;
    EXPECT_TRUE(RoomIsWhatTheFilesLeave(capacity));
    EXPECT_EQ(KeptAsideLeft(), "");
    // The product's keys and uninstall log come with the install, and only with it.
    const std::string registry = fs::exists(HostPath(Places::kRegistry)) ? ReadFile(Places::kRegistry) : "";
    if (c.status != 0 && c.earlierInstall) {
        // Every earlier file back byte for byte, with its Finder information and fork.
        const auto now = wyntest::FilesBelow(Places::kDestination);
        for (const auto& [path, bytes] : gEarlier.files) {
            const auto found = now.find(path);
            EXPECT_TRUE(found != now.end() && found->second == bytes) << path << " is not as the earlier install left it";
        }
        EXPECT_EQ(now.size(), gEarlier.files.size());
        EXPECT_EQ(registry, gEarlier.registry);
    } else if (c.status != 0) {
        EXPECT_FALSE(fs::exists(HostPath(Places::kDestination)));
        EXPECT_EQ(registry.find("[E2E Product"), std::string::npos) << registry;
    } else {
        EXPECT_NE(registry.find("[E2E Product"), std::string::npos) << registry;
        EXPECT_TRUE(fs::exists(HostPath(std::string(Places::kDestination) + "/.uninstallinfos.log")));
    }
    if (*c.says) {
        ASSERT_EQ(TextsRead(run).size(), 1u) << run.errors;
        EXPECT_EQ(TextsRead(run)[0].rfind(c.says, 0), 0u) << TextsRead(run)[0];
    }
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, DiskRoom, ::testing::ValuesIn(kRoomCases),
                         [](const ::testing::TestParamInfo<RoomCase>& info) { return std::string(info.param.name); });

// A disk with room for one install, its own files and half as many again, but not for a
// second set of them: a run cancelled first leaves it all to the next.
TEST(DiskRoomAfterACancel, TheNextRunStillInstalls)
{
    std::string archive, error;
    ASSERT_TRUE(LayProductDisc({}, archive, error)) << error;
    const InstallHeld install = MeasureAnInstall();
    const UInt64 capacity = HeldOnStartup() + Whole(install) + install.temporary / 2;
    GiveStartupCapacity(capacity);
    ProgramRun run = RunInstaller(CancelledOnWelcome(), "", 120);
    EXPECT_EQ(run.status, 1) << run.errors;
    run = RunInstaller(TypicalInstall(), "", 120);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(fs::exists(HostPath(std::string(Places::kDestination) + "/.uninstallinfos.log")));
    EXPECT_TRUE(RoomIsWhatTheFilesLeave(capacity));
}

// Any item a kill left of the kind named, below the root, outside the destination.
bool LeftOutsideTheDestination(const std::string& prefix)
{
    const std::string destination = HostPath(Places::kDestination) + "/";
    const std::string left = wyntest::ItemsNamed(prefix);
    for (size_t at = 0, end; (end = left.find('\n', at)) != std::string::npos; at = end + 1)
        if (left.compare(at, destination.size(), destination) != 0)
            return true;
    return false;
}

// What the killed run's record says of it: the tag of its scratch files' names, and the
// folders it noted staging them in, each before it began writing there.
RunRecord::Read KilledRunsRecord()
{
    RunRecord::Read killed;
    const std::vector<std::string> left = RunRecord::Left();
    if (left.size() != 1)
        ADD_FAILURE() << left.size() << " records left, not the killed run's alone";
    else if (std::string why; !RunRecord::Load(left[0], killed, &why))
        ADD_FAILURE() << "the killed run's record does not read: " << why;
    return killed;
}

// The first folder at or below top that the killed run noted as one it stages scratch
// files in; empty when it noted none there.
std::string ScratchFolderNoted(const RunRecord::Read& killed, const std::string& top)
{
    const std::string kScratch = kept::kNoteScratch;
    for (const RunRecord::Read::Folders& folders : killed.folders)
        for (const std::string& note : folders.notes)
            if (note.rfind(kScratch, 0) == 0) {
                const std::string folder = note.substr(kScratch.size());
                if (folder == top || folder.rfind(top + "/", 0) == 0)
                    return folder;
            }
    return std::string();
}

// A file a kill left half written under the run's scratch name in a folder, as macsim
// counts it.
void LeaveAHalfWrittenFile(const std::string& macFolder, const std::string& tag)
{
    const std::string path = macFolder + "/" + kept::kScratchFile + tag + "Ab12Cd";
    const int fd = macsim::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0) << path;
    const std::string half(3000, 'h');
    EXPECT_EQ(macsim::write(fd, half.data(), half.size()), ssize_t(half.size()));
    macsim::close(fd);
}

struct KillCase {
    const char* name;
    ProductShape shape;
    bool (*killWhen)();
};

void PrintTo(const KillCase& c, std::ostream* out) { *out << c.name; }

class DiskRoomAfterAKill : public ::testing::TestWithParam<KillCase> {};

// Killed outright part way through a reinstall, the run leaves what it kept aside, in the
// destination and beside the files it replaced outside it, and files half written under
// scratch names; the next install over the destination takes them all away, and the room is
// what the files leave.
TEST_P(DiskRoomAfterAKill, TheNextInstallLeavesNothingKeptAside)
{
    const KillCase& c = GetParam();
    std::string archive, error;
    ASSERT_TRUE(LayProductDisc(c.shape, archive, error)) << error;
    InstallEarlier(kRoomForASlowCopy);
    // Room for a large file the killed run may leave half written as well.
    const UInt64 capacity = HeldOnStartup() + kRoomForASlowCopy + (48 << 20);
    GiveStartupCapacity(capacity);
    ProgramRun run = RunInstaller(UpToSetupType() + On(kSetupType, {Click(kSetupType, kNext)}) + "wait-dialog 99 600\n",
                                  "", 120, Places::kProgram, RootNamed::Absolute, {},
                                  {c.killWhen, {SIGKILL}, false, true});
    ASSERT_NE(KeptAsideLeft(), "") << "the kill came after the copy\n" << run.errors;
    // The volume is measured again once a run was killed: without the test's records.
    ForgetRunRecords();
    RoomOnStartup();
    // The file is left in a folder the killed run noted, from its record: the user's
    // Documents folder where it kept a file aside, else one in the destination. Whatever
    // the kill cut short there, the run noted the folder before it wrote in it.
    const RunRecord::Read killed = KilledRunsRecord();
    const std::string folder =
        ScratchFolderNoted(killed, c.shape.documentsFolder ? "/Users" : Places::kDestination);
    ASSERT_NE(folder, "") << "the killed run noted no folder to stage scratch files in there";
    LeaveAHalfWrittenFile(folder, killed.tag);
    run = RunInstaller(TypicalInstall(), "", 120);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(KeptAsideLeft(), "");
    EXPECT_EQ(wyntest::ItemsNamed(kept::kScratchFile), "");
    EXPECT_EQ(ReadFile(std::string(Places::kDestination) + "/Read Me.txt"), "Read me first.\n");
    EXPECT_TRUE(RoomIsWhatTheFilesLeave(capacity));
}

// A copy that takes a while, and one whose first folder, in the user's Documents, is done
// before it.
ProductShape WithADocumentsFolder()
{
    ProductShape shape = kSlowCopy;
    shape.documentsFolder = true;
    return shape;
}

const KillCase kKillCases[] = {
    {"DuringTheCopy", kSlowCopy, AnEarlierFileReplaced},
    {"OnceAFileOutsideTheDestinationIsKeptAside", WithADocumentsFolder(),
     [] { return LeftOutsideTheDestination(KeptFiles::kReplacedFiles); }},
};

INSTANTIATE_TEST_SUITE_P(EndToEnd, DiskRoomAfterAKill, ::testing::ValuesIn(kKillCases),
                         [](const ::testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });

// The items of a killed run still kept aside in a folder of the destination.
size_t ItemsKeptIn(const std::string& relative)
{
    size_t items = 0;
    for (const auto& entry : fs::directory_iterator(HostPath(Places::kDestination)))
        if (entry.path().filename().string().rfind(KeptFiles::kReplacedFiles, 0) == 0 &&
            fs::exists(entry.path() / relative))
            items += size_t(std::distance(fs::directory_iterator(entry.path() / relative), fs::directory_iterator()));
    return items;
}

// A killed run kept many files aside: a stop while the next install clears them, as the
// destination page is left, is that page's cancel, served long before the clearing could
// end, and what is left is still the killed run's, which the install after clears.
TEST(DiskRoomAfterAKillOfAManyFileReinstall, AStopDuringTheClearingIsACancel)
{
    std::string archive, error;
    ASSERT_TRUE(LayProductDisc({}, archive, error)) << error;
    constexpr size_t kItems = 20000;
    const std::string many = std::string(Places::kDestination) + "/Many";
    for (size_t i = 0; i < kItems; ++i)
        WriteFile(many + "/f" + std::to_string(i), "old");
    const UInt64 capacity = HeldOnStartup() + kAmpleRoom;
    GiveStartupCapacity(capacity);
    {
        KeptFiles killed;  // never ended: its items stay aside, as a kill leaves them
        killed.Begin(Places::kDestination);
        for (size_t i = 0; i < kItems; ++i)
            ASSERT_EQ(killed.Keep(HostPath(many + "/f" + std::to_string(i))), 0);
    }
    ASSERT_EQ(ItemsKeptIn("Many"), kItems);
    const std::string holdOnTheLastPage =
        UpToSetupType() + On(kSetupType, {Click(kSetupType, kNext)}) + "wait-dialog 99 600\n";
    ProgramRun run = RunInstaller(holdOnTheLastPage, "", 120, Places::kProgram, RootNamed::Absolute, {},
                                  {[] { return ItemsKeptIn("Many") < kItems; }, {SIGTERM}});
    ASSERT_TRUE(run.finished) << run.errors;
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_NE(run.errors.find("SIGTERM"), std::string::npos) << run.errors;
    EXPECT_GT(ItemsKeptIn("Many"), 0u) << "the stop was served once the clearing had ended";
    EXPECT_EQ(ReadFile(Places::kRegistry).find("[E2E Product"), std::string::npos);

    ForgetRunRecords();
    run = RunInstaller(TypicalInstall(), "", 120);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(KeptAsideLeft(), "");
    EXPECT_EQ(size_t(std::distance(fs::directory_iterator(HostPath(many)), fs::directory_iterator())), kItems);
    EXPECT_TRUE(RoomIsWhatTheFilesLeave(capacity));
}

}  // namespace
