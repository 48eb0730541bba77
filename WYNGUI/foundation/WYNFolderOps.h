// Whole-item copies, moves and deletions by path (either separator; a relative path is
// taken from the current directory). Symbolic links met inside a tree are never followed:
// no copy or deletion reaches outside the tree it was given.
#pragma once

#include "WYNTypes.h"

// Copies a file or a folder, both forks and the settable catalogue information, into the
// destination's folder under the destination's name, replacing an item of that name (which
// stays whole when the copy fails). 1 on success, 0 on failure. The flag is not used.
int WYNCopyFile(const WCHAR* source, const WCHAR* destination, BOOL failIfExists);
// Moves and/or renames; a relative destination is taken in the source's folder. 1 on
// success.
int WYNMoveFile(const WCHAR* source, const WCHAR* destination);
// 1 when the item (a file or an empty folder) was deleted.
int WYNRemoveDirectory(const WCHAR* path);
// Deletes a folder with everything in it: 1 when the folder itself is gone.
int WYNDestroyDirectory(const WCHAR* path);
// Deletes everything inside a folder, keeping the folder: 1 on success.
int SousWYNDestroyDirectory(const WCHAR* path);
// Copies (or, with move, moves) the items of a folder tree into the destination folder,
// created when missing, merging with what is there. 1 when every item went; a failing item
// (a symbolic link among them: it is not followed) makes it 0 and the others still go.
int WYNCopyFolder(const WCHAR* source, const WCHAR* destination, BOOL move);
