/*
 * Checks the true-colour surface's pixel, line, frame, gradient, shadow, curve, scroll and blit
 * operations. Each check paints a known ground, draws, and reads pixels back through At. Each test
 * builds its own WYNTrueColorDC over a WYNRect, and cases that share one surface repaint it first
 * so Drawn lists only what the last call changed. Pixels are four bytes with the colour's third
 * component in byte 0, so kInk shows as {1, 0, 0, ·}. The fourth byte is checked separately to see
 * which operations keep it.
 */
#include "DrawingTestUtil.h"

#include <gtest/gtest.h>

namespace {

using namespace drawtest;

// The fourth byte 7 marks whether a drawing call keeps that byte or overwrites it.
const Px kGround = {100, 100, 100, 7};
const CLR kInk(0, 0, 1);  // blue 1

// Pixels of the surface that differ from the ground, as "x,y" pairs.
std::vector<std::pair<int, int>> Drawn(const WYNTrueColorDC& dc)
{
    // Scans row by row, then column by column, so the result is in row-major order and every
    // expected Cells list must be written in that order for EXPECT_EQ to match.
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < dc.height; ++y)
        for (int x = 0; x < dc.width; ++x)
            if (At(dc, x, y) != kGround)
                out.push_back({x, y});
    return out;
}

using Cells = std::vector<std::pair<int, int>>;

TEST(Lines, PixelsAndLinesClampOntoTheSurface)
{
    // An 8 × 5 surface: valid x is 0..7 and valid y is 0..4, the bounds every expected cell below
    // is clamped or cut to.
    WYNRect area(0, 0, 8, 5);
    // The outline cases show that right and bottom are exclusive: (1, 1, 4, 4) outlines x and y
    // 1..3 and leaves (2, 2) untouched, and (0, 0, 1, 1) is a single pixel.
    WYNTrueColorDC dc(&area, false);
    // A point out of range lands on the nearest edge, so (13, -3) becomes (7, 0). A horizontal
    // line keeps its length after its start is pulled in: (-2, 9) with length 3 fills x 0..2 of
    // row 4. A negative length draws only the start pixel, and the right edge cuts a line short.
    const struct {
        const char* name;
        // Relative calls follow other rules: a relative pixel at y = 5 draws nothing, the upward
        // relative vertical line from row 0 skips row 0, and a relative horizontal line longer
        // than the row fills the whole row, columns left of its start included.
        std::function<void(WYNTrueColorDC&)> draw;
        // Cells in the row-major order Drawn produces; an empty list means the call must change
        // nothing.
        Cells want;
    } cases[] = {
        {"pixel beyond the corner", [](WYNTrueColorDC& d) { d.DrawPixel(WYNPoint(13, -3), kInk); }, {{7, 0}}},
        {"relative pixel at y = H", [](WYNTrueColorDC& d) { d.DrawPixelRelative(WYNPoint(1, 5), kInk); }, {}},
        {"relative pixel above", [](WYNTrueColorDC& d) { d.DrawPixelRelative(WYNPoint(1, -4), kInk); }, {{1, 0}}},
        {"line past the right edge", [](WYNTrueColorDC& d) { d.DrawHorizontalLine(WYNPoint(6, 0), 10, kInk); },
         {{6, 0}, {7, 0}}},
        {"line to the left", [](WYNTrueColorDC& d) { d.DrawHorizontalLine(WYNPoint(1, 0), -3, kInk); }, {{1, 0}}},
        {"line below the surface", [](WYNTrueColorDC& d) { d.DrawHorizontalLine(WYNPoint(-2, 9), 3, kInk); },
         {{0, 4}, {1, 4}, {2, 4}}},
        {"vertical line upward from row 0", [](WYNTrueColorDC& d) { d.DrawVerticalLine(WYNPoint(0, 0), -40, kInk); },
         {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}},
        {"vertical line down", [](WYNTrueColorDC& d) { d.DrawVerticalLine(WYNPoint(2, 3), 9, kInk); },
         {{2, 3}, {2, 4}}},
        {"relative line upward", [](WYNTrueColorDC& d) { d.DrawVerticalLineRelative(WYNPoint(3, 0), -40, kInk); },
         {{3, 1}, {3, 2}, {3, 3}, {3, 4}}},
        {"relative line longer than the row",
         [](WYNTrueColorDC& d) { d.DrawHorizontalLineRelative(WYNPoint(5, 1), 30, kInk); },
         {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}},
        {"side columns cut by the left and bottom edges",
         [](WYNTrueColorDC& d) {
             const CLR columns[3] = {kInk, kInk, kInk};
             // Three columns start at x = -1, so only two land on the surface, and a height of 5
             // from row 3 is cut to rows 3 and 4.
             d.DrawColumnsRelative(WYNPoint(-1, 3), 5, columns, 3);
         },
         {{0, 3}, {1, 3}, {0, 4}, {1, 4}}},
        {"outline of one pixel", [](WYNTrueColorDC& d) { d.DrawRect(WYNRect(0, 0, 1, 1), kInk); }, {{0, 0}}},
        {"outline", [](WYNTrueColorDC& d) { d.DrawRect(WYNRect(1, 1, 4, 4), kInk); },
         {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}},
    };
    for (const auto& c : cases) {
        // Repainting before each case keeps earlier cases' pixels out of Drawn.
        Paint(dc, kGround);
        c.draw(dc);
        EXPECT_EQ(Drawn(dc), c.want) << c.name;
    }
    // Lines keep the fourth byte.
    Paint(dc, kGround);
    dc.DrawHorizontalLine(WYNPoint(0, 0), 8, kInk);
    // Byte 0 takes kInk's 1, bytes 1 and 2 take its zeros, and byte 3 stays at the ground's 7.
    EXPECT_EQ(At(dc, 3, 0), (Px{1, 0, 0, 7}));
}

TEST(Lines, RecessedFrameDarkensTopLeftAndLightensBottomRight)
{
    WYNRect area(0, 0, 6, 6);
    WYNTrueColorDC dc(&area, false);
    Paint(dc, kGround);
    // The frame follows the area's own border; the checks sample the top edge, the row below it,
    // (1, 1), the bottom row and the right column, and all of them keep the fourth byte 7.
    dc.DrawRecessedFrame(area);
    EXPECT_EQ(At(dc, 1, 0), (Px{92, 89, 90, 7}));
    EXPECT_EQ(At(dc, 2, 1), (Px{75, 65, 65, 7}));
    EXPECT_EQ(At(dc, 1, 1), (Px{87, 82, 83, 7}));
    EXPECT_EQ(At(dc, 2, 5), (Px{115, 127, 129, 7}));
    EXPECT_EQ(At(dc, 5, 2), (Px{115, 126, 129, 7}));
    // The corner pixel is left at the ground colour.
    EXPECT_EQ(At(dc, 0, 0), kGround);
}

TEST(Lines, AntiAliasedLineStopsBeforeItsEnd)
{
    WYNRect area(0, 0, 6, 3);
    WYNTrueColorDC dc(&area, false);
    Paint(dc, kGround);
    const CLR blue(0, 0, 255);
    // The end point (4, 1) is excluded: only columns 0..3 of row 1 change.
    dc.DrawLine(WYNPoint(0, 1), WYNPoint(4, 1), blue);
    EXPECT_EQ(Drawn(dc), (Cells{{0, 1}, {1, 1}, {2, 1}, {3, 1}}));
    // Full weight still blends by (255 · colour) >> 8.
    EXPECT_EQ(At(dc, 2, 1), (Px{254, 0, 0, 7}));
    // A diagonal moves one row per column.
    Paint(dc, kGround);
    dc.DrawLine(WYNPoint(0, 0), WYNPoint(2, 2), blue);
    // The start pixel and the middle (1, 1) get the same full-weight result as the straight line,
    // (255 × 255) >> 8 = 254, in byte 0.
    EXPECT_EQ(At(dc, 0, 0), (Px{254, 0, 0, 7}));
    EXPECT_EQ(At(dc, 1, 1)[0], 254);
    // No pixel is checked; the call must only finish with both endpoints far outside the 6 × 3
    // buffer.
    dc.DrawLine(WYNPoint(-50, -50), WYNPoint(90, 1), kInk);  // clamped, stays inside
}

TEST(Gradients, HorizontalAndDiagonal)
{
    WYNRect wide(0, 0, 256, 2);
    WYNTrueColorDC dc(&wide, true);
    Paint(dc, {9, 9, 9, 9});
    // Column x gets x × 255 / 256 in all three colour bytes, for example 128 × 255 / 256 = 127,
    // and the fourth byte goes from the painted 9 to 0.
    dc.FillRectHorizontalGradation(&wide, &wide, CLR(0, 0, 0), CLR(255, 255, 255));
    for (int x : {0, 1, 2, 100, 128, 255})
        EXPECT_EQ(At(dc, x, 1), (Px{BYTE(x * 255 / 256), BYTE(x * 255 / 256), BYTE(x * 255 / 256), 0})) << x;

    WYNRect square(0, 0, 8, 8);
    WYNTrueColorDC diag(&square, false);
    diag.FillRectTopLeftToBottomRightGradation(&square, &square, CLR(0, 0, 0), CLR(200, 100, 250));
    // Each pixel equals its neighbour one column right and one row up, so the colour is constant
    // along every line of fixed x + y.
    for (int y = 1; y < 8; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(At(diag, x, y), At(diag, x + 1, y - 1)) << x << "," << y;
    EXPECT_EQ(At(diag, 0, 0), (Px{0, 0, 0, 0}));
    // Byte 0 holds the end colour's third component, 250; at (7, 7) both halves give 0.5 × 7 / 8,
    // so 250 × 0.875 = 218.75, truncated to 218.
    EXPECT_EQ(At(diag, 7, 7)[0], BYTE(int(250 * (0.5f * 7 / 8 + 0.5f * 7 / 8))));
}

TEST(Gradients, TinyAndEmptyShapesDoNotDivideByZero)
{
    WYNRect one(0, 0, 1, 1);
    WYNTrueColorDC dc(&one, false);
    // flat has zero width, line has zero height and none is empty, and each is a possible zero
    // divisor for the gradient steps.
    const WYNRect flat(3, 0, 3, 5), line(0, 2, 4, 2), none(0, 0, 0, 0);
    dc.FillRectHorizontalGradation(&one, &flat, CLR(10, 20, 30), CLR(0, 0, 0));
    // With the zero-width rectangle second, the horizontal fill still paints the pixel with the
    // start colour, stored as {30, 20, 10}.
    EXPECT_EQ(At(dc, 0, 0), (Px{30, 20, 10, 0}));
    dc.FillRectTopLeftToBottomRightGradation(&line, &one, CLR(1, 1, 1), CLR(2, 2, 2));  // no height: nothing
    EXPECT_EQ(At(dc, 0, 0), (Px{30, 20, 10, 0}));
    // The zero-width rectangle first and the one-pixel one second does paint: (0, 0) turns to the
    // black start colour.
    dc.FillRectTopLeftToBottomRightGradation(&flat, &one, CLR(0, 0, 0), CLR(0, 0, 0));
    EXPECT_EQ(At(dc, 0, 0), (Px{0, 0, 0, 0}));
    dc.FillRectHorizontalGradation(&none, &none, CLR(), CLR());
    dc.DrawShadow(&one, nullptr, 0, 1.0f);
    // A surface over an empty rectangle has no pixels; every call on it below must return without
    // writing anywhere.
    WYNTrueColorDC empty(&none, false);
    empty.FillRectHorizontalGradation(&one, &one, CLR(), CLR());
    empty.DrawLine(WYNPoint(0, 0), WYNPoint(3, 3), CLR());
    empty.DrawShadow(&one, nullptr, 3, 1.0f);
    empty.DrawVerticalLine(WYNPoint(0, 0), 5, CLR());
}

TEST(Gradients, ShadowDarkensRightAndBelow)
{
    WYNRect area(0, 0, 12, 12);
    WYNTrueColorDC dc(&area, false);
    Paint(dc, {200, 200, 200, 0});
    WYNRect box(0, 0, 6, 6);
    // A 6 × 6 box at the top-left corner with a shadow of size 3 at full strength.
    dc.DrawShadow(&box, nullptr, 3, 1.0f);
    // Pixels under the box itself are not shaded.
    EXPECT_EQ(At(dc, 2, 2), (Px{200, 200, 200, 0}));
    // Next to the box, half way down: distance 0 gives m = 0.
    EXPECT_EQ(At(dc, 6, 5), (Px{0, 0, 0, 0}));
    // Distance 1 of 3: m = trunc((1 − 2/3) × 256) = 85.
    EXPECT_EQ(At(dc, 7, 5)[0], (200 * 85) >> 8);
    // The corner pixel diagonally below-right of the box is darkened by an amount the test leaves
    // open.
    EXPECT_LT(At(dc, 6, 6)[0], 200);
    // (9, 9) lies three pixels from the box in both directions, beyond the shadow.
    EXPECT_EQ(At(dc, 9, 9), (Px{200, 200, 200, 0}));
    WYNRect clip(0, 0, 7, 12);
    Paint(dc, {200, 200, 200, 0});
    dc.DrawShadow(&box, &clip, 3, 1.0f);
    // The clip's right edge 7 is exclusive, so column 7 keeps its 200.
    EXPECT_EQ(At(dc, 7, 5)[0], 200);
}

TEST(Curves, TraceAndFillStayOnTheSurface)
{
    WYNRect area(0, 0, 6, 6);
    WYNTrueColorDC dc(&area, false);
    Paint(dc, kGround);
    WYNArray<double> v;
    // The samples -4.0 and 40.0 fall outside the 6-row range, to check that both calls hold them
    // to the surface.
    for (double s : {1.0, 1.0, 3.5, -4.0, 40.0, 2.0, 2.0, 2.0})
        v.Add(s);
    dc.TraceCurvefX(-1, v, CLR(0, 0, 255));
    EXPECT_EQ(At(dc, 0, 4)[0], 254);  // sample 1.0 at column 0: stored row 1 from the bottom
    dc.FillBackGroundfX(2, v, WYNPoint(), CLR(1, 1, 1), CLR(2, 2, 2), CLR(3, 3, 3));
    // The three checks pin where each colour goes: the third at the top-left corner, the first at
    // the top of column 2 and the second at its bottom.
    EXPECT_EQ(At(dc, 0, 0), (Px{3, 3, 3, 0}));
    EXPECT_EQ(At(dc, 2, 0), (Px{1, 1, 1, 0}));
    EXPECT_EQ(At(dc, 2, 5), (Px{2, 2, 2, 0}));
}

TEST(Scroll, MovesContentAndKeepsTheUncoveredBand)
{
    WYNRect area(0, 0, 3, 14);
    WYNTrueColorDC dc(&area, false);
    // Byte 0 records each pixel's row and byte 1 its column, so after a scroll each pixel shows
    // where it came from.
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 3; ++x)
            dc.Pixel(x, y)[0] = BYTE(y), dc.Pixel(x, y)[1] = BYTE(x);
    WYNRect zone(0, 1, 3, 14);
    // Each pixel in the zone takes the one at its position plus the offset: row 1 receives row 11
    // and row 3 receives row 13. Row 4's source row 14 is off the surface, so row 4 keeps its
    // value, and row 0 lies outside the zone.
    dc.ScrollArea(WYNPoint(0, 10), zone);
    EXPECT_EQ(At(dc, 1, 0)[0], 0);
    EXPECT_EQ(At(dc, 1, 1)[0], 11);
    EXPECT_EQ(At(dc, 1, 3)[0], 13);
    EXPECT_EQ(At(dc, 1, 4)[0], 4);  // uncovered: unchanged
    // The same rule applies over the whole surface: column 2 takes column 1, and column 0 has no
    // column -1 to read, so it keeps its 0.
    dc.ScrollArea(WYNPoint(-1, 0));
    EXPECT_EQ(At(dc, 2, 5)[1], 1);
    EXPECT_EQ(At(dc, 0, 5)[1], 0);
    dc.ScrollArea(WYNPoint(99, -99));  // nothing left to move
}

TEST(Blit, PairsLeftAndBottomEdgesAndClips)
{
    WYNRect small(0, 0, 2, 2), large(0, 0, 4, 4);
    WYNTrueColorDC src(&small, false), dst(&large, false);
    // Source byte 0 is 10 × y + x + 1, so 12 means source (1, 1) and 11 means source (0, 1); byte
    // 3 is 9.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            src.Pixel(x, y)[0] = BYTE(10 * y + x + 1), src.Pixel(x, y)[3] = 9;
    dst.BlitToTrueColor(&dst, &large, &large, 5);  // other types copy nothing
    // With no source rectangle, the 2 × 2 source pairs its left and bottom edges with the 4 × 4
    // target's: source row 0 lands on target row 2, row 1 lands on row 3, and the fourth byte 9 is
    // carried over.
    src.BlitToTrueColor(&dst, &large, nullptr, 0);
    EXPECT_EQ(At(dst, 0, 2), (Px{1, 0, 0, 9}));
    EXPECT_EQ(At(dst, 1, 3), (Px{12, 0, 0, 9}));
    // Rows above the copied band stay 0.
    EXPECT_EQ(At(dst, 0, 0), (Px{0, 0, 0, 0}));

    // Off the target's top-left: the top rows and the source's right columns drop.
    WYNTrueColorDC again(&large, false);
    // This is a 2 × 2 target starting at (-1, -1): only target (0, 0) is on the surface, and it
    // receives source (0, 1).
    WYNRect off(-1, -1, 1, 1);
    src.BlitToTrueColor(&again, &off, nullptr, 0);
    EXPECT_EQ(At(again, 0, 0), (Px{11, 0, 0, 9}));
    EXPECT_EQ(At(again, 1, 0), (Px{0, 0, 0, 0}));

    // Sources and targets partly outside either surface only move what exists.
    WYNRect beyond(1, 1, 9, 9), far(3, 3, 40, 40);
    // Neither call is checked; each must stay within both buffers.
    src.BlitToTrueColor(&dst, &far, &beyond, 1);
    src.BlitToTrueColor(&dst, &far, &far, 2);
    // The expected value below reads highlight, so this set-up runs before the blit.
    InitGlobals();
    WYNTrueColorDC hi(&large, false);
    src.BlitToTrueColor(&hi, &large, nullptr, 1);
    // Type 1 maps source byte 0, here 1, through highlight and turns the zero bytes into 40, as in
    // the pixel-transfer highlight case. It leaves the fourth byte 0 rather than copying 9.
    EXPECT_EQ(At(hi, 0, 2), (Px{highlight[1], 40, 40, 0}));
}

}  // namespace
