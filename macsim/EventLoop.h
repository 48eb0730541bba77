// The main event loop: the queue that any thread may post to, ReceiveNextEvent, and the
// application loop. Events, targets and handlers are in CarbonEvents.h.
#pragma once

#include "CarbonEvents.h"

typedef struct OpaqueEventQueueRef* EventQueueRef;
typedef struct OpaqueEventLoopRef* EventLoopRef;
typedef SInt16 EventPriority;
enum : EventPriority { kEventPriorityLow = 0, kEventPriorityStandard = 1, kEventPriorityHigh = 2 };

// There is one event loop and one queue, the main thread's; the "current" ones are the same.
EventQueueRef GetMainEventQueue();
EventQueueRef GetCurrentEventQueue();
EventLoopRef GetMainEventLoop();
EventLoopRef GetCurrentEventLoop();

EventTime GetCurrentEventTime();

// Thread-safe; wakes the main thread when it waits for an event. High priority goes to the
// front of the queue. The queue takes its own reference.
OSStatus PostEventToQueue(EventQueueRef queue, EventRef event, EventPriority priority);
UInt32 GetNumEventsInQueue(EventQueueRef queue);
OSStatus RemoveEventFromQueue(EventQueueRef queue, EventRef event);
Boolean IsEventInQueue(EventQueueRef queue, EventRef event);

// Waits up to the time-out (kEventDurationNoWait: not at all; kEventDurationForever: with
// no limit) for an event of the listed types (numTypes 0: any). Due timers fire first,
// then the first matching queued event is answered, then an update event for a visible
// window whose update region is not empty. A pulled event belongs to the caller, who
// releases it; one not pulled stays queued. Answers noErr, eventLoopTimedOutErr or, after
// QuitApplicationEventLoop, eventLoopQuitErr.
OSStatus ReceiveNextEvent(UInt32 numTypes, const EventTypeSpec* list, EventTimeout timeout, Boolean pullEvent,
                          EventRef* outEvent);

// Posts "application activated", then receives and dispatches every event through the
// event dispatcher target until QuitApplicationEventLoop.
void RunApplicationEventLoop();
void QuitApplicationEventLoop();

namespace macsim {
// Empties the queue and forgets a quit request (between tests).
void ResetEventLoop();
}  // namespace macsim
