/*
 * Keeps installed event-loop timers in one process-wide table keyed by their own address, each
 * entry a shared pointer that owns the timer. InstallEventLoopTimer and
 * SetEventLoopTimerNextFireTime set a due time on the event clock and wake the main queue. The
 * loop asks NextDue how long it may wait, then calls FireDue, which snapshots the due timers under
 * the lock and then reschedules and runs each one with the lock released. The installation counter
 * breaks ties between equal due times.
 */
#include "Timers.h"

#include "EventClock.h"
#include "EventQueue.h"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

struct OpaqueEventLoopTimerRef {
    EventLoopTimerUPP proc = nullptr;
    void* userData = nullptr;
    EventTime due = 0;
    EventTimerInterval interval = 0;
    // Installation sequence number; it sorts timers due at the same instant in the order they were
    // installed.
    UInt64 order = 0;
};

namespace macsim {
namespace {

// Due time of a one-shot timer that has fired, or of one given a negative delay; such a timer
// stays in the table, counted by Count, until it is removed.
constexpr EventTime kNever = std::numeric_limits<double>::infinity();

struct TimerTable {
    std::mutex mutex;
    std::map<EventLoopTimerRef, std::shared_ptr<OpaqueEventLoopTimerRef>> timers;
    UInt64 nextOrder = 0;
};

TimerTable& Table()
{
    static TimerTable table;
    return table;
}

}  // namespace

void EventLoopTimers::FireDue()
{
    TimerTable& table = Table();
    EventTime now = EventClock::Now();
    struct Due {
        EventTime when;
        UInt64 order;
        std::shared_ptr<OpaqueEventLoopTimerRef> timer;
    };
    std::vector<Due> due;
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        for (auto& entry : table.timers)
            if (entry.second->due <= now)
                due.push_back({entry.second->due, entry.second->order, entry.second});
    }
    std::sort(due.begin(), due.end(),
              [](const Due& a, const Due& b) { return a.when != b.when ? a.when < b.when : a.order < b.order; });
    for (auto& [when, order, timer] : due) {
        {
            std::lock_guard<std::mutex> lock(table.mutex);
            // An earlier callback may have removed or rescheduled this one.
            if (!table.timers.count(timer.get()) || timer->due > now)
                continue;
            // A repeating timer moves on one interval from its old due time. With interval 1, due
            // 10 and now 12.5, the next time 11 is already past, so it becomes 13.5. Rescheduling
            // before the callback runs lets the callback itself call
            // SetEventLoopTimerNextFireTime.
            if (timer->interval > 0) {
                // Ticks missed while the loop was busy are dropped, not fired in a burst.
                timer->due += timer->interval;
                if (timer->due <= now)
                    timer->due = now + timer->interval;
            } else {
                timer->due = kNever;
            }
        }
        // The shared pointer keeps the timer alive when its callback removes it.
        timer->proc(timer.get(), timer->userData);
    }
}

EventTime EventLoopTimers::NextDue()
{
    TimerTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    EventTime next = kNever;
    for (auto& entry : table.timers)
        next = std::min(next, entry.second->due);
    return next;
}

size_t EventLoopTimers::Count()
{
    TimerTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.timers.size();
}

void EventLoopTimers::Reset()
{
    TimerTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.timers.clear();
}

}  // namespace macsim

OSStatus InstallEventLoopTimer(EventLoopRef, EventTimerInterval firstFireDelay, EventTimerInterval interval,
                               EventLoopTimerUPP proc, void* userData, EventLoopTimerRef* outTimer)
{
    if (!proc || !outTimer || interval < 0)
        return paramErr;
    auto timer = std::make_shared<OpaqueEventLoopTimerRef>();
    timer->proc = proc;
    timer->userData = userData;
    timer->interval = interval;
    // Delays are seconds on the event clock, so while a test drives that clock it decides when the
    // timer fires.
    timer->due = firstFireDelay < 0 ? macsim::kNever : macsim::EventClock::Now() + firstFireDelay;
    auto& table = macsim::Table();
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        timer->order = table.nextOrder++;
        table.timers[timer.get()] = timer;
    }
    *outTimer = timer.get();
    // A timer installed from another thread may be due before the loop's current wait ends.
    macsim::EventQueue::Main().Wake();
    return noErr;
}

OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer)
{
    auto& table = macsim::Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    // erase answers how many entries went, so removing a timer twice gives paramErr the second
    // time; the object lives on while FireDue still holds its shared pointer.
    return table.timers.erase(timer) ? noErr : paramErr;
}

OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef timer, EventTimerInterval nextFire)
{
    auto& table = macsim::Table();
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        auto it = table.timers.find(timer);
        if (it == table.timers.end())
            return paramErr;
        it->second->due = nextFire < 0 ? macsim::kNever : macsim::EventClock::Now() + nextFire;
    }
    macsim::EventQueue::Main().Wake();
    return noErr;
}
