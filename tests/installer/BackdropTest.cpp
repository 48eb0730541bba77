// The installer's backdrop window: where it lies, and what it shows once painted.
#include "InstallTestSupport.h"

#include "TestApi.h"
#include "WYNMainFrame.h"
#include "WYNSystemInfo.h"
#include "WYNTrueColorDC.h"

#include <gtest/gtest.h>

namespace {

struct Backdrop : InstallerTest {
    void SetUp() override
    {
        InstallerTest::SetUp();
        macsim::TestApi::Reset();
    }
};

TEST_F(Backdrop, CoversTheScreenWithTheStripedGradient)
{
    ASSERT_TRUE(install.InitWYNInstance());
    ASSERT_NE(install.pMainFrame, nullptr);
    EXPECT_EQ(install.GetFrameWnd(), install.pMainFrame);
    const WindowRef window = install.pMainFrame->GetHWND();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(install.pMainFrame->IsWindowVisible());  // nothing to show yet

    install.PaintBackdrop();
    ASSERT_TRUE(install.pMainFrame->IsWindowVisible());
    const auto windows = macsim::TestApi::Windows();
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(windows.front().title, "Setup");
    const Rect bounds = windows.front().bounds;
    EXPECT_EQ(bounds.left, -2);
    EXPECT_EQ(bounds.right, GetSystemMetrics(1) + 4);
    EXPECT_EQ(bounds.bottom, GetSystemMetrics(2) + 4);

    // Rows counted from the bottom of the window, where the first colour lies: a pinstripe
    // 7 darker on rows 1, 5, 9 and 7 lighter on rows 3, 7, 11, across the whole width.
    const macsim::ScreenImage pixels = macsim::TestApi::WindowPixels(window);
    ASSERT_EQ(pixels.width, bounds.right - bounds.left);
    ASSERT_EQ(pixels.height, bounds.bottom - bounds.top);
    const struct {
        int row;
        UInt32 colour;  // 0xRRGGBB
    } rows[] = {
        {0, 0xEBEBF4}, {1, 0xE4E4ED}, {2, 0xEBEBF4}, {3, 0xF2F2FB}, {4, 0xEBEBF4},
        {5, 0xE4E4ED}, {7, 0xF2F2FB}, {8, 0xEBEBF4}, {9, 0xE4E4ED}, {11, 0xF2F2FB},
    };
    for (const auto& r : rows) {
        const int v = pixels.height - 1 - r.row;
        for (int h : {0, pixels.width / 2, pixels.width - 1})
            EXPECT_EQ(pixels.At(h, v) & 0xFFFFFF, r.colour) << "row " << r.row << " column " << h;
    }
    // The other end has reached the grey.
    const UInt32 top = pixels.At(pixels.width - 1, 0) & 0xFFFFFF;
    EXPECT_GE(top & 0xFF, 0xF0u);
    EXPECT_EQ(top >> 16, (top >> 8) & 0xFF);

    // Copies of any part stay inside the window and the surface.
    WYNRect beyond(-50, -50, pixels.width + 50, pixels.height + 50);
    install.pMainFrame->UpdateWindow(&beyond);
    install.pMainFrame->DrawWindow(&beyond);
    install.pMainFrame->FullUpdateWindow();
    EXPECT_EQ(macsim::TestApi::WindowPixels(window).pixels, pixels.pixels);
}

}  // namespace
