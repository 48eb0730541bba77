// Path helpers of the install data layer: joining a relative backslash path to a base,
// separator rewriting and trimming.
#pragma once

#include "WYNTypes.h"

#include <cstddef>

// Appends a relative backslash path to the UTF-16 base path in place, component by
// component: "." is skipped, ".." removes the base's last component (the base is returned
// as it is when it has none left to remove). maximum is the base buffer's size in units; a
// component that would not fit with its separator and the terminator ends the join, so
// the result always fits. Trailing backslashes of the base are dropped first. Returns base.
WCHAR* AddPath(WCHAR* base, const WCHAR* relative, int maximum);

// Copies the units of source up to separator or the end of the text into out (at most
// maximum units, then a terminator; out holds maximum + 1), sets *count to the units
// copied, and returns the position after the separator, or null when the word ended at the
// end of the text. Units of an over-long word past maximum are skipped.
const WCHAR* GetNextWord(const WCHAR* source, WCHAR* out, WCHAR separator, int maximum,
                         int* count);

// Removes every trailing copy of unit. Returns path.
WCHAR* RemoveAllFromEnd(WCHAR* path, WCHAR unit);

// Every backslash becomes a slash, in place.
void ReplaceAnti(char* path);
void ReplaceAntiW(WCHAR* path);

// Runs of separator collapse to one and a trailing one is dropped, in place.
void RemoveTooManyAntiSlash(char* path, char separator);
void RemoveTooManyAntiSlashW(WCHAR* path, WCHAR separator);

// path cut just after its last "app" (as it is when there is none) into out, at most
// outSize bytes with the terminator.
void GetAppFolderPath(char* out, const char* path, size_t outSize);
// Paths are never rewritten to another form here: out is emptied.
void GetRealPath(const char* path, char* out);

// True for a path from outside that would leave the folder it is meant for: an absolute
// one (leading '/' or '\') or one with a ".." component.
bool IsUnsafeRelativePath(const char* path);
