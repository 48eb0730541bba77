// Folders the installer installs into, and whether it may write there.
#pragma once

#include "WYNTypes.h"

// The POSIX path (UTF-8) of the Applications folder, created when missing: 1, or 0 with
// an empty output.
int GetUserAppPath(int size, char* out);
// The same for the machine-wide applications folder type; its caller falls back on
// "/Applications" when this fails.
int GetCommonAppPath(int size, char* out);

// 1 when a file can be written in the folder: creates the folder and its parents, then
// writes and deletes a probe file there. 0 when the probe cannot be created or written
// (folders created stay).
int TestAccess(const WCHAR* folder);
