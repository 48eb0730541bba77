// URL Access on the simulated Mac: transfers of http, https and file URLs, served by
// libcurl. A transfer makes progress only inside URLIdle, which also runs the notifier of
// each open reference on the calling thread, so a caller that polls URLIdle sees every
// event on its own thread. File URLs name paths of the simulated volume. An HTTP status
// of 400 or above is an error, never data.
#pragma once

#include "MacTypes.h"

#include <cstddef>

typedef struct OpaqueURLReference* URLReference;
typedef UInt32 URLEvent;
typedef UInt32 URLEventMask;
typedef UInt32 URLOpenFlags;

enum : URLEvent {
    kURLInitiatedEvent = 1,
    kURLErrorOccurredEvent = 7,
    kURLCompletedEvent = 9,
    kURLDataAvailableEvent = 21,
    kURLPercentEvent = 30,
};

enum : URLEventMask { kURLAllEventsMask = 0xFFFFFFFFu };
enum : URLOpenFlags { kURLReplaceExistingFlag = 1 };

enum : OSStatus {
    kURLInvalidURLReferenceError = -30770,
    kURLUnsupportedSchemeError = -30774,
    kURLInvalidCallError = -30781,
    kURLServerError = -30776,
    kURLTransferError = -30777,
};

// What the notifier is told with each event.
struct URLEventInfo {
    URLReference urlRef;
    URLEvent event;
    UInt32 currentSize;  // bytes received so far
    OSStatus error;      // for kURLErrorOccurredEvent
};

typedef OSStatus (*URLNotifyProcPtr)(void* userContext, URLEvent event, URLEventInfo* info);
typedef URLNotifyProcPtr URLNotifyUPP;

URLNotifyUPP NewURLNotifyUPP(URLNotifyProcPtr proc);
void DisposeURLNotifyUPP(URLNotifyUPP upp);

// A reference for a URL of a supported scheme (http, https, file).
OSStatus URLNewReference(const char* url, URLReference* ref);
// Aborts a transfer still running and frees the reference.
OSStatus URLDisposeReference(URLReference ref);

// Starts the transfer. The data arrive through the notifier (kURLDataAvailableEvent, then
// URLGetBuffer); writing straight to a file is not offered, so destination must be null.
OSStatus URLOpen(URLReference ref, void* destination, URLOpenFlags flags, URLNotifyUPP notify,
                 URLEventMask mask, void* userContext);
// Moves every open transfer on as far as it can without waiting, and runs their notifiers.
OSStatus URLIdle();
// Stops a transfer; its notifier hears nothing more.
OSStatus URLAbort(URLReference ref);

// The size in bytes of the resource a reference names, asked of its server (a file URL:
// the file's) before or instead of a transfer, waiting at most a few seconds;
// kURLServerError when the server refuses, kURLTransferError when it cannot be reached or
// does not say.
OSStatus URLGetResourceSize(URLReference ref, SInt64* size);

// The oldest received block not yet taken, during kURLDataAvailableEvent; give it back
// with URLReleaseBuffer. A block not taken by the notifier is dropped after it.
OSStatus URLGetBuffer(URLReference ref, void** buffer, size_t* size);
OSStatus URLReleaseBuffer(URLReference ref, void* buffer);
