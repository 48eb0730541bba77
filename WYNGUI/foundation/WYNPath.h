// Paths the framework's way: UTF-16 with backslashes, rooted at the startup disk, other
// volumes under \Volumes\, relative paths taken from an emulated current directory (by
// default the folder holding the application bundle). This is where they meet the
// simulated Mac: conversions to and from POSIX form and a resolution to FSRef that
// forgives letter case in every component.
//
// Paths hold at most MAX_PATH units with the terminator; a longer path is refused, never
// cut (a cut path names another file).
#pragma once

#include "Files.h"
#include "WYNTypes.h"

#include <string>

#ifndef MAX_PATH
#define MAX_PATH 260
#endif

class WYNString;

// Separators swapped in place: backslashes to slashes, or slashes to backslashes.
void ConvertToMacFS(WCHAR* path);
void ConvertToMacFS(char* path);
void ConvertToMacFS(WYNString& path);
void ConvertToWinFS(WCHAR* path);
void ConvertToWinFS(char* path);

// True when the first unit is a slash or a backslash.
bool WYNIsAbsolutePath(const WCHAR* path);

// Copies the path, there being no short names: the length copied, or, when size is too
// small, the size needed (with the terminator) and nothing copied.
DWORD WYNGetShortPathName(const WCHAR* path, WCHAR* out, DWORD size);

// The running application's path in Windows form (the bundle folder of a packaged one);
// without keepAll, the last component is cut three units after its last '.' ("Setup.app"
// stays, "Setup.app2" loses its "2"). Returns the length, or 0 (empty output) when the
// path is unknown or does not fit size units with the terminator. bundle is unused.
unsigned long WYNGetModuleFileName(void* bundle, WCHAR* out, DWORD size, BOOL keepAll = FALSE);

// The current directory, with a trailing separator when it is the default: 1, or 0 (with
// an empty output) when it does not fit size units with the terminator.
int WYNGetCurrentDirectory(DWORD size, WCHAR* out);
// Makes path (a relative one is taken from the current directory) the current directory,
// even when it does not resolve; 1 when it resolves and became the File Manager's default
// folder, 0 otherwise. A path too long leaves the current directory as it was.
int WYNSetCurrentDirectory(const WCHAR* path);
// For tests: forget a directory that was set, so the default applies again.
void WYNResetCurrentDirectory();

// The full form of a path with slashes: an absolute path as it is, a relative one after
// the current directory and a "/". False for a null path or a result of MAX_PATH units or
// more.
bool WYNMakeFullPath(const WCHAR* path, std::u16string& full);

// Resolves a path of either form: each component is matched exactly first and then without
// regard to ASCII case, volumes under "/Volumes/" too. Empty components are skipped. The
// File Manager's error of the failing step (fnfErr when a component or volume is missing,
// errFSPathTooLong for a path of MAX_PATH units or more).
OSErr FSRefFromFullPathName(const WCHAR* path, FSRef* out);
extern "C" OSErr FSRefFromFullPathNameForC(const WCHAR* path, FSRef* out);

// FSMakeFSRefUnicode, then, when not found, a scan of the parent for a name of the same
// length equal without regard to ASCII case.
OSErr FSMakeFSRefUnicodeNoCase(const FSRef* parent, UniCharCount length, const UniChar* name,
                               TextEncoding hint, FSRef* out);

// The item's full path in Windows form into MAX_PATH units; on failure (the item is gone,
// the path is too long) the output is empty and the error returned.
OSErr FSFullPathNameFromRef(const FSRef* ref, WCHAR* out);

// UTF-8 form of a UTF-16 path, never cut; false for text that is not valid UTF-16.
bool WYNPathToUTF8(const std::u16string& path, std::string& utf8);
