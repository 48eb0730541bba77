/*
 * Checks WYNPicture's row layout, deep copying, blending, rotation, cropping and resizing on small
 * pictures from the drawtest helpers, reading pixels back with At. CoordinatePicture stores x in
 * byte 0 and y in byte 1, so each expected pixel shows which source position it came from.
 */
#include "DrawingTestUtil.h"

#include <gtest/gtest.h>

namespace {

using namespace drawtest;

TEST(Picture, RowBytesAndRowOrder)
{
    // One-byte rows are padded to a multiple of 4 bytes, so 5 pixels take 8 bytes and 4 take 4;
    // four-byte pixels need no padding, so 5 × 4 = 20.
    EXPECT_EQ(CalcLargeurLigne(5, WYNPictureBits::kOneByte), 8);
    EXPECT_EQ(CalcLargeurLigne(4, WYNPictureBits::kOneByte), 4);
    EXPECT_EQ(CalcLargeurLigne(5, 0), 20);
    WYNPicture p = CoordinatePicture(3, 2);
    // (0, 0) is the top row, stored last.
    EXPECT_EQ(p.bits + p.rowBytes, p.Pixel(0, 0));
    EXPECT_EQ(p.GetPixel(2, 1), CLR(0, 1, 2));
}

TEST(Picture, CopiesAreDeep)
{
    WYNPicture a = CoordinatePicture(2, 2);
    a.firstWord = 7;
    WYNPicture b(a);
    WYNPicture c;
    c = a;
    a.Pixel(0, 0)[0] = 99;
    EXPECT_EQ(At(b, 0, 0)[0], 0);
    EXPECT_EQ(At(c, 0, 0)[0], 0);
    EXPECT_EQ(c.firstWord, 7);
    EXPECT_EQ(WYNPicture().firstWord, 1);
}

TEST(Picture, Blend)
{
    WYNPicture dark = MakePicture(1, 1, {{0, 0, 0, 0}});
    WYNPicture light = MakePicture(1, 1, {{255, 255, 255, 255}});
    // Weights below 0 act as 0; 0.5 gives 127 and 0.997 already reaches 255, in every byte
    // including the fourth.
    const struct { float weight; BYTE want; } cases[] = {{-1.0f, 0}, {0.0f, 0}, {0.5f, 127}, {0.997f, 255}};
    for (const auto& c : cases) {
        WYNPicture p(dark);
        p.BlendWithPicture(light, c.weight);
        EXPECT_EQ(At(p, 0, 0), (Px{c.want, c.want, c.want, c.want})) << c.weight;
    }
}

TEST(Picture, RotateKeepsOpaquePixelsAndTurnsAboutTheCentre)
{
    WYNPicture p = CoordinatePicture(3, 3, 0);
    p.Pixel(1, 1)[3] = 100;
    WYNPicture same(p);
    // A zero-degree turn keeps the opaque pixels exactly.
    same.Rotate(0);
    EXPECT_EQ(At(same, 0, 0), At(p, 0, 0));
    EXPECT_EQ(At(same, 2, 1), At(p, 2, 1));
    // A partly transparent pixel keeps its transparency, its colour scaled by 155 / 355.
    EXPECT_EQ(At(same, 1, 1), (Px{0, 0, 0, 100}));

    // A quarter turn: every pixel is some source pixel, or white and invisible where the
    // truncated source position falls outside.
    WYNPicture quarter = CoordinatePicture(3, 3, 0);
    quarter.Rotate(90);
    const WYNPicture source = CoordinatePicture(3, 3, 0);
    int moved = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            Px got = At(quarter, x, y);
            if (got == Px{255, 255, 255, 255})
                continue;
            EXPECT_LT(got[0], 3);
            EXPECT_LT(got[1], 3);
            // Counts pixels that differ from the unrotated picture, proving the turn moved
            // something.
            moved += got != At(source, x, y);
        }
    EXPECT_GT(moved, 0);
}

TEST(Picture, CropAndResize)
{
    WYNPicture p = CoordinatePicture(4, 3);
    WYNPicture br(p);
    // Keeps the bottom-right 2 × 2 of the 4 × 3 picture, which is x 2..3 and y 1..2.
    br.Crop(2, 2, WYNPicture::kBottomRight);
    EXPECT_EQ(br.width, 2);
    EXPECT_EQ(At(br, 0, 0), (Px{2, 1, 0, 0}));
    EXPECT_EQ(At(br, 1, 1), (Px{3, 2, 0, 0}));

    WYNPicture same(p);
    // The same size with kNoScale leaves the pixels as they were.
    same.Resize(4, 3, WYNRect(1, 1, 2, 2), WYNPicture::kNoScale);
    EXPECT_EQ(same.bits == nullptr, false);
    EXPECT_EQ(At(same, 3, 2), At(p, 3, 2));

    // A crop larger than the picture keeps what exists and leaves the rest zero.
    WYNPicture big(p);
    big.Crop(6, 3, WYNPicture::kTopLeft);
    EXPECT_EQ(big.width, 6);
    EXPECT_EQ(At(big, 3, 2), (Px{3, 2, 0, 0}));
    EXPECT_EQ(At(big, 5, 2), (Px{0, 0, 0, 0}));

    WYNPicture quad = MakePicture(2, 2, {{0, 0, 0, 0}, {100, 0, 0, 0}, {200, 0, 0, 0}, {100, 0, 0, 0}});
    // The area average of 0, 100, 200 and 100 is 400 / 4 = 100.
    quad.Resize(1, 1, WYNPicture::kAreaAverage);
    EXPECT_EQ(At(quad, 0, 0), (Px{100, 0, 0, 0}));

    WYNPicture wide = CoordinatePicture(8, 4);
    wide.ResizeToWidth(4, WYNPicture::kAreaAverage);
    EXPECT_EQ(wide.width, 4);
    EXPECT_EQ(wide.height, 2);  // trunc(4 × 4.9 / 8)
}

}  // namespace
