/*
 * Tests how WYNWnd windows are linked, shown, destroyed and timed, using traced windows on the
 * fixture's clock. The style bits given to Create decide whether a window joins its parent's
 * children or its owned windows, and which window group it gets. A failed Create must leave both
 * lists untouched. Destruction is followed through the handover of capture, focus and activation,
 * the deletion of children with their parent while owned windows survive, and the removal of a
 * window's timers from the application's list.
 */
#include "WindowTestSupport.h"

#include <memory>

namespace {

using namespace wndtest;
using apptest::TestFrame;
using macsim::TestApi;

using WindowLifecycleTest = WindowTest;

TEST_F(WindowLifecycleTest, StyleBitsDecideChildGroupAndShowing)
{
    TraceWnd parent;
    ASSERT_TRUE(parent.Create(nullptr, nullptr, WYNWnd::kStyleVisible, kTopRect));
    // A child's rect is in its parent's coordinates, so (10, 20) lands at (110, 120) inside
    // kTopRect; owned and grouped windows keep the screen rect.
    struct Case {
        const char* name;
        int style;
        bool child, visible;
        SInt32 level;
        WYNRect windowRect;
    } cases[] = {
        {"child", WYNWnd::kStyleChild, true, false, kDocumentWindowLevel, WYNRect(110, 120, 130, 140)},
        {"owned, shown", WYNWnd::kStyleVisible, false, true, kDocumentWindowLevel, WYNRect(10, 20, 30, 40)},
        {"grouped", WYNWnd::kStyleGrouped, false, false, kFloatingWindowLevel, WYNRect(10, 20, 30, 40)},
    };
    for (const Case& c : cases) {
        auto* window = new TraceWnd(&parent);
        ASSERT_TRUE(window->Create(nullptr, nullptr, c.style, WYNRect(10, 20, 30, 40))) << c.name;
        EXPECT_EQ(window->IsChildWindow(), c.child) << c.name;
        // The new window must be the last entry of exactly one of the parent's two lists.
        bool inChildren = !parent.Children().empty() && parent.Children().back() == window;
        bool inOwned = !parent.OwnedWindows().empty() && parent.OwnedWindows().back() == window;
        EXPECT_EQ(inChildren, c.child) << c.name;
        EXPECT_EQ(inOwned, !c.child) << c.name;
        EXPECT_EQ(bool(IsWindowVisible(window->GetHWND())), c.visible) << c.name;
        SInt32 level = -1;
        GetWindowGroupLevel(GetWindowGroup(window->GetHWND()), &level);
        EXPECT_EQ(level, c.level) << c.name;
        WYNRect rect;
        window->GetWindowRect(&rect);
        EXPECT_EQ(rect, c.windowRect) << c.name;
        if (!c.child)
            delete window;  // children go with their parent
    }
}

TEST_F(WindowLifecycleTest, AFailedCreationLeavesNoLinks)
{
    TraceWnd parent;
    parent.Create(nullptr, nullptr, 0, kTopRect);
    // Both the child path and the owned path must unlink on failure.
    for (int style : {WYNWnd::kStyleChild, 0}) {
        TraceWnd window(&parent);
        EXPECT_EQ(window.Create(nullptr, nullptr, style, WYNRect(50, 50, 10, 10)), 0);  // inverted
        EXPECT_EQ(window.GetHWND(), nullptr);
        EXPECT_TRUE(parent.Children().empty());
        EXPECT_TRUE(parent.OwnedWindows().empty());
    }
}

TEST_F(WindowLifecycleTest, DestroyingHandsCaptureAndFocusToAnOrdinaryOwnerOnly)
{
    TestFrame frame;
    frame.Create(nullptr, 0, WYNRect(0, 40, 800, 600));
    // The frame is registered as the application's frame so the test can show that it never
    // inherits capture or focus.
    app->m_pFrameWnd = &frame;
    TraceWnd ordinary;
    ordinary.Create(nullptr, nullptr, 0, kTopRect);
    struct Case {
        const char* name;
        WYNWnd* owner;
        WYNWnd* heir;
    } cases[] = {
        {"ordinary owner", &ordinary, &ordinary},
        {"the frame", &frame, nullptr},
        {"no owner", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        WYNWnd::SetFocus(nullptr);
        ::ReleaseCapture();
        TraceWnd window(c.owner);
        window.Create(nullptr, nullptr, WYNWnd::kStyleVisible, WYNRect(200, 200, 300, 300));
        TraceWnd child(&window);  // the capture may sit in a child: its top-level's owner counts
        child.Create(nullptr, nullptr, WYNWnd::kStyleChild | WYNWnd::kStyleVisible, WYNRect(0, 0, 50, 50));
        child.SetCapture();
        WYNWnd::SetFocus(&window);
        // Capture sits in the child and focus in its top-level window; the two destructions hand
        // them on.
        child.DestroyWindow();
        window.DestroyWindow();
        EXPECT_EQ(WYNWnd::GetCapture(), c.heir) << c.name;
        EXPECT_EQ(app->m_pFocusWnd, c.heir) << c.name;
        EXPECT_EQ(window.GetHWND(), nullptr) << c.name;
    }
    // Unset before the frame, a local, goes out of scope.
    app->m_pFrameWnd = nullptr;
}

TEST_F(WindowLifecycleTest, DestroyingAnOwnedWindowReactivatesItsOwner)
{
    TraceWnd owner, other;
    owner.Create(nullptr, nullptr, WYNWnd::kStyleVisible, kTopRect);
    auto owned = std::make_unique<TraceWnd>(&owner);
    owned->Create(nullptr, nullptr, WYNWnd::kStyleVisible, WYNRect(400, 100, 500, 200));
    // A new visible owned window takes activation from its owner.
    EXPECT_TRUE(owned->IsActive());
    EXPECT_FALSE(owner.IsActive());
    EXPECT_FALSE(IsWindowHilited(owner.GetHWND()));
    owned->DestroyWindow();
    owned->DestroyWindow();  // twice is harmless
    EXPECT_TRUE(owner.IsActive());
    EXPECT_TRUE(IsWindowHilited(owner.GetHWND()));
    EXPECT_EQ(app->m_pActiveWnd, &owner);
    EXPECT_TRUE(owner.OwnedWindows().empty());
}

TEST_F(WindowLifecycleTest, DeletingAParentDeletesItsChildrenAndSparesWhatItOwns)
{
    // Static, so the destructor of the local struct can reach it.
    static int deleted;
    struct Counted : TraceWnd {
        using TraceWnd::TraceWnd;
        ~Counted() override { ++deleted; }
    };
    deleted = 0;
    auto* parent = new TraceWnd;
    parent->Create(nullptr, nullptr, WYNWnd::kStyleVisible, kTopRect);
    auto* child = new Counted(parent);
    child->Create(nullptr, nullptr, WYNWnd::kStyleChild, WYNRect(0, 0, 10, 10));
    auto* grandchild = new Counted(child);
    grandchild->Create(nullptr, nullptr, WYNWnd::kStyleChild, WYNRect(0, 0, 5, 5));
    Counted owned(parent);
    owned.Create(nullptr, nullptr, WYNWnd::kStyleVisible, WYNRect(400, 100, 500, 200));
    WindowRef childWindow = child->GetHWND();
    delete parent;
    // The child and grandchild go with the parent. The owned window is also Counted, but it lives
    // on the stack and is not yet destroyed.
    EXPECT_EQ(deleted, 2);
    EXPECT_FALSE(IsValidWindowPtr(childWindow));
    EXPECT_TRUE(IsValidWindowPtr(owned.GetHWND()));
    EXPECT_EQ(owned.GetParent(), nullptr);  // it outlives its owner without reaching back
    owned.DestroyWindow();
}

TEST_F(WindowLifecycleTest, TimersTickUnderTheirOwnIdsAndEndWithTheWindow)
{
    TraceWnd window;
    struct Ticker : TraceWnd {
        void OnWYNTimer(UINT id) override { ticks.push_back(id); }
        std::vector<UINT> ticks;
    } ticker;
    ticker.Create(nullptr, nullptr, 0, kTopRect);
    EXPECT_TRUE(ticker.SetTimer(7, 100));
    EXPECT_TRUE(ticker.SetTimer(7, 300));  // replaces the first
    EXPECT_TRUE(ticker.SetTimer(2, 250));
    ASSERT_EQ(app->m_aTimers.size(), 2u);
    // The application lists the timer as 60007, while OnWYNTimer receives 7.
    EXPECT_EQ(app->m_aTimers[0]->id, 60007);
    // With periods of 250 and 300 ms, nothing has ticked by 0.2 s.
    Advance(0.2);
    EXPECT_TRUE(ticker.ticks.empty());
    Advance(0.1);
    Advance(0.2);
    Advance(0.1);
    EXPECT_EQ(ticker.ticks, (std::vector<UINT>{2, 7, 2, 7}));  // at 0.25, 0.3, 0.5 and 0.6 s
    EXPECT_FALSE(ticker.KillTimer(3));
    // This window was never created and set no timers.
    EXPECT_FALSE(window.KillTimer(7));  // another window's timer
    EXPECT_TRUE(ticker.KillTimer(7));
    EXPECT_EQ(app->m_aTimers.size(), 1u);
    ticker.DestroyWindow();
    EXPECT_TRUE(app->m_aTimers.empty());
    Advance(1);
    // No tick arrives after destruction: the count stays at four.
    EXPECT_EQ(ticker.ticks.size(), 4u);
}

}  // namespace
