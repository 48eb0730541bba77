// Event-loop timers: callbacks that the main event loop runs when they are due, ahead of
// any queued event, also inside a ReceiveNextEvent that does not wait. A first delay of 0
// makes a timer due at once; an interval of 0 fires it once.
#pragma once

#include "EventLoop.h"

typedef struct OpaqueEventLoopTimerRef* EventLoopTimerRef;
typedef void (*EventLoopTimerProcPtr)(EventLoopTimerRef timer, void* userData);
typedef EventLoopTimerProcPtr EventLoopTimerUPP;

inline EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr proc) { return proc; }
inline void DisposeEventLoopTimerUPP(EventLoopTimerUPP) {}

OSStatus InstallEventLoopTimer(EventLoopRef loop, EventTimerInterval firstFireDelay, EventTimerInterval interval,
                               EventLoopTimerUPP proc, void* userData, EventLoopTimerRef* outTimer);
// Removes a timer; allowed from inside its own callback. An unknown timer is paramErr.
OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer);
// Makes the timer next due after the delay from now (a negative delay: never).
OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef timer, EventTimerInterval nextFire);

namespace macsim {

// The table of installed timers, shared by every thread that installs one; the callbacks
// run on the thread of the event loop, without the table's lock.
class EventLoopTimers {
public:
    // Runs every timer due now, in order of due time and then of installation; a timer that
    // becomes due while these run waits for the next pass.
    static void FireDue();
    // When the next timer is due; infinity when none is.
    static EventTime NextDue();
    static size_t Count();
    // Removes every timer (between tests).
    static void Reset();
};

}  // namespace macsim
