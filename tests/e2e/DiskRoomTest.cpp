// The installer run whole on a startup volume of a fixed capacity: however a run ends, the
// room the volume reports afterwards is its capacity less what its files hold, so a run
// never leaves the disk fuller than the files on it make it, and the next run has the room.
#include "MountTable.h"
#include "ProductDisc.h"
#include "TestRoot.h"
#include "WizardScript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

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

// What the files of the startup volume hold: every file below the root but those of the
// other volumes and macsim's own; a hidden companion holds its resource fork, not its
// header.
UInt64 HeldOnStartup()
{
    const fs::path root = HostPath("/");
    UInt64 held = 0;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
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

UInt64 RoomOnStartup()
{
    struct macsim::statfs info;
    EXPECT_EQ(0, macsim::statfs("/", &info));
    return info.f_bavail * info.f_bsize;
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

constexpr const char* kRegistry = "/Library/Preferences/WYN.reg";

// Room beyond what the volume holds before the run: ample, or too little for the product
// once the installer's temporary files are made, though enough for those.
constexpr UInt64 kAmple = 4000000;
constexpr UInt64 kTooLittle = 50000;

struct RoomCase {
    const char* name;
    ProductShape shape;
    std::function<void(const std::string& archive)> arrange;
    std::function<std::string()> script;
    UInt64 room;
    int status;
    const char* says = "";  // how the box a failure shows begins
};

const RoomCase kRoomCases[] = {
    {"CancelledOnTheWelcomePage", {}, nullptr, CancelledOnWelcome, kAmple, 1},
    {"DamagedArchive", {}, DamageTheArchive, [] { return ReadAndAnswer(); }, kAmple, 2,
     "Can't open an archive file."},
    {"FailingInstallCommand", {true, false, true, "", false, "exit 3"}, nullptr,
     [] { return UpToSetupType() + On(kSetupType, {Click(kSetupType, kNext)}) + ReadAndAnswer(); }, kAmple, 2,
     "The install command failed"},
    // The user goes on past the space question; the disk fills during the copy.
    {"DiskFullDuringTheCopy", {}, nullptr,
     [] {
         return UpToSetupType() +
                On(kSetupType, {Click(kSetupType, kNext), "wait-window \"Wyn installer\" 60", "key Return",
                                "wait-gone \"Wyn installer\" 60"}) +
                ReadAndAnswer();
     },
     kTooLittle, 2, "The disk \"Startup Disk\" is full."},
    // Room for the files, found by trying every figure in steps of 100 bytes: not for the
    // keys, then for the keys but not the uninstall log.
    {"DiskFullAtTheRegistryStep", {}, nullptr, ToTheFailure, 68100, 2, "The disk \"Startup Disk\" is full."},
    {"DiskFullForTheUninstallLog", {}, nullptr, ToTheFailure, 68600, 2, "The disk \"Startup Disk\" is full."},
    {"Installed", {}, nullptr, TypicalInstall, kAmple, 0},
};

void PrintTo(const RoomCase& c, std::ostream* out) { *out << c.name; }

class DiskRoom : public ::testing::TestWithParam<RoomCase> {};

TEST_P(DiskRoom, LeavesTheRoomItsFilesDoNotHold)
{
    const RoomCase& c = GetParam();
    std::string archive, error;
    ASSERT_TRUE(LayProductDisc(c.shape, archive, error)) << error;
    if (c.arrange)
        c.arrange(archive);
    const UInt64 capacity = HeldOnStartup() + c.room;
    GiveStartupCapacity(capacity);
    const ProgramRun run = RunInstaller(c.script(), "", 120);
    ASSERT_TRUE(run.finished) << run.errors;
    EXPECT_EQ(run.status, c.status) << run.errors;
    EXPECT_TRUE(RoomIsWhatTheFilesLeave(capacity));
    // The product's keys and uninstall log come with the install, and only with it.
    const std::string registry = fs::exists(HostPath(kRegistry)) ? ReadFile(kRegistry) : "";
    if (c.status != 0) {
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

// A disk with room for one install, its temporary files and some kilobytes more, but not
// for a second set of temporary files: a run cancelled first leaves it all to the next.
TEST(DiskRoomAfterACancel, TheNextRunStillInstalls)
{
    std::string archive, error;
    ASSERT_TRUE(LayProductDisc({}, archive, error)) << error;
    const UInt64 capacity = HeldOnStartup() + 80000;
    GiveStartupCapacity(capacity);
    ProgramRun run = RunInstaller(CancelledOnWelcome(), "", 120);
    EXPECT_EQ(run.status, 1) << run.errors;
    run = RunInstaller(TypicalInstall(), "", 120);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(fs::exists(HostPath(std::string(Places::kDestination) + "/.uninstallinfos.log")));
    EXPECT_TRUE(RoomIsWhatTheFilesLeave(capacity));
}

}  // namespace
