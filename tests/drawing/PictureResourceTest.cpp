/*
 * Builds picture resource files in memory with the wynrc builders, writes them to one fixed path
 * and reads them back through WYNPicture(id, part). The checks cover part selection, the 1 × 1
 * invisible placeholder for damaged or missing data, and the picture cache shared by all readers.
 * The resource file name is process-wide, so each test calls Install before constructing pictures.
 * The damage cases overwrite single 32-bit words of a table of 4-byte slots that starts at offset
 * 256.
 */
#include "DrawingTestUtil.h"
#include "PictureCompiler.h"
#include "TestRoot.h"
#include "WYNPictureCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace drawtest;

const char* kFile = "/App/Resources/app.erb";

// A picture of w × h with `parts` parts; pixel (x, y) of part p is (x, y, p, 0).
wynrc::PictureResource Numbered(uint32_t id, int w, int h, int parts)
{
    std::vector<BYTE> px;
    for (int p = 0; p < parts; ++p)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                px.insert(px.end(), {BYTE(x), BYTE(y), BYTE(p), 255});
    return wynrc::PictureFromBGRA(id, wynrc::PictureKind::Colour, w, h * parts, parts, px);
}

void Install(const std::string& bytes)
{
    wyntest::WriteFile(kFile, bytes);
    WYNPicture::SetResourceFile(kFile);
}

bool IsPlaceholder(const WYNPicture& p)
{
    // Damaged or absent data yields this: one pixel, only the transparency flag, and fourth byte
    // 255, which makes it fully transparent.
    return p.width == 1 && p.height == 1 && p.flags == WYNPictureBits::kTransparency && At(p, 0, 0)[3] == 255;
}

TEST(PictureResource, ReadsTheAskedPart)
{
    Install(wynrc::BuildPictureFile(0, {Numbered(2, 3, 2, 1), Numbered(5, 4, 3, 3)}));
    // Id 5 has three 4 × 3 parts. Asking for part 2 gives one part's geometry, rows of 16 bytes,
    // firstWord 3 equal to the part count, and pixels whose byte 2 is the part number.
    WYNPicture p(5, 2);
    EXPECT_EQ(p.width, 4);
    EXPECT_EQ(p.height, 3);
    EXPECT_EQ(p.rowBytes, 16);
    EXPECT_EQ(p.firstWord, 3);
    EXPECT_EQ(p.flags, 0);
    EXPECT_EQ(At(p, 3, 1), (Px{3, 1, 2, 0}));

    // A cached picture asked for a new part reads only that part; a hit reads nothing.
    const long reads = WYNPictureCache::FileReads();
    // p0 is a new part of the cached id 5 and costs one file read; again repeats part 2 and costs
    // none, so the counter rises by exactly 1.
    WYNPicture p0(5, 0);
    WYNPicture again(5, 2);
    EXPECT_EQ(WYNPictureCache::FileReads(), reads + 1);
    EXPECT_EQ(At(p0, 3, 1), (Px{3, 1, 0, 0}));
    EXPECT_EQ(At(again, 3, 1), (Px{3, 1, 2, 0}));
}

TEST(PictureResource, DamagedResourcesGiveAnInvisiblePixel)
{
    const std::string good = wynrc::BuildPictureFile(0, {Numbered(1, 2, 2, 2)});
    // Returns a copy of s with v written big-endian at byte offset at.
    auto withWordIn = [](std::string s, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s[at + size_t(i)] = char(v >> (24 - 8 * i));
        return s;
    };
    auto withWord = [&](size_t at, uint32_t v) { return withWordIn(good, at, v); };
    const std::string lone = wynrc::BuildPictureFile(0, {Numbered(0, 256, 300, 1)});
    const uint32_t record = 256 + 8;  // after a two-entry table
    // Offset 260 is id 1's slot; record + 4, + 8 and + 12 are the flags, width and height words of
    // id 1's record, as the case names show.
    const struct { const char* name; std::string file; unsigned id, part; } cases[] = {
        {"id beyond the table", good, 40, 0},
        {"absent id", good, 0, 0},
        {"part beyond the count", good, 1, 2},
        {"offset beyond the file", withWord(260, 1u << 30), 1, 0},
        {"offset into the header", withWord(260, 8), 1, 0},
        {"truncated block", good.substr(0, good.size() - 1), 1, 1},
        {"zero width", withWord(record + 8, 0), 1, 0},
        {"huge height", withWord(record + 12, 0x7FFFFFFF), 1, 0},
        {"unknown flags", withWord(record + 4, 0x40), 1, 0},
        {"empty file", "", 1, 0},
        // The slots of ids past the table lie in picture 0's bytes, here the offset of its
        // record.
        {"slot past the table's end", withWordIn(lone, 256 + 4 * 5, 260), 5, 0},
        {"slot past the largest id", withWordIn(lone, 256 + 4 * 70000, 260), 70000, 0},
    };
    for (const auto& c : cases) {
        Install(c.file);
        WYNPicture p(c.id, c.part);
        EXPECT_TRUE(IsPlaceholder(p)) << c.name;
    }
    Install(good);
    EXPECT_FALSE(IsPlaceholder(WYNPicture(1, 1)));
    WYNPicture::SetResourceFile("");
    // Naming no file makes the same id and part come back as the placeholder, even though it was
    // just read.
    EXPECT_TRUE(IsPlaceholder(WYNPicture(1, 1)));
}

TEST(PictureResource, EveryDamagedCopyIsRefusedOrRead)
{
    const std::string good = wynrc::BuildPictureFile(0, {Numbered(0, 3, 2, 2), Numbered(1, 1, 1, 1)});
    // Cuts the file at every third length, starting from empty; the reads have no checks and must
    // only finish.
    for (size_t cut = 0; cut < good.size(); cut += 3) {
        Install(good.substr(0, cut));
        WYNPicture a(0, 1), b(1, 0);
    }
    for (size_t at = 256; at < good.size(); ++at) {
        std::string bad = good;
        // XOR with a fixed mask changes each byte from the table on, one at a time. Either a real
        // read or the placeholder is accepted, since both are at least one pixel wide.
        bad[at] = char(bad[at] ^ 0xA5);
        Install(bad);
        WYNPicture a(0, 1), b(1, 0);
        EXPECT_GE(a.width, 1);
    }
}

TEST(PictureResource, CacheEvictsTheLeastRecentlyUsedPicture)
{
    std::vector<wynrc::PictureResource> pics;
    for (uint32_t id = 0; id <= 300; ++id)
        pics.push_back(Numbered(id, 1, 1, 2));
    Install(wynrc::BuildPictureFile(0, pics));
    for (unsigned id = 0; id < 300; ++id)
        WYNPicture p(id, 0);
    // Reading id 0 again, even for a new part, makes it the most recently used and adds no entry,
    // so the count stays 300.
    WYNPicture refreshed(0, 1);  // id 0 used again, with a second part
    EXPECT_EQ(WYNPictureCache::PictureCount(), 300);
    // Id 300 pushes out id 1, now the least recently used, and the count stays 300.
    WYNPicture newcomer(300, 0);
    EXPECT_EQ(WYNPictureCache::PictureCount(), 300);
    EXPECT_TRUE(WYNPictureCache::Holds(0));
    EXPECT_FALSE(WYNPictureCache::Holds(1));
    EXPECT_TRUE(WYNPictureCache::Holds(300));
    // The evicted picture comes back from the file.
    EXPECT_EQ(At(WYNPicture(1, 1), 0, 0), (Px{0, 0, 1, 0}));
}

}  // namespace

namespace {

TEST(PictureResource, ThreadsShareTheCache)
{
    std::vector<wynrc::PictureResource> pics;
    for (uint32_t id = 0; id < 40; ++id)
        pics.push_back(Numbered(id, 3, 2, 3));
    Install(wynrc::BuildPictureFile(0, pics));
    // Counted atomically because all four workers update it.
    std::atomic<int> wrong{0};
    auto worker = [&](unsigned seed) {
        for (unsigned i = 0; i < 300; ++i) {
            // Since 7 and 40 share no factor, each worker visits all 40 ids every 40 steps, each
            // worker starting from a different id.
            const unsigned id = (i * 7 + seed) % 40, part = (i + seed) % 3;
            WYNPicture p(id, part);
            if (p.width != 3 || At(p, 2, 1) != Px{2, 1, BYTE(part), 0})
                ++wrong;
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; ++t)
        threads.emplace_back(worker, t);
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    // One cache entry per id, whichever parts and threads asked for it.
    EXPECT_EQ(WYNPictureCache::PictureCount(), 40);
}

}  // namespace
