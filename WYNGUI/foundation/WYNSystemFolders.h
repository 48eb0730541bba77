// Where the system's special folders are, and the framework's own temporary folder. Paths
// are UTF-16 in Windows form unless a function says otherwise.
#pragma once

#include "Files.h"
#include "WYNTypes.h"

#include <string>

// The POSIX path (UTF-8) of a special folder (FSFindFolder type), created when missing;
// 1 on success, 0 with an empty output otherwise.
int GetAPath(OSType folderType, int size, char* out);
// The temporary-items folder's POSIX path followed by "/"; 1 on success. On failure the
// output holds just "/".
int GetTempPath(int size, char* out);

// The framework's temporary folder: the application sets it at start-up (the module folder
// plus "Temp\"); an empty one means the system's temporary-items folder stands in.
void WYNSetApplicationTempDirectory(const WCHAR* path);
std::u16string WYNApplicationTempDirectory();

// The temporary folder in Windows form: the application's (at most size units with the
// terminator) or else the system's with a trailing separator. Answers the length, 0 (empty
// output) when neither fits or is found.
int WYNGetTempDirectory(WCHAR* out, int size);
// Empties the application's temporary folder (deleting and recreating it); does nothing
// when the application has none.
void WYNFlushTempDirectory();

// The folder of the registry file: Application Support of the startup disk when a file can
// be created there, else Preferences. Windows form without a trailing separator; answers
// the length, 0 when no folder is found.
int WYNGetOSDirectory(WCHAR* out, int size);

// Documents and Pictures, created when missing, as POSIX paths with a trailing "/" (at
// most size - 1 units); empty when the folder cannot be found.
void WYNGetMyDocumentsDirectory(WCHAR* out, int size);
void WYNGetMyPicturesDirectory(WCHAR* out, int size);

// Whether the path (either separator) names an existing folder.
bool WYNDirectoryExists(const WCHAR* path);
