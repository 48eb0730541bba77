// The main event queue: events posted from any thread, taken by the main thread. It also
// carries the wake-ups of a waiting event loop and the request to quit it.
#pragma once

#include "CarbonEvents.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace macsim {

class EventQueue {
public:
    static EventQueue& Main();
    // Releases what is still queued: a process may end while input it was sent (the key up
    // after the key down that answered its last box) waits unread.
    ~EventQueue();

    // Appends the event (at the front when urgent), taking a reference, and wakes a waiter.
    void Post(EventRef event, bool urgent);
    // The first event whose type is in the list (any event for an empty list), or null.
    // Pulled, it leaves the queue with its reference handed to the caller; otherwise it
    // stays queued and the caller must not release it.
    EventRef First(UInt32 numTypes, const EventTypeSpec* list, bool pull);
    bool Remove(EventRef event);
    bool Contains(EventRef event) const;
    size_t Count() const;
    // Drops every queued event and the quit request.
    void Clear();

    // A number that changes with every post and wake-up, read before looking for work so
    // that a wait cannot miss what arrived meanwhile.
    UInt64 Generation() const;
    // Waits until the generation moves past seen or the host clock reaches the deadline
    // (seconds of EventClock; negative: no deadline).
    void Wait(UInt64 seen, EventTime deadline);
    void Wake();

    void RequestQuit();
    bool QuitRequested() const;
    void ClearQuit();

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<EventRef> events_;
    UInt64 generation_ = 0;
    bool quit_ = false;
};

// True when the event's type is in the list; an empty list takes everything.
bool EventMatches(EventRef event, UInt32 numTypes, const EventTypeSpec* list);

}  // namespace macsim
