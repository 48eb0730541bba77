/*
 * Recursive critical regions built from a mutex that guards an owner thread and an entry depth,
 * with a condition variable signalled when the depth falls back to zero. A thread entering a
 * region it already holds only raises the depth; any other thread waits until the region is free,
 * forever or up to the time-out. Exit lowers the depth and frees the region at zero.
 */
#include "Multiprocessing.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

struct OpaqueMPCriticalRegionID {
    std::mutex lock;
    std::condition_variable freed;
    std::thread::id owner;
    UInt32 depth = 0;
};

OSStatus MPCreateCriticalRegion(MPCriticalRegionID* criticalRegion)
{
    if (!criticalRegion)
        return paramErr;
    *criticalRegion = new OpaqueMPCriticalRegionID;
    return noErr;
}

OSStatus MPDeleteCriticalRegion(MPCriticalRegionID criticalRegion)
{
    if (!criticalRegion)
        return kMPInvalidIDErr;
    delete criticalRegion;
    return noErr;
}

OSStatus MPEnterCriticalRegion(MPCriticalRegionID region, Duration timeout)
{
    if (!region)
        return kMPInvalidIDErr;
    std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> hold(region->lock);
    if (region->depth > 0 && region->owner == self) {
        ++region->depth;
        return noErr;
    }
    auto isFree = [region] { return region->depth == 0; };
    if (timeout == kDurationForever) {
        region->freed.wait(hold, isFree);
    } else {
        // A positive time-out counts milliseconds and a negative one microseconds: 5 waits 5000
        // µs, -250 waits 250 µs, and 0 only checks once.
        auto wait = timeout >= 0 ? std::chrono::microseconds(SInt64(timeout) * 1000)
                                 : std::chrono::microseconds(-SInt64(timeout));
        if (!region->freed.wait_for(hold, wait, isFree))
            return kMPTimeoutErr;
    }
    region->owner = self;
    region->depth = 1;
    return noErr;
}

OSStatus MPExitCriticalRegion(MPCriticalRegionID region)
{
    if (!region)
        return kMPInvalidIDErr;
    std::lock_guard<std::mutex> hold(region->lock);
    if (region->depth == 0 || region->owner != std::this_thread::get_id())
        return kMPInsufficientResourcesErr;
    if (--region->depth == 0) {
        region->owner = std::thread::id();
        // Only one waiter can take the region, so waking one is enough.
        region->freed.notify_one();
    }
    return noErr;
}

UInt32 MPProcessors()
{
    unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency answers 0 when it cannot tell; at least one processor is reported.
    return n ? n : 1;
}
