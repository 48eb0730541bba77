// Unique names for temporary files. A name is taken by creating its file (0600, never
// through a link, never over an existing item), so no other process can claim the same
// name between the choice and the use; the caller then opens the file it was given.
#pragma once

#include "WYNTypes.h"

#include <string>
#include <vector>

// Creates a new empty file named prefixPath + L random characters ('a'-'z', 'A'-'Z',
// '0'-'9') + suffix (null: none), for each length L from n up to 6 (once when n is larger),
// ten tries per length. 1 with the path (Windows form, at most size units with the
// terminator) in the output; 0, output empty, when no name was free or the folder cannot
// take the file.
int WYNGenerateFileName(WCHAR* out, int size, const WCHAR* prefixPath, const WCHAR* suffix, int n);
// The same in the temporary folder (WYNGetTempDirectory, created when missing): the
// prefix (null: none), six random characters and the suffix.
int WYNGetTempFileName(WCHAR* out, int size, const WCHAR* prefix, const WCHAR* suffix);

// A file replaced whole (a shared file, a log) gets its new text in a scratch file beside
// it, renamed over it once written: the mkstemp pattern for that file, and the scratch
// files of the file found in its folder now (those of writers killed before the rename
// among them).
std::string ScratchPattern(const std::string& path);
std::vector<std::string> ScratchFilesOf(const std::string& path);
