// What a fixture dialog paints into its back buffer and what reaches its window.
#include "DialogTestSupport.h"
#include "ReferenceImage.h"
#include "PngFile.h"
#include "TestApi.h"
#include "WYNPicture.h"

#include <cstdlib>
#include <set>
#include <thread>

namespace {

using namespace dlgtest;

// The whole dialog against a committed picture checked by eye; on a mismatch what was
// drawn is written beside the test. WYN_UPDATE_REFERENCE=1 rewrites the reference.
TEST_F(DialogTest, FixtureDialogMatchesTheReferencePicture)
{
    TestDialog dialog(101);
    dialog.InitialSetup();
    ExpectMatchesReference(dialog, "dialog101");
}

TEST_F(DialogTest, CaptionFrameAndControlsLandWhereTheyBelong)
{
    TestDialog dialog(101);
    dialog.InitialSetup();
    // The caption band of an active dialog, below the frame's top rows, away from the title.
    EXPECT_EQ(dialog.Rgb(300, 12), 0xC0C5D9u);
    // The bottom row of the frame is darker than the gradient it lies on.
    EXPECT_LT(dialog.Rgb(180, 259) & 0xFF, dialog.Rgb(180, 250) & 0xFF);
    // The picture control shows picture 193 at its top-left corner.
    const WYNPicture logo(193, 0);
    int same = 0;
    for (int y = 0; y < logo.height && y < 48; ++y)
        for (int x = 0; x < logo.width && x < 48; ++x)
            same += logo.GetPixel(x, y).x == 0 &&
                    (dialog.Rgb(200 + x, 60 + y) == (uint32_t(logo.GetPixel(x, y).r) << 16 |
                                                     uint32_t(logo.GetPixel(x, y).g) << 8 | logo.GetPixel(x, y).b));
    EXPECT_GT(same, 0);
    // The label drew text: some pixel of its first line is not the background's.
    std::set<uint32_t> colours;
    for (int x = 12; x < 200; ++x)
        colours.insert(dialog.Rgb(x, 22));
    EXPECT_GT(colours.size(), 4u);
}

TEST_F(DialogTest, OnlyTheChangedControlIsCopiedToTheWindow)
{
    TestDialog dialog(101);
    ASSERT_EQ(dialog.Create(0, 0), 1);
    ASSERT_FALSE(dialog.blits.empty());
    EXPECT_EQ(dialog.blits.front(), WYNRect(0, 0, 360, 260));
    dialog.UpdateWindow();  // the caption redrawn on activation
    dialog.blits.clear();

    dialog.SetDlgItemText(100, u"Changed");
    dialog.UpdateWindow();
    ASSERT_EQ(dialog.blits.size(), 1u);
    EXPECT_EQ(dialog.blits[0], dialog.GetDlgItemRect(100));
    EXPECT_EQ(dialog.GetRepaintRect(), WYNRect());

    // Hiding a control erases it and copies just its area.
    dialog.blits.clear();
    dialog.ShowDlgItem(104, false);
    dialog.UpdateWindow();
    ASSERT_EQ(dialog.blits.size(), 1u);
    EXPECT_EQ(dialog.blits[0], dialog.GetDlgItemRect(104));

    // What the window shows is the back buffer.
    const macsim::ScreenImage shown = macsim::TestApi::WindowPixels(dialog.GetHWND());
    ASSERT_EQ(shown.width, 360);
    for (const WYNPoint p : {WYNPoint(300, 12), WYNPoint(30, 60), WYNPoint(173, 190)})
        EXPECT_EQ(shown.At(p.x, p.y) & 0xFFFFFF, dialog.Rgb(p.x, p.y)) << p.x << "," << p.y;
}

// A hidden control over a background picture gives back exactly the picture's pixels
// under it, and nothing outside its own rectangle is repainted.
TEST_F(DialogTest, BackgroundControlsRepaintUnderAHiddenControl)
{
    TestDialog dialog(101);
    dialog.InitialSetup();
    const uint32_t before = dialog.Rgb(210, 70);
    auto* cover = new ProbeCtrl(&dialog, 500, WYNRect(205, 65, 230, 90), false);
    dialog.AddControl(cover);
    dialog.UpdateWindow();
    {
        WYNTrueColorDC dc(&dialog);
        const WYNRect r(205, 65, 230, 90);
        dc.FillRect(&r, CLR(255, 0, 0));  // the probe's own look
    }
    cover->Show(false);
    dialog.UpdateWindow();
    EXPECT_EQ(dialog.Rgb(210, 70), before);
    EXPECT_NE(dialog.Rgb(229, 89), 0xFF0000u);
}

}  // namespace

namespace {

using namespace dlgtest;

// A child dialog continues its parent's gradient and reaches the screen through the
// parent's buffer and the parent's copy.
TEST_F(DialogTest, ChildDialogComposesIntoItsParent)
{
    TestDialog parent(101);
    ASSERT_EQ(parent.Create(0, 0), 1);
    parent.UpdateWindow();
    WYNRect pr;
    parent.GetWindowRect(&pr);
    const uint32_t under = parent.Rgb(260, 180);

    TestDialog child(-1, &parent);
    ASSERT_EQ(child.Create(0x40000000, 0), 1);
    child.SetWindowPos(nullptr, 250, 170, 100, 40, 0x4, false);  // relative to the parent
    parent.blits.clear();
    child.blits.clear();
    child.RedrawCompleteDialog();
    child.InvalidateRect(nullptr);
    child.UpdateWindow();
    EXPECT_TRUE(child.blits.empty());
    ASSERT_EQ(parent.blits.size(), 1u);
    EXPECT_EQ(parent.blits[0], WYNRect(250, 170, 350, 210));
    EXPECT_EQ(child.Rgb(10, 10), under);
    EXPECT_EQ(parent.Rgb(260, 180), under);
}

}  // namespace

namespace {

using namespace dlgtest;

// A worker's invalidation reaches the repaint rectangle on the main thread.
TEST_F(DialogTest, WorkerInvalidationsArriveOnTheMainThread)
{
    TestDialog dialog(101);
    dialog.InitialSetup();
    ASSERT_EQ(dialog.GetRepaintRect(), WYNRect());
    std::thread worker([&] {
        const WYNRect r(40, 50, 60, 70);
        dialog.InvalidateRect(&r);
    });
    worker.join();
    EXPECT_EQ(dialog.GetRepaintRect(), WYNRect());
    app->PerformDelayedCalls();
    EXPECT_EQ(dialog.GetRepaintRect(), WYNRect(40, 50, 60, 70));
}

}  // namespace

namespace {

using namespace dlgtest;

// Each bar flag gives its own button a fresh start; other buttons stay.
TEST_F(DialogTest, BarFlagsReplaceOnlyTheirOwnButtons)
{
    TestDialog dialog(-1);
    dialog.InitialSetup();
    dialog.SetFlags(0x10);  // Cancel in the bar
    for (int id : {1, 2, 9})
        dialog.AddControl(new ProbeCtrl(&dialog, id, WYNRect(10, 10, 20, 20)));
    dialog.PaintDialog();
    EXPECT_TRUE(dialog.HasControlWithID(1));
    EXPECT_EQ(dynamic_cast<ProbeCtrl*>(dialog.GetControlFromID(2)), nullptr);  // the bar's own button now
    EXPECT_TRUE(dialog.HasControlWithID(9));
}

}  // namespace
