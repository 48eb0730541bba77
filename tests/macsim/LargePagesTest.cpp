#include "LargePages.h"
#include "QuickDraw.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Either side of the 2 MB line, where blocks move from the heap to mappings of their own.
TEST(LargePages, BlocksOfEverySizeAreWholeAndLargeOnesSitOnLargePageBoundaries)
{
    const size_t two = size_t(2) << 20;
    for (size_t bytes : {size_t(0), size_t(1), size_t(4096), two - 1, two, two + 1, 3 * two + 12345}) {
        SCOPED_TRACE(bytes);
        auto* block = static_cast<unsigned char*>(macsim::AllocateLarge(bytes));
        ASSERT_NE(block, nullptr);
        std::memset(block, 0xA5, bytes);
        if (bytes >= two) {
            EXPECT_EQ(uintptr_t(block) % two, 0u);
        }
        if (bytes) {
            EXPECT_EQ(block[bytes - 1], 0xA5);
        }
        macsim::FreeLarge(block, bytes);
    }
    EXPECT_EQ(macsim::AllocateLarge(SIZE_MAX - 1), nullptr);
}

// A world grown past the line and shrunk back keeps the pixels both sizes share.
TEST(LargePages, WorldsKeepTheirPixelsAcrossTheLine)
{
    wyntest::TestWorld w(Rect{0, 0, 10, 10});
    w.Set(3, 4, 0xFF102030);
    GWorldPtr world = w.get();
    Rect screen{0, 0, 800, 1100}, small{0, 0, 10, 10};
    EXPECT_EQ(UpdateGWorld(&world, 32, &screen, nullptr, nullptr, 0), reallocPix);
    EXPECT_EQ(uintptr_t(GetPixBaseAddr(GetGWorldPixMap(world))) % (size_t(2) << 20), 0u);
    EXPECT_EQ(w.At(3, 4), 0xFF102030u);
    EXPECT_EQ(w.At(1099, 799), 0xFFFFFFFFu);
    EXPECT_EQ(UpdateGWorld(&world, 32, &small, nullptr, nullptr, 0), reallocPix);
    EXPECT_EQ(w.At(3, 4), 0xFF102030u);
}

}  // namespace
