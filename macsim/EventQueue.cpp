/*
 * Holds posted events in a mutex-guarded deque, together with a generation counter that every
 * post, wake, quit request and clear increments. A waiter reads the generation before looking for
 * work, then sleeps on the condition variable until it moves, so a post between the look and the
 * sleep is never lost. The queue owns one reference per queued event: Post takes it, and it is
 * dropped by Remove, by Clear, or by the caller of a pulled First.
 */
#include "EventQueue.h"

#include "EventClock.h"

#include <algorithm>
#include <chrono>

namespace macsim {

bool EventMatches(EventRef event, UInt32 numTypes, const EventTypeSpec* list)
{
    // A null list is treated like an empty one, so it matches every event.
    if (numTypes == 0 || !list)
        return true;
    EventClass cls = GetEventClass(event);
    EventKind kind = GetEventKind(event);
    return std::any_of(list, list + numTypes,
                       [&](const EventTypeSpec& t) { return t.eventClass == cls && t.eventKind == kind; });
}

EventQueue& EventQueue::Main()
{
    static EventQueue queue;
    return queue;
}

void EventQueue::Post(EventRef event, bool urgent)
{
    // The reference is taken before the event is pushed, so the event is already owned once
    // another thread can see it in the deque.
    RetainEvent(event);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (urgent)
            events_.push_front(event);
        else
            events_.push_back(event);
        ++generation_;
    }
    changed_.notify_all();
}

EventRef EventQueue::First(UInt32 numTypes, const EventTypeSpec* list, bool pull)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(events_.begin(), events_.end(),
                           [&](EventRef e) { return EventMatches(e, numTypes, list); });
    if (it == events_.end())
        return nullptr;
    EventRef event = *it;
    if (pull)
        events_.erase(it);
    return event;
}

bool EventQueue::Remove(EventRef event)
{
    EventRef removed = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = std::find(events_.begin(), events_.end(), event);
        if (it == events_.end())
            return false;
        removed = *it;
        events_.erase(it);
    }
    // ReleaseEvent runs after the lock is dropped, so whatever the release does never runs under
    // the queue's mutex.
    ReleaseEvent(removed);
    return true;
}

bool EventQueue::Contains(EventRef event) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return std::find(events_.begin(), events_.end(), event) != events_.end();
}

size_t EventQueue::Count() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return events_.size();
}

EventQueue::~EventQueue() { Clear(); }

void EventQueue::Clear()
{
    std::deque<EventRef> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dropped.swap(events_);
        quit_ = false;
        ++generation_;
    }
    for (EventRef e : dropped)
        ReleaseEvent(e);
}

UInt64 EventQueue::Generation() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return generation_;
}

void EventQueue::Wait(UInt64 seen, EventTime deadline)
{
    std::unique_lock<std::mutex> lock(mutex_);
    auto moved = [&] { return generation_ != seen; };
    if (deadline < 0) {
        changed_.wait(lock, moved);
        return;
    }
    // The deadline is on EventClock, but wait_for counts host time; for example, a deadline 0.5 s
    // past Now() waits at most half a second for the generation to move.
    double left = deadline - EventClock::Now();
    if (left <= 0)
        return;
    changed_.wait_for(lock, std::chrono::duration<double>(left), moved);
}

void EventQueue::Wake()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++generation_;
    }
    changed_.notify_all();
}

void EventQueue::RequestQuit()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
        ++generation_;
    }
    changed_.notify_all();
}

bool EventQueue::QuitRequested() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return quit_;
}

void EventQueue::ClearQuit()
{
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = false;
}

}  // namespace macsim
