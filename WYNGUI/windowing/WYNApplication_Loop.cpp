// The event loop, idle processing, the notification queue, delayed calls and window timers.
#include "WYNApplication.h"

#include "AppServices.h"
#include "CSingleLock.h"
#include "EventLoop.h"
#include "QuickDraw.h"
#include "WYNFont.h"
#include "WYNFrameWnd.h"
#include "WYNThread.h"
#include "WYNWnd.h"

#include <pthread.h>

// While nonzero, WindowTimerFired returns without calling the window's OnTimer.
// PumpWaitingUpdateMessages and FlushEventQueue set it for their whole run, so a timer that fires
// inside them does nothing.
int bBlockTimers = 0;
// When nonzero, a fired window timer does not arm the idle loop again afterwards.
int bDontRunIdleAfterTimer = 0;

int WYNApplication::Start(void*, void*, char*, int)
{
    // The && stops at the first failure, so InitInstance never runs when InitMacApplication fails.
    // OnEndApplication runs in both cases, and only a full success returns 0.
    // RunApplicationEventLoop blocks until QuitApplicationEventLoop is called.
    SetThreadPrio(pthread_self(), 15);
    bool ok = InitMacApplication() && InitInstance();
    if (ok) {
        InitCursor();
        m_bRunning = 1;
        RunApplicationEventLoop();
    }
    OnEndApplication();
    return ok ? 0 : -1;
}

bool WYNApplication::InitInstance()
{
    // The font with id 0 goes into the cache before the rest of the set-up, so GetFont(0) finds it
    // and does not create a second one.
    m_aFonts.push_back(new WYNFont(0));
    bool ok = InitWYNInstance();
    // The app is activated even when InitWYNInstance failed.
    ActivateApp(true);
    return ok;
}

bool WYNApplication::IsMainThread() const { return GetCurrentThreadId() == m_nMainThreadID; }

void WYNApplication::RunApplication()
{
    EventLoopTimerRef timer = nullptr;
    // A timer with zero delay and zero interval fires IdleLoop once on the main loop. IdleLoop
    // removes it as it starts, so the reference is not kept here.
    InstallEventLoopTimer(GetMainEventLoop(), 0, 0, NewEventLoopTimerUPP(IdleLoop), this, &timer);
}

// A worker's post would otherwise wait for the next user event: the idle loop is armed
// once until it runs.
void WYNApplication::WakeForWorker()
{
    // exchange returns the old value, so only the first post after IdleLoop cleared the flag arms
    // the loop. Posts from several workers in the meantime arm it once.
    if (m_bWokenForWorker.exchange(true))
        return;
    RunApplication();
    // A modal dialog's loop waits in ReceiveNextEvent, which a timer does not end: an event
    // nobody handles makes it return and run the dialog's idle processing now rather than
    // at its next timeout.
    EventRef wake = nullptr;
    if (CreateEvent(nullptr, kEventClassWYNWake, kEventWYNWake, 0, 0, &wake) == noErr) {
        PostEventToQueue(GetMainEventQueue(), wake, kEventPriorityStandard);
        ReleaseEvent(wake);
    }
}

void WYNApplication::IdleLoop(EventLoopTimerRef timer, void* userData)
{
    // The timer is removed first, so a zero-interval timer cannot fire again.
    RemoveEventLoopTimer(timer);
    auto* app = static_cast<WYNApplication*>(userData);
    // A timer armed for any object other than the current pWYNApplication does nothing.
    if (app != pWYNApplication)
        return;
    // The flag is cleared before the checks below, so a later worker post can arm the loop again
    // even when this run returns early.
    app->m_bWokenForWorker = false;
    // No idle work is done before start, while modal, during re-entrant event processing or while
    // quitting. The next RunApplication call tries again.
    if (!app->m_bRunning || app->m_nModalState || app->m_bInEventProcessing || app->m_bQuitting)
        return;
    // count is the number of idle passes in a row without an event. Each event resets it to 0, so
    // pass 0 (the control bar update) runs again after every event.
    for (int count = 0;;) {
        if (app->m_bDelayedLoad) {
            std::u16string path = app->m_sDelayedLoadPath;
            app->LoadFile(path.c_str(), false);
            app->m_bDelayedLoad = 0;
        }
        EventRef event = nullptr;
        app->m_bInEventProcessing = 1;
        // The wait is at most one microsecond; a timeout means the queue is empty. The flag makes
        // an IdleLoop entered from a timer during the wait return at once.
        OSStatus status = ReceiveNextEvent(0, nullptr, kEventDurationMicrosecond, true, &event);
        app->m_bInEventProcessing = 0;
        if (status == eventLoopTimedOutErr) {
            // The loop ends when OnIdle reports no more work.
            bool more = app->OnIdle(count);
            ++count;
            if (!more)
                return;
        } else {
            count = 0;
            // An error or a null event ends the loop.
            if (status != noErr || !event)
                return;
            app->m_bInEventProcessing = 1;
            SendEventToEventTarget(event, GetEventDispatcherTarget());
            ReleaseEvent(event);
            app->m_bInEventProcessing = 0;
        }
        // A quit asked for by a handler ends the loop before the next pass.
        if (app->m_bQuitting)
            return;
    }
}

bool WYNApplication::OnIdle(int count)
{
    // Every pass runs all delayed calls and delivers at most one queued notification.
    ProcessWindowMessage(nullptr);
    // Pass 0 updates the control bars and steps the threads, and always reports more work, so at
    // least one more pass follows.
    if (count == 0) {
        if (m_pFrameWnd)
            m_pFrameWnd->UpdateControlBars();
        OnIdleHighLevel(0);
        return true;
    }
    return OnIdleHighLevel(count);
}

bool WYNApplication::OnIdleHighLevel(int)
{
    // The static cursor persists across calls, so each call resumes the thread list where the last
    // one stopped. For threads A and B from the start, with A updating: true, cursor 1. Next call,
    // B idle: true, because it did not start at 0. Then a full idle round from 0 returns false.
    static size_t nCurrentThreadUpdated = 0;
    CSingleLock lock(&m_csThreads);
    lock.Lock();
    bool fromStart = nCurrentThreadUpdated == 0;
    // The list may have shrunk since the last call.
    if (nCurrentThreadUpdated >= m_aThreads.size())
        nCurrentThreadUpdated = 0;
    while (nCurrentThreadUpdated < m_aThreads.size()) {
        WYNThread* thread = m_aThreads[nCurrentThreadUpdated++];
        if (thread->UpdateThreadRect())
            return true;
    }
    nCurrentThreadUpdated = 0;
    return !fromStart;
}

bool WYNApplication::ProcessWindowMessage(WYNWnd* window)
{
    // Delayed calls run first, even when no notification is queued.
    PerformDelayedCalls();
    WYNMSG msg;
    {
        CSingleLock lock(&m_csQueue);
        lock.Lock();
        if (m_aMessages.IsEmpty())
            return false;
        int index = m_aMessages.Head();
        // With a window given, the first queued message for that window is taken; the messages
        // before it stay in place.
        if (window) {
            while (index < m_aMessages.GetSize() && m_aMessages[index].window != window)
                ++index;
            if (index >= m_aMessages.GetSize())
                return false;
        }
        msg = m_aMessages[index];
        m_aMessages.Erase(index);
    }
    // Notify runs after the lock is released, so a worker posting meanwhile does not wait for the
    // handler. A message whose window has lost its handle is dropped and still counts as
    // processed.
    if (msg.window->GetHWND())
        msg.window->Notify(msg.message, msg.id, msg.param);
    return true;
}

bool WYNApplication::PostDelayedNotification(WYNWnd* window, int message, int id, void* param)
{
    WYNMSG msg{window, message, id, param};
    {
        CSingleLock lock(&m_csQueue);
        lock.Lock();
        // A message equal to one still pending is not queued twice, and the call returns false.
        if (m_aMessages.HasPending(msg))
            return false;
        m_aMessages.Add(msg);
    }
    // The main thread's own idle loop picks up its posts; a worker must wake it.
    if (!IsMainThread())
        WakeForWorker();
    return true;
}

void WYNApplication::FlushWindowMessages(WYNWnd* window, int message, int id)
{
    CSingleLock lock(&m_csQueue);
    lock.Lock();
    m_aMessages.ErasePending([&](const WYNMSG& msg) {
        // -1 matches any message or id; the window must match exactly.
        return msg.window == window && (message == -1 || msg.message == message) && (id == -1 || msg.id == id);
    });
}

void WYNApplication::DelayedCall(DelayedFunction call)
{
    if (!call)
        return;
    {
        CSingleLock lock(&m_csQueue);
        lock.Lock();
        m_aDelayedCalls.push_back(std::move(call));
    }
    if (!IsMainThread())
        WakeForWorker();
}

void WYNApplication::PerformDelayedCalls()
{
    std::vector<DelayedFunction> calls;
    {
        CSingleLock lock(&m_csQueue);
        lock.Lock();
        // The swap takes the whole batch under the lock and runs it outside. A call that queues
        // another lands in the next batch, not this loop.
        calls.swap(m_aDelayedCalls);
    }
    // A call that throws costs only itself: the ones taken with it still run (a lost
    // repaint would leave a window stale), and the failure is signalled as a failed
    // message dispatch is.
    for (DelayedFunction& call : calls) {
        try {
            call();
        } catch (...) {
            SysBeep(1);
        }
    }
}

void WYNApplication::PumpWaitingMessages()
{
    m_bInEventProcessing = 1;
    // Only events already queued are dispatched; it never waits.
    while (GetNumEventsInQueue(GetCurrentEventQueue()) > 0) {
        EventRef event = nullptr;
        if (ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &event) != noErr || !event)
            break;
        SendEventToEventTarget(event, GetEventDispatcherTarget());
        ReleaseEvent(event);
    }
    m_bInEventProcessing = 0;
}

void WYNApplication::PumpWaitingUpdateMessages()
{
    m_bInEventProcessing = 1;
    bBlockTimers = 1;
    const EventTypeSpec update = {kEventClassWindow, kEventWindowUpdate};
    EventRef event = nullptr;
    // Only window update events are removed; all other events stay queued.
    while (ReceiveNextEvent(1, &update, kEventDurationNoWait, true, &event) == noErr && event) {
        SendEventToEventTarget(event, GetEventDispatcherTarget());
        ReleaseEvent(event);
        event = nullptr;
    }
    bBlockTimers = 0;
    m_bInEventProcessing = 0;
}

void WYNApplication::FlushEventQueue()
{
    m_bInEventProcessing = 1;
    bBlockTimers = 1;
    // The count is taken once, so at most that many events are removed. They are released without
    // dispatch.
    for (UInt32 n = GetNumEventsInQueue(GetCurrentEventQueue()); n > 0; --n) {
        EventRef event = nullptr;
        if (ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &event) != noErr || !event)
            break;
        ReleaseEvent(event);
    }
    bBlockTimers = 0;
    m_bInEventProcessing = 0;
}

int WYNApplication::QuitApplication()
{
    if (m_pFrameWnd) {
        // m_bClosing is set while CanClose is asked and cleared again if it refuses. The result is
        // noErr either way.
        m_pFrameWnd->m_bClosing = 1;
        if (!m_pFrameWnd->CanClose()) {
            m_pFrameWnd->m_bClosing = 0;
            return noErr;
        }
    } else if (!CanClose()) {
        return noErr;
    }
    // m_bQuitting stops IdleLoop before the event loop returns.
    m_bQuitting = 1;
    QuitApplicationEventLoop();
    return noErr;
}

void WYNApplication::DelayedLoadFile(const WCHAR* path)
{
    // A null path counts as empty, and the path is cut to kPathSize - 1 units. The file is only
    // loaded by IdleLoop on a later run; nothing arms it here.
    std::u16string text = path ? path : u"";
    m_sDelayedLoadPath = text.substr(0, kPathSize - 1);
    m_bDelayedLoad = 1;
}

void WYNApplication::WindowTimerFired(sMacTimer* timer)
{
    if (bBlockTimers)
        return;
    timer->window->OnTimer(UINT(timer->id));
    if (!bDontRunIdleAfterTimer && pWYNApplication)
        pWYNApplication->RunApplication();
}

void WYNApplication::UpdateWindow()
{
    if (m_pFrameWnd)
        m_pFrameWnd->UpdateWindow();
}
