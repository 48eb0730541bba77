/*
 * Answers the Process Manager's questions about the running program. Its executable path is the
 * one a test set under gLock, else /proc/self/exe mapped back to a simulated path.
 * OwnApplicationPath climbs three parents to recognise an .app bundle. GetProcessInformation
 * serves the current process from that path and launched children from LaunchedProcessPath, then
 * fills the remaining fields with constants.
 */
#include "ProcessInfo.h"

#include "FileRefTable.h"
#include "MacsimRoot.h"
#include "Processes.h"

#include <cstring>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

std::mutex gLock;
std::string gExecutable;  // set by a test; "" for the host's own

bool IsCurrent(const ProcessSerialNumber* psn)
{
    if (!psn)
        return false;
    // GetCurrentProcess hands out {0, pid}, so the current process matches either kCurrentProcess
    // or the real pid, both with a zero high word.
    return (psn->highLongOfPSN == 0 && psn->lowLongOfPSN == kCurrentProcess) ||
           (psn->highLongOfPSN == 0 && psn->lowLongOfPSN == UInt32(::getpid()));
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

namespace macsim {

std::string OwnExecutablePath()
{
    {
        std::lock_guard<std::mutex> hold(gLock);
        if (!gExecutable.empty())
            return gExecutable;
    }
    std::vector<char> buffer(4096);
    // One byte is kept back and readlink does not terminate, so n is taken as the length. A
    // failure, or a host path outside the root, gives an empty string.
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return "";
    std::string mac;
    if (!MacPathFromHost(std::string(buffer.data(), size_t(n)), mac))
        return "";
    return mac;
}

std::string OwnApplicationPath()
{
    std::string exe = OwnExecutablePath();
    std::string macosFolder = ParentOfPath(exe);
    std::string contents = ParentOfPath(macosFolder);
    std::string bundle = ParentOfPath(contents);
    // A size above 5 rejects a bundle named only ".app", such as "/.app"; "/A.app" is the shortest
    // accepted.
    if (LeafOfPath(macosFolder) == "MacOS" && LeafOfPath(contents) == "Contents" &&
        EndsWith(bundle, ".app") && bundle.size() > 5)
        return bundle;
    return exe;
}

void SetOwnExecutablePath(const std::string& macPath)
{
    std::lock_guard<std::mutex> hold(gLock);
    gExecutable = macPath;
}

}  // namespace macsim

OSErr GetCurrentProcess(ProcessSerialNumber* psn)
{
    if (!psn)
        return paramErr;
    psn->highLongOfPSN = 0;
    psn->lowLongOfPSN = UInt32(::getpid());
    return noErr;
}

OSErr GetProcessInformation(const ProcessSerialNumber* psn, ProcessInfoRec* info)
{
    if (!info)
        return paramErr;
    std::string app;
    if (IsCurrent(psn)) {
        app = macsim::OwnApplicationPath();
        if (app.empty())
            return fnfErr;
        GetCurrentProcess(&info->processNumber);
    } else if (macsim::LaunchedProcessPath(psn, app)) {
        info->processNumber = *psn;
    } else {
        return procNotFound;
    }
    info->processType = MacFourCC("APPL");
    info->processSignature = MacFourCC("????");
    info->processMode = 0;
    info->processLocation = nullptr;
    info->processSize = info->processFreeMem = 0;
    info->processLauncher = ProcessSerialNumber{0, kNoProcess};
    info->processLaunchDate = info->processActiveTime = 0;
    if (info->processName) {
        std::string name = macsim::LeafOfPath(app);
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".app") == 0)
            name.resize(name.size() - 4);
        if (name.size() > 31) {  // a short name: cut, but never inside a character
            size_t cut = 31;
            // Backs off past UTF-8 continuation bytes (10xxxxxx) so the cut lands on a character's
            // first byte. For example, a two-byte character at bytes 30–31 cuts at 30, leaving 30
            // bytes.
            while (cut > 0 && (UInt8(name[cut]) & 0xC0) == 0x80)
                --cut;
            name.resize(cut);
        }
        // A length byte and at most 31 bytes fit the 32-byte buffer processName must point to.
        info->processName[0] = UInt8(name.size());
        std::memcpy(info->processName + 1, name.data(), name.size());
    }
    if (info->processAppSpec)
        macsim::MakeFSSpec(app, info->processAppSpec);
    return noErr;
}

OSStatus GetProcessBundleLocation(const ProcessSerialNumber* psn, FSRef* location)
{
    if (!location)
        return paramErr;
    if (!IsCurrent(psn))
        return procNotFound;
    std::string app = macsim::OwnApplicationPath();
    if (app.empty())
        return fnfErr;
    return FSPathMakeRef(reinterpret_cast<const UInt8*>(app.c_str()), location, nullptr);
}
