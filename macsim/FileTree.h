// Whole-tree work of the File Manager: a recursive copy carrying both forks and the
// settable catalogue information, and a recursive delete. Neither ever follows a symbolic
// link found inside the tree: a link is copied as a link and deleted as a link, so no copy
// or delete reaches outside the tree it was given.
#pragma once

#include "Files.h"

// Copies the item (a folder with everything in it) into destDirectory under newName (null
// or empty keeps the source's name). An item of that name is replaced when replaceExisting
// is set (dupFNErr otherwise); it stays as it was unless the whole copy succeeded. A copy
// that fails leaves nothing behind. paramErr for a folder copied into itself.
OSErr FSCopyObjectTree(const FSRef* source, const FSRef* destDirectory, UniCharCount nameLength,
                       const UniChar* newName, Boolean replaceExisting, FSRef* newRef);

// Deletes the item; a folder with everything in it, or, with contentsOnly, just what is
// inside it.
OSErr FSDeleteObjectTree(const FSRef* ref, Boolean contentsOnly);
