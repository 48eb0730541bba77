/*
 * Keeps event time either from the host's steady clock or from an atomic driven value. Every
 * change to the driven value wakes the main queue, so a waiting loop rechecks its deadlines.
 */
#include "EventClock.h"

#include "EventQueue.h"

#include <atomic>
#include <chrono>

namespace macsim {
namespace {

std::atomic<bool> driven{false};
std::atomic<double> drivenNow{0.0};

}  // namespace

EventTime EventClock::Now()
{
    if (driven.load())
        return drivenNow.load();
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

void EventClock::Drive(EventTime start)
{
    drivenNow.store(start);
    driven.store(true);
    EventQueue::Main().Wake();
}

void EventClock::Release()
{
    driven.store(false);
    EventQueue::Main().Wake();
}

bool EventClock::IsDriven() { return driven.load(); }

void EventClock::Advance(EventTime seconds)
{
    if (!driven.load() || seconds <= 0)
        return;
    AdvanceTo(drivenNow.load() + seconds);
}

void EventClock::AdvanceTo(EventTime when)
{
    double now = drivenNow.load();
    // The compare-exchange loop only moves the clock forward: if another thread already moved it
    // past when, now reloads to that later value and the loop stops.
    while (when > now && !drivenNow.compare_exchange_weak(now, when)) {
    }
    EventQueue::Main().Wake();
}

}  // namespace macsim
