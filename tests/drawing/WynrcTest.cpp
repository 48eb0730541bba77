/*
 * Checks the wynrc resource compiler end to end. A script naming PNG files and TrueType faces is
 * parsed and compiled into a picture file (.erb) and a font file (.erf), which are then read back
 * through WYNPicture and WYNFont. PNG inputs are written with WritePng into the emulated file
 * tree, whose paths HostFile maps to host paths. The font file is process-wide state, so each test
 * unsets it with SetFontFile(nullptr, 0, false) when done. The font tests need the DejaVu faces at
 * the fixed host paths.
 */
#include "DrawingTestUtil.h"
#include "PngTestFile.h"
#include "ResourceScript.h"
#include "TestRoot.h"
#include "WYNFont.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

using namespace drawtest;

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string HostFile(const std::string& mac) { return wyntest::HostPath(mac); }

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Wynrc, CompilesPicturesAndFontsFromAScript)
{
    // Makes sure /src exists before WritePng writes into it, since libpng does not create
    // directories.
    wyntest::WriteFile("/src/.keep", "");
    // Two parts of 2 × 2 stacked: part 0 red and half transparent, part 1 opaque blue.
    std::vector<unsigned char> parts = {0, 0, 255, 128, 0, 0, 255, 128, 0, 0, 255, 128, 0, 0, 255, 128,
                                        255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    ASSERT_TRUE(WritePng(HostFile("/src/button.png"), 2, 4, parts));
    std::vector<unsigned char> grey = {0, 0, 0, 255, 200, 200, 200, 255, 255, 255, 255, 255};
    ASSERT_TRUE(WritePng(HostFile("/src/glyph.png"), 3, 1, grey));
    ASSERT_TRUE(WritePng(HostFile("/src/bevel.png"), 3, 1, grey));
    // parts 2 splits button.png into two stacked parts, mask makes a one-byte picture and relative
    // stores offsets, and a quoted file name is accepted; fonts 0 and 3 take sizes 12 and 20.
    wyntest::WriteFile("/src/app.wrc", std::string("language 1\n# pictures\n"
                                                   "picture 4 button.png parts 2\n"
                                                   "picture 7 glyph.png mask\n"
                                                   "picture 8 \"bevel.png\" relative\n"
                                                   "font 0 ") + kDejaVu + " 12\nfont 3 " + kDejaVu + " 20\n");
    wynrc::ResourceScript script;
    std::string error;
    ASSERT_TRUE(script.Parse(HostFile("/src/app.wrc"), error)) << error;
    ASSERT_TRUE(script.Compile(HostFile("/src/app"), error)) << error;
    struct stat st;
    ASSERT_EQ(stat(HostFile("/src/app.erb").c_str(), &st), 0);
    // The compiled file must not be writable by group or others.
    EXPECT_EQ(st.st_mode & 0022, 0u);

    WYNPicture::SetResourceFile("/src/app.erb");
    WYNPicture p0(4, 0), p1(4, 1);
    EXPECT_EQ(p0.flags, WYNPictureBits::kTransparency);
    EXPECT_EQ(p0.firstWord, 2);
    // Part 0's alpha 128 reads back as fourth byte 127, which is why it carries the transparency
    // flag; part 1 is opaque with fourth byte 0.
    EXPECT_EQ(At(p0, 1, 1), (Px{0, 0, 255, 127}));
    EXPECT_EQ(At(p1, 0, 0), (Px{255, 0, 0, 0}));
    WYNPicture mask(7, 0);
    EXPECT_EQ(mask.flags, WYNPictureBits::kOneByte);
    // Three one-byte pixels are padded to 4 bytes; byte 0 comes from the black pixel and byte 2
    // from the white one.
    EXPECT_EQ(mask.rowBytes, 4);
    EXPECT_EQ(mask.bits[0], 0);
    EXPECT_EQ(mask.bits[2], 255);
    WYNPicture bevel(8, 0);
    EXPECT_EQ(bevel.flags, WYNPictureBits::kRelative);
    EXPECT_EQ(At(bevel, 0, 0), (Px{128, 128, 128, 0}));  // 0 − 128 as a signed byte
    // Each grey value has 128 subtracted and is stored as a signed byte: 200 - 128 = 72.
    EXPECT_EQ(At(bevel, 1, 0), (Px{72, 72, 72, 0}));
    WYNPicture::SetResourceFile("");

    const std::string fonts = Slurp(HostFile("/src/app.erf"));
    ASSERT_GT(fonts.size(), 656u);
    EXPECT_EQ(fonts[3], 1);  // the language word
    WYNFont::SetFontFile(reinterpret_cast<const BYTE*>(fonts.data()), fonts.size(), false);
    WYNFont small(0), big(3), absent(2);
    EXPECT_EQ(small.height, 12);
    EXPECT_EQ(big.height, 20);
    // An id missing from the file gives a font of height 12, the same as font 0.
    EXPECT_EQ(absent.height, 12);
    EXPECT_GT(big.GetCharWidth(u'W'), small.GetCharWidth(u'W'));
    EXPECT_GT(small.GetCharWidth(0x83), 0);  // the florin sign
    EXPECT_EQ(small.GetCharWidth(u' '), small.widths[32]);
    int ink = 0;
    // Sums the A glyph's one-byte coverage values over width × height; more than 255 × 5 means
    // more than five full pixels of ink.
    for (int i = 0; i < small.GetCharWidth(u'A') * small.height; ++i)
        ink += small.GetCharBits(u'A')[i];
    EXPECT_GT(ink, 255 * 5);
    WYNFont::SetFontFile(nullptr, 0, false);
}

TEST(Wynrc, ScriptErrorsNameTheLineAndWriteNothing)
{
    const struct { const char* script; const char* message; } cases[] = {
        {"language 0\nbogus 1\n", ":2: unknown statement"},
        {"picture x a.png\n", ":1: expected: picture"},
        {"picture 1 a.png parts 0\n", ":1: unknown picture option"},
        {"picture 1 a.png\npicture 1 b.png\n", ":2: picture 1 given twice"},
        {"font 100 a.ttf 12\n", ":1: expected: font"},
        {"font 1 a.ttf 12 bold\n", ":1: unknown font option"},
        {"picture 1 \"a.png\n", ":1: unclosed quote"},
    };
    for (const auto& c : cases) {
        wynrc::ResourceScript script;
        std::string error;
        // ParseText takes the text, a base directory and the script's name; the error must carry
        // the ":line:" prefix and the reason.
        EXPECT_FALSE(script.ParseText(c.script, "/nowhere", "x.wrc", error)) << c.script;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    wyntest::WriteFile("/out/.keep", "");
    wynrc::ResourceScript script;
    std::string error;
    // Parsing does not open picture files, so a missing PNG passes here and fails only at Compile.
    ASSERT_TRUE(script.ParseText("picture 1 missing.png\n", HostFile("/out"), "x.wrc", error));
    EXPECT_FALSE(script.Compile(HostFile("/out/app"), error));
    EXPECT_NE(error.find("missing.png"), std::string::npos) << error;
    // After the failed compile the directory holds only the placeholder file: no partial .erb or
    // .erf is left.
    EXPECT_EQ(wyntest::ListTree(HostFile("/out")), ".keep\n");
}

}  // namespace

namespace {

TEST(Wynrc, CJKBlocksFollowTheLatinGlyphs)
{
    wynrc::FontResource font;
    std::string error, file;
    // The fourth argument, true, asks for the CJK blocks as well as the Latin glyphs.
    ASSERT_TRUE(wynrc::RenderFont(kDejaVu, 0, 10, true, "", font, error)) << error;
    ASSERT_EQ(font.cjk1.widths.size(), size_t(WYNFont::kCJK1Count));
    ASSERT_EQ(font.cjk2.widths.size(), size_t(WYNFont::kCJK2Count));
    ASSERT_TRUE(wynrc::BuildFontFile(3, {font}, file, error)) << error;
    // With true as the third argument the loaded font exposes the CJK widths; the same bytes
    // loaded with false below do not.
    WYNFont::SetFontFile(reinterpret_cast<const BYTE*>(file.data()), file.size(), true);
    {
        WYNFont loaded(0);
        EXPECT_TRUE(loaded.HasCJK());
        EXPECT_EQ(loaded.height, 10);
        for (int code : {0x3000, 0x4E00, 0x9FFF, 0xF900, 0xFFEF})
            EXPECT_EQ(loaded.GetCharWidth(WCHAR(code)),
                      code >= 0xF900 ? font.cjk2.widths[size_t(code - 0xF900)] : font.cjk1.widths[size_t(code - 0x3000)]);
        EXPECT_EQ(loaded.GetCharWidth(u'A'), font.latin.widths['A']);
    }
    WYNFont::SetFontFile(reinterpret_cast<const BYTE*>(file.data()), file.size(), false);
    EXPECT_FALSE(WYNFont(0).HasCJK());
    WYNFont::SetFontFile(nullptr, 0, false);

    EXPECT_FALSE(wynrc::RenderFont("/nonexistent.ttf", 0, 10, false, "", font, error));
    // A value of 100 in the second argument is refused, like a missing file.
    EXPECT_FALSE(wynrc::RenderFont(kDejaVu, 100, 10, false, "", font, error));
}

}  // namespace

namespace {

// Ink rows of a text drawn black on white in a rectangle taller than the cell, so that
// every row of the cell is drawn: the top-down rows from the cell's top that hold ink.
std::vector<int> InkRows(const WYNFont& font, const char16_t* text)
{
    // The area is three cells tall so that no ink is cut at its edges.
    WYNRect area(0, 0, 200, 3 * font.height);
    WYNTrueColorDC dc(&area, false);
    Paint(dc, {255, 255, 255, 0});
    dc.TextOut(&font, &area, reinterpret_cast<const WCHAR*>(text), 0, CLR(0, 0, 0), 0.0f, 0);
    std::vector<int> rows;
    for (int y = 0; y < dc.height; ++y)
        for (int x = 0; x < dc.width; ++x)
            if (dc.Pixel(x, y)[0] < 200) {
                // Turns the surface row into an offset from the top of the last font.height rows:
                // with height 12 the area is 36 rows, so row 30 becomes 6.
                rows.push_back(y - (dc.height - font.height));
                break;
            }
    return rows;
}

// A face's accents and descenders reach beyond its em: a cell of the em's height cut the
// accents down to a row or none and the tails short.
TEST(Wynrc, AccentsAndTailsFitTheCell)
{
    const std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    const struct { std::string face; int height; } cases[] = {
        {kDejaVu, 12}, {kDejaVu, 13}, {bold, 16}, {kDejaVu, 9}, {kDejaVu, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face + " " + std::to_string(c.height));
        wynrc::FontResource resource;
        std::string error, file;
        ASSERT_TRUE(wynrc::RenderFont(c.face, 0, c.height, false, "", resource, error)) << error;
        ASSERT_TRUE(wynrc::BuildFontFile(0, {resource}, file, error)) << error;
        WYNFont::SetFontFile(reinterpret_cast<const BYTE*>(file.data()), file.size(), false);
        WYNFont font(0);
        const std::vector<int> capitals = InkRows(font, u"EAEAU"), accented = InkRows(font, u"\u00C9\u00C0\u00CA\u00C5\u00DC"),
                               tails = InkRows(font, u"gjpqy"), line = InkRows(font, u"\u00C9\u00C0\u00CA\u00C5 \u00DCgjpqy");
        WYNFont::SetFontFile(nullptr, 0, false);
        ASSERT_FALSE(capitals.empty() || accented.empty() || tails.empty());
        // Rows are counted from the cell's top; the capitals' last row sits on the baseline.
        const int capHeight = capitals.back() - capitals.front() + 1;
        // The accents must start at least a fifth of the cap height above the capitals, and at
        // least one row: a cap height of 9 needs 1 row and one of 15 needs 3.
        EXPECT_GE(capitals.front() - accented.front(), std::max(1, capHeight / 5)) << "accents above the cap height";
        EXPECT_GT(tails.back(), capitals.back()) << "tails below the baseline";
        // A mixed line reaches as high as the accents and as low as the tails, and its last ink
        // row stays inside the cell.
        EXPECT_EQ(line.front(), accented.front());
        EXPECT_EQ(line.back(), tails.back());
        EXPECT_LT(line.back(), c.height);
    }
}

}  // namespace
