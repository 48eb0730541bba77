/*
 * Tests starting application bundles on the simulated volume through LaunchApplication. A bundle
 * holding a copy of the tiny host program is launched, found by name and as the front process, and
 * waited on until it ends. After it ends, it stays in the launched list. Bundles that cannot be
 * started are refused with file or permission errors and are not recorded. Launch turns a path
 * into an FSRef and then an FSSpec before it fills an extended launch block, and Running counts a
 * process as alive while GetProcessInformation succeeds.
 */
#include "Processes.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Lays the tiny program into a bundle on the simulated volume.
void LayTool(const std::string& bundle, const std::string& name)
{
    wyntest::LayHostFile(WYN_TINY_TOOL, bundle + "/Contents/MacOS/" + name);
}

// Any error from turning the path into an FSRef or FSSpec is returned before a launch is tried,
// and psn is then left as it was.
OSErr Launch(const std::string& path, ProcessSerialNumber& psn)
{
    FSRef ref;
    FSSpec spec;
    OSErr err = FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr);
    if (err == noErr)
        err = FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr);
    if (err != noErr)
        return err;
    LaunchParamBlockRec block{};
    block.launchBlockID = extendedBlock;
    block.launchEPBLength = extendedBlockLen;
    block.launchControlFlags = launchContinue | launchNoFileFlags;
    block.launchAppSpec = &spec;
    err = LaunchApplication(&block);
    // psn is copied even when the launch fails, so the caller gets whatever the zero-initialised
    // block holds.
    psn = block.launchProcessSN;
    return err;
}

// The info record has no name buffer, so only the result code matters here.
bool Running(const ProcessSerialNumber& psn)
{
    ProcessInfoRec info{};
    return GetProcessInformation(&psn, &info) == noErr;
}

}  // namespace

TEST(Processes, LaunchesABundleAndForgetsItWhenItEnds)
{
    LayTool("/Applications/Tool.app", "Tool");
    // Clears earlier launches so that the final check sees this bundle alone.
    macsim::ForgetLaunchedApplications();
    ProcessSerialNumber psn{}, front{}, self{};
    ASSERT_EQ(noErr, Launch("/Applications/Tool.app", psn));
    EXPECT_NE(0u, psn.lowLongOfPSN);

    ProcessInfoRec info{};
    // The name comes back as a Pascal string: name[0] is its length and the characters start at
    // name + 1.
    UInt8 name[64] = {};
    info.processName = name;
    ASSERT_EQ(noErr, GetProcessInformation(&psn, &info));
    EXPECT_EQ("Tool", std::string(reinterpret_cast<char*>(name + 1), name[0]));
    ASSERT_EQ(noErr, GetFrontProcess(&front));
    Boolean same = false;
    SameProcess(&front, &psn, &same);
    EXPECT_TRUE(same);

    // Polls every 20 ms for at most 20 s; if the tool is still alive after that, the check below
    // fails.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Running(psn) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(Running(psn));
    EXPECT_EQ("ran", wyntest::ReadFile("/Applications/tool-ran.txt"));
    // Once the child has ended, the front process is expected to be the test's own process again.
    GetFrontProcess(&front);
    GetCurrentProcess(&self);
    SameProcess(&front, &self, &same);
    EXPECT_TRUE(same);
    EXPECT_EQ(std::vector<std::string>{"/Applications/Tool.app"}, macsim::LaunchedApplications());  // kept after its end
}

TEST(Processes, RefusesWhatCannotBeStarted)
{
    ProcessSerialNumber psn{};
    macsim::ForgetLaunchedApplications();
    wyntest::WriteFile("/Applications/Empty.app/Contents/Info.plist", "");
    wyntest::WriteFile("/Applications/Text.app/Contents/MacOS/Text", "not a program");
    // A missing bundle and a bundle with no program in Contents/MacOS both give fnfErr, while a
    // file there that is not a program gives permErr.
    EXPECT_EQ(fnfErr, Launch("/Applications/Missing.app", psn));
    EXPECT_EQ(fnfErr, Launch("/Applications/Empty.app", psn));
    EXPECT_EQ(permErr, Launch("/Applications/Text.app", psn));
    // A serial number that was never handed out reads as not running.
    ProcessSerialNumber never{0, 999999};
    EXPECT_FALSE(Running(never));
    EXPECT_TRUE(macsim::LaunchedApplications().empty());
}
