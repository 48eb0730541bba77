#include "Ticks.h"

#include <ctime>

UInt32 TickCount()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    UInt64 ticks = UInt64(now.tv_sec) * 60 + UInt64(now.tv_nsec) * 60 / 1000000000u;
    return UInt32(ticks);  // wraps after about 2.2 years, as the Mac's does
}
