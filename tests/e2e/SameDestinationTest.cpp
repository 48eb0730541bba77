// Two runs at once: the second, into any folder (the first's by another spelling, one inside
// it, another altogether), is refused with a box and ends as a failure having touched
// nothing (stopped on that box too), while the first goes on undisturbed; once the first has
// ended, finished or killed outright, the next run installs, and no lock is left behind.
#include "ProductDisc.h"
#include "TestRoot.h"
#include "WizardScript.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using wyntest::HostPath;
using wyntest::ReadFile;
using namespace wyne2e;

namespace {

const std::string kDisc = Places::kDisc;
const std::string kDestination = Places::kDestination;

// The first run to reach it holds in the install command, with its destination confirmed,
// for as long as the hold file is on the disc; later runs pass straight through.
const char kHoldingCommand[] =
    "sh -c '[ -e \"$1/command.started\" ] && exit 0; touch \"$1/command.started\"; "
    "while [ -e \"$1/hold\" ]; do sleep 0.05; done' sh \"<INSTALLSRC>\"";

bool FirstRunHolds() { return fs::exists(HostPath(kDisc + "/command.started")); }

const char kDestinationEdit[] = "268 287";

const char kBusy[] = "Another installation is under way. Please try again when it has finished.";

// Up to the setup type page, the destination typed over as given, Next, and the box that
// follows read and answered, or, for a run stopped on it, read and left up.
std::string RefusedRun(const std::string& destination, bool stopped)
{
    const std::string typed = Click(kSetupType, kDestinationEdit) + "\nkey a cmd\n" + Type(destination) + "\n";
    return UpToSetupType() + On(kSetupType, {typed + Click(kSetupType, kNext)}) +
           (stopped ? "read-text \"Wyn installer\" 60\nsleep 600000\n" : ReadAndAnswer());
}

// The refused run's box is up, its text read.
bool BusyBoxUp() { return ReadFile("/second-journal.txt").find(kBusy) != std::string::npos; }

void ExpectInstalledWhole()
{
    ExpectInstalled(kDestination, {"MacOnly", "Shared", "FromDisc", "Application"});
    EXPECT_TRUE(ReadUninstallLog(kDestination).present);
}

struct TwoRuns {
    const char* name;
    const char* spelling;  // the destination as the second run's user types it
    bool killFirst;        // the first run is killed outright once the second was refused
    bool stopSecond;       // the second run is stopped by SIGTERM while its box is up
};

void PrintTo(const TwoRuns& c, std::ostream* out) { *out << c.name; }

class SameDestination : public ::testing::TestWithParam<TwoRuns> {};

TEST_P(SameDestination, OneRunAtATime)
{
    const TwoRuns& c = GetParam();
    std::string archive, error;
    ProductShape shape;
    shape.shellCommand = kHoldingCommand;
    ASSERT_TRUE(LayProductDisc(shape, archive, error)) << error;
    wyntest::WriteFile(kDisc + "/hold", "");
    ASSERT_EQ(symlink("/Applications", HostPath("/Shortcut").c_str()), 0);

    ProgramRun second;
    std::map<std::string, std::string> before, after;
    const SignalWhen refuseTheSecond{FirstRunHolds, {}, false, false, [&] {
                                         before = FilesBelow(kDestination);
                                         const SignalWhen stop{c.stopSecond ? BusyBoxUp : nullptr, {SIGTERM}};
                                         second = RunInstaller(RefusedRun(c.spelling, c.stopSecond), "", 60,
                                                               Places::kProgram, RootNamed::Absolute, {}, stop,
                                                               "/second");
                                         after = FilesBelow(kDestination);
                                         if (c.killFirst)
                                             KillTheRunsProgramsByName();
                                         else
                                             fs::remove(HostPath(kDisc + "/hold"));
                                     }};
    const ProgramRun first = RunInstaller(TypicalInstall(), "", 240, Places::kProgram, RootNamed::Absolute, {},
                                          refuseTheSecond);
    ASSERT_TRUE(FirstRunHolds()) << first.errors;

    // A stop on the box leaves the failure's status, and says what became of the install.
    EXPECT_EQ(second.status, 2) << second.errors;
    ASSERT_EQ(TextsRead(second).size(), 1u) << second.errors;
    EXPECT_EQ(TextsRead(second)[0].rfind(kBusy, 0), 0u) << TextsRead(second)[0];
    EXPECT_NE(second.errors.find(std::string("Wyn installer: ") + kBusy), std::string::npos) << second.errors;
    EXPECT_EQ(second.errors.find("stopped by SIGTERM: the install failed, and nothing of it is installed\n") !=
                  std::string::npos,
              c.stopSecond)
        << second.errors;
    EXPECT_EQ(after, before) << "the refused run changed the destination";
    EXPECT_FALSE(fs::exists(HostPath("/Applications/Elsewhere"))) << "the refused run made its folder";

    ASSERT_TRUE(first.finished) << first.errors;
    if (c.killFirst) {
        EXPECT_EQ(first.status, -1) << first.errors;
    } else {
        EXPECT_EQ(first.status, 0) << first.errors;
        ExpectInstalledWhole();
    }

    // The folder is free again, even from a run that could not let it go.
    const ProgramRun next = RunInstaller(TypicalInstall(), "", 120);
    EXPECT_EQ(next.status, 0) << next.errors;
    ExpectInstalledWhole();
    EXPECT_EQ(wyntest::ListTree(HostPath("/private/tmp/TemporaryItems")), "");
}

const TwoRuns kTwoRuns[] = {
    {"TheFirstFinishes", "/applications/E2E PRODUCT/", false, false},
    {"TheFirstIsKilled", "/Shortcut/E2E Product", true, false},
    {"TheSecondIsStoppedOnItsBox", Places::kDestination, false, true},
    {"TheSecondGoesInsideTheFirst", "/Applications/E2E Product/Sub", false, false},
    {"TheSecondGoesElsewhere", "/Applications/Elsewhere", false, false},
};

INSTANTIATE_TEST_SUITE_P(EndToEnd, SameDestination, ::testing::ValuesIn(kTwoRuns),
                         [](const ::testing::TestParamInfo<TwoRuns>& info) { return std::string(info.param.name); });

}  // namespace
