/*
 * Keeps, under one mutex, what the test API reads back: counts of exit requests, beeps and
 * front-process requests, the opened URLs, and the handler that replaces ending the process. The
 * Carbon-style calls below only count or record. The one exception is ExitToShell with no handler,
 * which ends the process.
 */
#include "AppServices.h"

#include <cstdlib>
#include <mutex>

namespace macsim {
namespace {

struct AppServicesState {
    std::mutex mutex;
    std::function<void()> exitHandler;
    int exits = 0;
    int beeps = 0;
    int fronts = 0;
    std::vector<std::string> urls;
};

AppServicesState& State()
{
    static AppServicesState state;
    return state;
}

using Lock = std::lock_guard<std::mutex>;

}  // namespace

void SetExitHandler(std::function<void()> handler)
{
    Lock lock(State().mutex);
    State().exitHandler = std::move(handler);
}

int ExitRequests()
{
    Lock lock(State().mutex);
    return State().exits;
}

int BeepCount()
{
    Lock lock(State().mutex);
    return State().beeps;
}

int FrontProcessRequests()
{
    Lock lock(State().mutex);
    return State().fronts;
}

std::vector<std::string> OpenedURLs()
{
    Lock lock(State().mutex);
    return State().urls;
}

void ResetAppServices()
{
    Lock lock(State().mutex);
    // With the handler cleared, the next ExitToShell ends the process.
    State().exitHandler = {};
    State().exits = State().beeps = State().fronts = 0;
    State().urls.clear();
}

}  // namespace macsim

void ExitToShell()
{
    std::function<void()> handler;
    {
        macsim::Lock lock(macsim::State().mutex);
        ++macsim::State().exits;
        // The handler is copied out and run after the lock is released. It may therefore call
        // ExitRequests or SetExitHandler without waiting on the same mutex.
        handler = macsim::State().exitHandler;
    }
    if (!handler)
        std::exit(0);
    handler();
}

void SysBeep(SInt16)
{
    macsim::Lock lock(macsim::State().mutex);
    ++macsim::State().beeps;
}

OSErr SetFrontProcess(const ProcessSerialNumber* psn)
{
    if (!psn)
        return paramErr;
    macsim::Lock lock(macsim::State().mutex);
    ++macsim::State().fronts;
    return noErr;
}

CFURLRef CFURLCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex length, CFStringEncoding encoding,
                              CFURLRef)
{
    if (!bytes || length < 0)
        return nullptr;
    // The bytes are copied into a string to get a terminating NUL. The base URL is ignored.
    std::string text(reinterpret_cast<const char*>(bytes), size_t(length));
    CFStringRef string = CFStringCreateWithCString(alloc, text.c_str(), encoding);
    if (!string)
        return nullptr;
    CFURLRef url = CFURLCreateWithFileSystemPath(alloc, string, kCFURLPOSIXPathStyle, false);
    CFRelease(string);
    return url;
}

OSStatus LSOpenCFURLRef(CFURLRef inURL, CFURLRef* outLaunchedURL)
{
    if (!inURL)
        return paramErr;
    {
        macsim::Lock lock(macsim::State().mutex);
        macsim::State().urls.push_back(macsim::PathOfCFURL(inURL));
    }
    if (outLaunchedURL)
        *outLaunchedURL = static_cast<CFURLRef>(CFRetain(inURL));
    return noErr;
}
