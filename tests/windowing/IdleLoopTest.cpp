#include "AppTestSupport.h"

#include "EventClock.h"
#include "EventLoop.h"
#include "Timers.h"
#include "WYNThread.h"

#include <stdexcept>
#include <thread>

namespace {

using namespace apptest;
using macsim::TestApi;

class IdleLoopTest : public AppTest {
protected:
    TestApp& Running()
    {
        MakeApp();
        app->m_bRunning = 1;
        return *app;
    }
};

TEST_F(IdleLoopTest, BurstRunsOnIdleZeroThenOneAndDeliversAtMostTwoNotifications)
{
    Running();
    RecordingWnd window;
    for (int id = 1; id <= 3; ++id)
        window.PostDelayedNotification(eMsgCommand, id, nullptr);
    app->RunApplication();
    TestApi::DispatchPending();
    EXPECT_EQ(app->idleCounts, (std::vector<int>{0, 1}));
    EXPECT_EQ(window.received.size(), 2u);
    EXPECT_EQ(macsim::EventLoopTimers::Count(), 0u);  // the one-shot timer removed itself
}

TEST_F(IdleLoopTest, IdleDoesNothingWhileBusyModalQuittingOrNotRunning)
{
    MakeApp();
    struct Case {
        const char* name;
        int WYNApplication::*flag;
        int value;
    } cases[] = {
        {"not running", &WYNApplication::m_bRunning, 0},
        {"modal", &WYNApplication::m_nModalState, 1},
        {"in event processing", &WYNApplication::m_bInEventProcessing, 1},
        {"quitting", &WYNApplication::m_bQuitting, 1},
    };
    for (const Case& c : cases) {
        app->m_bRunning = 1;
        app->m_nModalState = app->m_bInEventProcessing = app->m_bQuitting = 0;
        (*app).*c.flag = c.value;
        app->idleCounts.clear();
        app->RunApplication();
        TestApi::DispatchPending();
        EXPECT_TRUE(app->idleCounts.empty()) << c.name;
        EXPECT_EQ(macsim::EventLoopTimers::Count(), 0u) << c.name;
    }
}

TEST_F(IdleLoopTest, EventArrivingDuringTheBurstIsDispatchedInIt)
{
    Running();
    app->InitMacApplication();
    app->RunApplication();
    TestApi::SetApplicationActive(false);  // queued behind the idle timer
    TestApi::DispatchPending();
    EXPECT_EQ(app->m_bActive, 0);
    // The handler re-armed the idle loop while the burst was receiving: that timer fired
    // inside the burst and returned at once, so one burst ran and nothing stays armed.
    EXPECT_EQ(app->idleCounts, (std::vector<int>{0, 1}));
    EXPECT_EQ(macsim::EventLoopTimers::Count(), 0u);
}

TEST_F(IdleLoopTest, DelayedCallQueuedByADelayedCallRunsAtTheNextPass)
{
    Running();
    std::vector<std::string> log;
    app->DelayedCall([&] {
        log.push_back("first");
        app->DelayedCall([&] { log.push_back("second"); });
    });
    app->PerformDelayedCalls();
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    app->PerformDelayedCalls();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
}

TEST_F(IdleLoopTest, ThrowingDelayedCallDoesNotDropTheOthers)
{
    Running();
    std::vector<int> ran;
    app->DelayedCall([&] { ran.push_back(1); });
    app->DelayedCall([] { throw std::runtime_error("repaint failed"); });
    app->DelayedCall([&] { ran.push_back(3); });
    app->PerformDelayedCalls();
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_EQ(macsim::BeepCount(), 1);
}

TEST_F(IdleLoopTest, WorkerPostsWakeTheLoopWithoutAUserEvent)
{
    Running();
    RecordingWnd window;
    bool called = false;
    std::thread worker([&] {
        app->DelayedCall([&] { called = true; });
        window.PostDelayedNotification(eMsgChanged, 4, nullptr);
    });
    worker.join();
    // No user event comes; the worker's posts armed the idle loop once.
    EXPECT_EQ(macsim::EventLoopTimers::Count(), 1u);
    TestApi::DispatchPending();
    EXPECT_TRUE(called);
    ASSERT_EQ(window.received.size(), 1u);
    EXPECT_EQ(window.received[0].message, eMsgChanged);
}

// A modal dialog's loop waits in ReceiveNextEvent: a worker's post must end that wait at
// once, not at its timeout.
TEST_F(IdleLoopTest, WorkerPostEndsAWaitForEventsAtOnce)
{
    Running();
    app->m_nModalState = 1;  // the idle loop stands aside, as under a modal dialog
    std::thread worker([&] { app->DelayedCall([] {}); });
    worker.join();
    const EventTime before = macsim::EventClock::Now();
    EventRef event = nullptr;
    ASSERT_EQ(ReceiveNextEvent(0, nullptr, 0.1, true, &event), noErr);
    EXPECT_EQ(GetEventClass(event), WYNApplication::kEventClassWYNWake);
    EXPECT_EQ(macsim::EventClock::Now(), before);
    EXPECT_EQ(SendEventToEventTarget(event, GetEventDispatcherTarget()), eventNotHandledErr);
    ReleaseEvent(event);
    app->m_nModalState = 0;
}

TEST_F(IdleLoopTest, WorkerInvalidationReachesOnlyALiveWindow)
{
    Running();
    RecordingWnd live;
    auto gone = std::make_unique<RecordingWnd>();
    WYNRect rect(1, 2, 30, 40);
    std::thread worker([&] {
        live.InvalidateRect(&rect);
        gone->InvalidateRect(&rect);
    });
    worker.join();
    EXPECT_FALSE(live.NeedsUpdate());  // nothing happens on the worker
    gone.reset();
    app->PerformDelayedCalls();
    EXPECT_TRUE(live.NeedsUpdate());
    EXPECT_EQ(live.UpdateRect().right, 30);
}

TEST_F(IdleLoopTest, WindowTimerTicksUnlessBlockedAndArmsIdle)
{
    Running();
    RecordingWnd window;
    ASSERT_TRUE(window.SetTimer(3, 100));
    ASSERT_TRUE(window.SetTimer(3, 50));  // one timer, the second period
    EXPECT_EQ(app->m_aTimers.size(), 1u);

    bBlockTimers = 1;
    macsim::EventClock::Advance(0.05);
    TestApi::DispatchPending();
    EXPECT_TRUE(window.ticks.empty());
    EXPECT_TRUE(app->idleCounts.empty());

    bBlockTimers = 0;
    macsim::EventClock::Advance(0.05);
    TestApi::DispatchPending();  // the tick, which arms the idle loop...
    TestApi::DispatchPending();  // ...which runs on the loop's next pass
    EXPECT_EQ(window.ticks, (std::vector<UINT>{3}));  // OnTimer got 60003
    EXPECT_EQ(app->idleCounts, (std::vector<int>{0, 1}));

    EXPECT_TRUE(window.KillTimer(3));
    EXPECT_FALSE(window.KillTimer(3));
    EXPECT_TRUE(app->m_aTimers.empty());
}

}  // namespace
