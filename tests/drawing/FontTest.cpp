/*
 * Builds small fonts in memory with HandFont, compiles them with wynrc::BuildFontFile and installs
 * the result through WYNFont::SetFontFile, then tests fallback to font 0, truncated and
 * bit-flipped files, line breaking and tab stops, CJK breaks, and TextOut's placement, blending,
 * underlines, italic and clipping. FontFile keeps the compiled bytes alive while installed and
 * uninstalls them when destroyed, so it must outlive every WYNFont and every TextOut that relies
 * on it. Glyphs are coverage bytes, one per pixel, row after row, and the letters a, b and l give
 * full, half and single-column coverage.
 */
#include "DrawingTestUtil.h"
#include "FontCompiler.h"
#include "WYNFont.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace drawtest;

// A font of the given height: 'a' full coverage, 'b' coverage 128, 'l' only its left
// column covered, space and the rest blank; widths as given (others 5, space 4).
wynrc::FontResource HandFont(uint32_t id, int height, std::map<int, int> widthOf = {}, bool cjk = false)
{
    wynrc::FontResource f;
    f.id = id;
    f.height = height;
    // Each glyph gets width × height coverage bytes, with one value per column repeated on every
    // row.
    auto fill = [&](wynrc::GlyphTable& t, int count, auto widthFor, auto valueFor) {
        t.widths.resize(size_t(count));
        t.glyphs.resize(size_t(count));
        for (int c = 0; c < count; ++c) {
            const int w = widthFor(c);
            t.widths[size_t(c)] = w;
            t.glyphs[size_t(c)].resize(size_t(w * height));
            for (int r = 0; r < height; ++r)
                for (int x = 0; x < w; ++x)
                    t.glyphs[size_t(c)][size_t(r * w + x)] = BYTE(valueFor(c, x));
        }
    };
    fill(
        f.latin, 256,
        [&](int c) { return widthOf.count(c) ? widthOf[c] : (c == ' ' ? 4 : 5); },
        [](int c, int x) { return c == 'a' ? 255 : c == 'b' ? 128 : (c == 'l' && x == 0) ? 255 : 0; });
    if (cjk) {
        f.cjk = true;
        // Codes at or below 0x20 and code 0x1000 get width 6 and full coverage; every other
        // first-table glyph has width 0.
        fill(f.cjk1, WYNFont::kCJK1Count, [](int c) { return c == 0x1000 || c <= 0x20 ? 6 : 0; },
             [](int, int) { return 255; });
        fill(f.cjk2, WYNFont::kCJK2Count, [](int) { return 0; }, [](int, int) { return 0; });
    }
    return f;
}

class FontFile {
public:
    explicit FontFile(const std::vector<wynrc::FontResource>& fonts, bool japanese = false)
    {
        std::string error;
        EXPECT_TRUE(wynrc::BuildFontFile(japanese ? 3 : 0, fonts, bytes_, error)) << error;
        Map(japanese);
    }
    explicit FontFile(std::string bytes) : bytes_(std::move(bytes)) { Map(false); }
    // Uninstalling keeps a later test from seeing a file whose bytes are gone.
    ~FontFile() { WYNFont::SetFontFile(nullptr, 0, false); }
    const std::string& Bytes() const { return bytes_; }

private:
    void Map(bool japanese)
    {
        WYNFont::SetFontFile(reinterpret_cast<const BYTE*>(bytes_.data()), bytes_.size(), japanese);
    }
    std::string bytes_;
};

TEST(Font, AbsentAndDamagedFontsFallBackToFontZero)
{
    FontFile file({HandFont(0, 4), HandFont(2, 7)});
    EXPECT_EQ(WYNFont(2).height, 7);
    EXPECT_EQ(WYNFont(1).height, 4);    // absent id
    EXPECT_EQ(WYNFont(500).height, 4);  // beyond the table
    // Font 2 is present and has 'a' at the default width 5.
    EXPECT_EQ(WYNFont(2).GetCharWidth(u'a'), 5);
    // Without CJK tables every code above Latin takes the width of "?".
    EXPECT_EQ(WYNFont(0).GetCharWidth(0x4E00), 5);
    WYNFont zero(0);
    EXPECT_EQ(zero.GetCharBits(0x4E00), zero.GetCharBits(u'?'));
}

TEST(Font, EveryDamagedCopyIsRefusedOrRead)
{
    std::string good;
    {
        FontFile file({HandFont(0, 3, {}, true), HandFont(1, 2)}, true);
        good = file.Bytes();
    }
    const WCHAR text[] = {u'a', u'b', 0x4E00, 0xF900, u'\n', 0};
    // Installs the given bytes and draws and measures text, including CJK and a line feed, in both
    // fonts; each caller's string lives until the next call replaces the file.
    auto exercise = [&](const std::string& bytes) {
        WYNFont::SetFontFile(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), true);
        for (unsigned id : {0u, 1u}) {
            WYNFont font(id);
            WYNRect area(0, 0, 40, 8);
            WYNTrueColorDC dc(&area, false);
            dc.TextOut(&font, &area, text, 0, CLR(255, 255, 255));
            font.GetMaxWordOffset(7, text, 0);
        }
    };
    // Truncations every 997 bytes, starting with an empty file.
    for (size_t cut = 0; cut < good.size(); cut += 997)
        exercise(good.substr(0, cut));
    // Damage to the table, the record heads and the Latin offsets of both fonts.
    const size_t rec1 = size_t(uint8_t(good[260])) << 24 | size_t(uint8_t(good[261])) << 16 |
                        size_t(uint8_t(good[262])) << 8 | size_t(uint8_t(good[263]));
    for (size_t at : {size_t(256), size_t(259), size_t(656), size_t(657 + 4 * 'a'), size_t(656 + 1030),
                      size_t(656 + 1032 + 4 * 'a'), rec1, rec1 + 1028, rec1 + 1033})
        for (BYTE flip : {0x01, 0x80, 0xFF}) {
            std::string bad = good;
            bad[at] = char(bad[at] ^ flip);
            exercise(bad);
        }
    WYNFont::SetFontFile(nullptr, 0, false);
    EXPECT_EQ(WYNFont(0).height, 0);  // no file at all: an empty font
}

struct BreakCase {
    const char* name;
    std::u16string text;
    int maxWidth;
    int want;
};

TEST(Font, LineBreaks)
{
    // Letters a to f are 6 wide and space 4; "abc d" would reach 28 and "abc de" 34, so at 30 the
    // break is offset 3.
    FontFile file({HandFont(0, 4, {{'a', 6}, {'b', 6}, {'c', 6}, {'d', 6}, {'e', 6}, {'f', 6}})});
    WYNFont font(0);
    const BreakCase cases[] = {
        {"fits", u"abc def", 100, 0},
        {"break after the first word", u"abc def", 30, 3},
        {"keeps two of three spaces", u"abc   def", 34, 5},
        {"a long word breaks where it overflows", u"abcdef", 20, 3},
        {"line feed", u"ab\ncd", 100, 3},
        {"hyphen", u"ab-cdef", 26, 2},
        {"overflow on a space skips the run", u"abc   def", 20, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(font.GetMaxWordOffset(c.maxWidth, reinterpret_cast<const WCHAR*>(c.text.c_str()), 0), c.want)
            << c.name;
    // Tabs: with a space 4 wide, a tab at 47 goes to 100 and one at 10 to 50.
    EXPECT_EQ(font.TabAdvance(47), 53);
    EXPECT_EQ(font.TabAdvance(10), 40);
    EXPECT_EQ(font.TabAdvance(46), 4);
}

TEST(Font, JapaneseBreaksBeforeKanjiButNotBeforePunctuation)
{
    FontFile file({HandFont(0, 4, {}, true)}, true);
    WYNFont font(0);
    ASSERT_TRUE(font.HasCJK());
    // Code 0x4000 draws at width 6 through the CJK tables.
    EXPECT_EQ(font.GetCharWidth(0x4000), 6);
    const WCHAR comma[] = {0x4000, 0x4000, 0x3001, 0x4000, 0};
    // Two 6-wide kanji fit in 15; the ideographic comma may not start a line, so the break moves
    // back to offset 1.
    EXPECT_EQ(font.GetMaxWordOffset(15, comma, 0), 1);
    const WCHAR kanji[] = {0x4000, 0x4000, 0x4000, 0};
    EXPECT_EQ(font.GetMaxWordOffset(15, kanji, 0), 2);

    // The same font in a file built without the Japanese setting reports no CJK.
    FontFile latinOnly({HandFont(0, 4, {}, true)}, false);
    WYNFont western(0);
    EXPECT_FALSE(western.HasCJK());
}

class TextOutTest : public testing::Test {
protected:
    // Font 0 is 4 rows high with a and b 6 wide; font 1 is 16 rows high with the default widths.
    TextOutTest() : file({HandFont(0, 4, {{'a', 6}, {'b', 6}}), HandFont(1, 16)}) {}
    FontFile file;
    WYNFont font{0};
    WYNRect area{0, 0, 100, 6};
    WYNTrueColorDC dc{&area, false};

    // Returns TextOut's result, the width drawn; a zero scale is passed through unchanged, as the
    // cases below use it.
    int Draw(const char16_t* text, int flags, CLR colour = CLR(0, 0, 0), float scale = 0.0f, WYNRect* r = nullptr)
    {
        return dc.TextOut(&font, r ? r : &area, reinterpret_cast<const WCHAR*>(text), flags, colour, scale, 0);
    }
    // Columns of row y whose blue byte differs from the background.
    std::vector<int> Marked(int y, BYTE background = 255)
    {
        std::vector<int> xs;
        for (int x = 0; x < dc.width; ++x)
            if (dc.Pixel(x, y)[0] != background)
                xs.push_back(x);
        return xs;
    }
};

TEST_F(TextOutTest, PlacementAlignmentAndMeasure)
{
    Paint(dc, {255, 255, 255, 0});
    // "ab" is two letters of 6, so the width is 12.
    EXPECT_EQ(Draw(u"ab", WYNTrueColorDC::kTextCentre), 12);
    // Centred: trunc((100 - 12) × 0.5) = 44; text sits on the bottom edge (rows 2..5).
    EXPECT_EQ(Marked(5).front(), 44);
    EXPECT_EQ(Marked(5).back(), 55);
    EXPECT_TRUE(Marked(1).empty());

    Paint(dc, {255, 255, 255, 0});
    EXPECT_EQ(Draw(u"a", WYNTrueColorDC::kTextRight), 6);
    // Right alignment ends the letter at the area's last column, 94..99.
    EXPECT_EQ(Marked(5), (std::vector<int>{94, 95, 96, 97, 98, 99}));

    // Drawing stops before the first character that does not fit.
    WYNRect narrow(10, 0, 25, 6);
    // The narrow area is 15 wide: two letters of 6 fit, the third would reach 18.
    EXPECT_EQ(Draw(u"aaa", 0, CLR(), 0.0f, &narrow), 12);
    EXPECT_EQ(Draw(u"", 0), 0);
}

TEST_F(TextOutTest, CoverageBlendsMultipliesAndSaturates)
{
    const struct {
        const char* name;
        int flags;
        float scale;
        CLR colour;
        BYTE want;
    } cases[] = {
        {"coverage 128 of black over white", 0, 0.0f, CLR(0, 0, 0), 126},
        {"doubled coverage is full", 0, 2.0f, CLR(0, 0, 10), 10},
        {"multiply", WYNTrueColorDC::kTextMultiply, 0.0f, CLR(0, 0, 128), BYTE(((128 * 128 * 255) >> 16) + ((127 * 255) >> 8))},
        {"scale saturates", 0, 2.5f, CLR(0, 0, 0), 0},
        {"scale 0.5", 0, 0.5f, CLR(0, 0, 0), BYTE((64 * 0 + 191 * 255) >> 8)},
        {"inverted", WYNTrueColorDC::kTextInvert, 0.0f, CLR(0, 0, 0), BYTE((127 * 0 + 128 * 255) >> 8)},
    };
    for (const auto& c : cases) {
        Paint(dc, {255, 255, 255, 9});
        Draw(u"b", c.flags, c.colour, c.scale);
        EXPECT_EQ(dc.Pixel(2, 4)[0], c.want) << c.name;
        // No mode touches the fourth byte.
        EXPECT_EQ(dc.Pixel(2, 4)[3], 9) << c.name;
    }
}

TEST_F(TextOutTest, UnderlinesTabsAndLineFeeds)
{
    Paint(dc, {255, 255, 255, 0});
    Draw(u"a a", WYNTrueColorDC::kTextUnderlineWords);
    // Underlining words leaves the space's columns 6..9 unmarked; a full underline marks all 16
    // columns.
    EXPECT_EQ(Marked(5), (std::vector<int>{0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15}));
    Paint(dc, {255, 255, 255, 0});
    Draw(u"a a", WYNTrueColorDC::kTextUnderline);
    EXPECT_EQ(Marked(5).size(), 16u);

    // An inverted tab is a full cell; a line feed draws as a blank of its own width.
    Paint(dc, {255, 255, 255, 0});
    // The tab runs from 0 to its stop at 50 and the letter adds 6; inverted, the tab's cell is
    // painted from column 0.
    EXPECT_EQ(Draw(u"\ta", WYNTrueColorDC::kTextInvert), 56);
    EXPECT_EQ(Marked(3).front(), 0);
    // The line feed takes the default width 5, plus 6 for the letter.
    EXPECT_EQ(Draw(u"\na", 0), 11);
}

TEST_F(TextOutTest, ItalicShiftsUpperRows)
{
    WYNRect tall(0, 0, 20, 16);
    WYNTrueColorDC surface(&tall, false);
    Paint(surface, {255, 255, 255, 0});
    WYNFont big(1);
    const WCHAR l[] = {u'l', u'l', u'l', u'l', 0};
    // Five pixels a letter: four fit in 20 columns, three once italic takes 16 / 4.
    EXPECT_EQ(surface.TextOut(&big, &tall, l, 0, CLR(), 0.0f, 0), 20);
    Paint(surface, {255, 255, 255, 0});
    EXPECT_EQ(surface.TextOut(&big, &tall, l, WYNTrueColorDC::kTextItalic, CLR(), 0.0f, 0), 15);
    EXPECT_EQ(surface.Pixel(0, 15)[0], 0);  // bottom row unshifted
    // Row y shifts right by (15 - y) / 4, so the top row's mark moves from column 0 to 3.
    EXPECT_EQ(surface.Pixel(3, 0)[0], 0);   // top row shifted by 15 / 4 = 3
    EXPECT_EQ(surface.Pixel(0, 0)[0], 255);
}

TEST_F(TextOutTest, NothingIsWrittenOutsideTheSurface)
{
    // Centre and right together push the text past the row's end.
    WYNRect rows(0, 0, 30, 8);
    WYNTrueColorDC two(&rows, false);
    Paint(two, {255, 255, 255, 0});
    WYNRect line(0, 4, 30, 8);
    // Four letters are 24 wide in 30; with both alignment flags the text would pass the end of the
    // row.
    two.TextOut(&font, &line, reinterpret_cast<const WCHAR*>(u"aaaa"), WYNTrueColorDC::kTextCentre | WYNTrueColorDC::kTextRight,
                CLR(), 0.0f, 0);
    // Rows 0..3 lie outside line, so any stray write there would show as a non-white pixel.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 30; ++x)
            EXPECT_EQ(two.Pixel(x, y)[0], 255) << x << "," << y;
}

}  // namespace
