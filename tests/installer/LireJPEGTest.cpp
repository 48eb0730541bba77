// JPEG pictures: fitting into a box and centring, nearest-neighbour sampling, the alpha
// rule, and a replay corpus of damaged files that must fail cleanly.
#include "LireJPEG.h"

#include "JpegTestSupport.h"
#include "TestRoot.h"
#include "WYNPicture.h"
#include "WYNString.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using wyntest::Grey;
using wyntest::HostPath;
using wyntest::MakeJpeg;
using wyntest::ReadFile;
using wyntest::WriteFile;

namespace {

const Grey kWhite = [](int, int) { return BYTE(255); };

struct Fitted {
    int width, height;
    std::vector<BYTE> pixels;
    // The bright pixels' bounding box in screen rows (top-down): left, top, right, bottom.
    std::vector<int> Bright() const
    {
        int left = width, top = height, right = 0, bottom = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (pixels[(size_t(height - 1 - y) * width + x) * 3] > 128) {
                    left = std::min(left, x), right = std::max(right, x + 1);
                    top = std::min(top, y), bottom = std::max(bottom, y + 1);
                }
        return {left, top, right, bottom};
    }
};

Fitted Decode(const std::string& macPath, int boxWidth, int boxHeight, int expectResult = 1)
{
    Fitted f{boxWidth, boxHeight, std::vector<BYTE>(size_t(boxWidth) * 3 * boxHeight, 0xAB)};
    std::string error;
    EXPECT_EQ(LireJPEG(macPath.c_str(), f.pixels.data(), &f.height, &f.width, &error), expectResult)
        << macPath << ": " << error;
    f.pixels.resize(size_t(f.width) * 3 * f.height);
    return f;
}

TEST(LireJPEG, FitsAndCentresInTheBox)
{
    const struct {
        int width, height, boxWidth, boxHeight;
        int fitWidth, fitHeight;
        std::vector<int> bright;  // where the image lands: left, top, right, bottom
    } cases[] = {
        {100, 300, 113, 353, 100, 300, {0, 0, 100, 300}},   // fits: copied
        {10, 10, 113, 353, 10, 10, {0, 0, 10, 10}},
        {226, 706, 113, 353, 113, 353, {0, 0, 113, 353}},   // both too large, height decides
        {200, 100, 100, 100, 100, 50, {0, 0, 100, 50}},     // only the width too large
        {48, 400, 100, 100, 12, 100, {0, 0, 12, 100}},      // only the height too large
        {200, 100, 100, 10, 100, 10, {40, 0, 60, 10}},      // width fitted, then height limited: centred
        {100, 200, 10, 100, 10, 100, {0, 40, 10, 60}},      // height fitted, then width limited
        {1000, 2, 10, 10, 10, 1, {0, 0, 10, 1}},            // never below one pixel
    };
    for (const auto& c : cases) {
        const std::string path = "/Jpegs/" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".jpg";
        WriteFile(path, MakeJpeg(c.width, c.height, kWhite));
        const Fitted f = Decode(path, c.boxWidth, c.boxHeight);
        EXPECT_EQ(f.width, c.fitWidth) << path;
        EXPECT_EQ(f.height, c.fitHeight) << path;
        EXPECT_EQ(f.Bright(), c.bright) << path;
    }
}

TEST(LireJPEG, ScalesByNearestNeighbourWithRowsBottomUp)
{
    // White only at even columns of every second row counted from the bottom: rows are
    // stored bottom-up and sampled from the first stored row, every second pixel of every
    // second row, so nothing else is seen.
    WriteFile("/Jpegs/grid.jpg", MakeJpeg(226, 706, [](int x, int y) {
        return BYTE(x % 2 == 0 && (705 - y) % 2 == 0 ? 255 : 0);
    }));
    const Fitted grid = Decode("/Jpegs/grid.jpg", 113, 353);
    int dark = 0;
    for (BYTE b : grid.pixels)
        dark += b < 128;
    EXPECT_EQ(dark, 0);

    // A white top half lands in the last buffer rows, stored blue, green, red.
    WriteFile("/Jpegs/top.jpg", MakeJpeg(20, 20, [](int, int y) { return BYTE(y < 10 ? 255 : 0); }));
    const Fitted top = Decode("/Jpegs/top.jpg", 20, 20);
    EXPECT_GT(top.pixels[size_t(19 * 20 + 5) * 3], 200);
    EXPECT_LT(top.pixels[size_t(0 * 20 + 5) * 3], 50);
}

TEST(LireJPEG, DamagedFilesFailCleanly)
{
    const std::string good = MakeJpeg(64, 48, [](int x, int y) { return BYTE(x * 4 ^ y * 5); });
    std::string zeroWidth = good, huge = good, badTable = good;
    const size_t sof = good.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    zeroWidth[sof + 7] = zeroWidth[sof + 8] = 0;  // width 0
    huge[sof + 5] = huge[sof + 6] = huge[sof + 7] = huge[sof + 8] = char(0xFF);
    const size_t dht = good.find("\xFF\xC4");
    badTable.replace(dht + 4, 40, std::string(40, char(0xFF)));
    const struct {
        const char* name;
        std::string bytes;
    } corpus[] = {
        {"empty", ""},
        {"not-a-jpeg", "GIF89a\x01\x00\x01\x00"},
        {"start-marker-only", "\xFF\xD8"},
        {"header-cut", good.substr(0, 40)},
        {"scan-cut", good.substr(0, good.size() * 2 / 3)},
        {"zero-width", zeroWidth},
        {"too-many-pixels", huge},
        {"damaged-huffman-table", badTable},
        {"end-marker-missing", good.substr(0, good.size() - 2) + std::string(64, '\0')},
    };
    for (const auto& c : corpus) {
        const std::string path = std::string("/Corpus/") + c.name + ".jpg";
        WriteFile(path, c.bytes);
        std::vector<BYTE> out(64 * 3 * 48);
        int width = 64, height = 48;
        std::string error;
        EXPECT_EQ(LireJPEG(path.c_str(), out.data(), &height, &width, &error), 0) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    WriteFile("/Corpus/good.jpg", good);
    Decode("/Corpus/good.jpg", 64, 48);
    Decode("/Corpus/missing.jpg", 64, 48, 0);
}

TEST(LireJPEG, AlphaImageGivesTheTransparency)
{
    const struct {
        const char* what;
        int alphaWidth;  // 0: no alpha file
        BYTE alphaGrey;
        BYTE transparency;
        bool warned;
    } cases[] = {
        {"white alpha", 20, 255, 0, false},
        {"black alpha", 20, 0, 255, false},
        {"no alpha", 0, 0, 0, false},
        {"alpha of another size", 10, 0, 0, true},
    };
    for (const auto& c : cases) {
        const std::string base = std::string("/Jpegs/") + c.what;
        WriteFile(base + "_rgb.jpg", MakeJpeg(20, 30, kWhite));
        if (c.alphaWidth)
            WriteFile(base + "_alp.jpg", MakeJpeg(c.alphaWidth, 30, [&c](int, int) { return c.alphaGrey; }));
        int width = 113, height = 353;
        std::string warning;
        std::unique_ptr<WYNPicture> picture(
            ReadJpegImage(WYNString(base.c_str()), &width, &height, &warning));
        ASSERT_TRUE(picture) << c.what;
        EXPECT_EQ(picture->width, 20);
        EXPECT_EQ(picture->height, 30);
        EXPECT_EQ(warning.empty(), !c.warned) << c.what;
        int off = 0;
        for (int i = 0; i < 20 * 30; ++i)
            off += std::abs(int(picture->bits[i * 4 + 3]) - c.transparency) > 3;
        EXPECT_EQ(off, 0) << c.what;
    }
    int width = 113, height = 353;
    EXPECT_EQ(ReadJpegImage(u"/Jpegs/none", &width, &height, nullptr), nullptr);
}

// A product need not ship a picture: no file is no error, while a file that is there and
// cannot be used is reported.
TEST(LireJPEG, OnlyFilesThatAreThereAreReported)
{
    const std::string good = MakeJpeg(20, 30, kWhite), damaged = "GIF89a";
    const struct {
        const char* what;
        std::string colour, alpha;  // empty: no file
        bool picture, error, warning;
    } cases[] = {
        {"neither file", "", "", false, false, false},
        {"an alpha image alone", "", good, false, true, false},
        {"a damaged colour image", damaged, good, false, true, false},
        {"a damaged alpha image", good, damaged, true, false, true},
    };
    for (const auto& c : cases) {
        const std::string base = std::string("/Jpegs/") + c.what;
        if (!c.colour.empty())
            WriteFile(base + "_rgb.jpg", c.colour);
        if (!c.alpha.empty())
            WriteFile(base + "_alp.jpg", c.alpha);
        int width = 113, height = 353;
        std::string warning, error;
        std::unique_ptr<WYNPicture> picture(ReadJpegImage(WYNString(base.c_str()), &width, &height, &warning, &error));
        EXPECT_EQ(picture != nullptr, c.picture) << c.what;
        EXPECT_EQ(error.empty(), !c.error) << c.what << ": " << error;
        EXPECT_EQ(warning.empty(), !c.warning) << c.what << ": " << warning;
    }
}

}  // namespace
