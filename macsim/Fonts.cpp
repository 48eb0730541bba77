/*
 * Implements the Font Manager and ATSUI calls on top of FontCatalog's numbering and FreeType
 * faces. Iterators are snapshots of family or font numbers handed out one at a time, and styles
 * are plain records of font, size, slant, underline and axis values. A layout is built in one pass
 * that maps each UTF-16 unit or surrogate pair to a glyph, places it with kerning and advance, and
 * records the tallest ascent and descent. Since one face serves every style, each call that reads
 * a face takes the catalogue's lock and then sets size and axes for its style through PrepareFace.
 * Glyph outlines are turned into quadratic contours and serialised by EncodePaths.
 */
#include "Fonts.h"

#include "FontCatalog.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Used for both iterator kinds: items holds the family or font numbers taken at creation, next the
// index of the one to hand out.
struct OpaqueFMIterator {
    std::vector<SInt32> items;  // family or font numbers
    size_t next = 0;
};

struct OpaqueATSUStyle {
    // With font 0 the catalogue finds no face, so a layout gives such units glyph 0 and no
    // advance.
    ATSUFontID font = kATSUInvalidFontID;
    // 16.16 pixels.
    Fixed size = IntToFixed(12);
    bool italic = false;
    bool underline = false;
    // Keyed by axis tag; setting an axis again replaces its value.
    std::map<ATSUFontVariationAxis, ATSUFontVariationValue> variations;
};

struct OpaqueATSUTextLayout {
    struct Glyph {
        ATSUGlyphInfo info;
        Fixed advance;
        Fixed x;  // pen position on the line, kerning included
    };
    // One entry per character, a UTF-16 unit or a surrogate pair, in text order.
    std::vector<Glyph> glyphs;
    // 16.16 maxima over the fonts the layout used; descent is kept positive.
    Fixed ascent = 0;
    Fixed descent = 0;
};

namespace {

// The slant given to an upright font set in italic: about 11 degrees.
constexpr FT_Fixed kSyntheticItalicShear = 0x3333;

FontCatalog& Catalog()
{
    return FontCatalog::Instance();
}

// Sets the face to the style's size and variation values; false when it cannot be used.
// The catalogue's lock must be held.
bool PrepareFace(FT_Face face, const OpaqueATSUStyle& style)
{
    if (!face || style.size <= 0)
        return false;
    // 16.16 to 26.6 is a shift right by 10: 12 pixels is 786432 >> 10 = 768, which is 12 × 64; at
    // 72 dpi one point is one pixel.
    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(style.size >> 10), 72, 72) != 0)
        return false;
    if (FT_HAS_MULTIPLE_MASTERS(face)) {
        FT_MM_Var* mm = nullptr;
        if (FT_Get_MM_Var(face, &mm) == 0) {
            std::vector<FT_Fixed> coords(mm->num_axis);
            // Every axis is set, to the style's value or the axis default, because the face is
            // shared and a value left by another style would otherwise stay; the values are 16.16
            // like FreeType's design coordinates.
            for (FT_UInt i = 0; i < mm->num_axis; ++i) {
                auto value = style.variations.find(ATSUFontVariationAxis(mm->axis[i].tag));
                coords[i] = value != style.variations.end() ? value->second : mm->axis[i].def;
            }
            FT_Set_Var_Design_Coordinates(face, mm->num_axis, coords.data());
            FT_Done_MM_Var(face->glyph->library, mm);
        }
    }
    return true;
}

// Loads a glyph's unhinted outline into the face's slot, slanted for synthetic italic.
bool LoadGlyph(FT_Face face, const OpaqueATSUStyle& style, FT_UInt glyph)
{
    // Without hinting, outlines and advances scale linearly with size; without bitmaps the slot
    // holds an outline whenever the font has one.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return false;
    // Shearing the slot's freshly loaded outline slants each glyph once, and only when italic is
    // asked of a face that is not italic itself; non-outline glyphs stay upright.
    if (style.italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC) &&
        face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Matrix shear = {0x10000, kSyntheticItalicShear, 0, 0x10000};
        FT_Outline_Transform(&face->glyph->outline, &shear);
    }
    return true;
}

struct PathPoint {
    float x, y;
    bool control;
};

// One contour of FreeType's outline as quadratic points. A cubic segment P0 C1 C2 P3
// becomes the one quadratic control point (3 (C1 + C2) - P0 - P3) / 4, close enough at
// the sizes outlines are drawn.
std::vector<PathPoint> QuadraticContour(const FT_Outline& outline, int first, int last)
{
    int n = last - first + 1;
    auto at = [&](int i) {
        // Indices wrap both ways round the contour, so i - 1 at the start and i + 2 near the end
        // reach the other end; coordinates go from 26.6 to pixels.
        const FT_Vector& v = outline.points[first + ((i % n) + n) % n];
        return PathPoint{float(v.x) / 64.0f, float(v.y) / 64.0f, false};
    };
    auto tag = [&](int i) { return FT_CURVE_TAG(outline.tags[first + ((i % n) + n) % n]); };
    std::vector<PathPoint> points;
    for (int i = 0; i < n; ++i) {
        PathPoint p = at(i);
        if (tag(i) == FT_CURVE_TAG_ON) {
            points.push_back(p);
        } else if (tag(i) == FT_CURVE_TAG_CONIC) {
            p.control = true;
            points.push_back(p);
        } else if (tag(i + 1) == FT_CURVE_TAG_CUBIC) {
            PathPoint p0 = at(i - 1), c2 = at(i + 1), p3 = at(i + 2);
            points.push_back(PathPoint{(3 * (p.x + c2.x) - p0.x - p3.x) / 4,
                                       (3 * (p.y + c2.y) - p0.y - p3.y) / 4, true});
            ++i;
        }
    }
    return points;
}

void Put32(std::vector<UInt8>& out, UInt32 v)
{
    // The four bytes of v in host order.
    out.insert(out.end(), reinterpret_cast<const UInt8*>(&v),
               reinterpret_cast<const UInt8*>(&v) + 4);
}

void PutFloat(std::vector<UInt8>& out, float v)
{
    UInt32 bits;
    std::memcpy(&bits, &v, 4);
    Put32(out, bits);
}

// The result takes 4 bytes, plus per contour 4 + 4 × ((n + 31) / 32) + 8n for its n points.
std::vector<UInt8> EncodePaths(const FT_Outline& outline)
{
    std::vector<UInt8> out;
    Put32(out, UInt32(outline.n_contours));
    int first = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
        // contours[c] is the index of the contour's last point; the next contour starts right
        // after it.
        int last = outline.contours[c];
        std::vector<PathPoint> points = QuadraticContour(outline, first, last);
        first = last + 1;
        Put32(out, UInt32(points.size()));
        std::vector<UInt32> bits((points.size() + 31) / 32, 0);
        for (size_t i = 0; i < points.size(); ++i)
            if (points[i].control)
                bits[i / 32] |= 0x80000000u >> (i % 32);
        for (UInt32 word : bits)
            Put32(out, word);
        for (const PathPoint& p : points) {
            PutFloat(out, p.x);
            PutFloat(out, p.y);
        }
    }
    return out;
}

FT_UInt GlyphIndex(FT_Face face, UInt32 codePoint)
{
    // Glyph 0, the missing glyph, when there is no face.
    return face ? FT_Get_Char_Index(face, codePoint) : 0;
}

}  // namespace

// ---- Font Manager ----

OSStatus FMCreateFontFamilyIterator(FMFontFamilyIterator* iterator)
{
    if (!iterator)
        return paramErr;
    *iterator = new OpaqueFMIterator;
    // A snapshot of 1..FamilyCount; the catalogue is fixed for the run, so the numbers stay valid.
    for (SInt32 f = 1; f <= Catalog().FamilyCount(); ++f)
        (*iterator)->items.push_back(f);
    return noErr;
}

OSStatus FMGetNextFontFamily(FMFontFamilyIterator iterator, FMFontFamily* family)
{
    if (!iterator || !family)
        return paramErr;
    if (iterator->next >= iterator->items.size())
        return kFMIterationCompleted;
    *family = iterator->items[iterator->next++];
    return noErr;
}

OSStatus FMDisposeFontFamilyIterator(FMFontFamilyIterator iterator)
{
    // Deleting a null pointer does nothing, so null is accepted.
    delete iterator;
    return noErr;
}

OSStatus FMCreateFontFamilyInstanceIterator(FMFontFamily family,
                                            FMFontFamilyInstanceIterator* iterator)
{
    if (!iterator)
        return paramErr;
    const FontCatalog::Family* f = Catalog().FamilyAt(family);
    if (!f)
        return kFMInvalidFontFamilyErr;
    *iterator = new OpaqueFMIterator;
    // The family's font numbers in file order, as the catalogue grouped them.
    for (UInt32 font : f->fonts)
        (*iterator)->items.push_back(SInt32(font));
    return noErr;
}

OSStatus FMGetNextFontFamilyInstance(FMFontFamilyInstanceIterator iterator, FMFont* font,
                                     FMFontStyle* style, FMFontSize* size)
{
    if (!iterator)
        return paramErr;
    if (iterator->next >= iterator->items.size())
        return kFMIterationCompleted;
    FMFont number = FMFont(iterator->items[iterator->next++]);
    if (font)
        *font = number;
    if (style)
        *style = Catalog().FontAt(number)->italic ? kFMItalicStyle : kFMNormalStyle;
    if (size)
        *size = 0;
    return noErr;
}

OSStatus FMDisposeFontFamilyInstanceIterator(FMFontFamilyInstanceIterator iterator)
{
    delete iterator;
    return noErr;
}

FMFontFamily FMGetFontFamilyFromName(const unsigned char* name)
{
    if (!name)
        return kInvalidFontFamily;
    // The first byte is the count of the bytes after it: 4, 'S', 'a', 'n', 's' gives "Sans".
    std::string text(reinterpret_cast<const char*>(name + 1), name[0]);
    SInt32 family = Catalog().FindFamily(text);
    // FindFamily's 0 becomes kInvalidFontFamily, as 0 is no family number.
    return family ? family : kInvalidFontFamily;
}

OSStatus FMGetFontFromFontFamilyInstance(FMFontFamily family, FMFontStyle style,
                                         FMFont* font, FMFontStyle* intrinsicStyle)
{
    if (!font)
        return paramErr;
    // Only the italic bit of style counts; BestFont gives 0 both for an unknown family and for one
    // without fonts.
    UInt32 best = Catalog().BestFont(family, (style & kFMItalicStyle) != 0);
    if (!best)
        return kFMInvalidFontFamilyErr;
    *font = best;
    if (intrinsicStyle)
        *intrinsicStyle = Catalog().FontAt(best)->italic ? kFMItalicStyle : kFMNormalStyle;
    return noErr;
}

// ---- ATSUI: names, styles, variations ----

OSStatus ATSUFindFontName(ATSUFontID font, FontNameCode code, ByteCount maxLength,
                          char* name, ByteCount* actualLength)
{
    const FontCatalog::Font* f = Catalog().FontAt(font);
    if (!f)
        return kATSUInvalidFontErr;
    std::string text;
    if (code == kFontFamilyName)
        text = f->family;
    else if (code == kFontStyleName)
        text = f->style;
    else if (code == kFontFullName)
        text = !f->fullName.empty() ? f->fullName
               : f->style.empty()   ? f->family
                                    : f->family + " " + f->style;
    if (text.empty())
        return kATSUNoFontNameErr;
    if (actualLength)
        *actualLength = ByteCount(text.size());
    if (name)
        std::memcpy(name, text.data(), std::min<size_t>(maxLength, text.size()));
    return noErr;
}

OSStatus ATSUCreateStyle(ATSUStyle* style)
{
    if (!style)
        return paramErr;
    *style = new OpaqueATSUStyle;
    return noErr;
}

OSStatus ATSUDisposeStyle(ATSUStyle style)
{
    if (!style)
        return kATSUInvalidStyleErr;
    delete style;
    return noErr;
}

OSStatus ATSUSetAttributes(ATSUStyle style, ItemCount count, const ATSUAttributeTag tags[],
                           const ByteCount sizes[], const ATSUAttributeValuePtr values[])
{
    if (!style)
        return kATSUInvalidStyleErr;
    if (count > 0 && (!tags || !sizes || !values))
        return paramErr;
    // Entries are applied in order; on the first bad one the call returns with the earlier ones
    // already set.
    for (ItemCount i = 0; i < count; ++i) {
        if (!values[i])
            return kATSUInvalidAttributeValueErr;
        switch (tags[i]) {
        case kATSUFontTag:
            if (sizes[i] != sizeof(ATSUFontID))
                return kATSUInvalidAttributeSizeErr;
            std::memcpy(&style->font, values[i], sizeof(ATSUFontID));
            break;
        case kATSUSizeTag:
            if (sizes[i] != sizeof(Fixed))
                return kATSUInvalidAttributeSizeErr;
            std::memcpy(&style->size, values[i], sizeof(Fixed));
            break;
        case kATSUQDItalicTag:
        case kATSUQDUnderlineTag: {
            if (sizes[i] != sizeof(Boolean))
                return kATSUInvalidAttributeSizeErr;
            // Any nonzero byte is true.
            bool on = *static_cast<const Boolean*>(values[i]) != 0;
            (tags[i] == kATSUQDItalicTag ? style->italic : style->underline) = on;
            break;
        }
        default:
            return kATSUInvalidAttributeTagErr;
        }
    }
    return noErr;
}

OSStatus ATSUCountFontVariations(ATSUFontID font, ItemCount* count)
{
    if (!count)
        return paramErr;
    // Face reads and fills the shared face cache, so the lock is held for the whole call.
    std::lock_guard<std::mutex> hold(Catalog().Lock());
    FT_Face face = Catalog().Face(font);
    if (!face)
        return kATSUInvalidFontErr;
    *count = 0;
    FT_MM_Var* mm = nullptr;
    // The count stays 0 for a font without axes.
    if (FT_HAS_MULTIPLE_MASTERS(face) && FT_Get_MM_Var(face, &mm) == 0) {
        *count = mm->num_axis;
        FT_Done_MM_Var(face->glyph->library, mm);
    }
    return noErr;
}

OSStatus ATSUGetIndFontVariation(ATSUFontID font, ItemCount index,
                                 ATSUFontVariationAxis* axis,
                                 ATSUFontVariationValue* minimum,
                                 ATSUFontVariationValue* maximum,
                                 ATSUFontVariationValue* defaultValue)
{
    std::lock_guard<std::mutex> hold(Catalog().Lock());
    FT_Face face = Catalog().Face(font);
    if (!face)
        return kATSUInvalidFontErr;
    FT_MM_Var* mm = nullptr;
    // A face without axes answers kATSUNotSetErr for any index.
    if (!FT_HAS_MULTIPLE_MASTERS(face) || FT_Get_MM_Var(face, &mm) != 0)
        return kATSUNotSetErr;
    OSStatus status = kATSUNotSetErr;
    if (index < mm->num_axis) {
        const FT_Var_Axis& a = mm->axis[index];
        if (axis)
            *axis = ATSUFontVariationAxis(a.tag);
        if (minimum)
            *minimum = ATSUFontVariationValue(a.minimum);
        if (maximum)
            *maximum = ATSUFontVariationValue(a.maximum);
        if (defaultValue)
            *defaultValue = ATSUFontVariationValue(a.def);
        status = noErr;
    }
    // Freed whether or not the index was in range.
    FT_Done_MM_Var(face->glyph->library, mm);
    return status;
}

OSStatus ATSUSetVariations(ATSUStyle style, ItemCount count,
                           const ATSUFontVariationAxis axes[],
                           const ATSUFontVariationValue values[])
{
    if (!style)
        return kATSUInvalidStyleErr;
    if (count > 0 && (!axes || !values))
        return paramErr;
    // Values are not checked against the font; PrepareFace reads only the axes the face has.
    for (ItemCount i = 0; i < count; ++i)
        style->variations[axes[i]] = values[i];
    return noErr;
}

// ---- ATSUI: layouts and outlines ----

OSStatus ATSUCreateTextLayoutWithTextPtr(const UniChar* text, UniCharArrayOffset offset,
                                         UniCharCount length, UniCharCount totalLength,
                                         ItemCount runCount, const UniCharCount runLengths[],
                                         const ATSUStyle styles[], ATSUTextLayout* layout)
{
    // The 64-bit sum keeps offset + length from wrapping: 0xFFFFFFF0 + 0x20 would come out as 0x10
    // in 32 bits.
    if (!layout || (length > 0 && !text) || UInt64(offset) + length > totalLength ||
        (runCount > 0 && (!runLengths || !styles)))
        return paramErr;
    // Each unit's style, from the runs.
    std::vector<ATSUStyle> unitStyle;
    // Each run adds runLengths[r] copies of its style; runs after the range is covered are not
    // read, and the last may reach past length.
    for (ItemCount r = 0; r < runCount && unitStyle.size() < length; ++r) {
        if (!styles[r])
            return kATSUInvalidStyleErr;
        unitStyle.insert(unitStyle.end(), runLengths[r], styles[r]);
    }
    if (unitStyle.size() < length)
        return kATSUInvalidTextRangeErr;

    auto* result = new OpaqueATSUTextLayout;
    FontCatalog& catalog = Catalog();
    // Held for the whole loop, since Face and PrepareFace change faces shared with other styles.
    std::lock_guard<std::mutex> hold(catalog.Lock());
    Fixed pen = 0;
    FT_UInt previous = 0;
    ATSUStyle previousStyle = nullptr;
    for (UInt32 i = 0; i < length; ++i) {
        UInt32 code = text[offset + i];
        UInt32 start = i;
        // A surrogate pair becomes one code point and i skips the low unit: D801 DC37 gives
        // 0x10000 + (1 << 10) + 0x37 = 0x10437. A lone surrogate is looked up as it is.
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < length && text[offset + i + 1] >= 0xDC00 &&
            text[offset + i + 1] < 0xE000)
            code = 0x10000 + ((code - 0xD800) << 10) + (text[offset + ++i] - 0xDC00);
        ATSUStyle style = unitStyle[start];
        FT_Face face = catalog.Face(style->font);
        // charIndex is the unit's index counted from offset; for a pair it is the high unit's.
        OpaqueATSUTextLayout::Glyph g = {{0, 0, start, style}, 0, 0};
        if (PrepareFace(face, *style)) {
            FT_UInt glyph = GlyphIndex(face, code);
            g.info.glyphID = GlyphID(glyph);
            // Kerning needs two real glyphs in the same style, so both come from one face at one
            // size; FreeType's 26.6 value times 1024 is 16.16, added to the pen before this
            // glyph's x is set.
            if (style == previousStyle && previous && glyph && FT_HAS_KERNING(face)) {
                FT_Vector kern;
                if (FT_Get_Kerning(face, previous, glyph, FT_KERNING_UNFITTED, &kern) == 0)
                    pen += Fixed(kern.x * 1024);
            }
            if (LoadGlyph(face, *style, glyph))
                g.advance = Fixed(face->glyph->linearHoriAdvance);
            // 26.6 metrics times 1024 give 16.16; FreeType's descender is negative, hence the
            // minus.
            result->ascent = std::max(result->ascent, Fixed(face->size->metrics.ascender * 1024));
            result->descent =
                std::max(result->descent, Fixed(-face->size->metrics.descender * 1024));
            previous = glyph;
        } else {
            // A unit whose face cannot be used gets glyph 0 and no advance, and breaks the kerning
            // chain.
            previous = 0;
        }
        previousStyle = style;
        g.x = pen;
        pen += g.advance;
        result->glyphs.push_back(g);
    }
    *layout = result;
    return noErr;
}

OSStatus ATSUDisposeTextLayout(ATSUTextLayout layout)
{
    if (!layout)
        return kATSUInvalidTextLayoutErr;
    delete layout;
    return noErr;
}

OSStatus ATSUGetGlyphInfo(ATSUTextLayout layout, ItemCount* count, ATSUGlyphInfo* glyphs)
{
    if (!layout)
        return kATSUInvalidTextLayoutErr;
    if (!count)
        return paramErr;
    ItemCount n = ItemCount(layout->glyphs.size());
    if (glyphs) {
        // With a buffer, at most *count entries are written.
        n = std::min(n, *count);
        for (ItemCount i = 0; i < n; ++i)
            glyphs[i] = layout->glyphs[i].info;
    }
    *count = n;
    return noErr;
}

OSStatus ATSUGetUnjustifiedBounds(ATSUTextLayout layout, UniCharArrayOffset offset,
                                  UniCharCount length, ATSUTextMeasurement* before,
                                  ATSUTextMeasurement* after, ATSUTextMeasurement* ascent,
                                  ATSUTextMeasurement* descent)
{
    if (!layout)
        return kATSUInvalidTextLayoutErr;
    bool found = false;
    Fixed start = 0, end = 0;
    for (const auto& g : layout->glyphs) {
        // Glyphs count when their charIndex lies in offset..offset+length, so a surrogate pair is
        // counted by its high unit's index.
        if (g.info.charIndex < offset || g.info.charIndex >= UInt64(offset) + length)
            continue;
        // before is the x of the first glyph in range, after the end of the last; both stay 0 when
        // none is. Ascent and descent are the whole layout's.
        if (!found)
            start = g.x;
        found = true;
        end = g.x + g.advance;
    }
    if (before)
        *before = start;
    if (after)
        *after = end;
    if (ascent)
        *ascent = layout->ascent;
    if (descent)
        *descent = layout->descent;
    return noErr;
}

OSStatus ATSUGlyphGetCurvePaths(ATSUStyle style, GlyphID glyph, ByteCount* bufferSize,
                                void* paths)
{
    if (!style)
        return kATSUInvalidStyleErr;
    if (!bufferSize)
        return paramErr;
    std::vector<UInt8> data;
    {
        // The lock covers only the face work; the encoded copy goes to the caller after it is
        // released.
        std::lock_guard<std::mutex> hold(Catalog().Lock());
        FT_Face face = Catalog().Face(style->font);
        if (!face)
            return kATSUInvalidFontErr;
        if (!PrepareFace(face, *style) || !LoadGlyph(face, *style, glyph) ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            return kATSUOutlineErr;
        data = EncodePaths(face->glyph->outline);
    }
    if (paths) {
        // A buffer too small gets nothing and leaves bufferSize as it was.
        if (*bufferSize < data.size())
            return kATSUInvalidAttributeSizeErr;
        std::memcpy(paths, data.data(), data.size());
    }
    *bufferSize = ByteCount(data.size());
    return noErr;
}
