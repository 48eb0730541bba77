// The backdrop's striped gradient, row by row.
#include "BackdropGradient.h"

#include "WYNTrueColorDC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Each stored row's blue, green, red and fourth byte, after checking that every column of
// the row holds the same pixel.
std::vector<std::vector<int>> Rows(const WYNTrueColorDC& dc)
{
    std::vector<std::vector<int>> rows;
    for (int y = 0; y < dc.height; ++y) {
        const BYTE* row = dc.bits + y * dc.rowBytes;
        for (int x = 1; x < dc.width; ++x)
            EXPECT_EQ(std::memcmp(row, row + 4 * x, 4), 0) << "row " << y << " column " << x;
        rows.push_back({row[0], row[1], row[2], row[3]});
    }
    return rows;
}

TEST(BackdropGradient, StripesEveryFourRowsFromTheFirstStoredRow)
{
    const WYNRect rect(0, 0, 3, 9);
    WYNTrueColorDC dc(&rect, false);
    std::memset(dc.bits, 0xAA, size_t(dc.rowBytes) * dc.height);
    // Steps of 10 blue and 5 green a row; red stays near white to show the clamp.
    MakeOSXDeg(&dc, CLR(250, 200, 0), CLR(250, 245, 90));
    const std::vector<std::vector<int>> expected = {
        {0, 200, 250, 0},  {3, 198, 243, 0},  {20, 210, 250, 0}, {37, 222, 255, 0},
        {40, 220, 250, 0}, {43, 218, 243, 0}, {60, 230, 250, 0}, {77, 242, 255, 0},
        {80, 240, 250, 0},
    };
    EXPECT_EQ(Rows(dc), expected);

    MakeDeg(&dc, CLR(250, 200, 0), CLR(250, 245, 90));
    const std::vector<std::vector<int>> plain = {
        {0, 200, 250, 0},  {10, 205, 250, 0}, {20, 210, 250, 0}, {30, 215, 250, 0},
        {40, 220, 250, 0}, {50, 225, 250, 0}, {60, 230, 250, 0}, {70, 235, 250, 0},
        {80, 240, 250, 0},
    };
    EXPECT_EQ(Rows(dc), plain);
}

TEST(BackdropGradient, EmptySurfaceIsLeftAlone)
{
    const WYNRect rect(0, 0, 0, 0);
    WYNTrueColorDC dc(&rect, false);
    MakeOSXDeg(&dc, CLR(1, 2, 3), CLR(4, 5, 6));
    MakeOSXDeg(nullptr, CLR(1, 2, 3), CLR(4, 5, 6));
}

}  // namespace
