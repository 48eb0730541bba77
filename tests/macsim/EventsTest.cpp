// The event model: handler chains, the queue, ReceiveNextEvent, timers and the
// application loop, with a driven clock so that no test sleeps.
#include "EventFixture.h"

#include "CarbonEvents.h"
#include "EventClock.h"
#include "EventLoop.h"
#include "EventTarget.h"
#include "Timers.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using macsim::EventClock;

// On failure the test is marked failed but keeps running, returning nullptr; on success the caller
// owns the event and must release it.
EventRef NewEvent(EventClass cls, EventKind kind)
{
    EventRef event = nullptr;
    EXPECT_EQ(CreateEvent(nullptr, cls, kind, 0, 0, &event), noErr);
    return event;
}

// The queue keeps its own hold on the posted event, so releasing it here still lets a later
// ReceiveNextEvent take it.
void Post(EventClass cls, EventKind kind)
{
    EventRef event = NewEvent(cls, kind);
    PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
    ReleaseEvent(event);
}

// Handlers that write their name into a trace and then answer as configured.
struct Tracer {
    // Each handler appends a mark: "h" for handled, "p" for passed on, and "n<" and ">" around
    // whatever the next handler does.
    std::string trace;
    static OSStatus Handled(EventHandlerCallRef, EventRef, void* data)
    {
        static_cast<Tracer*>(data)->trace += "h";
        return noErr;
    }
    static OSStatus Passes(EventHandlerCallRef, EventRef, void* data)
    {
        static_cast<Tracer*>(data)->trace += "p";
        return eventNotHandledErr;
    }
    // Brackets the rest of the chain, so the trace shows which handlers ran inside this one and in
    // what order.
    static OSStatus CallsNext(EventHandlerCallRef call, EventRef event, void* data)
    {
        auto* self = static_cast<Tracer*>(data);
        self->trace += "n<";
        OSStatus result = CallNextEventHandler(call, event);
        self->trace += ">";
        return result;
    }
};

// Every handler in these tests is registered for this one command type.
const EventTypeSpec kCommand = {kEventClassCommand, kEventCommandProcess};

using EventsTest = macsimtest::EventFixture;

TEST_F(EventsTest, LastInstalledHandlerRunsFirstAndHandsOn)
{
    Tracer tracer;
    EventTargetRef target = GetApplicationEventTarget();
    // Installed first, the standard handler sits last in the chain and so runs after all three
    // tracers.
    InstallStandardEventHandler(target);
    InstallEventHandler(target, Tracer::Handled, 1, &kCommand, &tracer, nullptr);
    InstallEventHandler(target, Tracer::Passes, 1, &kCommand, &tracer, nullptr);
    InstallEventHandler(target, Tracer::CallsNext, 1, &kCommand, &tracer, nullptr);

    EventRef event = NewEvent(kEventClassCommand, kEventCommandProcess);
    EXPECT_EQ(SendEventToEventTarget(event, target), noErr);
    // CallsNext runs first; its next is Passes, which hands on to Handled; Handled ends the
    // chain, so nothing runs twice.
    EXPECT_EQ(tracer.trace, "n<ph>");

    // An event of a type nobody listed reaches only the standard handler: not handled.
    EventRef other = NewEvent(kEventClassMouse, kEventMouseDown);
    // A mouse-down reaches none of the tracers, and the result is eventNotHandledErr.
    EXPECT_EQ(SendEventToEventTarget(other, target), eventNotHandledErr);
    EXPECT_EQ(tracer.trace, "n<ph>");
    ReleaseEvent(event);
    ReleaseEvent(other);
}

TEST_F(EventsTest, UnhandledEventGoesOnToEnclosingTarget)
{
    Tracer inner, outer;
    // This target's parent is the application target, so an event its handlers pass on goes there
    // next.
    EventTargetRef window = macsim::NewEventTarget(GetApplicationEventTarget());
    InstallStandardEventHandler(window);
    InstallEventHandler(window, Tracer::Passes, 1, &kCommand, &inner, nullptr);
    InstallApplicationEventHandler(Tracer::Handled, 1, &kCommand, &outer, nullptr);

    EventRef event = NewEvent(kEventClassCommand, kEventCommandProcess);
    EXPECT_EQ(SendEventToEventTarget(event, window), noErr);
    // The window's handler passes and the application's handler takes it, so the send still
    // succeeds overall.
    EXPECT_EQ(inner.trace + "|" + outer.trace, "p|h");
    ReleaseEvent(event);
    macsim::DisposeEventTarget(window);
}

TEST_F(EventsTest, HandlerRemovedDuringDispatchIsSkippedAndRemovingTwiceFails)
{
    struct Remover {
        EventHandlerRef victim = nullptr;
        static OSStatus Run(EventHandlerCallRef, EventRef, void* data)
        {
            auto* self = static_cast<Remover*>(data);
            EXPECT_EQ(RemoveEventHandler(self->victim), noErr);
            return eventNotHandledErr;
        }
    } remover;
    Tracer tracer;
    // The last argument receives the handler's reference, which the remover later uses.
    InstallApplicationEventHandler(Tracer::Handled, 1, &kCommand, &tracer, &remover.victim);
    // Installed last, the remover runs first and removes Handled before dispatch reaches it, so
    // nothing handles the event and the trace stays empty.
    InstallApplicationEventHandler(Remover::Run, 1, &kCommand, &remover, nullptr);

    EventRef event = NewEvent(kEventClassCommand, kEventCommandProcess);
    EXPECT_EQ(SendEventToEventTarget(event, GetApplicationEventTarget()), eventNotHandledErr);
    EXPECT_EQ(tracer.trace, "");
    // A handler already removed cannot be removed again.
    EXPECT_EQ(RemoveEventHandler(remover.victim), paramErr);
    ReleaseEvent(event);
}

TEST_F(EventsTest, ParametersAreTypedAndReadInPrefixes)
{
    EventRef event = NewEvent(kEventClassTextInput, kEventTextInputUnicodeForKeyEvent);
    const UniChar text[3] = {u'a', u'b', u'c'};
    ASSERT_EQ(SetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, sizeof text, text), noErr);

    UniChar first = 0;
    ByteCount size = 0;
    EventParamType type = 0;
    // The buffer holds one unit, so only 'a' is copied, while size reports all six bytes stored.
    EXPECT_EQ(GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, &type, sizeof first, &size,
                                &first),
              noErr);
    EXPECT_EQ(first, u'a');
    EXPECT_EQ(size, sizeof text);  // the whole size, so the caller can read it all next
    EXPECT_EQ(type, typeUnicodeText);
    // Asking for a different type than the one stored fails with paramErr instead of converting.
    EXPECT_EQ(GetEventParameter(event, kEventParamTextInputSendText, typeChar, nullptr, 2, nullptr, &first),
              paramErr);
    EXPECT_EQ(GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, 4, nullptr, &first),
              eventParameterNotFoundErr);
    ReleaseEvent(event);
}

TEST_F(EventsTest, ReceiveTimesOutAfterExactlyItsTimeout)
{
    EventClock::Drive(100.0);
    for (EventTimeout timeout : {kEventDurationNoWait, kEventDurationMicrosecond, 0.1, 0.25}) {
        EventTime before = EventClock::Now();
        EventRef event = nullptr;
        // With the clock driven, each wait moves it forward by exactly the timeout, including zero
        // for kEventDurationNoWait, so nothing sleeps.
        EXPECT_EQ(ReceiveNextEvent(0, nullptr, timeout, true, &event), eventLoopTimedOutErr) << timeout;
        EXPECT_EQ(event, nullptr);
        EXPECT_NEAR(EventClock::Now() - before, timeout, 1e-9) << timeout;
    }
}

TEST_F(EventsTest, ReceiveTakesFirstMatchingEventAndLeavesTheRest)
{
    Post(kEventClassMouse, kEventMouseDown);
    Post(kEventClassKeyboard, kEventRawKeyDown);
    Post(kEventClassKeyboard, kEventRawKeyUp);
    // The list names key-up before key-down, but the queue holds key-down first, and queue order
    // decides.
    const EventTypeSpec keys[] = {{kEventClassKeyboard, kEventRawKeyUp}, {kEventClassKeyboard, kEventRawKeyDown}};

    EventRef event = nullptr;
    ASSERT_EQ(ReceiveNextEvent(2, keys, kEventDurationNoWait, true, &event), noErr);
    EXPECT_EQ(GetEventKind(event), kEventRawKeyDown);  // queue order, not list order
    ReleaseEvent(event);

    // Not pulled: the event stays queued and belongs to the queue.
    ASSERT_EQ(ReceiveNextEvent(0, nullptr, kEventDurationNoWait, false, &event), noErr);
    EXPECT_EQ(GetEventClass(event), kEventClassMouse);
    EXPECT_TRUE(IsEventInQueue(GetMainEventQueue(), event));
    EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 2u);

    const EventTypeSpec wheel = {kEventClassMouse, kEventMouseWheelMoved};
    // No wheel event is queued, so a no-wait call times out.
    EXPECT_EQ(ReceiveNextEvent(1, &wheel, kEventDurationNoWait, true, &event), eventLoopTimedOutErr);
}

TEST_F(EventsTest, QuitEndsEveryWaitUntilTheLoopClearsIt)
{
    EventClock::Drive();
    QuitApplicationEventLoop();
    EventRef event = nullptr;
    // A pending quit ends even a wait with no limit, and it stays pending for the next call.
    EXPECT_EQ(ReceiveNextEvent(0, nullptr, kEventDurationForever, true, &event), eventLoopQuitErr);
    EXPECT_EQ(ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &event), eventLoopQuitErr);
}

TEST_F(EventsTest, WorkerPostWakesTheWaitingMainThread)
{
    // This runs on the real clock: the worker posts after about 2 ms, and the wait with no limit
    // returns once the post arrives.
    std::thread worker([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Post(kEventClassCommand, kEventCommandProcess);
    });
    EventRef event = nullptr;
    OSStatus status = ReceiveNextEvent(0, nullptr, kEventDurationForever, true, &event);
    worker.join();
    ASSERT_EQ(status, noErr);
    EXPECT_EQ(GetEventClass(event), kEventClassCommand);
    ReleaseEvent(event);
}

TEST_F(EventsTest, WorkerPostWakesDrivenLoopWaitingForever)
{
    EventClock::Drive();
    // With the driven clock and no timers, only the worker's post can end this wait.
    std::thread worker([] { Post(kEventClassCommand, kEventCommandProcess); });
    EventRef event = nullptr;
    ASSERT_EQ(ReceiveNextEvent(0, nullptr, kEventDurationForever, true, &event), noErr);
    worker.join();
    ReleaseEvent(event);
}

// Timers record "name@time" into a shared trace.
struct TimerLog {
    // Entries of "name@ms", separated by spaces, with milliseconds counted from start.
    std::string trace;
    EventTime start = 0;
    struct Entry {
        TimerLog* log;
        std::string name;
        bool removeSelf = false;
        int fired = 0;
    };
    // Rounds the elapsed time to whole milliseconds: 0.1 s gives 0.1 × 1000 + 0.5 = 100.5, which
    // truncates to 100.
    static void Fire(EventLoopTimerRef timer, void* data)
    {
        auto* entry = static_cast<Entry*>(data);
        ++entry->fired;
        entry->log->trace += entry->name + "@" +
                             std::to_string(int((EventClock::Now() - entry->log->start) * 1000 + 0.5)) + " ";
        if (entry->removeSelf) {
            EXPECT_EQ(RemoveEventLoopTimer(timer), noErr);
        }
    }
};

TEST_F(EventsTest, TimersFireByDueTimeThenInstallOrder)
{
    EventClock::Drive(50.0);
    TimerLog log;
    log.start = EventClock::Now();
    TimerLog::Entry late{&log, "late"}, a{&log, "a"}, b{&log, "b"}, tick{&log, "tick"};
    EventLoopTimerRef refs[4];
    InstallEventLoopTimer(GetMainEventLoop(), 0.3, 0, TimerLog::Fire, &late, &refs[0]);
    InstallEventLoopTimer(GetMainEventLoop(), 0.1, 0, TimerLog::Fire, &a, &refs[1]);
    InstallEventLoopTimer(GetMainEventLoop(), 0.1, 0, TimerLog::Fire, &b, &refs[2]);
    // a, b and tick are all due at 0.1 s and fire in install order; tick then repeats at 0.2 s and
    // 0.3 s, where late, installed earlier, goes first. The 0.35 s wait ends before 0.4 s.
    InstallEventLoopTimer(GetMainEventLoop(), 0.1, 0.1, TimerLog::Fire, &tick, &refs[3]);

    EventRef event = nullptr;
    EXPECT_EQ(ReceiveNextEvent(0, nullptr, 0.35, true, &event), eventLoopTimedOutErr);
    EXPECT_EQ(log.trace, "a@100 b@100 tick@100 tick@200 late@300 tick@300 ");
    // One-shot timers stay installed after firing until they are removed, so all four still count.
    EXPECT_EQ(macsim::EventLoopTimers::Count(), 4u);  // one-shot timers stay installed until removed
}

TEST_F(EventsTest, RepeatingTimerRemovesItselfFromItsCallback)
{
    EventClock::Drive();
    TimerLog log;
    log.start = EventClock::Now();
    TimerLog::Entry entry{&log, "t", true};
    EventLoopTimerRef timer;
    // Repeating every 0.05 s, it removes itself on its first firing, so a whole second yields only
    // one call.
    InstallEventLoopTimer(GetMainEventLoop(), 0.05, 0.05, TimerLog::Fire, &entry, &timer);
    EventRef event = nullptr;
    EXPECT_EQ(ReceiveNextEvent(0, nullptr, 1.0, true, &event), eventLoopTimedOutErr);
    EXPECT_EQ(entry.fired, 1);
    EXPECT_EQ(macsim::EventLoopTimers::Count(), 0u);
    // The timer has already removed itself, so removing it again fails with paramErr.
    EXPECT_EQ(RemoveEventLoopTimer(timer), paramErr);
}

TEST_F(EventsTest, DueTimersFireOnNoWaitCallsAndReentrantly)
{
    EventClock::Drive();
    struct Nested {
        int outer = 0, inner = 0;
        static void Inner(EventLoopTimerRef, void* data) { ++static_cast<Nested*>(data)->inner; }
        static void Outer(EventLoopTimerRef timer, void* data)
        {
            auto* self = static_cast<Nested*>(data);
            ++self->outer;
            RemoveEventLoopTimer(timer);
            // Installed now, due now: it fires inside this nested no-wait call, not later.
            EventLoopTimerRef inner;
            // A zero delay makes the new timer due at once, so the nested no-wait call below runs
            // it before returning.
            InstallEventLoopTimer(GetMainEventLoop(), 0, 0, Nested::Inner, self, &inner);
            EventRef event = nullptr;
            EXPECT_EQ(ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &event), eventLoopTimedOutErr);
            EXPECT_EQ(self->inner, 1);
            RemoveEventLoopTimer(inner);
        }
    } nested;
    EventLoopTimerRef timer;
    // Due at once, so the outer no-wait call fires it exactly once.
    InstallEventLoopTimer(GetMainEventLoop(), 0, 0, Nested::Outer, &nested, &timer);
    EventRef event = nullptr;
    EXPECT_EQ(ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &event), eventLoopTimedOutErr);
    EXPECT_EQ(nested.outer, 1);
    EXPECT_EQ(nested.inner, 1);
}

TEST_F(EventsTest, ApplicationLoopStartsWithActivationAndRunsUntilQuit)
{
    EventClock::Drive();
    struct Seen {
        std::string trace;
        static OSStatus Run(EventHandlerCallRef, EventRef event, void* data)
        {
            auto* self = static_cast<Seen*>(data);
            if (GetEventClass(event) == kEventClassApplication) {
                self->trace += "activated ";
                // The command is posted from within the activation handler, so the loop has to
                // deliver it afterwards.
                Post(kEventClassCommand, kEventCommandProcess);
            } else {
                self->trace += "command ";
                // Quitting from the command handler is what lets RunApplicationEventLoop return.
                QuitApplicationEventLoop();
            }
            return noErr;
        }
    } seen;
    const EventTypeSpec types[] = {{kEventClassApplication, kEventAppActivated}, kCommand};
    InstallApplicationEventHandler(Seen::Run, 2, types, &seen, nullptr);
    // The loop sends kEventAppActivated before anything else, which is why the trace starts with
    // "activated".
    RunApplicationEventLoop();
    EXPECT_EQ(seen.trace, "activated command ");
    // The quit request ended that loop only.
    EventRef event = nullptr;
    // Returning from the loop cleared the quit, so a no-wait call times out instead of failing
    // with eventLoopQuitErr.
    EXPECT_EQ(ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &event), eventLoopTimedOutErr);
}

}  // namespace
