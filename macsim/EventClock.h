// The clock of event times, timers and time-outs. It follows the host's monotonic clock
// unless a test drives it: a driven clock moves only when told to, and an event loop with
// nothing to do jumps it to its next deadline instead of sleeping, so timing is exact and
// tests never sleep.
#pragma once

#include "CarbonEvents.h"

namespace macsim {

class EventClock {
public:
    // Seconds on the current clock.
    static EventTime Now();

    // Switches to a driven clock standing at start.
    static void Drive(EventTime start = 1000.0);
    // Back to the host clock.
    static void Release();
    static bool IsDriven();

    // Moves a driven clock forward and wakes a waiting event loop; nothing on the host clock.
    static void Advance(EventTime seconds);
    // Moves a driven clock forward to the time (never back); for the event loop's jumps.
    static void AdvanceTo(EventTime when);
};

}  // namespace macsim
