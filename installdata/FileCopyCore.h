// The one file copy behind FileCopy and FileCopyMac, telling a cancel apart from a copy
// that finished, so CopyFolder records only files that are really there.
#pragma once

#include "CopyEngine.h"

enum class CopyOutcome { kDone, kCancelled, kFailed };

// withMacData carries the resource fork, the dates and the Finder information; without it
// the copy gets blank ones.
CopyOutcome CopyFileWithOutcome(WCHAR* source, WCHAR* destination, SInt64* copied,
                                CopyProgressProc progress, const CopyFlags& flags,
                                bool withMacData);
