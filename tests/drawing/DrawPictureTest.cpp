/*
 * Tests WYNTrueColorDC's picture drawing: each blend mode on a single pixel, nearest-pixel scaling
 * and mirroring through reversed source rectangles, clipping to the surface and to a clip
 * rectangle, bounds on source reads, offset copies, extrusion, enlarging at cut columns, and
 * painting through masks. Most cases draw a CoordinatePicture, whose blue and green name each
 * pixel's own column and row, so the destination shows which source pixel reached it. Every case
 * paints or builds a fresh surface first, so no result depends on an earlier case.
 */
#include "DrawingTestUtil.h"

#include <gtest/gtest.h>

namespace {

using namespace drawtest;

struct ModeCase {
    const char* name;
    Px src;
    // Picture flags such as kTransparency or kRelative; type selects the blend mode and opacity
    // scales it.
    int flags;
    int type;
    float opacity;
    Px want;  // over a destination of (200, 100, 0, 9)
};

TEST(DrawPicture, EveryModeOnOnePixel)
{
    InitGlobals();
    const int T = WYNPictureBits::kTransparency, R = WYNPictureBits::kRelative;
    // Worked cases: the destination's fourth byte 9 always survives; highlight gives 40, 255 and
    // 163, the highlight table's values at 0, 255 and 128; an invisible pixel leaves (200 × 255)
    // >> 8 = 199 and (100 × 255) >> 8 = 99; relative adds signed bytes, 200 + 20 = 220 and 100 -
    // 20 = 80, and at 0.75 only a quarter, 200 + 10 = 210.
    const ModeCase cases[] = {
        {"copy", {1, 2, 3, 77}, 0, 0, 1.0f, {1, 2, 3, 9}},
        {"highlight", {0, 255, 128, 0}, 0, 1, 1.0f, {40, 255, 163, 9}},
        {"disabled", {0, 0, 0, 0}, 0, 2, 1.0f, {76, 76, 76, 9}},
        {"type 3 draws nothing", {1, 2, 3, 0}, 0, 3, 1.0f, {200, 100, 0, 9}},
        {"opacity 0.5", {0, 0, 255, 0}, 0, 0, 0.5f, {100, 50, 126, 9}},
        {"alpha invisible", {0, 0, 255, 255}, T, 0, 1.0f, {199, 99, 0, 9}},
        {"alpha opaque", {5, 6, 7, 0}, T, 0, 1.0f, {5, 6, 7, 9}},
        {"alpha opacity", {0, 0, 0, 0}, T, 0, 0.5f, {100, 50, 0, 9}},
        {"relative", {20, BYTE(-20), 5, 0}, R, 0, 1.0f, {220, 80, 5, 9}},
        {"relative ignores type", {20, BYTE(-20), 5, 0}, R, 7, 1.0f, {220, 80, 5, 9}},
        {"relative at 0.75 adds a quarter", {40, BYTE(-40), 8, 0}, R, 2, 0.75f, {210, 90, 2, 9}},
    };
    for (const auto& c : cases) {
        WYNRect one(0, 0, 1, 1);
        WYNTrueColorDC dc(&one, false);
        Paint(dc, {200, 100, 0, 9});
        WYNPicture p = MakePicture(1, 1, {c.src}, c.flags);
        dc.DrawPicture(p, one, one, one, c.type, c.opacity);
        EXPECT_EQ(At(dc, 0, 0), c.want) << c.name;
    }
}

TEST(DrawPicture, ScalesByNearestPixelAndMirrors)
{
    WYNRect area(0, 0, 20, 1);
    WYNTrueColorDC dc(&area, false);
    WYNPicture p = CoordinatePicture(10, 1);

    // Ten columns over twenty pixels: the first three take column 0 and the last two column 9, so
    // the mapping is not a plain halving.
    dc.DrawPicture(p, area, WYNRect(0, 0, 10, 1), 0, 1.0f);
    EXPECT_EQ(BlueRow(dc, 0), (std::vector<int>{0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9}));

    // A source whose left edge lies right of its right edge reads the columns in reverse.
    dc.DrawPicture(p, area, WYNRect(10, 0, 0, 1), 0, 1.0f);
    EXPECT_EQ(BlueRow(dc, 0), (std::vector<int>{9, 9, 9, 8, 8, 7, 7, 6, 6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1, 0}));

    // Bottom-to-top source: the picture upside down.
    WYNRect column(0, 0, 1, 3);
    WYNTrueColorDC tall(&column, false);
    dc.DrawPicture(p, area, WYNRect(0, 0, 10, 1), 0, 1.0f);
    WYNPicture rows = CoordinatePicture(1, 3);
    // Source top 3 and bottom 0 reverse the rows, so row 0 of the surface shows source row 2.
    tall.DrawPicture(rows, column, WYNRect(0, 3, 1, 0), 0, 1.0f);
    EXPECT_EQ(At(tall, 0, 0)[1], 2);
    EXPECT_EQ(At(tall, 0, 2)[1], 0);
}

TEST(DrawPicture, ClippingKeepsTheUnclippedSourcePixels)
{
    WYNRect area(0, 0, 6, 4);
    WYNTrueColorDC dc(&area, false);
    Paint(dc, {99, 99, 99, 0});
    WYNPicture p = CoordinatePicture(5, 5);
    // The picture placed at (-2, 1): columns 2..4 and rows 0..2 land on the surface.
    dc.DrawPicture(p, WYNPoint(-2, 1), 0, 1.0f);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            Px want = {99, 99, 99, 0};
            // Surface (x, y) shows source (x + 2, y - 1); for example (0, 1) holds {2, 0, 0, 0}.
            if (x < 3 && y >= 1)
                want = {BYTE(x + 2), BYTE(y - 1), 0, 0};
            EXPECT_EQ(At(dc, x, y), want) << x << "," << y;
        }
    // A clip rectangle limits as the surface does.
    Paint(dc, {99, 99, 99, 0});
    // Only pixel (1, 1) lies inside the clip rectangle, so it alone receives source (1, 1).
    dc.DrawPicture(p, WYNRect(0, 0, 5, 4), WYNPoint(0, 0), WYNRect(1, 1, 2, 2), 0, 1.0f);
    EXPECT_EQ(At(dc, 1, 1), (Px{1, 1, 0, 0}));
    EXPECT_EQ(At(dc, 0, 0), (Px{99, 99, 99, 0}));
    EXPECT_EQ(At(dc, 2, 1), (Px{99, 99, 99, 0}));
}

TEST(DrawPicture, NeverReadsOutsideThePicture)
{
    WYNRect area(0, 0, 8, 8);
    WYNTrueColorDC dc(&area, false);
    Paint(dc, {99, 99, 99, 0});
    WYNPicture p = CoordinatePicture(4, 4);
    // Sources that overlap the picture only in part, lie wholly beyond it or run backwards; none
    // may read past the picture's pixels.
    const WYNRect sources[] = {
        {2, 2, 12, 12}, {-5, -5, 3, 3}, {6, 0, 7, 8},  // a single column beyond the picture
        {0, 9, 4, 10},                                   // a single row beyond it
        {12, 12, 2, 2},
    };
    for (const WYNRect& s : sources)
        dc.DrawPicture(p, area, s, 0, 1.0f);  // the sanitizers catch a stray read
    // Coordinates near the int limits check that clipping does not overflow while computing edges.
    const WYNRect huge(-1000000000, -1000000000, 1000000000, 1000000000);
    dc.DrawPicture(p, huge, WYNRect(0, 0, 4, 4), huge, 0, 1.0f);
    dc.DrawPicture(p, area, huge, 0, 1.0f);
    // Only source pixels inside the picture are drawn: (2,2)..(3,3) into the top-left.
    Paint(dc, {99, 99, 99, 0});
    // Source (2, 2)-(6, 6) reaches past the 4 × 4 picture: (1, 1) gets source (3, 3), while (2, 2)
    // would need source (4, 4) and is left as it was, not clamped to the edge.
    dc.DrawPicture(p, WYNPoint(0, 0), WYNRect(2, 2, 6, 6), 0, 1.0f);
    EXPECT_EQ(At(dc, 1, 1), (Px{3, 3, 0, 0}));
    EXPECT_EQ(At(dc, 2, 2), (Px{99, 99, 99, 0}));
}

TEST(DrawPicture, CopyAndExtrudeOffsets)
{
    WYNRect area(0, 0, 6, 3);
    WYNTrueColorDC dc(&area, false);
    WYNPicture p = CoordinatePicture(4, 3);
    WYNRect dst(1, 0, 6, 3);
    WYNPoint offset(2, 1);
    // Each asserted pixel lies at dst's corner plus its own source coordinates: (3, 1) holds
    // source (2, 1) and (4, 2) source (3, 2).
    dc.CopyPicture(&p, &dst, 0, &offset);
    // Anchored at dst's corner, the first two columns and first row skipped.
    EXPECT_EQ(At(dc, 3, 1), (Px{2, 1, 0, 0}));
    EXPECT_EQ(At(dc, 4, 2), (Px{3, 2, 0, 0}));

    WYNPicture strip = CoordinatePicture(3, 3);
    // Row 2 then holds blue 0 at every column, source column 0, and still its own row's green.
    dc.ExtrudePictureHorizontally(&strip, &area);
    EXPECT_EQ(BlueRow(dc, 2), (std::vector<int>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(At(dc, 5, 2)[1], 2);
    dc.ExtrudePictureVertically(&strip, &area);
    // After the vertical extrusion (2, 2) holds source row 0 of column 2.
    EXPECT_EQ(At(dc, 2, 2), (Px{2, 0, 0, 0}));
}

TEST(DrawPicture, EnlargedPictureSpreadsTheExtraWidth)
{
    WYNRect area(0, 0, 17, 1);
    WYNTrueColorDC dc(&area, false);
    WYNPicture p = CoordinatePicture(10, 1);
    const int cuts[] = {3, 7};
    // Seven extra pixels go to the cut columns: column 3 appears four times and column 7 five
    // times, 10 + 3 + 4 = 17.
    dc.DrawHEnlargedPicture(p, area, cuts, 2);
    EXPECT_EQ(BlueRow(dc, 0), (std::vector<int>{0, 1, 2, 3, 3, 3, 3, 4, 5, 6, 7, 7, 7, 7, 7, 8, 9}));

    WYNRect tallArea(0, 0, 1, 5);
    WYNTrueColorDC tall(&tallArea, false);
    WYNPicture rows = CoordinatePicture(1, 3);
    // Two extra rows go to cut row 1, which then fills rows 1..3 of the five.
    tall.DrawVEnlargedPicture(rows, tallArea, 1);
    std::vector<int> got;
    for (int y = 0; y < 5; ++y)
        got.push_back(At(tall, 0, y)[1]);
    EXPECT_EQ(got, (std::vector<int>{0, 1, 1, 1, 2}));
}

TEST(DrawPicture, MaskPaintsThroughTransparencies)
{
    WYNRect area(0, 0, 4, 4);
    WYNTrueColorDC dc(&area, false);
    Paint(dc, {200, 200, 200, 5});
    // Stored bottom row first, rows padded to 4 bytes: a 2 × 3 mask.
    BYTE m[12] = {0, 0, 0, 0, 255, 128, 0, 0, 7, 7, 0, 0};
    WYNPicture mask(m, 2, 3, WYNPictureBits::kOneByte, 1);
    // An area two rows high shows the mask's two bottom rows.
    WYNRect dst(1, 1, 4, 3);
    // A mask value of 0 paints the colour fully and clears the fourth byte, 255 leaves the pixel,
    // and 128 blends, (127 × 10 + 128 × 200) >> 8 = 104 in blue, keeping the fourth byte 5; column
    // 3 lies past the mask's two columns.
    dc.CopyAlphaOnlyColors(&mask, &dst, CLR(0, 0, 10));
    EXPECT_EQ(At(dc, 1, 2), (Px{10, 0, 0, 0}));
    EXPECT_EQ(At(dc, 2, 2), (Px{10, 0, 0, 0}));
    EXPECT_EQ(At(dc, 1, 1), (Px{200, 200, 200, 5}));
    EXPECT_EQ(At(dc, 2, 1), (Px{((127 * 10 + 128 * 200) >> 8), 100, 100, 5}));
    EXPECT_EQ(At(dc, 3, 1), (Px{200, 200, 200, 5}));

    // A four-byte picture's fourth bytes serve the same way; an offset skips columns.
    WYNPicture glyph = MakePicture(3, 1, {{9, 9, 9, 255}, {9, 9, 9, 0}, {9, 9, 9, 255}}, WYNPictureBits::kTransparency);
    Paint(dc, {200, 200, 200, 5});
    WYNRect at(0, 0, 4, 1);
    WYNPoint skip(1, 0);
    // The skip of one column puts glyph column 1, fourth byte 0, on x = 0; glyph column 2 is 255
    // and leaves x = 1, and x = 2 lies past the glyph.
    dc.CopyAlphaOnlyColors(&glyph, &at, CLR(0, 0, 10), &skip);
    EXPECT_EQ(At(dc, 0, 0), (Px{10, 0, 0, 0}));
    EXPECT_EQ(At(dc, 1, 0), (Px{200, 200, 200, 5}));
    EXPECT_EQ(At(dc, 2, 0), (Px{200, 200, 200, 5}));
}

}  // namespace
