// Fetching one URL into a local file through URL Access (http, https and file URLs), with
// progress callbacks and a cancel flag; used for the whole archive and for the archive
// parts that are not shipped with the installer. One download runs at a time; it runs on
// the installer's download worker and the notifier runs inside URLIdle on that thread.
//
// The data go to a private temporary file beside the destination, which is moved into
// place only once the transfer completed; an existing destination is replaced only then.
#pragma once

#include "MacTypes.h"
#include "UrlAccess.h"
#include "WYNTypes.h"

#include <atomic>

typedef void (*DownloadProgressProc)(int value);

// One download's state, handed to the notifier as its user context.
struct URLCallbackInfo {
    DownloadProgressProc init = nullptr;      // called once with 100 at the start
    DownloadProgressProc progress = nullptr;  // the bytes received so far
    int done = 0;
    int error = 0;
    int dataSeen = 0;
};

// Silence after which a transfer is given up, in ticks.
enum : UInt32 { kDownloadStallTicks = 600 };
// A completed transfer of this many bytes or fewer is taken for an error page.
enum : long { kDownloadMinimumBytes = 9999 };

// 1 when the whole resource arrived and is in place at destination; 0 on an error, a
// transfer that stalled, a write that failed, or a cancel. Nothing is left at destination
// on failure (an earlier file there stays as it was).
int DownloadFile(const char* url, const WCHAR* destination, DownloadProgressProc init,
                 DownloadProgressProc progress, const std::atomic<bool>* cancel);

// The URL Access notifier of DownloadFile; always 0.
OSStatus EvNotifier(void* userContext, URLEvent event, URLEventInfo* info);

// The tick clock the stall limit is measured with (TickCount unless replaced); a test
// passes its own to run a stall without waiting for it, and null to restore TickCount.
typedef UInt32 (*DownloadClockProc)();
void SetDownloadClock(DownloadClockProc clock);
