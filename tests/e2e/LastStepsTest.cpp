// The install's last steps, the registry's and the uninstall log's, run whole: a startup
// volume that fills at either asks for so many bytes more, and given that much more lets
// the step pass, on a volume counted in bytes as on one counted in blocks; a log whose
// saving was cut short, or a reinstall killed while it kept the earlier log aside, leaves
// the next install nothing of it.
#include "MountTable.h"
#include "ProductDisc.h"
#include "TestRoot.h"
#include "WizardScript.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using wyntest::HostPath;
using wyntest::ReadFile;
using wyntest::WriteFile;
using namespace wyne2e;

namespace {

constexpr const char* kFull = "The disk \"Startup Disk\" is full. The installation needs ";


// The typical install with the startup volume given so many bytes of room as the setup
// type page is left; then what a failure's box says is read and answered, or the install
// is finished.
std::string InstallWithRoom(UInt64 room, bool fails)
{
    return UpToSetupType() + On(kSetupType, {"room \"/\" " + std::to_string(room), Click(kSetupType, kNext)}) +
           (fails ? ReadAndAnswer()
                  : On(kComplete, {"sleep 1000", Click(kComplete, kLoginBox), Click(kComplete, kFinish)}));
}

// The startup volume's room counted in blocks of that many bytes.
void CountInBlocks(UInt32 block)
{
    WriteFile("/.macsim-mounts", "/dev/disk0\t/\tfixed\t-\t" + std::to_string(block) + "\n/dev/disk1\t" +
                                     Places::kDisc + "\tremovable\n");
}

// The bytes a disk-full box asks for ("813 bytes", "1 byte", "4.00 KB"); 0 for another text.
UInt64 BytesAskedFor(const std::string& text)
{
    if (text.rfind(kFull, 0) != 0)
        return 0;
    const char* figure = text.c_str() + std::string(kFull).size();
    char* unit = nullptr;
    const double number = std::strtod(figure, &unit);
    const std::string rest(unit);
    const double scale = rest.rfind(" KB", 0) == 0 ? 1024.0 : rest.rfind(" MB", 0) == 0 ? 1048576.0 : 1.0;
    return UInt64(number * scale);
}

struct LastStepsRoom : ::testing::TestWithParam<UInt32> {};

TEST_P(LastStepsRoom, GivingWhatTheBoxAsksForLetsTheStepPass)
{
    const UInt32 block = GetParam();
    std::string archive, error;
    ASSERT_TRUE(LayProductDisc({}, archive, error)) << error;
    CountInBlocks(1);
    // A first install, on ample room, tells what its files, keys and log take: the room
    // left once the log is written. The test then takes the install away again.
    const std::string log = std::string(Places::kDestination) + "/.uninstallinfos.log";
    UInt64 leftAtTheLog = 0;
    SignalWhen measure{[&] { return fs::exists(HostPath(log)); }, {}, false, false,
                       [&] { leftAtTheLog = RoomOnStartup(); }};
    ProgramRun run = RunInstaller(InstallWithRoom(kAmpleRoom, false), "", 120, Places::kProgram, RootNamed::Absolute,
                                  {}, measure);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string installedKeys = ReadFile(Places::kRegistry);
    ASSERT_NE(installedKeys.find("[Wyn Tests]"), std::string::npos) << installedKeys;
    const std::string keysBefore = installedKeys.substr(0, installedKeys.find("[Wyn Tests]"));
    const UInt64 keys = installedKeys.size(), logBytes = ReadFile(log).size();
    const UInt64 files = kAmpleRoom - leftAtTheLog - (keys - keysBefore.size()) - logBytes;
    fs::remove_all(HostPath(Places::kDestination));
    WriteFile(Places::kRegistry, keysBefore);
    CountInBlocks(block);
    // Blocks small enough that half the keys and a block fall short of them all, and a log
    // larger than the old registry file and a block, so that each step in turn lacks room.
    ASSERT_LT(keys / 2 + block, keys);
    ASSERT_GT(logBytes, keysBefore.size() + block);

    // Room for the files and half the keys: the registry step fails, then, given what its
    // box asks, passes, and the log's step fails; given what that box asks, the install goes
    // through.
    UInt64 room = (files + keys / 2 + block - 1) / block * block;
    std::vector<UInt64> asked;
    for (const char* step : {"the registry's", "the log's"}) {
        SCOPED_TRACE(step);
        fs::remove(HostPath("/run-journal.txt"));  // each run's boxes alone
        run = RunInstaller(InstallWithRoom(room, true), "", 120);
        ASSERT_EQ(run.status, 2) << run.errors;
        ASSERT_EQ(TextsRead(run).size(), 1u) << run.errors;
        asked.push_back(BytesAskedFor(TextsRead(run)[0]));
        ASSERT_GT(asked.back(), 0u) << TextsRead(run)[0];
        EXPECT_FALSE(fs::exists(HostPath(Places::kDestination)));
        EXPECT_EQ(ReadFile(Places::kRegistry), keysBefore);
        room += asked.back();
    }
    run = RunInstaller(InstallWithRoom(room, false), "", 120);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(ReadFile(Places::kRegistry), installedKeys);
    EXPECT_EQ(ReadFile(log).size(), logBytes);
    // Counted in bytes, each box asks for what its step lacks, no more: the rest of the
    // keys, then the log less the old registry file's room given back.
    if (block == 1) {
        EXPECT_EQ(asked, (std::vector<UInt64>{keys - keys / 2, logBytes - keysBefore.size()}));
    }
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, LastStepsRoom, ::testing::Values(1u, 64u),
                         [](const ::testing::TestParamInfo<UInt32>& info) {
                             return "BlocksOf" + std::to_string(info.param);
                         });

// A run killed while it saved the log left its scratch file in the destination: the next
// install takes it away, and the destination holds what a clean install holds.
TEST(LastSteps, TheNextInstallTakesAwayTheScratchFileOfALogCutShort)
{
    std::string archive, error;
    ASSERT_TRUE(LayProductDisc({}, archive, error)) << error;
    const std::string scratch = std::string(Places::kDestination) + "/.uninstallinfos.log.unsaved-Ab3xYz";
    WriteFile(scratch, "files 2\n/Applications/E2E Product/MacOnly");
    const ProgramRun run = RunInstaller(TypicalInstall(), "", 120);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_FALSE(fs::exists(HostPath(scratch)));
    EXPECT_EQ(ReadUninstallLog(Places::kDestination).files.count(scratch), 0u);
}

// Some earlier log is kept aside in the destination.
bool KeptAside()
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(HostPath(Places::kDestination), ec))
        if (entry.path().filename().string().rfind(".uninstallinfos.log.kept-", 0) == 0)
            return true;
    return false;
}

// A reinstall killed outright once its log is written, on its completion page, while the
// earlier log is still kept aside for an undo: the next install over the destination leaves
// nothing kept aside, and its log lists what the installs put there.
TEST(LastSteps, TheNextInstallClearsWhatAKilledReinstallKeptAside)
{
    std::string archive, error;
    ASSERT_TRUE(LayProductDisc({}, archive, error)) << error;
    ProgramRun run = RunInstaller(TypicalInstall(), "", 120);
    ASSERT_EQ(run.status, 0) << run.errors;
    const UninstallLog first = ReadUninstallLog(Places::kDestination);
    ASSERT_FALSE(first.files.empty());

    const std::string holdOnTheLastPage =
        UpToSetupType() + On(kSetupType, {Click(kSetupType, kNext)}) + "wait-dialog 99 600\n";
    run = RunInstaller(holdOnTheLastPage, "", 120, Places::kProgram, RootNamed::Absolute, {},
                       SignalWhen{KeptAside, {SIGKILL}});
    ASSERT_TRUE(run.finished) << run.errors;
    ASSERT_TRUE(KeptAside());

    run = RunInstaller(TypicalInstall(), "", 120);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_FALSE(KeptAside());
    const UninstallLog log = ReadUninstallLog(Places::kDestination);
    EXPECT_EQ(log.files, first.files);
    EXPECT_EQ(log.folders, first.folders);
    EXPECT_EQ(log.keys, first.keys);
}

}  // namespace
