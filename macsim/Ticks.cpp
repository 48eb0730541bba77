#include "Ticks.h"

#include "EventClock.h"

#include <ctime>

UInt32 TickCount()
{
    // On a driven clock the ticks move with it, so code timed in ticks is testable.
    if (macsim::EventClock::IsDriven())
        return UInt32(UInt64(macsim::EventClock::Now() * 60.0));
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    UInt64 ticks = UInt64(now.tv_sec) * 60 + UInt64(now.tv_nsec) * 60 / 1000000000u;
    return UInt32(ticks);  // wraps after about 2.2 years, as the Mac's does
}
