// Small services of the system to a running application: ending the process, the system
// beep, bringing the process to the front, and opening a URL in the user's browser. Tests
// replace the end of the process and read what was beeped and opened.
#pragma once

#include "CFObjects.h"
#include "ProcessInfo.h"

#include <functional>
#include <string>
#include <vector>

// Ends the process at once; with an exit handler set (tests), runs it and returns.
void ExitToShell();
void SysBeep(SInt16 duration);
OSErr SetFrontProcess(const ProcessSerialNumber* psn);

// A URL object over its text (the object keeps the text as given, as a file URL made from a
// path keeps the path). Null for a null text or a text that is not valid in the encoding.
CFURLRef CFURLCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex length,
                              CFStringEncoding encoding, CFURLRef baseURL);
// Hands the URL to the user's browser; headless, it is only recorded. outLaunchedURL may be
// null. paramErr for a null URL.
OSStatus LSOpenCFURLRef(CFURLRef inURL, CFURLRef* outLaunchedURL);

namespace macsim {

// Runs instead of ending the process (empty: end it).
void SetExitHandler(std::function<void()> handler);
int ExitRequests();
int BeepCount();
int FrontProcessRequests();
// Every URL opened, oldest first.
std::vector<std::string> OpenedURLs();
// Forgets all of the above and the exit handler (between tests).
void ResetAppServices();

}  // namespace macsim
