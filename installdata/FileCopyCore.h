// The one file copy behind FileCopy and FileCopyMac, telling a cancel apart from a copy
// that finished, so CopyFolder records only files that are really there.
#pragma once

#include "CopyEngine.h"

#include <string>
#include <sys/stat.h>

class KeptFiles;

// kNoRoom: failed, for a write the volume had no room for.
enum class CopyOutcome { kDone, kCancelled, kFailed, kNoRoom };

// withMacData carries the resource fork, the dates and the Finder information; without it
// the copy gets blank ones.
// keep: where an item standing at the destination goes first.
CopyOutcome CopyFileWithOutcome(WCHAR* source, WCHAR* destination, SInt64* copied,
                                CopyProgressProc progress, const CopyFlags& flags,
                                bool withMacData, KeptFiles* keep = nullptr);

// Where a copy goes on the host: the destination's host path (its folder exists; the name
// spelled as on disk when it is there) and whether something is there.
struct HostTarget {
    std::string host;
    bool exists = false;
    KeptFiles* keep = nullptr;  // where what is there goes before the copy takes its name
};

// The same copy between host paths the caller found itself (a folder copy lists and looks
// up each folder once): the source's stat data with links followed.
CopyOutcome CopyHostFile(const std::string& sourceHost, const struct stat& sourceSt,
                         const HostTarget& destination, SInt64* copied, CopyProgressProc progress,
                         const CopyFlags& flags, bool withMacData);
