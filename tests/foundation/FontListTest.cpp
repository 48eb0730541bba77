#include "WYNFontList.h"
#include "WYNGlyphOutline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string Utf8(const WYNString& s)
{
    return s.ToString();
}

// "family: style=id style=id" for every family of the map.
std::vector<std::string> Describe(const WYNFontList::FamilyMap& families)
{
    std::vector<std::string> out;
    for (const auto& family : families) {
        std::string line = Utf8(family.first) + ":";
        for (const auto& style : family.second)
            line += " " + Utf8(style.first) + "=" + std::to_string(style.second);
        out.push_back(line);
    }
    return out;
}

TEST(FontList, FindPrefixCountsCommonUnits)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"Helvetica", "Helvetica Neue", 9}, {"", "", 0}, {"abc", "abd", 2},
        {"abc", "", 0},                     {"Times", "times", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindPrefix(WYNString(c.a), WYNString(c.b)), c.expected) << c.a << "|" << c.b;
}

TEST(FontList, FamilyNameIsTheCommonPrefixOfFullNames)
{
    struct Case {
        WYNFontList::FontNames fonts;
        std::vector<std::string> expected;
    } cases[] = {
        {{{"Times Roman", 1}, {"Times Bold", 2}, {"Times Italic", 3}},
         {"Times: Bold=2 Italic=3 Roman=1"}},
        // The prefix is counted in units, not words.
        {{{"Avenir Book", 4}, {"Avenir Black", 5}}, {"Avenir B: lack=5 ook=4"}},
        {{{"Helvetica", 6}}, {"Helvetica: Regular=6"}},
        // The plain member's whole name is the prefix; blanks after it are skipped.
        {{{"Gill Sans", 7}, {"Gill Sans  Light", 8}}, {"Gill Sans: Light=8 Regular=7"}},
        // Nothing in common: an empty family name, each whole name a style.
        {{{"Alpha", 9}, {"Beta", 10}}, {": Alpha=9 Beta=10"}},
        // A later font with the same style name wins.
        {{{"Mono Bold", 11}, {"Mono Regular", 12}, {"Mono Bold", 13}},
         {"Mono: Bold=13 Regular=12"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        WYNFontList::FamilyMap families;
        WYNFontList::AddFamily(families, c.fonts);
        EXPECT_EQ(Describe(families), c.expected);
    }
}

TEST(FontList, MachineFamiliesWithStyles)
{
    std::vector<WYNString> families{WYNString("kept")};
    WYNGetFontList(families);
    ASSERT_GT(families.size(), 1u);
    EXPECT_EQ(Utf8(families[0]), "kept");
    EXPECT_TRUE(std::is_sorted(families.begin() + 1, families.end()));
    EXPECT_NE(std::find(families.begin(), families.end(), WYNString("DejaVu Sans")),
              families.end());

    std::vector<WYNString> styles = WYNGetMacFontStyles(WYNString("DejaVu Sans"));
    EXPECT_NE(std::find(styles.begin(), styles.end(), WYNString("Regular")), styles.end());
    EXPECT_NE(std::find(styles.begin(), styles.end(), WYNString("Bold")), styles.end());
    EXPECT_TRUE(WYNGetMacFontStyles(WYNString("No Such Family")).empty());
}

TEST(FontList, OutlineAndWidthOfA)
{
    const WYNString dejaVu("DejaVu Sans");
    std::vector<WYNString> styles = WYNGetMacFontStyles(dejaVu);
    int regular = int(std::find(styles.begin(), styles.end(), WYNString("Regular")) -
                      styles.begin());
    ASSERT_LT(regular, int(styles.size()));

    WYNGlyphOutline outline;
    outline.Add(WYNGlyphContour());  // emptied first
    ASSERT_TRUE(WYNGetGlyphOutline(outline, u'A', dejaVu, 100, regular, 0, 0));
    // The A's outer shape and its counter.
    ASSERT_EQ(outline.GetSize(), 2);
    double top = 1e9, bottom = -1e9;
    for (const WYNGlyphContour& contour : outline) {
        EXPECT_GT(contour.GetSize(), 2);
        for (const WYNGlyphVertex& v : contour) {
            EXPECT_TRUE(v.onCurve == 0 || v.onCurve == 1);
            EXPECT_GE(v.x, -1.0);
            EXPECT_LE(v.x, 70.0);
            top = std::min(top, v.y);
            bottom = std::max(bottom, v.y);
        }
    }
    // y grows downwards from the size above the baseline: the base of the A lies at the
    // size, its apex at the size less the cap height (1493 of 2048 units).
    EXPECT_NEAR(bottom, 100.0, 0.01);
    EXPECT_NEAR(top, 100.0 - 1493 * 100 / 2048.0, 0.5);

    // 1401 of 2048 units at 100 pixels is 68.4: truncated.
    EXPECT_EQ(WYNGetGlyphWidth(u'A', u'B', dejaVu, 100, regular, 0, 0), 68);
    // The bold style is wider.
    int bold = int(std::find(styles.begin(), styles.end(), WYNString("Bold")) - styles.begin());
    EXPECT_GT(WYNGetGlyphWidth(u'A', u'B', dejaVu, 100, bold, 0, 0), 68);

    // A blank has no contour.
    ASSERT_TRUE(WYNGetGlyphOutline(outline, u' ', dejaVu, 100, regular, 0, 0));
    EXPECT_EQ(outline.GetSize(), 0);

    // A family the system does not know has no font: nothing to draw, nothing to measure.
    ASSERT_TRUE(WYNGetGlyphOutline(outline, u'A', WYNString("No Such Family"), 100, 0, 0, 0));
    EXPECT_EQ(outline.GetSize(), 0);
    EXPECT_EQ(WYNGetGlyphWidth(u'A', u'B', WYNString("No Such Family"), 100, 0, 0, 0), 0);
}

}  // namespace
