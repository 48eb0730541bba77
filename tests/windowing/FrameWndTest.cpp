/*
 * Tests how a frame window routes menu commands, creates its system window, reacts to close,
 * collapse, expand and minimum-size events, and carries its child windows when it moves. SetUp
 * replaces the application with RoutingApp, which logs every command that reaches it, so each case
 * can see what fell through the child and the frame. Window events are built as Carbon events and
 * sent to the frame window's own event target.
 */
#include "WindowTestSupport.h"

namespace {

using namespace wndtest;
using apptest::TestFrame;

class RoutingApp : public apptest::TestApp {
public:
    using TestApp::TestApp;
    // Logs the message and ID as "message:id" and answers 1 only for ID 300. That is why "what the
    // child lacks" still gets answer 1, from the application.
    int OnWYNCommand(int message, int id, void*) override
    {
        seen.push_back(std::to_string(message) + ":" + std::to_string(id));
        return id == 300;
    }
    std::vector<std::string> seen;
};

class ChildView : public WYNWnd {
    DECLARE_WYN_MESSAGE_MAP()
public:
    ChildView() : WYNWnd(nullptr, -1) {}
    void OnOpen() { ++opened; }
    int opened = 0;
};
// The child handles menu command 100 through OnOpen, which counts calls.
BEGIN_WYN_MESSAGE_MAP(ChildView, WYNWnd)
    ON_WYN_MESSAGE(eMsgMenuCommand, 100, OnOpen)
END_WYN_MESSAGE_MAP()

// A frame with a map of its own takes its commands itself.
class OwnMapFrame : public WYNFrameWnd {
    DECLARE_WYN_MESSAGE_MAP()
public:
    OwnMapFrame() : WYNFrameWnd(WYNSize(800, 600)) {}
    void OnSave() { ++saved; }
    int saved = 0;
};
BEGIN_WYN_MESSAGE_MAP(OwnMapFrame, WYNFrameWnd)
    ON_WYN_MESSAGE(eMsgMenuCommand, 200, OnSave)
END_WYN_MESSAGE_MAP()

class FrameWndTest : public WindowTest {
protected:
    void SetUp() override
    {
        // Calls AppTest's SetUp directly, then lays a resource set holding string 1 before
        // RoutingApp is built on it.
        apptest::AppTest::SetUp();
        apptest::LayResourceSet(kBase, 0, {{1, u"Hello"}});
        routing = new RoutingApp("Wyn installer", "1.0", "Res", nullptr, false);
        // app owns the application; routing stays as a typed pointer so tests can read seen and
        // set canClose.
        app.reset(routing);
    }
    static void SendWindowEvent(WYNWnd& window, EventKind kind)
    {
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassWindow, kind, 0, 0, &event);
        WindowRef carbon = window.GetHWND();
        // The frame's window goes in as the direct object of the event.
        SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof carbon, &carbon);
        SendEventToEventTarget(event, GetWindowEventTarget(carbon));
        ReleaseEvent(event);
    }
    RoutingApp* routing = nullptr;
};

TEST_F(FrameWndTest, CommandsGoToTheChildThenTheApplication)
{
    TestFrame frame;
    ASSERT_TRUE(frame.Create(nullptr, 0, WYNFrameWnd::rectDefault));
    ChildView view;
    struct Case {
        const char* name;
        bool withChild;
        int id;
        bool execute;
        int answer;
        int opened;
        std::vector<std::string> atApplication;
    } cases[] = {
        {"the child's command", true, 100, true, 1, 1, {}},
        {"the child is only asked", true, 100, false, 1, 0, {}},
        {"what the child lacks", true, 300, true, 1, 0, {"2:300"}},
        {"no child", false, 100, true, 0, 0, {"2:100"}},
        {"a query reaches no catch-all", false, 100, false, 0, 0, {}},
    };
    for (const Case& c : cases) {
        // One frame and one view serve every case, so the child, the open count and the log are
        // reset each time. In the expected strings, the "2:" prefix is eMsgMenuCommand.
        frame.SetChild(c.withChild ? &view : nullptr);
        view.opened = 0;
        routing->seen.clear();
        // With execute false the child only answers: 1 without OnOpen running. With no child, a
        // query returns 0 and never reaches the application.
        EXPECT_EQ(frame.ProcessWYNMessage(eMsgMenuCommand, c.id, nullptr, c.execute), c.answer) << c.name;
        EXPECT_EQ(view.opened, c.opened) << c.name;
        EXPECT_EQ(routing->seen, c.atApplication) << c.name;
    }
    OwnMapFrame own;
    own.SetChild(&view);
    EXPECT_EQ(own.ProcessWYNMessage(eMsgMenuCommand, 200, nullptr, true), 1);
    EXPECT_EQ(own.saved, 1);
}

TEST_F(FrameWndTest, CreateMakesATitledDocumentWindowBelowTheMenuBar)
{
    TestFrame frame;
    ASSERT_TRUE(frame.Create(nullptr, WYNWnd::kStyleVisible, WYNRect(0, 0, 640, 480)));
    auto info = macsim::TestApi::Windows();
    ASSERT_FALSE(info.empty());
    EXPECT_EQ(info.front().window, frame.GetHWND());
    EXPECT_EQ(info.front().title, "MainFrame");
    EXPECT_EQ(info.front().windowClass, kDocumentWindowClass);
    // The window's top sits at twice the menu bar height.
    EXPECT_EQ(info.front().bounds.top, 2 * GetMBarHeight());
    EXPECT_TRUE(info.front().hilited);
    EXPECT_TRUE(frame.IsActive());
}

TEST_F(FrameWndTest, ClosingQuitsOnlyWhenTheApplicationAllows)
{
    TestFrame frame;
    frame.Create(nullptr, WYNWnd::kStyleVisible, WYNFrameWnd::rectDefault);
    // False runs first because m_bQuitting is not cleared between passes; a true pass first would
    // mask the refusal.
    for (bool allowed : {false, true}) {
        routing->canClose = allowed;
        SendWindowEvent(frame, kEventWindowClose);
        EXPECT_EQ(app->m_bQuitting != 0, allowed);
    }
}

TEST_F(FrameWndTest, CollapsingHidesThePalettesAndExpandingShowsThoseStillThere)
{
    TestFrame frame;
    frame.Create(nullptr, WYNWnd::kStyleVisible, WYNFrameWnd::rectDefault);
    // Set for the collapse and expand events, then cleared at the end so the application keeps no
    // pointer to this stack frame.
    app->m_pFrameWnd = &frame;
    TraceWnd kept, hiddenBefore;
    // Deleted while collapsed, so expanding must skip a palette that no longer exists.
    auto* gone = new TraceWnd;
    kept.Create(nullptr, nullptr, WYNWnd::kStyleVisible, kTopRect);
    gone->Create(nullptr, nullptr, WYNWnd::kStyleVisible, WYNRect(400, 100, 500, 200));
    // Hidden before the collapse, so expanding must leave it hidden.
    hiddenBefore.Create(nullptr, nullptr, 0, WYNRect(600, 100, 700, 200));
    SendWindowEvent(frame, kEventWindowCollapse);
    EXPECT_FALSE(kept.IsWindowVisible());
    EXPECT_FALSE(gone->IsWindowVisible());
    EXPECT_TRUE(IsWindowCollapsed(frame.GetHWND()));
    delete gone;
    SendWindowEvent(frame, kEventWindowExpanded);
    EXPECT_TRUE(kept.IsWindowVisible());
    // Both the wrapper's flag and the system window must be visible again.
    EXPECT_TRUE(IsWindowVisible(kept.GetHWND()));
    EXPECT_FALSE(hiddenBefore.IsWindowVisible());
    app->m_pFrameWnd = nullptr;
}

TEST_F(FrameWndTest, TheMinimumSizeAnswersTheSystemsQuestion)
{
    TestFrame frame;
    frame.Create(nullptr, 0, WYNFrameWnd::rectDefault);
    frame.SetMinWindowSize(WYNSize(300, 200));
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassWindow, kEventWindowGetMinimumSize, 0, 0, &event);
    SendEventToEventTarget(event, GetWindowEventTarget(frame.GetHWND()));
    Point minimum{0, 0};
    // The answer comes back as a QuickDraw point, with h as the minimum width and v as the minimum
    // height.
    GetEventParameter(event, kEventParamDimensions, typeQDPoint, nullptr, sizeof minimum, nullptr, &minimum);
    ReleaseEvent(event);
    EXPECT_EQ(minimum.h, 300);
    EXPECT_EQ(minimum.v, 200);
}

TEST_F(FrameWndTest, MovingTheFrameCarriesItsChildWindows)
{
    TestFrame frame;
    frame.Create(nullptr, 0, WYNRect(0, 100, 400, 400));
    TraceWnd child(&frame);
    child.Create(nullptr, nullptr, WYNWnd::kStyleChild, WYNRect(10, 10, 50, 50));
    // Moves the system window directly. The child keeps its offset, so (10,10,50,50) becomes
    // (60,160,100,200).
    MoveWindow(frame.GetHWND(), 50, 150, false);  // the user drags it
    WYNRect rect;
    frame.GetWindowRect(&rect);
    EXPECT_EQ(rect, WYNRect(50, 150, 450, 450));
    child.GetWindowRect(&rect);
    EXPECT_EQ(rect, WYNRect(60, 160, 100, 200));
    // Moves the frame to (100,200) and sizes it to 500 x 300. The child shifts by the same
    // (+50,+50) and keeps its 40 x 40 size.
    frame.SetWindowPos(nullptr, 100, 200, 500, 300, 0);  // the program moves and sizes it
    frame.GetWindowRect(&rect);
    EXPECT_EQ(rect, WYNRect(100, 200, 600, 500));
    child.GetWindowRect(&rect);
    EXPECT_EQ(rect, WYNRect(110, 210, 150, 250));
}

}  // namespace
