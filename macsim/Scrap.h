// The Scrap Manager of the simulated Mac: the one system scrap of the process, holding
// data under four-character flavour types.
//
// Clearing the scrap starts a new one; a scrap reference taken before that is stale and
// every call on it fails with badScrapRefErr, so a program always fetches the current
// scrap before it puts data there.
#pragma once

#include "MacTypes.h"

typedef struct OpaqueScrapRef* ScrapRef;
typedef FourCharCode ScrapFlavorType;
typedef UInt32 ScrapFlavorFlags;
typedef SInt32 Size;

enum : ScrapFlavorFlags {
    kScrapFlavorMaskNone = 0,
    kScrapFlavorMaskSenderOnly = 1,  // the data stays inside the process that put it
};

enum : OSStatus {
    badScrapRefErr = -100,
    noTypeErr = -102,  // the scrap holds no such flavour
};

OSStatus GetCurrentScrap(ScrapRef* scrap);
OSStatus ClearCurrentScrap();

// Stores a copy of the data under the flavour, replacing what it held.
OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType flavor, ScrapFlavorFlags flags,
                        Size byteCount, const void* data);
// noTypeErr when the flavour is missing.
OSStatus GetScrapFlavorFlags(ScrapRef scrap, ScrapFlavorType flavor, ScrapFlavorFlags* flags);
OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType flavor, Size* byteCount);
// byteCount holds the room on entry and receives the bytes copied.
OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType flavor, Size* byteCount,
                            void* destination);
