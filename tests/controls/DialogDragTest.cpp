// Moving and resizing a dialog with the mouse, and the size rules on the way.
#include "DialogTestSupport.h"
#include "AppServices.h"
#include "InputEvents.h"
#include "WYNApplication.h"

#include <tuple>

namespace {

using namespace dlgtest;

class FramedDialog : public TestDialog {
public:
    explicit FramedDialog(unsigned flags) : TestDialog(-1) { SetFlags(int(flags)); }
    // A move to a screen point, as the window hands it over in client coordinates.
    void MoveTo(int x, int y) { OnWYNMouseMove(1, PointToClient(WYNPoint(x, y))); }
    WYNRect Rect() const
    {
        WYNRect r;
        GetWindowRect(&r);
        return r;
    }
};

TEST_F(DialogTest, ResizeTypesByTheFramesEdges)
{
    FramedDialog d(WYNDialog::kFrame | WYNDialog::kResizable);
    d.InitialSetup();
    d.SetWindowPos(nullptr, 100, 100, 200, 200, 0x4, false);  // {100, 100, 300, 300}
    struct Case {
        int x, y, type;
    } cases[] = {{100, 100, 5}, {102, 200, 3}, {105, 299, 7}, {299, 110, 6}, {296, 200, 4}, {294, 290, 8},
                 {150, 101, 1}, {290, 103, 6}, {200, 298, 2}, {110, 299, 7}, {200, 200, 0}, {306, 200, 0}};
    for (const Case& k : cases)
        EXPECT_EQ(d.GetResizeType(WYNPoint(k.x, k.y)), k.type) << k.x << "," << k.y;
    // The cursor shows the resize over an edge, and is left alone inside.
    for (const auto& [x, y, set] : std::vector<std::tuple<int, int, int>>{{299, 299, 1}, {200, 200, 0}}) {
        Point at;
        at.h = SInt16(x);
        at.v = SInt16(y);
        macsim::InputEvents::Warp(at);
        EXPECT_EQ(d.OnWYNSetCursor(), set) << x << "," << y;
    }
    FramedDialog fixed(WYNDialog::kFrame);
    fixed.InitialSetup();
    EXPECT_EQ(fixed.GetResizeType(WYNPoint(20, 20)), 0);  // not resizable
}

TEST_F(DialogTest, CornerDragHoldsTheMinimumAndKeepsTheCornerUnderTheMouse)
{
    FramedDialog d(WYNDialog::kFrame | WYNDialog::kResizable);
    d.InitialSetup();
    ASSERT_EQ(d.Rect(), WYNRect(20, 20, 120, 120));
    d.BeginDrag(WYNPoint(119, 119));
    struct Step {
        int x, y;
        WYNRect want;
    } steps[] = {
        {129, 139, WYNRect(20, 20, 130, 140)},
        {130, 141, WYNRect(20, 20, 132, 142)},  // odd steps go up to even sizes
        {25, 25, WYNRect(20, 20, 32, 40)},      // held at the minimum 12 × 20
        {10, 10, WYNRect(20, 20, 32, 40)},
        {41, 59, WYNRect(20, 20, 42, 60)},      // grows again with the corner at the mouse
    };
    for (const Step& s : steps) {
        d.MoveTo(s.x, s.y);
        EXPECT_EQ(d.Rect(), s.want) << s.x << "," << s.y;
    }
    d.OnWYNLButtonUp(0, WYNPoint(0, 0));
    EXPECT_FALSE(d.IsDragging());
    EXPECT_EQ(app->m_pCaptureWnd, nullptr);
}

TEST_F(DialogTest, MovingByTheBackgroundUnlessFixed)
{
    for (const bool fixed : {false, true}) {
        FramedDialog d(fixed ? unsigned(WYNDialog::kFixedPosition) : 0u);
        d.InitialSetup();
        d.BeginDrag(WYNPoint(60, 60));
        d.MoveTo(73, 55);
        d.MoveTo(80, 50);
        EXPECT_EQ(d.Rect(), fixed ? WYNRect(20, 20, 120, 120) : WYNRect(40, 10, 140, 110));
    }
}

TEST_F(DialogTest, ModalDialogsBeepAtKeysTheyHaveNoUseFor)
{
    TestDialog dialog(101);
    dialog.idle = [&](TestDialog& d) {
        for (UINT key : {UINT('A'), UINT(0x10), UINT(0x70)})
            d.OnWYNKeyDown(key, 0, 0);
        d.EndDialog(1);
        return 0;
    };
    const int before = macsim::BeepCount();
    dialog.DoModal(0, 0);
    EXPECT_EQ(macsim::BeepCount() - before, 2);  // the letter and F1, not Shift
}

}  // namespace
