/*
 * Checks the per-pixel transfer rules against hand-computed values, then checks the row helpers
 * against those same rules. Each rule is a callable taking a four-byte target pixel and a
 * four-byte source pixel. Wrappers such as MakeOpacity and MakeAlpha combine an opacity or the
 * source's fourth byte with an inner rule. The vector row functions are compared pixel by pixel
 * with the scalar rules over many lengths and both vector widths, so the two paths must give
 * identical bytes.
 */
#include "PixelTransfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>
#include <functional>

namespace {

using namespace wyndraw;
using Px = std::array<BYTE, 4>;

// One hand-checked call: apply(dst, src) changes a copy of dst, which must then equal want.
struct TransferCase {
    const char* name;
    std::function<void(BYTE*, const BYTE*)> apply;
    Px src, dst, want;
};

TEST(PixelTransfer, HandComputedPixels)
{
    // Runs first because the highlight expectations depend on what it sets up.
    InitGlobals();
    // In the relative cases the source bytes are signed offsets: 10 - 20 holds at 0 and 250 + 20
    // at 255, and with k = 0.25 the offsets 40, -40 and 3 add 10, -10 and 0 (0.75 truncated). In
    // alpha half the source fourth byte 128 leaves a weight of 127 for the source, so (127 × 255 +
    // 128 × 0) >> 8 = 126 and (127 × 255 + 128 × 255) >> 8 = 254.
    const TransferCase cases[] = {
        {"copy", PixelCopy{}, {10, 20, 30, 40}, {1, 2, 3, 99}, {10, 20, 30, 99}},
        {"highlight", PixelCopyHighlight{}, {0, 128, 255, 0}, {9, 9, 9, 7}, {40, 163, 255, 7}},
        {"disabled black", PixelCopyDisabled{}, {0, 0, 0, 0}, {5, 5, 5, 5}, {76, 76, 76, 5}},
        {"disabled white", PixelCopyDisabled{}, {255, 255, 255, 0}, {5, 5, 5, 5}, {255, 255, 255, 5}},
        {"disabled grey", PixelCopyDisabled{}, {128, 128, 128, 0}, {5, 5, 5, 5}, {159, 159, 159, 5}},
        {"relative clamps", PixelCopyRelative{}, {20, BYTE(-20), 0, 0}, {250, 10, 100, 3}, {255, 0, 100, 3}},
        {"relative k", PixelCopyRelativeOpacity{0.25f}, {40, BYTE(-40), 3, 0}, {100, 100, 100, 3},
         {110, 90, 100, 3}},
        // Opacity 0.5 gives op 127: (127·X + 128·d) >> 8.
        {"opacity", MakeOpacity(PixelCopy{}, 0.5f), {200, 0, 255, 0}, {100, 255, 0, 1}, {149, 127, 126, 1}},
        {"alpha opaque", MakeAlpha(PixelCopy{}), {1, 2, 3, 0}, {200, 0, 50, 8}, {1, 2, 3, 8}},
        // Fully transparent still darkens by one step: (255·d) >> 8.
        {"alpha transparent", MakeAlpha(PixelCopy{}), {1, 2, 3, 255}, {200, 0, 255, 8}, {199, 0, 254, 8}},
        {"alpha half", MakeAlpha(PixelCopy{}), {255, 0, 255, 128}, {0, 255, 255, 8}, {126, 127, 254, 8}},
        {"alpha highlight", MakeAlpha(PixelCopyHighlight{}), {0, 0, 0, 0}, {9, 9, 9, 9}, {40, 40, 40, 9}},
        {"alpha opacity", MakeAlphaOpacity(PixelCopy{}, 0.5f), {255, 255, 0, 0}, {0, 100, 100, 2},
         {125, 175, 50, 2}},
        {"alpha opacity invisible", MakeAlphaOpacity(PixelCopy{}, 1.0f), {255, 255, 255, 255}, {7, 8, 9, 2},
         {7, 8, 9, 2}},
        {"opacity zero", MakeOpacity(PixelCopyDisabled{}, 0.0f), {0, 0, 0, 0}, {7, 8, 9, 2}, {6, 7, 8, 2}},
    };
    for (const auto& c : cases) {
        // A fully transparent source at opacity 1.0 leaves the target unchanged, while disabled at
        // opacity 0 still darkens by one step: (255 × 7) >> 8 = 6.
        Px d = c.dst;
        c.apply(d.data(), c.src.data());
        EXPECT_EQ(d, c.want) << c.name;
    }
}

TEST(PixelTransfer, PlainRowCopyKeepsFourthBytes)
{
    BYTE src[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    BYTE dst[12] = {0, 0, 0, 50, 0, 0, 0, 60, 0, 0, 0, 70};
    // Only the three colour bytes of each of the 3 pixels move; the target's fourth bytes 50, 60
    // and 70 stay.
    TransferRow(PixelCopy{}, dst, src, 3);
    const BYTE want[12] = {1, 2, 3, 50, 5, 6, 7, 60, 9, 10, 11, 70};
    EXPECT_EQ(0, memcmp(dst, want, 12));
}

// Each channel gains its signed offset held at 0..255, in runs along a row and down a
// column; the fourth byte stays.
TEST(PixelTransfer, RelativeRunsHoldEveryChannel)
{
    // The buffer holds 11 rows of 4 pixels: with a step of 16 a run moves down one column, and 11
    // pixels reach the last row.
    std::vector<BYTE> ground(4 * 4 * 11);
    for (size_t i = 0; i < ground.size(); ++i)
        ground[i] = BYTE(i * 2654435761u >> 9);
    const CLR offsets[] = {CLR(BYTE(-128), 127, 0), CLR(BYTE(-1), 1, BYTE(-40)), CLR(90, BYTE(-90), 3)};
    for (const CLR& o : offsets)
        for (const ptrdiff_t step : {ptrdiff_t(4), ptrdiff_t(16)})
            for (int n : {1, 3, 4, 9, 11}) {
                std::vector<BYTE> got = ground, want = ground;
                AddOffsetsRun(got.data(), step, n, o);
                for (int i = 0; i < n; ++i) {
                    BYTE* d = want.data() + i * step;
                    // The CLR bytes are read as int8_t, so BYTE(-128) subtracts 128 and 127 adds
                    // 127, before ClampByte holds the sum at 0..255.
                    d[0] = ClampByte(d[0] + int8_t(o.b));
                    d[1] = ClampByte(d[1] + int8_t(o.g));
                    d[2] = ClampByte(d[2] + int8_t(o.r));
                }
                EXPECT_EQ(got, want) << "step " << step << ", " << n << " pixels";
            }
}

}  // namespace

namespace {

TEST(PixelTransfer, VectorRowsMatchThePixelRules)
{
    std::vector<BYTE> src(4 * 37), dst(4 * 37);
    for (size_t i = 0; i < src.size(); ++i) {
        src[i] = BYTE(i * 2654435761u >> 11);
        dst[i] = BYTE(i * 40503u >> 3);
    }
    // Every seventh pixel gets fourth byte 0 and pixel 1 gets 255, so the alpha path meets opaque
    // and fully transparent sources.
    for (size_t i = 3; i < src.size(); i += 28)
        src[i] = 0;  // some opaque pixels
    src[7] = 255;
    for (int bits : {128, 256}) {
        for (int n : {0, 1, 3, 4, 8, 9, 37}) {
            std::vector<BYTE> vec = dst, ref = dst;
            // The vector routine returns how many pixels it handled, and only those are replayed
            // with the scalar rule, so pixels past done must be left untouched.
            int done = AlphaCopyRowVector(vec.data(), src.data(), n, bits);
            for (int i = 0; i < done; ++i)
                MakeAlpha(PixelCopy{})(ref.data() + 4 * i, src.data() + 4 * i);
            EXPECT_EQ(vec, ref) << "alpha, " << bits << " bits, " << n << " pixels";
            vec = ref = dst;
            done = PlainCopyRowVector(vec.data(), src.data(), n, bits);
            for (int i = 0; i < done; ++i)
                PixelCopy{}(ref.data() + 4 * i, src.data() + 4 * i);
            EXPECT_EQ(vec, ref) << "copy, " << bits << " bits, " << n << " pixels";
            // To a port's order; whole rows, the vector part's tail included.
            vec = ref = dst;
            // Unlike the two copies, this covers all n pixels and writes {255, byte 2, byte 1,
            // byte 0}, so the tail beyond the vector part is checked too.
            PortRowFromSurface(vec.data(), src.data(), n, bits);
            for (int i = 0; i < n; ++i) {
                const BYTE* s = src.data() + 4 * i;
                const BYTE want[4] = {255, s[2], s[1], s[0]};
                std::copy(want, want + 4, ref.begin() + 4 * i);
            }
            EXPECT_EQ(vec, ref) << "port, " << bits << " bits, " << n << " pixels";
        }
    }
}

}  // namespace
