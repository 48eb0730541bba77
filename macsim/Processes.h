// Starting applications and telling processes apart: the Process Manager's launch and
// front-process calls over posix_spawn. A launched application is a bundle "X.app",
// whose program "X.app/Contents/MacOS/X" is started directly (no shell, so nothing in a
// name is ever read as a command), or a program file itself. A process serial number is
// {0, pid}. Children that have ended are reaped whenever the Process Manager is asked
// about processes, so none lingers.
#pragma once

#include "ProcessInfo.h"

#include <string>
#include <vector>

enum : UInt16 {
    extendedBlock = 0x4C43,
    launchContinue = 0x4000,
    launchNoFileFlags = 0x0800,
};

struct LaunchParamBlockRec {
    UInt32 reserved1;
    UInt16 reserved2;
    UInt16 launchBlockID;  // extendedBlock
    UInt32 launchEPBLength;
    UInt16 launchFileFlags;
    UInt16 launchControlFlags;
    FSSpec* launchAppSpec;
    ProcessSerialNumber launchProcessSN;  // out
    UInt32 launchPreferredSize;
    UInt32 launchMinimumSize;
    UInt32 launchAvailableSize;
    void* launchAppParameters;  // not used by the simulation
};
constexpr UInt32 extendedBlockLen = sizeof(LaunchParamBlockRec) - 12;

// Starts the application of launchAppSpec; its serial number goes to launchProcessSN.
// fnfErr when there is no program to start, permErr when it may not be run.
OSErr LaunchApplication(LaunchParamBlockRec* launchParams);
// The front process: the application launched last while it runs, else this program.
OSErr GetFrontProcess(ProcessSerialNumber* psn);
OSErr SameProcess(const ProcessSerialNumber* a, const ProcessSerialNumber* b, Boolean* result);
// Every known running process is visible.
Boolean IsProcessVisible(const ProcessSerialNumber* psn);

namespace macsim {

// The simulated application path of a launched child still running; false once it ended
// (it is reaped then) or for a process that was never launched here.
bool LaunchedProcessPath(const ProcessSerialNumber* psn, std::string& appPath);

// Waits for a launched child to end and answers its wait status (waitpid's); false for a
// process that was never launched here or was already waited for.
bool WaitForLaunched(const ProcessSerialNumber* psn, int* waitStatus);

// Every application launched since the last ForgetLaunchedApplications (TestApi::Reset),
// as simulated paths in launch order, whether still running or not; for tests.
std::vector<std::string> LaunchedApplications();
void ForgetLaunchedApplications();

}  // namespace macsim
