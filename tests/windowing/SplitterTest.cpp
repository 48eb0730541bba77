/*
 * Tests a left-right WYNWndResizer that splits one top-level window between two child panes,
 * driven by simulated mouse input and screen reads. The fixture lays out the panes 300 and 100
 * pixels wide with 50-pixel minimums. It registers the same resizer in the application's resizer
 * list under both panes, so events in either pane's border band reach it. The tests check the
 * ratio, the band that counts as over the splitter, and its inverting feedback. They also check
 * how drags are clamped or undone around the minimums, and that moves away from the band, or with
 * the splitter disabled, go to the pane.
 */
#include "MenuTestSupport.h"

#include "WYNWndResizer.h"

namespace {

using namespace menutest;
using macsim::TestApi;

class Pane : public WYNWnd {
public:
    explicit Pane(WYNWnd* parent) : WYNWnd(parent, 3) {}
    // Counts the moves delivered to the pane, so a test can tell a move the pane saw from one the
    // splitter kept.
    int OnWYNMouseMove(UINT flags, WYNPoint point) override
    {
        ++moves;
        return WYNWnd::OnWYNMouseMove(flags, point);
    }
    int moves = 0;
};

// Places the windows as the ratio changes, as a program's splitter does.
class LiveResizer : public WYNWndResizer {
public:
    using WYNWndResizer::WYNWndResizer;
    // Calling UpdateWindows on every ratio change moves the panes during the drag itself, so
    // widths can be read as soon as the drag ends.
    void DisplayRatio(const std::vector<WYNWndResizer*>&) override { UpdateWindows(); }
};

class SplitterTest : public MenuTest {
protected:
    // A window at (100, 100) holding two panes side by side, 300 and 100 pixels wide, each
    // at least 50 wide, with a splitter that lets a drag overshoot by 20 pixels.
    void SetUp() override
    {
        MenuTest::SetUp();
        MakeApp();
        ASSERT_TRUE(top.Create(nullptr, nullptr, WYNWnd::kStyleVisible, WYNRect(100, 100, 500, 400)));
        left = new Pane(&top);
        right = new Pane(&top);
        ASSERT_TRUE(left->Create(nullptr, nullptr, WYNWnd::kStyleChild | WYNWnd::kStyleVisible, WYNRect(0, 0, 300, 300)));
        ASSERT_TRUE(right->Create(nullptr, nullptr, WYNWnd::kStyleChild | WYNWnd::kStyleVisible, WYNRect(300, 0, 400, 300)));
        for (Pane* pane : {left, right})
            pane->SetMinWindowSize(WYNSize(50, 10));
        // An overshoot of 20 lets a drag end up to 20 pixels past a pane's minimum and still stop
        // at the limit; further than that, the drag is undone.
        resizer = std::make_unique<LiveResizer>(left, right, eResizerLeftRight, 20);
        app->m_Resizers.Add(left, resizer.get());
        app->m_Resizers.Add(right, resizer.get());
    }
    void TearDown() override
    {
        // The top window goes first, while the resizer registered for its panes still exists.
        top.DestroyWindow();
        resizer.reset();
        MenuTest::TearDown();
    }
    static int Width(WYNWnd* window)
    {
        WYNRect rect;
        window->GetWindowRect(&rect);
        return rect.Width();
    }

    WYNWnd top{nullptr, 1};
    Pane* left = nullptr;
    Pane* right = nullptr;
    std::unique_ptr<LiveResizer> resizer;
};

TEST_F(SplitterTest, KeepsTheShareOfTheFirstWindow)
{
    // 300 / 400 = 0.75, the left pane's share of the enclosing width.
    EXPECT_FLOAT_EQ(resizer->GetRatio(), 0.75f);
    EXPECT_EQ(resizer->GetTopOrLeftWindow(), left);
    EXPECT_EQ(resizer->GetBottomOrRightWindow(), right);
    EXPECT_EQ(resizer->GetEnclosingRect(), WYNRect(100, 100, 500, 400));
    // A bar 4 pixels wide, centred on the border at screen x 100 + 300 = 400.
    EXPECT_EQ(resizer->GetResizerRect(), WYNRect(398, 100, 402, 400));
    // Pane-local x: the last four columns of the left pane (296 to 299) and the first four of the
    // right (0 to 3) count as over the splitter; 295 and 4 do not.
    const struct {
        Pane* pane;
        int x;
        bool over;
    } bands[] = {{left, 295, false}, {left, 296, true}, {left, 299, true}, {right, 0, true},
                 {right, 3, true},   {right, 4, false}};
    for (const auto& b : bands)
        EXPECT_EQ(resizer->IsFlyingOver(b.pane, WYNPoint(b.x, 10)), b.over) << b.x;
    // The top window is not one of the resizer's two windows, so the same x gives false there.
    EXPECT_FALSE(resizer->IsFlyingOver(&top, WYNPoint(299, 10)));

    // The feedback inverts the band in half the pixels; drawn again, it is gone.
    macsim::ScreenImage before = TestApi::WindowPixels(top.GetHWND());
    resizer->DrawResizer();
    macsim::ScreenImage during = TestApi::WindowPixels(top.GetHWND());
    resizer->DrawResizer();
    EXPECT_EQ(TestApi::WindowPixels(top.GetHWND()).pixels, before.pixels);
    int changed = 0;
    for (int v = 0; v < during.height; ++v)
        for (int h = 0; h < during.width; ++h)
            if (during.At(h, v) != before.At(h, v)) {
                EXPECT_TRUE(h >= 298 && h < 302) << h;
                ++changed;
            }
    // The top window's local x 298 to 301 is the bar shifted left by the window's 100; half of its
    // 4 × 300 pixels gives 600.
    EXPECT_EQ(changed, 4 * 300 / 2);
}

TEST_F(SplitterTest, DragResizesBothWindowsWithinTheirMinimumSizes)
{
    const struct {
        SInt16 to;
        int leftWidth;
    } cases[] = {
        {300, 200},  // anywhere between the limits
        {470, 350},  // 20 pixels past the right pane's minimum: stops there
        {471, 350},  // further: back where the drag began
        {129, 350},  // 21 pixels past the left pane's minimum: back too
        {130, 50},   // 20 pixels past it
    };
    // The border may sit between 100 + 50 = 150 and 500 - 50 = 450. With the 20-pixel overshoot,
    // drops from 130 to 470 are clamped, while 471 and 129 restore the width from the drag's
    // start, which is 350 after the second case.
    for (const auto& c : cases) {
        // Screen x of the border, taken from where the previous case left the left pane.
        int border = 100 + Width(left);
        // Point takes the vertical coordinate first, so this drag runs along x from one pixel left
        // of the border.
        TestApi::Drag(Point{250, SInt16(border - 1)}, Point{250, c.to});
        TestApi::DispatchPending();
        EXPECT_EQ(Width(left), c.leftWidth) << c.to;
        EXPECT_EQ(Width(left) + Width(right), 400) << c.to;
        EXPECT_FALSE(resizer->IsTracking()) << c.to;
        EXPECT_EQ(WYNWnd::GetCapture(), nullptr) << c.to;
    }
    WYNRect rect;
    right->GetWindowRect(&rect);
    // After the last case the border sits at 150, so the right pane spans 150 to 500.
    EXPECT_EQ(rect, WYNRect(150, 100, 500, 400));
}

TEST_F(SplitterTest, MovesAwayFromTheBordersReachTheWindow)
{
    // Point{250, 200} is screen x 200, inside the left pane and away from the band.
    TestApi::MouseMove(Point{250, 200});
    TestApi::DispatchPending();
    EXPECT_EQ(left->moves, 1);
    // Screen x 398 is local x 298 in the left pane, inside the band, so the resizer takes the
    // move.
    TestApi::MouseMove(Point{250, 398});
    TestApi::DispatchPending();
    EXPECT_EQ(left->moves, 1);  // the splitter's
    // Once disabled, a drag starting in the band resizes nothing and the left pane stays 300 wide.
    resizer->Enable(false);
    TestApi::Drag(Point{250, 398}, Point{250, 300});
    TestApi::DispatchPending();
    EXPECT_EQ(Width(left), 300);
}

}  // namespace
