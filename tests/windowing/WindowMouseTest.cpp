/*
 * Checks how the framework turns injected Carbon mouse and tablet events into handler calls on
 * TraceWnd windows, by comparing each window's trace with an expected list of lines. The fixture
 * makes one visible top-level window at kTopRect before each test and pumps, so creation events
 * are handled before any input. Screen points passed through At are 100 larger on each axis than
 * the client points in the traces. Table-driven tests advance the clock between cases so an
 * earlier click cannot pair with a later one, and tests that set the application's modal or pop-up
 * fields clear them again.
 */
#include "WindowTestSupport.h"

#include "TabletEvents.h"

namespace {

using namespace wndtest;
using macsim::TestApi;

// Fixture whose window exists and has had its queued events dispatched before each test body runs.
class WindowMouseTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // At (100, 100) sized 200 x 150, so screen (150, 150) lands at client (50, 50).
        window.Create(nullptr, nullptr, WYNWnd::kStyleVisible, kTopRect);
        Pump();
    }
    TraceWnd window;
};

TEST_F(WindowMouseTest, DoubleClicksNeedTheSystemTimeAndFourPixels)
{
    struct Case {
        const char* name;
        // Thirty ticks at sixty per second is half a second, so the 0.1 cases pair and the 0.5
        // case does not.
        double gap;  // seconds between the clicks; the double-click time is 30 ticks
        int dx, dy;
        std::vector<std::string> seen;
    } cases[] = {
        {"quick and close", 0.1, 0, 0, {"ldown 50,50", "lup 50,50", "dbl 50,50", "lup 50,50"}},
        {"four pixels away", 0.1, 4, -4, {"ldown 50,50", "lup 50,50", "dbl 54,46", "lup 54,46"}},
        {"five pixels away", 0.1, 5, 0, {"ldown 50,50", "lup 50,50", "ldown 55,50", "lup 55,50"}},
        {"five pixels down", 0.1, 0, 5, {"ldown 50,50", "lup 50,50", "ldown 50,55", "lup 50,55"}},
        {"too slow", 0.5, 0, 0, {"ldown 50,50", "lup 50,50", "ldown 50,50", "lup 50,50"}},
    };
    for (const Case& c : cases) {
        // Five seconds is far past the double-click time, so the first click of this case cannot
        // pair with the last click of the case before.
        Advance(5);  // forget earlier clicks
        window.trace.clear();
        TestApi::Click(At(150, 150));
        Pump();
        macsim::EventClock::Advance(c.gap);
        TestApi::Click(At(150 + c.dx, 150 + c.dy));
        Pump();
        EXPECT_EQ(window.trace, c.seen) << c.name;
    }
}

TEST_F(WindowMouseTest, AThirdClickAfterADoubleClickIsSingle)
{
    // Three clicks 0.1 s apart: the second pairs with the first, and the third, though just as
    // quick, starts a new single click rather than pairing with the second.
    for (int i = 0; i < 3; ++i) {
        TestApi::Click(At(120, 130));
        Pump();
        macsim::EventClock::Advance(0.1);
    }
    EXPECT_EQ(window.trace, (std::vector<std::string>{"ldown 20,30", "lup 20,30", "dbl 20,30", "lup 20,30",
                                                      "ldown 20,30", "lup 20,30"}));
}

TEST_F(WindowMouseTest, ControlClickAndTheSecondButtonAreRightClicks)
{
    struct Case {
        const char* name;
        UInt32 modifiers;
        EventMouseButton button;
        std::vector<std::string> seen;
    } cases[] = {
        {"control-click", controlKey, kEventMouseButtonPrimary, {"rdown 10,10", "rup 10,10"}},
        {"second button", 0, kEventMouseButtonSecondary, {"rdown 10,10", "rup 10,10"}},
        {"shift-click", shiftKey, kEventMouseButtonPrimary, {"ldown 10,10 f4", "lup 10,10 f4"}},
        {"command-option-click", cmdKey | optionKey, kEventMouseButtonPrimary, {"ldown 10,10 f40", "lup 10,10 f40"}},
        {"third button", 0, kEventMouseButtonTertiary, {"lup 10,10"}},
    };
    for (const Case& c : cases) {
        Advance(5);
        window.trace.clear();
        TestApi::Click(At(110, 110), c.modifiers, c.button);
        Pump();
        EXPECT_EQ(window.trace, c.seen) << c.name;
    }
}

TEST_F(WindowMouseTest, DragsCarryTheirButton)
{
    // Moves are logged only here; other tests leave logMoves off so their traces hold presses
    // alone.
    window.logMoves = true;
    // The control-drag keeps reporting as a right button through the move and release, and its
    // move carries flag 2; the plain drag's move carries flag 1.
    TestApi::MouseDown(At(110, 110), controlKey);
    TestApi::MouseMove(At(112, 110), controlKey);
    TestApi::MouseUp(At(112, 110), controlKey);
    TestApi::MouseDown(At(110, 110));
    TestApi::MouseMove(At(113, 111));
    TestApi::MouseUp(At(113, 111));
    Pump();
    EXPECT_EQ(window.trace, (std::vector<std::string>{"rdown 10,10", "move 12,10 f2", "rup 12,10", "ldown 10,10",
                                                      "move 13,11 f1", "lup 13,11"}));
}

TEST_F(WindowMouseTest, PressesGoToTheDeepestVisibleChildUnlessAWindowHasTheCapture)
{
    // Child at client (10, 10) of the window, grandchild at (50, 50) of the child; hidden covers
    // most of the window but has no visible style.
    TraceWnd child(&window), grandchild(&child), hidden(&window);
    child.Create(nullptr, nullptr, WYNWnd::kStyleChild | WYNWnd::kStyleVisible, WYNRect(10, 10, 110, 110));
    grandchild.Create(nullptr, nullptr, WYNWnd::kStyleChild | WYNWnd::kStyleVisible, WYNRect(50, 50, 90, 90));
    hidden.Create(nullptr, nullptr, WYNWnd::kStyleChild, WYNRect(0, 0, 200, 150));
    // Screen (170, 170) is window client (70, 70), child client (60, 60), grandchild client (10,
    // 10).
    TestApi::Click(At(170, 170));  // inside the grandchild
    TestApi::Click(At(115, 115));  // the child only
    // One second is past the double-click time, so the third click is not taken as a double click
    // of the second.
    Advance(1);
    // Client (150, 100) lies outside the child, which ends at 110 on the x axis, and the hidden
    // child is skipped, so the window itself receives it.
    TestApi::Click(At(250, 200));  // the window itself
    Pump();
    EXPECT_EQ(grandchild.trace, (std::vector<std::string>{"ldown 10,10", "lup 10,10"}));
    EXPECT_EQ(child.trace, (std::vector<std::string>{"ldown 5,5", "lup 5,5"}));
    EXPECT_EQ(window.trace, (std::vector<std::string>{"ldown 150,100", "lup 150,100"}));
    EXPECT_TRUE(hidden.trace.empty());

    // With the capture held, the same press that reached the grandchild above goes to the child in
    // child coordinates (60, 60), and the grandchild's trace stays at two lines.
    child.SetCapture();
    Advance(1);
    TestApi::Click(At(170, 170));
    Pump();
    EXPECT_EQ(child.trace.back(), "lup 60,60");
    EXPECT_EQ(grandchild.trace.size(), 2u);
    // A click does not release the capture.
    EXPECT_EQ(WYNWnd::GetCapture(), &child);
}

TEST_F(WindowMouseTest, AnOpenPopUpListTakesTheMouseWhereverItIs)
{
    TraceWnd list;
    list.Create(nullptr, nullptr, WYNWnd::kStyleVisible, WYNRect(400, 100, 500, 200));
    // Setting the open pop-up by hand routes the press to the list even though it lands on the
    // other window; the field is cleared right after so later tests are unaffected.
    app->m_pOpenPopup = &list;
    TestApi::Click(At(150, 150));
    Pump();
    app->m_pOpenPopup = nullptr;
    EXPECT_TRUE(window.trace.empty());
    // Screen (150, 150) relative to the list's origin (400, 100) gives (-250, 50).
    EXPECT_EQ(list.trace, (std::vector<std::string>{"ldown -250,50", "lup -250,50"}));
}

TEST_F(WindowMouseTest, TabletEventsTellThePointerKindAndPressure)
{
    // Exposes the tablet notifications and the protected pressure field so the test can read what
    // the framework stored.
    struct Pen : TraceWnd {
        void OnTabletCursorChange(int kind) override { kinds.push_back(kind); }
        float Pressure() const { return m_fPenPressure; }
        std::vector<int> kinds;
    } pen;
    pen.Create(nullptr, nullptr, WYNWnd::kStyleVisible, WYNRect(400, 100, 500, 200));
    // Builds a Carbon tablet event holding one proximity or point record and sends it straight to
    // the pen window's event target.
    auto send = [&](const void* record, bool proximity) {
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassTablet, proximity ? kEventTabletProximity : kEventTabletPoint, 0, 0, &event);
        if (proximity)
            SetEventParameter(event, kEventParamTabletProximityRec, typeTabletProximityRec,
                              sizeof(TabletProximityRec), record);
        else
            SetEventParameter(event, kEventParamTabletPointRec, typeTabletPointRec, sizeof(TabletPointRec), record);
        SendEventToEventTarget(event, GetWindowEventTarget(pen.GetHWND()));
        ReleaseEvent(event);
    };
    // Five proximity records produce three cursor-change notifications, so not every record leads
    // to a call.
    for (UInt8 type : {1, 1, 3, 2, 0}) {  // pen, pen again, eraser, puck, unknown
        TabletProximityRec proximity{};
        proximity.pointerType = type;
        send(&proximity, true);
    }
    EXPECT_EQ(pen.kinds, (std::vector<int>{1, 2, 0}));
    TabletPointRec point{};
    // 32767 out of 65535 is expected to come back as a pressure near 0.5.
    point.pressure = 65535 / 2;
    send(&point, false);
    EXPECT_NEAR(pen.Pressure(), 0.5f, 0.001f);
}

TEST_F(WindowMouseTest, WhileAModalDialogRunsOtherWindowsOnlyComeForward)
{
    TraceWnd modal;
    modal.Create(nullptr, nullptr, WYNWnd::kStyleVisible, WYNRect(400, 100, 600, 300));
    // Marks a modal dialog as running so clicks on other windows are held back from their
    // handlers.
    app->m_nModalState = 1;
    app->m_pModalWnd = &modal;
    // Counts front-process requests before the click, so the check below sees exactly one new
    // request.
    int fronted = macsim::FrontProcessRequests();
    TestApi::Click(At(150, 150));
    Pump();
    EXPECT_TRUE(window.trace.empty());
    EXPECT_EQ(macsim::FrontProcessRequests(), fronted + 1);
    // The click only brings the window forward; its handlers get nothing.
    EXPECT_EQ(FrontWindow(), window.GetHWND());  // selected, nothing more

    // With the capture, the press goes to the modal window even over another window, in its own
    // coordinates: (150 - 400, 150 - 100).
    modal.SetCapture();  // a modal dialog holding the mouse gets it wherever it goes
    TestApi::Click(At(150, 150));
    Pump();
    EXPECT_TRUE(window.trace.empty());
    EXPECT_EQ(modal.trace, (std::vector<std::string>{"ldown -250,50", "lup -250,50"}));
    // Clears the modal state so the application fixture is left as it was found.
    app->m_nModalState = 0;
    app->m_pModalWnd = nullptr;
}

}  // namespace
