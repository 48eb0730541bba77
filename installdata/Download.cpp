/*
 * Runs one URL Access transfer at a time through file-level state. DownloadFile opens the
 * reference and a pending output file, and RunTransfer polls URLIdle. During that polling
 * EvNotifier writes each data buffer to the output and flags completion or error. The output is
 * committed only after a clean finish. The clock that measures stalls can be replaced through
 * SetDownloadClock.
 */
#include "Download.h"

#include "PendingFile.h"
#include "Ticks.h"

#include <chrono>
#include <thread>

namespace {

// The one download under way (one at a time, on the download worker).
URLNotifyUPP gNotifier = nullptr;
URLReference gReference = nullptr;
PendingFile* gOutput = nullptr;
long gReceived = 0;

// Read at each poll; null means TickCount.
std::atomic<DownloadClockProc> gClock{nullptr};

UInt32 Now()
{
    DownloadClockProc clock = gClock.load();
    return clock ? clock() : TickCount();
}

bool Cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(); }

// Polls the transfer until it ends, is cancelled, or stays silent too long.
void RunTransfer(URLCallbackInfo& info, const std::atomic<bool>* cancel)
{
    UInt32 lastData = Now();
    while (!info.done && !Cancelled(cancel)) {
        URLIdle();
        if (info.done)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (info.dataSeen) {
            info.dataSeen = 0;
            lastData = Now();
        } else if (Now() - lastData > kDownloadStallTicks) {
            info.error = 1;
            break;
        }
    }
    // Called however the loop ended, also after completion, before DownloadFile disposes of the
    // reference.
    URLAbort(gReference);
}

}  // namespace

void SetDownloadClock(DownloadClockProc clock) { gClock.store(clock); }

OSStatus EvNotifier(void* userContext, URLEvent event, URLEventInfo* eventInfo)
{
    auto* info = static_cast<URLCallbackInfo*>(userContext);
    switch (event) {
    case kURLInitiatedEvent:
        gReceived = 0;
        break;
    case kURLErrorOccurredEvent:
        info->done = 1;
        info->error = 1;
        break;
    case kURLCompletedEvent:
        info->done = 1;
        // 9999 bytes or fewer count as an error, while 10000 is accepted.
        if (gReceived <= kDownloadMinimumBytes)
            info->error = 1;
        break;
    case kURLDataAvailableEvent: {
        void* buffer = nullptr;
        size_t size = 0;
        URLReference ref = eventInfo ? eventInfo->urlRef : gReference;
        if (URLGetBuffer(ref, &buffer, &size) != noErr)
            break;
        // A write that fails ends the transfer: the file would be incomplete.
        if (!gOutput || !gOutput->Write(buffer, size)) {
            info->done = 1;
            info->error = 1;
        }
        // Counted even when the write failed; the error already set makes the download fail.
        gReceived += long(size);
        URLReleaseBuffer(ref, buffer);
        info->dataSeen = 1;
        break;
    }
    case kURLPercentEvent:
        if (info->progress)
            info->progress(int(gReceived));
        break;
    default:
        break;
    }
    return 0;
}

int DownloadFile(const char* url, const WCHAR* destination, DownloadProgressProc init,
                 DownloadProgressProc progress, const std::atomic<bool>* cancel)
{
    // The notifier UPP is made on the first call and reused by every later download.
    if (!gNotifier)
        gNotifier = NewURLNotifyUPP(EvNotifier);
    if (!url || !destination || URLNewReference(url, &gReference) != noErr)
        return 0;
    URLCallbackInfo info;
    info.init = init;
    info.progress = progress;
    if (init)
        init(100);

    PendingFile output;
    bool ok = output.Create(destination);
    if (ok) {
        gOutput = &output;
        gReceived = 0;
        ok = URLOpen(gReference, nullptr, kURLReplaceExistingFlag, gNotifier, kURLAllEventsMask,
                     &info) == noErr;
        if (ok)
            RunTransfer(info, cancel);
        gOutput = nullptr;
        // Cancel is checked again because RunTransfer can leave on it with done still 0. Commit
        // comes last, so a transfer that failed never replaces the destination.
        ok = ok && info.done && !info.error && !Cancelled(cancel) && output.Commit();
    }
    URLDisposeReference(gReference);
    gReference = nullptr;
    return ok ? 1 : 0;
}
