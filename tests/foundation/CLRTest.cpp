/*
 * Checks the CLR colour type: how its bytes lie in memory, FromHLS and ToHLS against tables of
 * known colours, a coarse round trip over the colour cube, and the free helper ToRGB1 with its hue
 * wrapping and clamping.
 */
#include <gtest/gtest.h>

#include "CLR.h"

namespace {

TEST(CLR, BytesAreInPixelOrder)
{
    // The constructor's third value comes first in memory and its fourth last, which is the pixel
    // order the test name refers to.
    CLR c(0x11, 0x22, 0x33, 0x44);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&c);
    EXPECT_EQ(bytes[0], 0x33);
    EXPECT_EQ(bytes[1], 0x22);
    EXPECT_EQ(bytes[2], 0x11);
    EXPECT_EQ(bytes[3], 0x44);
}

TEST(CLR, FromHLS)
{
    struct Case {
        float h, l, s;
        CLR expected;
    };
    // With no saturation and lightness 0.5, each channel is 0.5 x 255 = 127.5, which is kept as
    // 127 because the conversion truncates.
    const Case cases[] = {
        {0.0f, 0.5f, 1.0f, CLR(255, 0, 0)},
        {1.0f / 3, 0.5f, 1.0f, CLR(0, 255, 0)},
        {2.0f / 3, 0.5f, 1.0f, CLR(0, 0, 255)},
        {0.3f, 1.0f, 0.0f, CLR(255, 255, 255)},
        {0.9f, 0.0f, 0.0f, CLR(0, 0, 0)},
        {0.0f, 0.5f, 0.0f, CLR(127, 127, 127)},   // integer part, not rounded
        {0.5f, 0.25f, 0.5f, CLR(31, 95, 95)},
    };
    for (const Case& c : cases) {
        // The channels and the fourth byte start at other values, so the test can show that
        // FromHLS overwrites the three channels and leaves the fourth at 0x80.
        CLR clr(1, 2, 3, 0x80);
        clr.FromHLS(c.h, c.l, c.s);
        EXPECT_EQ(clr.r, c.expected.r) << c.h << " " << c.l << " " << c.s;
        EXPECT_EQ(clr.g, c.expected.g) << c.h << " " << c.l << " " << c.s;
        EXPECT_EQ(clr.b, c.expected.b) << c.h << " " << c.l << " " << c.s;
        EXPECT_EQ(clr.x, 0x80);  // the fourth byte is left alone
    }
}

TEST(CLR, ToHLS)
{
    struct Case {
        CLR colour;
        float h, l, s;
    };
    // Lightness is (max + min) / 510. Grey 128 gives 256/510. For (200,100,100) it is 300/510, and
    // because that is above one half, saturation is (max - min) / (510 - max - min) = 100/210.
    const Case cases[] = {
        {CLR(128, 128, 128), 0.0f, 256.0f / 510, 0.0f},
        {CLR(0, 0, 255), 4.0f / 6, 0.5f, 1.0f},
        {CLR(255, 255, 0), 1.0f / 6, 0.5f, 1.0f},
        {CLR(255, 0, 0), 1.0f, 0.5f, 1.0f},  // 6/6 is not reduced
        {CLR(255, 0, 255), 5.0f / 6, 0.5f, 1.0f},
        {CLR(200, 100, 100), 1.0f, 300.0f / 510, 100.0f / 210},
    };
    for (const Case& c : cases) {
        float h = -1, l = -1, s = -1;
        c.colour.ToHLS(h, l, s);
        EXPECT_FLOAT_EQ(h, c.h) << int(c.colour.r) << "," << int(c.colour.g) << "," << int(c.colour.b);
        EXPECT_FLOAT_EQ(l, c.l);
        EXPECT_FLOAT_EQ(s, c.s);
    }
}

TEST(CLR, HLSRoundTripStaysWithinOneStep)
{
    // This covers 16 x 6 x 4 = 384 colours, with steps of 17, 51 and 85 that each reach 255
    // exactly.
    for (int r = 0; r < 256; r += 17)
        for (int g = 0; g < 256; g += 51)
            for (int b = 0; b < 256; b += 85) {
                CLR in{uint8_t(r), uint8_t(g), uint8_t(b)};
                float h, l, s;
                in.ToHLS(h, l, s);
                CLR out;
                out.FromHLS(h, l, s);
                // Truncation toward zero loses at most one step per channel.
                EXPECT_NEAR(out.r, r, 1) << r << "," << g << "," << b;
                EXPECT_NEAR(out.g, g, 1) << r << "," << g << "," << b;
                EXPECT_NEAR(out.b, b, 1) << r << "," << g << "," << b;
            }
}

TEST(CLR, ToRGB1WrapsHueAndClampsNegativeValues)
{
    // Hue is taken modulo 360 in both directions, so 420 acts as 60 and -60 as 300. With the first
    // two values at 0 and 1, hue 30 lands half-way and truncates to 127, and a negative result
    // clamps to 0.
    EXPECT_EQ(ToRGB1(0.0f, 1.0f, 420.0f), ToRGB1(0.0f, 1.0f, 60.0f));
    EXPECT_EQ(ToRGB1(0.0f, 1.0f, -60.0f), ToRGB1(0.0f, 1.0f, 300.0f));
    EXPECT_EQ(ToRGB1(0.0f, 1.0f, 30.0f), 127);
    EXPECT_EQ(ToRGB1(-0.5f, 0.2f, 300.0f), 0);
}

}  // namespace
