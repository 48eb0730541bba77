/*
 * Checks how framework windows keep their size, visibility, stacking, activation and focus in step
 * with the Carbon windows behind them. Each test builds its own TraceWnd windows on the plain
 * WindowTest fixture and compares framework queries with Carbon queries such as GetWindowBounds,
 * IsWindowVisible and FrontWindow. Several tables run their cases in order against one window, so
 * each case starts from the state the previous one left. Tests that set the application's modal
 * fields clear them at the end.
 */
#include "WindowTestSupport.h"

namespace {

using namespace wndtest;
using macsim::TestApi;

using WindowPlacementTest = WindowTest;

// Each case gives a starting size and a minimum; SetMinWindowSize returns 1 only when it had to
// grow the window, and only the axis below its minimum changes, for example 500 x 50 with minimum
// 100 x 100 becomes 500 x 100.
TEST_F(WindowPlacementTest, MinimumSizeRaisesEachAxisOnItsOwn)
{
    struct Case {
        int width, height, minWidth, minHeight;
        int grew;
        int expectedWidth, expectedHeight;
    } cases[] = {
        {500, 50, 100, 100, 1, 500, 100},
        {50, 500, 100, 100, 1, 100, 500},
        {50, 50, 100, 100, 1, 100, 100},
        {100, 100, 100, 100, 0, 100, 100},
        {300, 200, 100, 100, 0, 300, 200},
    };
    for (const Case& c : cases) {
        TraceWnd window;
        // Created without the visible style at (100, 100), so the expected rectangle keeps that
        // origin.
        window.Create(nullptr, nullptr, 0, WYNRect(100, 100, 100 + c.width, 100 + c.height));
        EXPECT_EQ(window.SetMinWindowSize(WYNSize(c.minWidth, c.minHeight)), c.grew) << c.width << "x" << c.height;
        WYNRect rect;
        window.GetWindowRect(&rect);
        EXPECT_EQ(rect, WYNRect(100, 100, 100 + c.expectedWidth, 100 + c.expectedHeight)) << c.width << "x" << c.height;
        Rect carbon;
        // The Carbon content bounds must carry the same new size, not only the framework's
        // rectangle.
        GetWindowBounds(window.GetHWND(), kWindowContentRgn, &carbon);
        EXPECT_EQ(carbon.right - carbon.left, c.expectedWidth);
        EXPECT_EQ(carbon.bottom - carbon.top, c.expectedHeight);
    }
}

TEST_F(WindowPlacementTest, ShowCommandsActOnTheCarbonWindow)
{
    TraceWnd window;
    window.Create(nullptr, nullptr, 0, kTopRect);
    WindowRef carbon = window.GetHWND();
    // Cases run in sequence on one window: wasVisible is what ShowWindow returns for the state
    // before the call, and shown and collapsed are the Carbon state after it.
    struct Case {
        int command;
        int wasVisible;
        bool shown, collapsed;
    } cases[] = {
        {5, 0, true, false}, {6, 1, true, true},  {3, 1, true, false}, {0, 1, false, false},
        {4, 0, true, false}, {0, 1, false, false}, {8, 0, true, false}, {1, 1, true, false},
        {2, 1, true, false},  // no action besides the flag
    };
    for (const Case& c : cases) {
        EXPECT_EQ(window.ShowWindow(c.command), c.wasVisible) << c.command;
        EXPECT_EQ(bool(IsWindowVisible(carbon)), c.shown) << c.command;
        EXPECT_EQ(bool(IsWindowCollapsed(carbon)), c.collapsed) << c.command;
        EXPECT_EQ(window.IsWindowMinimized(), c.collapsed) << c.command;
    }
}

TEST_F(WindowPlacementTest, MovingAWindowCarriesItsChildrenAndFlagsShowWithoutTheVisibleFlag)
{
    TraceWnd window, child(&window);
    window.Create(nullptr, nullptr, 0, kTopRect);
    child.Create(nullptr, nullptr, WYNWnd::kStyleChild, WYNRect(10, 20, 60, 70));
    // kShow makes the Carbon window visible but leaves the framework's visible style unset, which
    // the two checks below tell apart.
    window.SetWindowPos(nullptr, 300, 200, 0, 0, WYNWnd::kNoSize | WYNWnd::kShow);
    WYNRect rect;
    child.GetWindowRect(&rect);
    // The child's screen rectangle moves with its parent: (10, 20) inside a window now at (300,
    // 200) gives (310, 220), and the size stays 50 x 50.
    EXPECT_EQ(rect, WYNRect(310, 220, 360, 270));
    window.GetWindowRect(&rect);
    // kNoSize keeps the 200 x 150 size from kTopRect.
    EXPECT_EQ(rect, WYNRect(300, 200, 500, 350));
    EXPECT_TRUE(IsWindowVisible(window.GetHWND()));
    EXPECT_FALSE(window.IsWindowVisible());
    WYNPoint p(5, 5);
    child.ClientToScreen(&p);
    // Client point (5, 5) of the child at screen (310, 220) maps to (315, 225).
    EXPECT_EQ(p, WYNPoint(315, 225));
    window.SetWindowPos(nullptr, 0, 0, 0, 0, WYNWnd::kNoSize | WYNWnd::kNoMove | WYNWnd::kHide);
    EXPECT_FALSE(IsWindowVisible(window.GetHWND()));
}

TEST_F(WindowPlacementTest, ActivatingAChildActivatesItsTopLevelAndDeactivatesTheLast)
{
    TraceWnd first, second, child(&second);
    first.Create(nullptr, nullptr, WYNWnd::kStyleVisible, kTopRect);
    second.Create(nullptr, nullptr, WYNWnd::kStyleVisible, WYNRect(400, 100, 600, 300));
    child.Create(nullptr, nullptr, WYNWnd::kStyleChild | WYNWnd::kStyleVisible, WYNRect(0, 0, 50, 50));
    first.Activate(true);
    EXPECT_TRUE(first.IsActive());
    EXPECT_FALSE(second.IsActive());
    // Activating a child activates its top-level window, highlights that window in Carbon, brings
    // it to the front and takes activation and highlighting from the previously active window.
    child.Activate(true);
    EXPECT_TRUE(child.IsActive());
    EXPECT_TRUE(second.IsActive());
    EXPECT_TRUE(IsWindowHilited(second.GetHWND()));
    EXPECT_FALSE(first.IsActive());
    EXPECT_FALSE(IsWindowHilited(first.GetHWND()));
    // The application's active window is the top-level, not the child that was activated.
    EXPECT_EQ(app->m_pActiveWnd, &second);
    EXPECT_EQ(FrontWindow(), second.GetHWND());
}

TEST_F(WindowPlacementTest, BringingToTopRaisesOwnedWindowsWithTheirOwner)
{
    // owned takes owner as its parent without the child style, so it is a separate top-level
    // window owned by owner; other is made last and starts in front.
    TraceWnd owner, other, owned(&owner);
    owner.Create(nullptr, nullptr, WYNWnd::kStyleVisible, kTopRect);
    owned.Create(nullptr, nullptr, WYNWnd::kStyleVisible, WYNRect(120, 120, 180, 180));
    other.Create(nullptr, nullptr, WYNWnd::kStyleVisible, WYNRect(140, 100, 400, 400));
    EXPECT_EQ(FrontWindow(), other.GetHWND());
    owner.BringWindowToTop();
    // Raising the owner puts its owned window in front of it.
    EXPECT_EQ(FrontWindow(), owned.GetHWND());
    // (150, 150) is inside owned; (110, 110) is left of other, which starts at x 140, so only
    // owner is there; (350, 350) is only inside other.
    EXPECT_EQ(owner.WindowFromPoint(WYNPoint(150, 150)), &owned);
    EXPECT_EQ(owner.WindowFromPoint(WYNPoint(110, 110)), &owner);
    EXPECT_EQ(owner.WindowFromPoint(WYNPoint(350, 350)), &other);
}

TEST_F(WindowPlacementTest, FocusGoesToTheTopLevelWindowAndTheLoserHearsIt)
{
    TraceWnd first, second, child(&second);
    first.Create(nullptr, nullptr, 0, kTopRect);
    second.Create(nullptr, nullptr, 0, WYNRect(400, 100, 600, 300));
    child.Create(nullptr, nullptr, WYNWnd::kStyleChild, WYNRect(0, 0, 50, 50));
    WYNWnd::SetFocus(&first);
    // Focus set on a child goes to its top-level window, and the window that had focus is told
    // through its kill-focus handler.
    child.SetFocus();
    EXPECT_EQ(first.GetFocus(), &second);
    EXPECT_EQ(first.trace, (std::vector<std::string>{"killfocus"}));
    // A window marked as closing gets no kill-focus call when it loses focus.
    second.m_bClosing = 1;  // a closing window is not told
    WYNWnd::SetFocus(&first);
    EXPECT_TRUE(second.trace.empty());
    WYNWnd::SetFocus(nullptr);
    EXPECT_EQ(first.GetFocus(), nullptr);
    // Clearing focus from first sends it a second kill-focus.
    EXPECT_EQ(first.trace.size(), 2u);
}

TEST_F(WindowPlacementTest, WhileAModalDialogRunsOnlyItsWindowsAreFoundUnderAPoint)
{
    TraceWnd window, modal;
    window.Create(nullptr, nullptr, WYNWnd::kStyleVisible, kTopRect);
    modal.Create(nullptr, nullptr, WYNWnd::kStyleVisible, WYNRect(400, 100, 600, 300));
    app->m_nModalState = 1;
    app->m_pModalWnd = &modal;
    // Created while the modal state is set, so its modal owner is the dialog.
    TraceWnd owned(&modal);  // made while the dialog runs: the dialog owns it
    owned.Create(nullptr, nullptr, 0, WYNRect(700, 100, 800, 200));
    EXPECT_EQ(owned.GetModalOwner(), &modal);
    // With the dialog running the point still finds the ordinary window at (150, 150).
    EXPECT_EQ(window.WindowFromPoint(WYNPoint(150, 150)), &window);  // Carbon finds it in front
    window.ShowWindow(5);
    owned.ShowWindow(0);
    // (450, 150) lies in the dialog; (750, 150) lies in owned, which was just hidden, so nothing
    // is found there.
    EXPECT_EQ(window.WindowFromPoint(WYNPoint(450, 150)), &modal);
    EXPECT_EQ(window.WindowFromPoint(WYNPoint(750, 150)), nullptr);
    app->m_nModalState = 0;
    app->m_pModalWnd = nullptr;
}

TEST_F(WindowPlacementTest, F1OpensTheWindowsHelpOnlyWithoutModifiers)
{
    // Writes a help page and points the application at it so the help key has a file to open.
    wyntest::WriteFile("/Applications/Help/Res_csh.htm", "<html></html>");
    app->SetHelpPath("/Applications/Help/Res_csh.htm");
    // A window id is given, so the window has an id for its help entry.
    TraceWnd window(nullptr, 42);
    window.Create(nullptr, nullptr, 0, kTopRect);
    struct Case {
        UINT key;
        UInt32 held;
        bool help;
    } cases[] = {{0x70, 0, true}, {0x70, shiftKey, false}, {0x70, optionKey, false}, {0x71, 0, false}};
    for (const Case& c : cases) {
        // Sets the held modifiers and pumps, so the changed modifier state has been handled before
        // the key is processed.
        macsim::InputEvents::Modifiers(c.held);
        Pump();
        // Compares opened URL counts before and after, so URLs from earlier cases do not count.
        size_t before = macsim::OpenedURLs().size();
        window.ProcessAccelerators(c.key, 0, 0);
        EXPECT_EQ(macsim::OpenedURLs().size() - before, c.help ? 1u : 0u) << c.key << " " << c.held;
    }
}

}  // namespace
