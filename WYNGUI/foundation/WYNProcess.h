// Win32-shaped process and module calls: starting an application bundle named by a
// command line (its arguments handed over in a file), waiting for it to end, telling
// whether this program is in front, and loading a plug-in bundle and its exports.
#pragma once

#include "Bundles.h"
#include "WYNTypes.h"

// The first two words hold the started process's serial number (high, low).
struct PROCESS_INFORMATION {
    DWORD psnHigh;
    DWORD psnLow;
    DWORD processId;  // not used
    DWORD threadId;   // not used
};

typedef CFBundleRef HMODULE;

// Starts the application of a command line (either separator): the path runs to the end
// of the first component ending in ".app", in any case (".apple" is no such component),
// and to the end of the name that follows; the text after the next blank is the
// arguments, written as one string into "~arg.tmp" (a stream file, type 3) in the folder
// holding the bundle. 1 when the process started, 0 otherwise.
int WYNCreateProcess(const WCHAR* commandLine, PROCESS_INFORMATION* info);
// Returns when the process no longer runs (checked every 500 ms on the calling thread).
void WYNWaitForExit(const PROCESS_INFORMATION* info);
// Whether this program is the front process.
bool WYNIsFrontProcess();
// Whether the started process can be seen (it is running).
bool WYNGetProcessVersion(const PROCESS_INFORMATION* info);

// A loaded plug-in bundle (either separator), null on any failure; it stays loaded for
// the life of the process.
HMODULE WYNLoadLibrary(const WCHAR* bundlePath);
HMODULE WYNLoadLibraryEx(const WCHAR* bundlePath, void* reserved, DWORD flags);
// The address of an exported function (an ASCII name), null when there is none.
void* GetProcAddress(HMODULE bundle, const char* functionName);

// The file dialogs of the controls serve instead; these do nothing.
void WYNLGetOpenFileName(void* unused);
void WYNLGetSaveFileName(void* unused);
