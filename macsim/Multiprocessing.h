// Multiprocessing Services of the simulated Mac: recursive critical regions and the
// processor count.
#pragma once

#include "MacTypes.h"

typedef struct OpaqueMPCriticalRegionID* MPCriticalRegionID;
// A time-out: positive in milliseconds, negative in microseconds.
typedef SInt32 Duration;

enum : Duration {
    kDurationImmediate = 0,
    kDurationForever = 0x7FFFFFFF,
    kDurationMillisecond = 1,
    kDurationMicrosecond = -1,
};

enum : OSStatus {
    kMPTimeoutErr = -29296,
    kMPInsufficientResourcesErr = -29294,
    kMPInvalidIDErr = -29292,
};

OSStatus MPCreateCriticalRegion(MPCriticalRegionID* criticalRegion);
OSStatus MPDeleteCriticalRegion(MPCriticalRegionID criticalRegion);
// The thread that holds a region may enter it again; it must exit as often as it entered.
OSStatus MPEnterCriticalRegion(MPCriticalRegionID criticalRegion, Duration timeout);
// kMPInsufficientResourcesErr when the calling thread does not hold the region.
OSStatus MPExitCriticalRegion(MPCriticalRegionID criticalRegion);
UInt32 MPProcessors();
