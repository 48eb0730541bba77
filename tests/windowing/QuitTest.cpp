/*
 * Tests how quitting is decided and what follows. QuitApplication asks the frame window when there
 * is one and otherwise the application. An agreement sets m_bQuitting and makes ReceiveNextEvent
 * report eventLoopQuitErr. The quit command and the quit Apple event pass the same check. An
 * open-documents event is only recorded until the run loop loads it, and Start calls the end hook
 * whether init succeeds or not.
 */
#include "AppTestSupport.h"

#include "AppleEvents.h"
#include "EventLoop.h"

namespace {

using namespace apptest;
using macsim::TestApi;

class QuitTest : public AppTest {};

TEST_F(QuitTest, QuitAsksTheFrameOrTheApplication)
{
    struct Case {
        const char* name;
        bool frame;
        bool canClose;
        bool quits;
    } cases[] = {
        {"frame refuses", true, false, false},
        {"frame agrees", true, true, true},
        {"no frame, application refuses", false, false, false},
        {"no frame, application agrees", false, true, true},
    };
    for (const Case& c : cases) {
        // SetUp and TearDown are called by hand, so each case starts from fresh state.
        SetUp();
        MakeApp();
        TestFrame frame;
        app->m_pFrameWnd = c.frame ? &frame : nullptr;
        app->canClose = c.canClose;
        EXPECT_EQ(app->QuitApplication(), noErr) << c.name;
        EXPECT_EQ(app->m_bQuitting != 0, c.quits) << c.name;
        EXPECT_EQ(frame.Closing(), c.frame && c.quits) << c.name;  // a refused quit clears it again
        EventRef event = nullptr;
        // A quit that went through makes the next receive return eventLoopQuitErr. A refused one
        // does not.
        EXPECT_EQ(ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &event) == eventLoopQuitErr, c.quits)
            << c.name;
        if (event)
            ReleaseEvent(event);
        // Cleared before frame goes out of scope, so the application keeps no pointer to it.
        app->m_pFrameWnd = nullptr;
        TearDown();
    }
}

TEST_F(QuitTest, QuitCommandAndQuitAppleEventAreRefusedWhenTheProgramCannotClose)
{
    MakeApp();
    app->canClose = false;
    // Called first so that the quit command and the Apple event reach the application. While
    // canClose is false, both are refused.
    app->InitMacApplication();
    EventRef command = nullptr;
    CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, 0, &command);
    HICommand quit{0, kHICommandQuit, {nullptr, 0}};
    SetEventParameter(command, kEventParamDirectObject, typeHICommand, sizeof quit, &quit);
    EXPECT_EQ(SendEventToEventTarget(command, GetApplicationEventTarget()), noErr);
    ReleaseEvent(command);
    macsim::PostAppleEvent(kCoreEventClass, kAEQuitApplication);
    TestApi::DispatchPending();
    EXPECT_EQ(app->m_bQuitting, 0);

    app->canClose = true;
    macsim::PostAppleEvent(kCoreEventClass, kAEQuitApplication);
    TestApi::DispatchPending();
    EXPECT_EQ(app->m_bQuitting, 1);
}

TEST_F(QuitTest, OpenDocumentIsLoadedByTheIdleLoop)
{
    MakeApp();
    app->InitMacApplication();
    app->m_bRunning = 1;
    wyntest::WriteFile("/Users/Shared/doc.txt", "x");
    macsim::PostAppleEvent(kCoreEventClass, kAEOpenDocuments, {"/Users/Shared/doc.txt"});
    TestApi::DispatchPending();  // recorded only
    EXPECT_TRUE(app->loaded.empty());
    // The run loop loads the recorded document. Its path comes back with backslashes.
    app->RunApplication();
    TestApi::DispatchPending();
    ASSERT_EQ(app->loaded.size(), 1u);
    EXPECT_EQ(app->loaded[0], u"\\Users\\Shared\\doc.txt");
}

TEST_F(QuitTest, StartRunsTheLoopUntilQuitAndEndsTheApplication)
{
    struct App : TestApp {
        using TestApp::TestApp;
        bool InitWYNInstance() override { return initOk; }
        void OnEndApplication() override { ++ended; }
        bool OnIdle(int count) override
        {
            bool more = TestApp::OnIdle(count);
            // Quits on the second idle call, count 1, so idleCounts ends as {0, 1} when init
            // succeeded.
            if (count == 1)
                QuitApplication();
            return more;
        }
        bool initOk = true;
        int ended = 0;
    };
    LayResourceSet(kBase, 0, {});
    for (bool ok : {true, false}) {
        App started("Wyn installer", "1.0", "Res", nullptr, false);
        started.initOk = ok;
        // Start returns 0 when InitWYNInstance succeeds and -1 when it fails. OnEndApplication
        // runs once either way.
        EXPECT_EQ(started.Start(nullptr, nullptr, nullptr, 0), ok ? 0 : -1);
        EXPECT_EQ(started.ended, 1);
        // The activation at launch armed the first idle burst.
        EXPECT_EQ(started.idleCounts, ok ? std::vector<int>({0, 1}) : std::vector<int>());
        // Resets the simulated system between runs and installs an exit handler that does nothing.
        TestApi::Reset();
        macsim::EventClock::Drive();
        macsim::SetExitHandler([] {});
    }
}

}  // namespace
