#include "EventLoop.h"

#include "EventClock.h"
#include "EventQueue.h"
#include "Display.h"
#include "InputEvents.h"
#include "RunWatch.h"
#include "Script.h"
#include "Timers.h"
#include "WindowServer.h"

#include <cmath>
#include <limits>

// The one queue and loop are represented by these markers; the work is done by EventQueue.
struct OpaqueEventQueueRef {};
struct OpaqueEventLoopRef {};

namespace {

OpaqueEventQueueRef mainQueue;
OpaqueEventLoopRef mainLoop;

constexpr EventTime kNever = std::numeric_limits<double>::infinity();

bool IsMainQueue(EventQueueRef queue) { return queue == &mainQueue; }

// An update event for the first window in front-to-back order that needs one.
EventRef NextUpdateEvent(UInt32 numTypes, const EventTypeSpec* list)
{
    bool wanted = numTypes == 0;
    for (UInt32 i = 0; i < numTypes; ++i)
        wanted |= list[i].eventClass == kEventClassWindow && list[i].eventKind == kEventWindowUpdate;
    if (!wanted)
        return nullptr;
    WindowRef window;
    {
        std::lock_guard<std::recursive_mutex> lock(macsim::WindowServer::Get().Mutex());
        window = macsim::WindowServer::Get().NextNeedingUpdate();
    }
    if (!window)
        return nullptr;
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassWindow, kEventWindowUpdate, 0, 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
    return event;
}

}  // namespace

EventQueueRef GetMainEventQueue() { return &mainQueue; }
EventQueueRef GetCurrentEventQueue() { return &mainQueue; }
EventLoopRef GetMainEventLoop() { return &mainLoop; }
EventLoopRef GetCurrentEventLoop() { return &mainLoop; }

EventTime GetCurrentEventTime() { return macsim::EventClock::Now(); }

OSStatus PostEventToQueue(EventQueueRef queue, EventRef event, EventPriority priority)
{
    if (!IsMainQueue(queue) || !event)
        return paramErr;
    macsim::EventQueue::Main().Post(event, priority == kEventPriorityHigh);
    return noErr;
}

UInt32 GetNumEventsInQueue(EventQueueRef queue)
{
    return IsMainQueue(queue) ? UInt32(macsim::EventQueue::Main().Count()) : 0;
}

OSStatus RemoveEventFromQueue(EventQueueRef queue, EventRef event)
{
    if (!IsMainQueue(queue) || !event)
        return paramErr;
    return macsim::EventQueue::Main().Remove(event) ? noErr : paramErr;
}

Boolean IsEventInQueue(EventQueueRef queue, EventRef event)
{
    return IsMainQueue(queue) && event && macsim::EventQueue::Main().Contains(event);
}

OSStatus ReceiveNextEvent(UInt32 numTypes, const EventTypeSpec* list, EventTimeout timeout, Boolean pullEvent,
                          EventRef* outEvent)
{
    if (!outEvent || (numTypes && !list))
        return paramErr;
    *outEvent = nullptr;
    macsim::EventQueue& queue = macsim::EventQueue::Main();
    EventTime deadline = timeout < 0 ? kNever : macsim::EventClock::Now() + timeout;
    for (;;) {
        UInt64 seen = queue.Generation();
        macsim::EventLoopTimers::FireDue();
        if (queue.QuitRequested()) {
            // The run ends: windows shown since the loop last went idle get their shots.
            macsim::Display::Get().Idle();
            return eventLoopQuitErr;
        }
        if ((*outEvent = queue.First(numTypes, list, pullEvent))) {
            macsim::InputEvents::Received(*outEvent);
            macsim::RunWatch::EventHandedOut(GetEventClass(*outEvent) == kEventClassWindow &&
                                             GetEventKind(*outEvent) == kEventWindowUpdate);
            return noErr;
        }
        if (EventRef update = NextUpdateEvent(numTypes, list)) {
            if (pullEvent) {
                *outEvent = update;
            } else {
                // Left in the queue like any other event, so the caller does not own it.
                queue.Post(update, false);
                ReleaseEvent(update);
                *outEvent = update;
            }
            return noErr;
        }
        // Nothing to hand out: the screen shows what the windows painted.
        macsim::Display::Get().Idle();
        EventTime now = macsim::EventClock::Now();
        if (now >= deadline)
            return eventLoopTimedOutErr;
        EventTime wake = std::min(deadline, macsim::EventLoopTimers::NextDue());
        // A run that nothing can answer any more ends the program's way, whenever it would
        // wait: what the end closes may open the next window to wait on.
        macsim::RunWatch::ServeEnd();
        macsim::RunWatch::WaitBegins();
        if (macsim::EventClock::IsDriven()) {
            // Nothing can happen before the next deadline but a post from another thread.
            if (std::isfinite(wake) && queue.Generation() == seen)
                macsim::EventClock::AdvanceTo(wake);
            else
                queue.Wait(seen, -1);
        } else {
            queue.Wait(seen, std::isfinite(wake) ? wake : -1);
        }
        macsim::RunWatch::WaitEnds();
    }
}

void RunApplicationEventLoop()
{
    macsim::EventQueue& queue = macsim::EventQueue::Main();
    queue.ClearQuit();
    macsim::Script::StartFromEnvironment();
    EventRef activated = nullptr;
    CreateEvent(nullptr, kEventClassApplication, kEventAppActivated, 0, 0, &activated);
    queue.Post(activated, false);
    ReleaseEvent(activated);
    for (;;) {
        EventRef event = nullptr;
        OSStatus status = ReceiveNextEvent(0, nullptr, kEventDurationForever, true, &event);
        if (status == eventLoopQuitErr)
            break;
        if (status == noErr) {
            SendEventToEventTarget(event, GetEventDispatcherTarget());
            ReleaseEvent(event);
        }
    }
    queue.ClearQuit();
}

void QuitApplicationEventLoop() { macsim::EventQueue::Main().RequestQuit(); }

namespace macsim {
void ResetEventLoop() { EventQueue::Main().Clear(); }
}  // namespace macsim
