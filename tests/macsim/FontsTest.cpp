/*
 * Checks the Font Manager and ATSUI calls against DejaVu Sans from the host. The areas covered are
 * family and instance iteration, name lookup, style attributes, layout glyphs and bounds, and
 * glyph outlines. Small helpers build Pascal family names, read full names, make a style from a
 * font, size and italic flag, and pull the x coordinates of a glyph's first contour, and the tests
 * combine them. Each test disposes the layouts and styles it made. The last test pins the error
 * codes for a wrong attribute size, an unknown tag, a style with no font and mismatched text
 * ranges.
 */
#include "Fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The machine's fonts come from the host; the tests rely only on DejaVu Sans, which the
// project's dependencies install.
FMFontFamily FamilyNamed(const char* name)
{
    // A Pascal string keeps its length in the first byte, so the name must be at most 255 bytes.
    unsigned char pascal[256];
    pascal[0] = static_cast<unsigned char>(std::strlen(name));
    std::memcpy(pascal + 1, name, pascal[0]);
    return FMGetFontFamilyFromName(pascal);
}

std::string FullName(FMFont font)
{
    char buffer[256];
    ByteCount length = 0;
    // On any error the name becomes "?", which matches no expected name, so a failed lookup shows
    // as a plain mismatch.
    if (ATSUFindFontName(font, kFontFullName, sizeof buffer, buffer, &length) != noErr)
        return "?";
    // The string is built from the reported length, not from a terminator in the buffer.
    return std::string(buffer, length);
}

ATSUStyle MakeStyle(FMFont font, int size, bool italic)
{
    ATSUStyle style = nullptr;
    EXPECT_EQ(ATSUCreateStyle(&style), noErr);
    // Sizes are Fixed 16.16, so 100 becomes 100 << 16 = 6553600.
    Fixed fixedSize = IntToFixed(size);
    Boolean slanted = italic;
    ATSUAttributeTag tags[] = {kATSUFontTag, kATSUSizeTag, kATSUQDItalicTag};
    ByteCount sizes[] = {sizeof font, sizeof fixedSize, sizeof slanted};
    ATSUAttributeValuePtr values[] = {&font, &fixedSize, &slanted};
    // The three arrays are parallel: entry i of tags, sizes and values together describe one
    // attribute, and the count 3 must match them.
    EXPECT_EQ(ATSUSetAttributes(style, 3, tags, sizes, values), noErr);
    return style;
}

FMFont PlainDejaVuSans()
{
    FMFont font = 0;
    // kFMNormalStyle picks the plain instance, and the style out-pointer is null because it is not
    // needed.
    EXPECT_EQ(FMGetFontFromFontFamilyInstance(FamilyNamed("DejaVu Sans"), kFMNormalStyle,
                                              &font, nullptr),
              noErr);
    return font;
}

// The points of the first contour of a glyph's paths.
std::vector<float> FirstContourXs(ATSUStyle style, GlyphID glyph)
{
    ByteCount size = 0;
    // The first call, with a null buffer, only asks for the byte count. The second call fills a
    // buffer of that many 32-bit words.
    EXPECT_EQ(ATSUGlyphGetCurvePaths(style, glyph, &size, nullptr), noErr);
    std::vector<UInt32> words(size / 4);
    EXPECT_EQ(ATSUGlyphGetCurvePaths(style, glyph, &size, words.data()), noErr);
    std::vector<float> xs;
    // Too little data, or a zero first word, gives no points at all.
    if (words.size() < 2 || words[0] == 0)
        return xs;
    // words[1] is the point count n. After the two header words come (n + 31) / 32 words, one bit
    // per point. For example, n = 40 puts the first point at word 2 + 2 = 4.
    UInt32 n = words[1];
    size_t points = 2 + (n + 31) / 32;
    for (UInt32 i = 0; i < n; ++i) {
        float x;
        // Each point takes two words, and the first of each pair is copied bit for bit into a
        // float; memcpy avoids reading a UInt32 through a float pointer.
        std::memcpy(&x, &words[points + 2 * i], 4);
        xs.push_back(x);
    }
    return xs;
}

TEST(Fonts, FamiliesAndTheirFontsAreListed)
{
    FMFontFamilyIterator families = nullptr;
    ASSERT_EQ(FMCreateFontFamilyIterator(&families), noErr);
    FMFontFamily family = 0, dejaVu = FamilyNamed("DejaVu Sans");
    bool seen = false;
    // The loop stops on any error. The next line then requires the end to be reported as
    // kFMIterationCompleted, and to be reported again on a further call.
    while (FMGetNextFontFamily(families, &family) == noErr)
        seen = seen || family == dejaVu;
    EXPECT_EQ(FMGetNextFontFamily(families, &family), kFMIterationCompleted);
    FMDisposeFontFamilyIterator(families);
    EXPECT_TRUE(seen);

    FMFontFamilyInstanceIterator fonts = nullptr;
    ASSERT_EQ(FMCreateFontFamilyInstanceIterator(dejaVu, &fonts), noErr);
    std::vector<std::string> names;
    FMFont font = 0;
    FMFontStyle style = 0;
    // Size starts at -1, so the check inside the loop proves the call writes 0 for every instance.
    FMFontSize size = -1;
    while (FMGetNextFontFamilyInstance(fonts, &font, &style, &size) == noErr) {
        names.push_back(FullName(font));
        EXPECT_EQ(size, 0);
    }
    FMDisposeFontFamilyInstanceIterator(fonts);
    EXPECT_NE(std::find(names.begin(), names.end(), "DejaVu Sans"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "DejaVu Sans Bold"), names.end());

    // A lowercase name finds the same family, so the lookup ignores case.
    EXPECT_EQ(FamilyNamed("dejavu sans"), dejaVu);
    EXPECT_EQ(FamilyNamed("No Such Family"), kInvalidFontFamily);
    EXPECT_EQ(FMCreateFontFamilyInstanceIterator(kInvalidFontFamily, &fonts),
              kFMInvalidFontFamilyErr);
    EXPECT_EQ(FullName(PlainDejaVuSans()), "DejaVu Sans");
    // Both the buffer and the length pointer are null here; the invalid font is still reported as
    // such.
    EXPECT_EQ(ATSUFindFontName(kATSUInvalidFontID, kFontFullName, 0, nullptr, nullptr),
              kATSUInvalidFontErr);
}

TEST(Fonts, GlyphPathsAndWidths)
{
    ATSUStyle style = MakeStyle(PlainDejaVuSans(), 100, false);
    // The last two units are a high and low surrogate, so four UTF-16 units make three characters.
    const UniChar text[] = {u'A', u'V', 0xD83D, 0xDE00};  // "AV" and one astral character
    UniCharCount run = 4;
    ATSUTextLayout layout = nullptr;
    // The arguments are the text, offset 0, length 4 and total length 4, then one run of 4 units
    // in the single style.
    ASSERT_EQ(ATSUCreateTextLayoutWithTextPtr(text, 0, 4, 4, 1, &run, &style, &layout), noErr);
    ItemCount count = 0;
    ASSERT_EQ(ATSUGetGlyphInfo(layout, &count, nullptr), noErr);
    // There are three glyphs: A, V, and one for the surrogate pair.
    ASSERT_EQ(count, 3u);
    ATSUGlyphInfo glyphs[3];
    ASSERT_EQ(ATSUGetGlyphInfo(layout, &count, glyphs), noErr);
    // The pair's glyph points at its first unit, index 2.
    EXPECT_EQ(glyphs[2].charIndex, 2u);
    // A non-zero glyph ID shows that "A" was found in the font rather than falling back to glyph
    // 0.
    EXPECT_NE(glyphs[0].glyphID, 0);

    ATSUTextMeasurement before = -1, after = 0, ascent = 0, descent = 0;
    // The bounds cover only the range from offset 0, length 1, that is just "A".
    ASSERT_EQ(ATSUGetUnjustifiedBounds(layout, 0, 1, &before, &after, &ascent, &descent), noErr);
    EXPECT_EQ(before, 0);
    // DejaVu Sans: "A" advances 1401 of 2048 units.
    EXPECT_NEAR(after / 65536.0, 1401 * 100 / 2048.0, 0.01);
    // The ascent must exceed 70 points at size 100, compared in Fixed units.
    EXPECT_GT(ascent, IntToFixed(70));
    EXPECT_GT(descent, 0);

    std::vector<float> upright = FirstContourXs(style, glyphs[0].glyphID);
    ASSERT_GE(upright.size(), 3u);
    // At 100 points, "A" spans about 68.4 units, so every upright x stays between -1 and 70.
    for (float x : upright) {
        EXPECT_GE(x, -1.0f);
        EXPECT_LE(x, 70.0f);
    }
    // A slanted upright font leans its top to the right.
    ATSUStyle slanted = MakeStyle(PlainDejaVuSans(), 100, true);
    std::vector<float> leaning = FirstContourXs(slanted, glyphs[0].glyphID);
    // Equal counts let the upright and slanted points be paired one to one.
    ASSERT_EQ(leaning.size(), upright.size());
    float shift = 0;
    // Points on the baseline barely move under the slant, so only the sum of the shifts is
    // required to be positive, not each point.
    for (size_t i = 0; i < upright.size(); ++i)
        shift += leaning[i] - upright[i];
    EXPECT_GT(shift, 0);

    ATSUDisposeTextLayout(layout);
    ATSUDisposeStyle(slanted);
    ATSUDisposeStyle(style);
}

TEST(Fonts, BadArgumentsAreRefused)
{
    ATSUStyle style = nullptr;
    ASSERT_EQ(ATSUCreateStyle(&style), noErr);
    // A short is 2 bytes while the size attribute is a 4-byte Fixed, so the size error comes back.
    short wrongSize = 12;
    ATSUAttributeTag tag = kATSUSizeTag;
    ByteCount size = sizeof wrongSize;
    ATSUAttributeValuePtr value = &wrongSize;
    EXPECT_EQ(ATSUSetAttributes(style, 1, &tag, &size, &value), kATSUInvalidAttributeSizeErr);
    // An unknown tag is reported as a tag error even though the value size is still wrong.
    tag = 12345;
    EXPECT_EQ(ATSUSetAttributes(style, 1, &tag, &size, &value), kATSUInvalidAttributeTagErr);

    // A style without a font has no outlines; runs shorter than the text are refused.
    ByteCount bytes = 0;
    EXPECT_EQ(ATSUGlyphGetCurvePaths(style, 36, &bytes, nullptr), kATSUInvalidFontErr);
    const UniChar text[] = {u'a', u'b'};
    UniCharCount run = 1;
    ATSUTextLayout layout = nullptr;
    EXPECT_EQ(ATSUCreateTextLayoutWithTextPtr(text, 0, 2, 2, 1, &run, &style, &layout),
              kATSUInvalidTextRangeErr);
    // Offset 1 plus length 2 passes the total of 2. This gives paramErr rather than the range
    // error.
    EXPECT_EQ(ATSUCreateTextLayoutWithTextPtr(text, 1, 2, 2, 1, &run, &style, &layout),
              paramErr);
    ATSUDisposeStyle(style);
}

}  // namespace
