/*
 * Launches applications with posix_spawn and tracks the children under one mutex. gChildren lists
 * spawned children not yet reaped. Each query first runs ReapFinished, which moves ended
 * children's wait statuses into gEnded, so WaitForLaunched can still answer for them. gLaunched is
 * a separate log of launched paths that reaping never shrinks; only ForgetLaunchedApplications
 * clears it. Serial numbers are {0, pid}.
 */
#include "Processes.h"

#include "FileRefTable.h"
#include "Journal.h"
#include "MacPathResolver.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

struct Child {
    pid_t pid;
    std::string app;
};

std::mutex gLock;
std::vector<Child> gChildren;  // launch order, running or not yet reaped
std::vector<std::string> gLaunched;
std::map<pid_t, int> gEnded;  // wait statuses of reaped children nobody has waited for yet

// Forgets the children that have ended, keeping their wait status for WaitForLaunched.
// Caller holds gLock.
void ReapFinished()
{
    for (size_t i = 0; i < gChildren.size();) {
        int status = 0;
        pid_t r = ::waitpid(gChildren[i].pid, &status, WNOHANG);
        // waitpid answers 0 while the child runs, and EINTR leaves it for a later call. Any other
        // result, including an error, drops the child, and a status is kept only when the pid
        // itself came back.
        if (r == 0 || (r < 0 && errno == EINTR))
            ++i;
        else {
            if (r == gChildren[i].pid)
                gEnded[r] = status;
            gChildren.erase(gChildren.begin() + long(i));
        }
    }
}

// The kept wait status of an ended child, taken. Caller holds gLock.
bool TakeEnded(pid_t pid, int& status)
{
    const auto ended = gEnded.find(pid);
    if (ended == gEnded.end())
        return false;
    status = ended->second;
    gEnded.erase(ended);
    return true;
}

// The program a launch starts: the bundle's "Contents/MacOS/<name>" or the file itself.
bool ProgramOf(const std::string& mac, const struct stat& st, std::string& program)
{
    if (!S_ISDIR(st.st_mode)) {
        program = mac;
        return true;
    }
    std::string name = macsim::LeafOfPath(mac);
    size_t dot = name.rfind('.');
    // A folder needs an extension: "Foo.app" gives "Foo.app/Contents/MacOS/Foo", while "Foo" or
    // ".app" is refused.
    if (dot == std::string::npos || dot == 0)
        return false;
    program = mac + "/Contents/MacOS/" + name.substr(0, dot);
    return true;
}

}  // namespace

OSErr LaunchApplication(LaunchParamBlockRec* launchParams)
{
    if (!launchParams || !launchParams->launchAppSpec)
        return paramErr;
    FSRef ref;
    OSErr err = FSpMakeFSRef(launchParams->launchAppSpec, &ref);
    std::string mac, host, program;
    struct stat st;
    if (err == noErr)
        err = macsim::ExistingItem(&ref, mac, host, st);
    if (err != noErr)
        return err;
    if (!ProgramOf(mac, st, program))
        return fnfErr;
    macsim::ResolvedPath resolved;
    struct stat programSt;
    // The program path is resolved again and must be a regular file on the host, so a bundle
    // without its executable gives fnfErr.
    if (macsim::ResolveMacPath(program, macsim::LeafLink::Follow, resolved) != 0 || !resolved.exists ||
        ::stat(resolved.host.c_str(), &programSt) != 0 || !S_ISREG(programSt.st_mode))
        return fnfErr;
    char* argv[] = {const_cast<char*>(resolved.host.c_str()), nullptr};
    pid_t pid = 0;
    // Held from before the spawn until the child is recorded, so other threads never see the lists
    // without it.
    std::lock_guard<std::mutex> hold(gLock);
    ReapFinished();
    int rc = ::posix_spawn(&pid, resolved.host.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0)
        return rc == EACCES || rc == EPERM || rc == ENOEXEC ? OSErr(permErr) : macsim::OSErrFromErrno(rc);
    gChildren.push_back(Child{pid, mac});
    gLaunched.push_back(mac);
    macsim::JournalAct({"launch", mac});
    launchParams->launchProcessSN = ProcessSerialNumber{0, UInt32(pid)};
    return noErr;
}

OSErr GetFrontProcess(ProcessSerialNumber* psn)
{
    if (!psn)
        return paramErr;
    std::lock_guard<std::mutex> hold(gLock);
    ReapFinished();
    if (!gChildren.empty()) {
        *psn = ProcessSerialNumber{0, UInt32(gChildren.back().pid)};
        return noErr;
    }
    return GetCurrentProcess(psn);
}

OSErr SameProcess(const ProcessSerialNumber* a, const ProcessSerialNumber* b, Boolean* result)
{
    if (!a || !b || !result)
        return paramErr;
    ProcessSerialNumber self;
    GetCurrentProcess(&self);
    auto plain = [&self](const ProcessSerialNumber* p) {
        // kCurrentProcess is swapped for the real {0, pid} so either spelling of this process
        // compares equal.
        return p->highLongOfPSN == 0 && p->lowLongOfPSN == kCurrentProcess ? self : *p;
    };
    ProcessSerialNumber x = plain(a), y = plain(b);
    *result = x.highLongOfPSN == y.highLongOfPSN && x.lowLongOfPSN == y.lowLongOfPSN;
    return noErr;
}

Boolean IsProcessVisible(const ProcessSerialNumber* psn)
{
    ProcessInfoRec info{};
    // Visible means GetProcessInformation succeeds, so only this program and running children
    // count.
    return GetProcessInformation(psn, &info) == noErr;
}

namespace macsim {

bool LaunchedProcessPath(const ProcessSerialNumber* psn, std::string& appPath)
{
    if (!psn || psn->highLongOfPSN != 0)
        return false;
    std::lock_guard<std::mutex> hold(gLock);
    ReapFinished();
    for (const Child& child : gChildren) {
        if (UInt32(child.pid) == psn->lowLongOfPSN) {
            appPath = child.app;
            return true;
        }
    }
    return false;
}

bool WaitForLaunched(const ProcessSerialNumber* psn, int* waitStatus)
{
    if (!psn || psn->highLongOfPSN != 0 || !waitStatus)
        return false;
    const pid_t pid = pid_t(psn->lowLongOfPSN);
    auto launched = [pid](const Child& child) { return child.pid == pid; };
    {
        std::lock_guard<std::mutex> hold(gLock);
        // A status a reap already kept is answered first. A pid neither kept nor listed was never
        // launched here or was already waited for.
        if (TakeEnded(pid, *waitStatus))
            return true;
        if (std::none_of(gChildren.begin(), gChildren.end(), launched))
            return false;
    }
    // Not under the lock: the wait may be long. A reap on another thread meanwhile keeps
    // the status for us.
    int status = 0;
    pid_t r;
    do
        r = ::waitpid(pid, &status, 0);
    while (r < 0 && errno == EINTR);
    std::lock_guard<std::mutex> hold(gLock);
    // When waitpid did not return the child, another thread's reap may have taken it meanwhile, so
    // the kept status is looked up.
    if (r != pid)
        return TakeEnded(pid, *waitStatus);
    // This waitpid collected the child, so it is removed and no later reap asks for it again.
    gChildren.erase(std::remove_if(gChildren.begin(), gChildren.end(), launched), gChildren.end());
    *waitStatus = status;
    return true;
}

std::vector<std::string> LaunchedApplications()
{
    std::lock_guard<std::mutex> hold(gLock);
    return gLaunched;
}

void ForgetLaunchedApplications()
{
    std::lock_guard<std::mutex> hold(gLock);
    gLaunched.clear();
}

}  // namespace macsim
