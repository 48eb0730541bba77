/*
 * Builds ATSUI styles from a font family and style index, then uses them to read a character's
 * glyph outline and to measure its advance. CreateFontStyle resolves the font through FamilyFont,
 * sets size, italic and underline, and then lets SetWeight move a weight axis if the font has one.
 * WYNGetGlyphOutline lays out the single character to find its glyph ID, fetches the curve path
 * bytes and hands them to AppendContours. WYNGetGlyphWidth measures two layouts made with the same
 * style and subtracts them. Each style and layout is held in a unique_ptr with a disposer, so
 * every early return frees it.
 */
#include "WYNGlyphOutline.h"

#include "WYNFontList.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The tag that SetWeight compares against each of the font's variation axes.
constexpr ATSUFontVariationAxis kWeightAxis = MacFourCC("wght");

// Owns an ATSUI style or layout for the length of one call.
struct StyleDisposer {
    void operator()(OpaqueATSUStyle* style) const { ATSUDisposeStyle(style); }
};
struct LayoutDisposer {
    void operator()(OpaqueATSUTextLayout* layout) const { ATSUDisposeTextLayout(layout); }
};
// unique_ptr does not call its deleter on an empty pointer, so a failed creation never reaches
// ATSUDispose.
typedef std::unique_ptr<OpaqueATSUStyle, StyleDisposer> StylePtr;
typedef std::unique_ptr<OpaqueATSUTextLayout, LayoutDisposer> LayoutPtr;

// Starts with the family's normal-style font from the Font Manager, looked up by a Pascal copy of
// the name cut to 255 bytes. It then takes the entry at position styleIndex in WYNFontList's map
// for that family when the index is in range. For example, with 3 listed styles, styleIndex 1
// gives the second entry in map order, while 5 or -1 keeps the normal-style font. A null family is
// looked up as an empty name.
ATSUFontID FamilyFont(const char* family, int styleIndex)
{
    std::string name(family ? family : "");
    if (name.size() > 255)
        name.resize(255);
    unsigned char pascal[256];
    pascal[0] = static_cast<unsigned char>(name.size());
    std::memcpy(pascal + 1, name.data(), name.size());

    FMFont font = kATSUInvalidFontID;
    FMGetFontFromFontFamilyInstance(FMGetFontFamilyFromName(pascal), kFMNormalStyle, &font,
                                    nullptr);
    const WYNFontList::FamilyMap& families = WYNFontList::Families();
    auto found = families.find(WYNString(name.c_str()));
    if (found != families.end() && styleIndex >= 0 &&
        styleIndex < int(found->second.size())) {
        auto style = found->second.begin();
        std::advance(style, styleIndex);
        font = style->second;
    }
    return font;
}

// Sets only the first weight axis found, placing it styleIndex thousandths of the way from the
// minimum to the maximum; a font whose variation count fails is left alone. For example, raw
// minimum 100, maximum 900 and styleIndex 500 give 100 + 800 * 500 / 1000 = 500.
void SetWeight(ATSUStyle style, ATSUFontID font, int styleIndex)
{
    ItemCount axes = 0;
    if (ATSUCountFontVariations(font, &axes) != noErr)
        return;
    for (ItemCount i = 0; i < axes; ++i) {
        ATSUFontVariationAxis axis = 0;
        ATSUFontVariationValue minimum = 0, maximum = 0, standard = 0;
        if (ATSUGetIndFontVariation(font, i, &axis, &minimum, &maximum, &standard) != noErr ||
            axis != kWeightAxis)
            continue;
        // The difference is widened to 64 bits, so the product with styleIndex is formed in 64
        // bits rather than 32.
        auto value = ATSUFontVariationValue(minimum + (int64_t(maximum) - minimum) *
                                                          styleIndex / 1000);
        ATSUSetVariations(style, 1, &axis, &value);
        return;
    }
}

// A single style run covers the whole text. A creation failure gives an empty LayoutPtr, which
// callers test before use.
LayoutPtr MakeLayout(const WCHAR* text, UniCharCount length, ATSUStyle style)
{
    ATSUTextLayout layout = nullptr;
    UniCharCount run = length;
    if (ATSUCreateTextLayoutWithTextPtr(reinterpret_cast<const UniChar*>(text), 0, length,
                                        length, 1, &run, &style, &layout) != noErr)
        return LayoutPtr();
    return LayoutPtr(layout);
}

// The width of the layout's whole text, 16.16 fixed point.
Fixed TextWidth(const WCHAR* text, UniCharCount length, ATSUStyle style)
{
    // A layout that cannot be made or measured counts as width 0.
    LayoutPtr layout = MakeLayout(text, length, style);
    ATSUTextMeasurement before = 0, after = 0;
    if (!layout ||
        ATSUGetUnjustifiedBounds(layout.get(), 0, length, &before, &after, nullptr, nullptr) !=
            noErr)
        return 0;
    return after - before;
}

// Reads four bytes in the machine's byte order. Callers keep offset + 4 within data.
uint32_t Word(const std::vector<uint8_t>& data, size_t offset)
{
    uint32_t v = 0;
    std::memcpy(&v, data.data() + offset, 4);
    return v;
}

// Turns ATSUI curve path data into contours; stops at the first contour that does not
// fit in the data.
void AppendContours(WYNGlyphOutline& outline, const std::vector<uint8_t>& data, int size)
{
    if (data.size() < 4)
        return;
    // The data holds a contour count, then for each contour a point count, one 32-bit flag word
    // per 32 points, and 8 bytes per point (x, then y, as floats).
    uint32_t contours = Word(data, 0);
    size_t at = 4;
    for (uint32_t c = 0; c < contours && at + 4 <= data.size(); ++c) {
        uint64_t points = Word(data, at);
        size_t bitsAt = at + 4;
        // For example, 40 points take (40 + 31) / 32 = 2 flag words, so their coordinates start 12
        // bytes after at and run 320 bytes.
        size_t pointsAt = bitsAt + 4 * ((points + 31) / 32);
        // The first test bounds points before the second compares the end of the coordinates with
        // the data size.
        if (points > data.size() || pointsAt + 8 * points > data.size())
            return;
        WYNGlyphContour contour;
        for (uint64_t i = 0; i < points; ++i) {
            uint32_t bits = Word(data, bitsAt + 4 * (i / 32));
            float x, y;
            std::memcpy(&x, data.data() + pointsAt + 8 * i, 4);
            std::memcpy(&y, data.data() + pointsAt + 8 * i + 4, 4);
            // Point i's flag is bit i % 32 of its word, counted from the most significant end. A
            // set bit marks a control point, which is stored with onCurve 0.
            bool control = (bits & (0x80000000u >> (i % 32))) != 0;
            // y is flipped so that it grows downward, e.g. y = 3 at size 12 becomes 9.
            contour.Add(WYNGlyphVertex{x, size - double(y), control ? 0 : 1});
        }
        // Contours of one or two points are dropped, but at still moves past them.
        if (contour.GetSize() > 2)
            outline.Add(contour);
        at = pointsAt + 8 * points;
    }
}

}  // namespace

// Font, size (whole pixels turned to Fixed), italic and underline go in one ATSUSetAttributes call
// through parallel tag, size and value arrays. All three arrays must match the count 4. The weight
// is set afterwards, on the chosen font.
ATSUStyle CreateFontStyle(const char* family, int size, int styleIndex, int italic,
                          int underline)
{
    ATSUStyle style = nullptr;
    if (ATSUCreateStyle(&style) != noErr)
        return nullptr;
    ATSUFontID font = FamilyFont(family, styleIndex);
    Fixed fixedSize = IntToFixed(size);
    Boolean isItalic = italic != 0, isUnderlined = underline != 0;
    ATSUAttributeTag tags[] = {kATSUFontTag, kATSUSizeTag, kATSUQDItalicTag,
                               kATSUQDUnderlineTag};
    ByteCount sizes[] = {sizeof(font), sizeof(fixedSize), sizeof(isItalic),
                         sizeof(isUnderlined)};
    ATSUAttributeValuePtr values[] = {&font, &fixedSize, &isItalic, &isUnderlined};
    ATSUSetAttributes(style, 4, tags, sizes, values);
    SetWeight(style, font, styleIndex);
    return style;
}

bool WYNGetGlyphOutline(WYNGlyphOutline& outline, WCHAR character, const WYNString& family,
                        int size, int styleIndex, int italic, int underline)
{
    // Removing from the end keeps the remaining indices valid and empties the outline.
    for (int i = outline.GetSize(); i > 0; --i)
        outline.RemoveAt(i - 1);
    StylePtr style(CreateFontStyle(family.ToString().c_str(), size, styleIndex, italic,
                                   underline));
    // Every failure below returns true with the outline empty, as for a blank glyph.
    if (!style)
        return true;
    LayoutPtr layout = MakeLayout(&character, 1, style.get());
    ATSUGlyphInfo glyph;
    ItemCount count = 1;
    if (!layout || ATSUGetGlyphInfo(layout.get(), &count, &glyph) != noErr || count != 1)
        return true;
    ByteCount bytes = 0;
    // The first call, with no buffer, asks for the byte count. The second fills a buffer of that
    // size, and the resize keeps only the bytes it reports.
    if (ATSUGlyphGetCurvePaths(style.get(), glyph.glyphID, &bytes, nullptr) != noErr)
        return true;
    std::vector<uint8_t> data(bytes);
    if (ATSUGlyphGetCurvePaths(style.get(), glyph.glyphID, &bytes, data.data()) != noErr)
        return true;
    data.resize(bytes);
    AppendContours(outline, data, size);
    return true;
}

int WYNGetGlyphWidth(WCHAR character, WCHAR next, const WYNString& family, int size,
                     int styleIndex, int italic, int underline)
{
    StylePtr style(CreateFontStyle(family.ToString().c_str(), size, styleIndex, italic,
                                   underline));
    if (!style)
        return 0;
    const WCHAR pair[2] = {character, next};
    Fixed both = TextWidth(pair, 2, style.get());
    Fixed alone = TextWidth(&next, 1, style.get());
    return (both - alone) / 65536;
}
