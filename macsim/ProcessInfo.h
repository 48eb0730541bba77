// The running program as the Process Manager sees it: its serial number and the
// application it was started from. A program packaged as "Name.app/Contents/MacOS/Name"
// is that bundle folder; any other program is its executable file.
#pragma once

#include "Files.h"

#include <string>

enum : OSErr { procNotFound = -600 };

struct ProcessSerialNumber {
    UInt32 highLongOfPSN;
    UInt32 lowLongOfPSN;
};
enum : UInt32 { kNoProcess = 0, kSystemProcess = 1, kCurrentProcess = 2 };

struct ProcessInfoRec {
    UInt32 processInfoLength;
    UInt8* processName;  // Pascal string of at least 32 bytes, or null
    ProcessSerialNumber processNumber;
    UInt32 processType;
    OSType processSignature;
    UInt32 processMode;
    Ptr processLocation;
    UInt32 processSize;
    UInt32 processFreeMem;
    ProcessSerialNumber processLauncher;
    UInt32 processLaunchDate;
    UInt32 processActiveTime;
    FSSpec* processAppSpec;  // or null
};

OSErr GetCurrentProcess(ProcessSerialNumber* psn);
// The running program and the applications it launched that still run (Processes.h);
// procNotFound for any other serial number.
OSErr GetProcessInformation(const ProcessSerialNumber* psn, ProcessInfoRec* info);
OSStatus GetProcessBundleLocation(const ProcessSerialNumber* psn, FSRef* location);

namespace macsim {

// The simulated path of the running program's executable: the one a test set, else the
// host's own executable when it lies under MACSIM_ROOT; "" when neither.
std::string OwnExecutablePath();
// The application the program was started from (see above); "" when unknown.
std::string OwnApplicationPath();
// For tests and demos: pretend the program is the executable at this simulated path
// ("" goes back to the host's own executable).
void SetOwnExecutablePath(const std::string& macPath);

}  // namespace macsim
