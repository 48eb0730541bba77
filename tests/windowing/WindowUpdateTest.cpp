/*
 * Checks how invalidation reaches the Carbon update machinery: from worker threads, from nested
 * children and when showing or hiding a child. The fixture marks the application running, creates
 * one visible top-level window, pumps and validates it, so each test starts with nothing pending.
 * Worker-thread invalidations are expected to wait for the main thread: they take effect only
 * after RunApplication and a pump. Update rectangles are read back in the top-level window's
 * client coordinates through StoredUpdateRect and GetUpdateRect.
 */
#include "WindowTestSupport.h"

#include <thread>

namespace {

using namespace wndtest;
using macsim::TestApi;

class WindowUpdateTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Without the running flag the delayed calls from worker threads would not be run by the
        // idle step.
        app->m_bRunning = 1;  // delayed calls run in the idle step
        window.Create(nullptr, nullptr, WYNWnd::kStyleVisible, kTopRect);
        Pump();
        // Clears the update created by showing the window, so later checks see only what a test
        // invalidates.
        window.ValidateRect(nullptr);
    }
    TraceWnd window;
};

TEST_F(WindowUpdateTest, WorkersInvalidateWholeOrPartOnTheMainThread)
{
    WYNRect part(5, 6, 25, 36);
    struct Case {
        const char* name;
        const WYNRect* given;
        WYNRect expected;
    } cases[] = {
        {"whole client", nullptr, WYNRect(0, 0, 200, 150)},
        {"part", &part, part},
    };
    for (const Case& c : cases) {
        Pump();
        window.ValidateRect(nullptr);
        window.updates = 0;
        // The worker's copy lives only inside the lambda, so the invalidation must keep its own
        // copy of the rectangle to be right later.
        std::thread worker([&] {
            WYNRect copy = c.given ? *c.given : WYNRect();
            window.InvalidateRect(c.given ? &copy : nullptr);
        });  // the worker's rectangle is gone before the main thread acts
        worker.join();
        // Nothing is recorded on the window until the main thread runs the queued call.
        EXPECT_FALSE(window.UpdateKnown()) << c.name;
        app->RunApplication();
        Pump();
        EXPECT_GE(window.updates, 1) << c.name;
        EXPECT_EQ(window.StoredUpdateRect(), c.expected) << c.name;
    }
}

TEST_F(WindowUpdateTest, AWorkersInvalidationOfADestroyedWindowDoesNothing)
{
    // Created on the heap so it can be deleted between the worker's invalidation and the main
    // thread's run of it.
    auto* gone = new TraceWnd;
    gone->Create(nullptr, nullptr, WYNWnd::kStyleVisible, kTopRect);
    std::thread worker([gone] { gone->InvalidateRect(nullptr); });
    worker.join();
    delete gone;
    app->RunApplication();
    Pump();  // nothing crashes under the sanitizers
}

TEST_F(WindowUpdateTest, AChildInvalidatesItsTopLevelAndFlagsItsAncestors)
{
    TraceWnd child(&window), grandchild(&child);
    child.Create(nullptr, nullptr, WYNWnd::kStyleChild | WYNWnd::kStyleVisible, WYNRect(10, 20, 110, 120));
    grandchild.Create(nullptr, nullptr, WYNWnd::kStyleChild | WYNWnd::kStyleVisible, WYNRect(5, 5, 50, 50));
    Pump();
    window.ValidateRect(nullptr);
    grandchild.updates = 0;
    WYNRect r(1, 2, 11, 12);
    grandchild.InvalidateRect(&r);
    EXPECT_TRUE(grandchild.NeedsUpdate());
    EXPECT_TRUE(child.NeedsUpdate());
    // The grandchild sits at (5, 5) in the child at (10, 20), so (1, 2, 11, 12) becomes (16, 27,
    // 26, 37) on the top-level window.
    EXPECT_EQ(window.StoredUpdateRect(), WYNRect(16, 27, 26, 37));
    WYNRect out;
    // The grandchild reports its own rectangle in its own client coordinates.
    EXPECT_EQ(grandchild.GetUpdateRect(&out), 1);
    EXPECT_EQ(out, r);
    Pump();  // the update event paints the children that asked
    EXPECT_FALSE(child.NeedsUpdate());
    EXPECT_FALSE(grandchild.NeedsUpdate());
    EXPECT_EQ(grandchild.updates, 1);
}

TEST_F(WindowUpdateTest, GetUpdateRectAnswersInClientCoordinates)
{
    WYNRect out(1, 1, 1, 1);
    // With nothing pending the answer is 0 and the output rectangle is emptied.
    EXPECT_EQ(window.GetUpdateRect(&out), 0);
    EXPECT_EQ(out, WYNRect());
    EXPECT_EQ(window.GetUpdateRect(nullptr), 0);

    // The Carbon window's own update area, when no rectangle is known.
    Rect dirty{30, 20, 40, 60};  // top, left, bottom, right in the port
    InvalWindowRect(window.GetHWND(), &dirty);
    EXPECT_EQ(window.GetUpdateRect(&out), 1);
    // The Carbon area is read back as left 20, top 30, right 60, bottom 40.
    EXPECT_EQ(out, WYNRect(20, 30, 60, 40));
}

TEST_F(WindowUpdateTest, ShowingAHiddenChildInvalidatesIt)
{
    TraceWnd child(&window);
    child.Create(nullptr, nullptr, WYNWnd::kStyleChild, WYNRect(10, 10, 60, 60));
    Pump();
    window.ValidateRect(nullptr);
    // Returns 0 since the child was hidden; showing it marks the child and stores its rectangle on
    // the parent.
    EXPECT_EQ(child.ShowWindow(5), 0);
    EXPECT_TRUE(child.NeedsUpdate());
    EXPECT_EQ(window.StoredUpdateRect(), WYNRect(10, 10, 60, 60));
    EXPECT_FALSE(IsWindowVisible(child.GetHWND()));  // children show through their top-level window
    window.ValidateRect(nullptr);
    // Returns 1 since the child was shown just before.
    EXPECT_EQ(child.ShowWindow(0), 1);
    EXPECT_FALSE(window.UpdateKnown());  // hiding leaves the parent to repaint
    EXPECT_FALSE(child.IsWindowVisible());
}

}  // namespace
