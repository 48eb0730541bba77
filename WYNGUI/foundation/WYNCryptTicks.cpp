#include "WYNCryptTicks.h"

#include "Ticks.h"

uint32_t WYNCryptTickCount()
{
    // Sixtieths of a second to milliseconds, kept within a positive int.
    uint64_t ms = uint64_t(TickCount()) * 1000 / 60;
    return uint32_t(ms & 0x7FFFFFFF);
}
