// The copy engine: installs the files of folders that are not stored in the archive, with
// both forks, Finder information and dates, reporting progress and honouring the
// installer's pause and cancel flags; and the plain data copy and folder creation the
// archive reader shares. Runs on the install worker.
//
// Paths are UTF-16 with either separator (a relative one is taken from the current
// directory); FileCopy, FileCopyMac and CreateDirs turn backslashes into slashes in place.
// A copy is written under a temporary name in the destination folder and renamed into
// place once whole, so the destination's name never holds a half-written file, and a file
// copied onto itself is left alone.
#pragma once

#include "Dossier.h"
#include "MacTypes.h"
#include "WYNTypes.h"

#include <atomic>

// Bytes just copied (a chunk), and the name of the file about to be copied.
typedef void (*CopyProgressProc)(SInt64 bytes);
typedef void (*CopyNameProc)(const char* name);

// The installer's cancel and pause flags, written by the main thread while the worker
// copies; either may be null (never set). The archive reader polls them the same way.
struct CopyFlags {
    const std::atomic<bool>* cancel = nullptr;
    const std::atomic<bool>* pause = nullptr;

    CopyFlags(const std::atomic<bool>* cancelFlag, const std::atomic<bool>* pauseFlag)
        : cancel(cancelFlag), pause(pauseFlag)
    {
    }

    bool Cancelled() const { return cancel && cancel->load(); }
    // Sleeps in 10 ms steps while paused; true when the copy is to stop.
    bool WaitWhilePaused() const;
};

enum : int { kCopyChunkSize = 262144 };

// Copies the files of source into destination (created when missing), leaving out the
// folder record's names, or, with its inclusion flag, copying only those (names compared
// exactly; folders are never filtered). Symbolic links are copied as links. Every copied
// file's destination path (UTF-8) goes to the installed-file list of app. With recurse,
// sub-folders are copied the same way. 1 when finished (also after a cancel), 0 when a
// file failed (files copied before stay, recorded), with errno ENOSPC when the volume had no
// room for it.
int CopyFolder(const Dossier* folder, const WCHAR* source, const WCHAR* destination,
               CopyProgressProc progress, CopyNameProc name, const std::atomic<bool>* cancel,
               const std::atomic<bool>* pause, bool recurse);

// Both forks, dates and Finder information (type, creator, flags). copied gets the data
// bytes copied. 1 copied, or cancelled (the destination stays as it was); 0 failed.
int FileCopyMac(WCHAR* source, WCHAR* destination, SInt64* copied, CopyProgressProc progress,
                const std::atomic<bool>* cancel, const std::atomic<bool>* pause);
// The data fork only; the destination has no resource fork and blank Finder information.
int FileCopy(WCHAR* source, WCHAR* destination, SInt64* copied, CopyProgressProc progress,
             const std::atomic<bool>* cancel, const std::atomic<bool>* pause);

// Creates every missing folder along the path (0755 under the umask) and marks each one it
// created with a custom icon for the Finder. Folders that were there are left untouched.
void CreateDirs(WCHAR* path);

// Finder file types of the product's documents by extension, ended by an empty extension.
struct FileTypeRow {
    char extension[8];
    OSType type;
};
extern const FileTypeRow aFileTypes[];

// The type of the name's extension (the text after its last '.', compared exactly), or
// '????' when it has none or no row matches.
OSType GetOSTypeFromName(const char* name);

// The last '/' or '\' of the path, or null when it has none (the whole text is the name).
const char* mystrrchr(const char* path);
