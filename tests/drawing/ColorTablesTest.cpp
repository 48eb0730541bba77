/*
 * Pins chosen entries of the global highlight and disabled tables that InitGlobals fills, and
 * checks that each table never decreases from index 0 to 255.
 */
#include "ColorTables.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorTables, PinnedValues)
{
    InitGlobals();
    // A -1 in a column skips that table for the index, so indexes 63 and 64 pin only disabled and
    // 254 only highlight.
    const struct { int index, high, dis; } cases[] = {
        {0, 40, 127}, {1, 42, 127}, {63, -1, 127}, {64, -1, 127}, {65, -1, 128},
        {128, 163, 180}, {254, 254, -1}, {255, 255, 255},
    };
    for (const auto& c : cases) {
        if (c.high >= 0) {
            EXPECT_EQ(highlight[c.index], c.high) << "highlight " << c.index;
        }
        if (c.dis >= 0) {
            EXPECT_EQ(disabled[c.index], c.dis) << "disabled " << c.index;
        }
    }
    for (int i = 1; i < 256; ++i) {
        EXPECT_GE(highlight[i], highlight[i - 1]) << i;
        EXPECT_GE(disabled[i], disabled[i - 1]) << i;
    }
}

}  // namespace
