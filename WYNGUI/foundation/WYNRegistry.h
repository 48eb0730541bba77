// The Win32 registry calls, emulated over one text file, the registry base file
// (RegBaseFile.h), shared by every product installed. Its layout:
//
//   $ROOT$                 section line of handle 0 (HKEY_CLASSES_ROOT)
//   $MACHINE$              section line of handle 1 (HKEY_LOCAL_MACHINE)
//   [NAME] #2              key line and the key's depth (1 right under a section)
//   name:data              value line; pipe values hold data joined by '|'
//
// each line ended by CR LF. A line is a section line when, cut just after its last '$', it
// is the section's name; a key line of NAME when, cut just after its last ']', it is
// "[NAME]". The values of a key are the lines after its key line up to the next line
// beginning with '[' or '$'. A key handle is the byte offset just past its key line; it
// stays valid while the file changes only after it, and until it is closed as often as it
// was opened. Any other handle (never given out, closed, or with the file changed in front
// of it) makes a call fail without touching the file.
//
// Where a subtree ends: the file holds the keys of many products, so a key's children must
// be told from the keys that merely follow it. Every key line written here records its
// depth after the bracket, where readers that cut at the last ']' never look, and each key
// keeps its whole subtree in one run of lines: its values, then its children in the order
// they were made, each followed by its own subtree. A key's run ends at the next section
// line, key line marked no deeper, or key line with no mark at all; a new child goes at the
// end of its parent's run. Files written before carry no marks: under a section or an
// unmarked key, a key line without a mark is still found the old way, as the first one
// after the parent's run up to the next section line or key marked no deeper than the
// parent; a marked key never looks past its own run. New keys under an unmarked parent
// thus go ahead of its unmarked lines, which stay as they were, byte for byte.
//
// Every call opens the file, reads or rewrites it whole, and closes it; changes are
// serialised across threads and processes and land all at once (RegBaseFile). A series of
// calls can be made to land as one (WYNRegBeginChanges). Names and
// data that would break the layout are refused: CR or LF anywhere, '[', ']' or '$' in a key
// name, ':' in a value name or a value name beginning with '[' or '$'. Key names are
// 8-bit text; a '\' separates the keys of a path, opened one under the other.
//
// Results: 0 success, -1 failure. The base name comes last (null or empty: "WYN.reg").
#pragma once

#include "FolderLock.h"
#include "WYNTypes.h"

typedef int64_t HKEY;
constexpr HKEY HKEY_CLASSES_ROOT = 0;
constexpr HKEY HKEY_LOCAL_MACHINE = 1;

enum : DWORD {
    REG_SZ = 1,
    REG_DWORD = 4,
    // Access bit that creates a missing key (the installer opens with 6 to write, 9 to read).
    WYN_KEY_CREATE = 0x4,
};

// Opens a key path under a parent, one key under the other, each looked for among its
// parent's children only (see above); with access bit 4 missing keys are created.
LONG WYNRegOpenKeyEx(HKEY parent, const char* subKey, DWORD options, DWORD access, HKEY* result,
                     const WCHAR* baseName = nullptr);
// -1 for a key handle that is not open on that base file.
LONG WYNRegCloseKey(HKEY key, const WCHAR* baseName = nullptr);

// The value at index among the key's values: its name and data, each cut to fit its buffer
// (sizes in bytes, the terminator included, never written). -1 past the last value.
LONG WYNRegEnumValue(HKEY key, DWORD index, char* name, const DWORD* nameSize, DWORD* reserved,
                     DWORD* type, BYTE* data, const DWORD* dataSize, const WCHAR* baseName = nullptr);

// Sets a value: the line of that exact name is replaced, or a new one put after the key's
// other values. The data is 8-bit text (up to its first NUL within length, when given);
// the type is not kept.
LONG WYNRegSetValueEx(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data,
                      DWORD length, const WCHAR* baseName = nullptr);
// Deleting a value the key does not have changes nothing and succeeds.
LONG WYNRegDeleteValue(HKEY key, const char* name, const WCHAR* baseName = nullptr);
// Appends "|" and the data to the value (made as a plain value when missing).
LONG WYNRegSetPipeValueEx(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data,
                          DWORD length, const WCHAR* baseName = nullptr);
// Removes the element at index (from 0) of a pipe value; the line goes with its last
// element. Without such a value or element nothing changes and the call succeeds.
LONG WYNRegDeletePipeValue(HKEY key, const char* name, const WCHAR* baseName, int index);
// Deletes a key under a parent with its values; -1 when it has keys under it, or records
// no depth (a line of an older file, whose children cannot be told from the keys after it).
LONG WYNRegDeleteKey(HKEY parent, const char* subKey, const WCHAR* baseName = nullptr);
// Deletes the registry base file.
LONG WYNDeleteRegBase(const WCHAR* baseName = nullptr);

// A series of changes that land together or not at all. From WYNRegBeginChanges to
// WYNRegEndChanges the base file's writers' lock is held, so no other writer, in any
// process, changes the file in between (each waits for its turn, 10 s at most, then
// fails), and every call of this process on that base works on the text in memory;
// handles given out meanwhile name the keys of that text. The end writes the text whole
// when commit is true, or drops every change. Every writer waits for its turn through a
// stop of the run (an undo must not leave what it takes back), but for a series begun
// with FolderLock::kYieldToStop: a change that a stop cancels, which gives up at once
// rather than keep the stop waiting. Begin: -1 when the lock is not had in time (errno
// EWOULDBLOCK: another program is changing the file), such a series' run was stopped
// while another program held it (errno ECANCELED), or a series is already open on that
// base here; end: -1 when none is open or the text could not be written (the file stays
// as it was; errno ENOSPC for a full disk). textBytes, when given, gets the size of the
// new text the end writes, the room its saving needs (0 when nothing is written).
LONG WYNRegBeginChanges(const WCHAR* baseName = nullptr, FolderLock::Stops stops = FolderLock::kWaitThroughStop);
LONG WYNRegEndChanges(bool commit, const WCHAR* baseName = nullptr, int64_t* textBytes = nullptr);
