/*
 * Tests rectangle fills on a true-colour surface: opaque fills with clipping, blended and relative
 * fills on one pixel, and texture tiling, including an empty texture and a huge rectangle. CLR
 * takes red, green, blue, so CLR(30, 20, 10) reads back as {10, 20, 30}.
 */
#include "DrawingTestUtil.h"

#include <gtest/gtest.h>

namespace {

using namespace drawtest;

TEST(Fill, OpaqueFillClipsAndClearsTheFourthByte)
{
    WYNRect area(0, 0, 4, 3);
    WYNTrueColorDC dc(&area, true);
    Paint(dc, {1, 1, 1, 50});
    // A rectangle of zero width changes nothing.
    WYNRect none(2, 0, 2, 3);
    dc.FillRect(&none, CLR(9, 9, 9));
    EXPECT_EQ(At(dc, 2, 0), (Px{1, 1, 1, 50}));

    // Clipped to rows 1 and 2; the opaque fill writes 0 into each pixel's fourth byte.
    WYNRect spill(-5, 1, 99, 99);
    dc.FillRect(&spill, CLR(30, 20, 10));
    EXPECT_EQ(At(dc, 0, 0), (Px{1, 1, 1, 50}));
    for (int y = 1; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(At(dc, x, y), (Px{10, 20, 30, 0}));
}

TEST(Fill, BlendedAndRelativeFills)
{
    WYNRect area(0, 0, 2, 1);
    WYNTrueColorDC dc(&area, false);
    // Each case paints the same two-pixel surface, runs one fill and checks pixel (1, 0), where
    // the fourth byte 3 must survive.
    struct Case {
        const char* name;
        std::function<void(WYNTrueColorDC&)> fill;
        Px before, want;
    } cases[] = {
        {"alpha 0.5", [&](WYNTrueColorDC& d) { d.FillRectAlpha(&area, CLR(255, 0, 200), 0.5f); },
         {100, 255, 0, 3}, {149, 127, 126, 3}},
        {"relative clamps", [&](WYNTrueColorDC& d) { d.FillRectRelative(&area, CLR(0, BYTE(-20), 20)); },
         {250, 10, 0, 3}, {255, 0, 0, 3}},
        {"relative alpha 1 does nothing",
         [&](WYNTrueColorDC& d) { d.FillRectRelativeAlpha(&area, CLR(0, BYTE(-20), 20), 1.0f); },
         {250, 10, 0, 3}, {250, 10, 0, 3}},
        {"relative alpha 0.5", [&](WYNTrueColorDC& d) { d.FillRectRelativeAlpha(&area, CLR(0, BYTE(-21), 21), 0.5f); },
         {100, 100, 0, 3}, {110, 89, 0, 3}},
    };
    for (auto& c : cases) {
        Paint(dc, c.before);
        c.fill(dc);
        EXPECT_EQ(At(dc, 1, 0), c.want) << c.name;
    }
}

TEST(Fill, TextureTilesFromTheOrigin)
{
    WYNRect area(0, 0, 5, 2);
    WYNTrueColorDC dc(&area, false);
    WYNPicture tile = CoordinatePicture(2, 2);
    // With the origin at (1, 0), column 0 of the surface shows tile column 1, and the columns then
    // alternate.
    dc.FillRectWithTexture(tile, WYNRect(0, 0, 5, 2), WYNPoint(1, 0));
    EXPECT_EQ(BlueRow(dc, 0), (std::vector<int>{1, 0, 1, 0, 1}));
    WYNPicture empty;
    dc.FillRectWithTexture(empty, area, WYNPoint(0, 0));  // no division by zero
    // A huge rectangle costs only the tiles on the surface.
    WYNPicture dot = CoordinatePicture(1, 1);
    dot.Pixel(0, 0)[0] = 77;
    // A one-pixel tile of blue 77 over a rectangle at the int limits must cover every surface
    // pixel.
    dc.FillRectWithTexture(dot, WYNRect(-2000000000, -2000000000, 2000000000, 2000000000), WYNPoint(3, 3));
    EXPECT_EQ(BlueRow(dc, 1), (std::vector<int>{77, 77, 77, 77, 77}));
}

}  // namespace
