// Font Manager and ATSUI of the simulated Mac, as far as the framework uses them: font
// families and their fonts, font names, styles with a font, size, italic, underline and
// variation values, one-line text layouts, glyph outlines and text widths.
//
// The installed fonts are the host's scalable fonts, found through fontconfig and read
// with FreeType. A family is the first family name fontconfig gives a font; families are
// numbered from 1 in name order, the fonts of the machine from 1 in family order and,
// within a family, in file order. The numbers hold for the whole run.
#pragma once

#include "MacTypes.h"

typedef SInt32 FMFontFamily;
typedef UInt32 FMFont;
typedef FMFont ATSUFontID;
typedef SInt16 FMFontStyle;
typedef SInt16 FMFontSize;
typedef SInt32 Fixed;  // 16.16 fixed point
typedef float Float32;
typedef Fixed ATSUTextMeasurement;
typedef UInt16 GlyphID;
typedef UInt32 FontNameCode;
typedef UInt32 ItemCount;
typedef UInt32 UniCharArrayOffset;
typedef UInt32 ATSUAttributeTag;
typedef void* ATSUAttributeValuePtr;
typedef FourCharCode ATSUFontVariationAxis;
typedef Fixed ATSUFontVariationValue;
typedef struct OpaqueATSUStyle* ATSUStyle;
typedef struct OpaqueATSUTextLayout* ATSUTextLayout;
typedef struct OpaqueFMIterator* FMFontFamilyIterator;
typedef struct OpaqueFMIterator* FMFontFamilyInstanceIterator;

constexpr FMFontFamily kInvalidFontFamily = -1;
constexpr ATSUFontID kATSUInvalidFontID = 0;
// The plain style of a family instance.
constexpr FMFontStyle kFMNormalStyle = 0;
constexpr FMFontStyle kFMItalicStyle = 2;

inline Fixed IntToFixed(int v) { return Fixed(v * 65536); }

enum : OSStatus {
    kFMIterationCompleted = -980,
    kFMInvalidFontFamilyErr = -981,
    kFMInvalidFontErr = -982,
    kATSUInvalidStyleErr = -8790,
    kATSUInvalidTextLayoutErr = -8791,
    kATSUInvalidTextRangeErr = -8792,
    kATSUInvalidAttributeValueErr = -8793,
    kATSUInvalidAttributeTagErr = -8794,
    kATSUInvalidAttributeSizeErr = -8795,
    kATSUInvalidFontErr = -8796,
    kATSUNotSetErr = -8797,
    kATSUNoFontNameErr = -8799,
    kATSUOutlineErr = -8800,  // the glyph's outline could not be read
};

// Names a font can be asked for.
enum : FontNameCode {
    kFontFamilyName = 1,
    kFontStyleName = 2,
    kFontFullName = 4,
};

// Style attributes: the font (ATSUFontID), the size (Fixed, pixels), and QuickDraw's
// italic and underline (Boolean; italic slants a font that is not italic by itself).
enum : ATSUAttributeTag {
    kATSUFontTag = 261,
    kATSUSizeTag = 262,
    kATSUQDItalicTag = 257,
    kATSUQDUnderlineTag = 258,
};

// ---- Font Manager ----

OSStatus FMCreateFontFamilyIterator(FMFontFamilyIterator* iterator);
// kFMIterationCompleted after the last family.
OSStatus FMGetNextFontFamily(FMFontFamilyIterator iterator, FMFontFamily* family);
OSStatus FMDisposeFontFamilyIterator(FMFontFamilyIterator iterator);

// The fonts of one family; every font is reported at size 0 (scalable) with its own
// style bits (italic when fontconfig calls it italic or oblique).
OSStatus FMCreateFontFamilyInstanceIterator(FMFontFamily family,
                                            FMFontFamilyInstanceIterator* iterator);
OSStatus FMGetNextFontFamilyInstance(FMFontFamilyInstanceIterator iterator, FMFont* font,
                                     FMFontStyle* style, FMFontSize* size);
OSStatus FMDisposeFontFamilyInstanceIterator(FMFontFamilyInstanceIterator iterator);

// The family of a name given as a Pascal string (length byte first), found without
// regard to case; kInvalidFontFamily when no family has that name.
FMFontFamily FMGetFontFamilyFromName(const unsigned char* name);
// The family's font for a QuickDraw style: the upright regular font for the plain style,
// an italic one for kFMItalicStyle when there is one. intrinsicStyle (may be null)
// receives the style bits the font has by itself.
OSStatus FMGetFontFromFontFamilyInstance(FMFontFamily family, FMFontStyle style,
                                         FMFont* font, FMFontStyle* intrinsicStyle);

// ---- ATSUI ----

// The UTF-8 bytes of one of the font's names, not terminated; at most maxLength of them
// are copied, actualLength (may be null) receives the whole length. A null buffer only
// measures. kATSUNoFontNameErr when the font has no such name.
OSStatus ATSUFindFontName(ATSUFontID font, FontNameCode code, ByteCount maxLength,
                          char* name, ByteCount* actualLength);

// A new style: no font, 12 pixels, upright, not underlined, no variation values.
OSStatus ATSUCreateStyle(ATSUStyle* style);
OSStatus ATSUDisposeStyle(ATSUStyle style);
// Sets count attributes; each value's size must match its tag's type.
OSStatus ATSUSetAttributes(ATSUStyle style, ItemCount count, const ATSUAttributeTag tags[],
                           const ByteCount sizes[], const ATSUAttributeValuePtr values[]);

// The font's variation axes (none for a font that is not variable).
OSStatus ATSUCountFontVariations(ATSUFontID font, ItemCount* count);
OSStatus ATSUGetIndFontVariation(ATSUFontID font, ItemCount index,
                                 ATSUFontVariationAxis* axis,
                                 ATSUFontVariationValue* minimum,
                                 ATSUFontVariationValue* maximum,
                                 ATSUFontVariationValue* defaultValue);
// Values for axes of the style's font; an axis the font lacks is ignored when drawn.
OSStatus ATSUSetVariations(ATSUStyle style, ItemCount count,
                           const ATSUFontVariationAxis axes[],
                           const ATSUFontVariationValue values[]);

// A layout of the text's units offset..offset+length (the text is copied) in styles
// given run by run; the runs cover the range. The styles must outlive the layout.
OSStatus ATSUCreateTextLayoutWithTextPtr(const UniChar* text, UniCharArrayOffset offset,
                                         UniCharCount length, UniCharCount totalLength,
                                         ItemCount runCount, const UniCharCount runLengths[],
                                         const ATSUStyle styles[], ATSUTextLayout* layout);
OSStatus ATSUDisposeTextLayout(ATSUTextLayout layout);

struct ATSUGlyphInfo {
    GlyphID glyphID;
    UInt16 reserved;
    UInt32 charIndex;  // offset in the layout's text of the unit the glyph shows
    ATSUStyle style;
};
// The layout's glyphs, one per character. glyphs null: count receives the number of
// glyphs. Otherwise *count is the room on entry and the number written on return.
OSStatus ATSUGetGlyphInfo(ATSUTextLayout layout, ItemCount* count, ATSUGlyphInfo* glyphs);

// The bounds of the text range along the line: before is where it starts, after where
// it ends, both from the line's origin; ascent and descent of the tallest font used.
// Any result pointer may be null.
OSStatus ATSUGetUnjustifiedBounds(ATSUTextLayout layout, UniCharArrayOffset offset,
                                  UniCharCount length, ATSUTextMeasurement* before,
                                  ATSUTextMeasurement* after, ATSUTextMeasurement* ascent,
                                  ATSUTextMeasurement* descent);

// The outline of a glyph of the style's font at the style's size, as quadratic curve
// paths. With paths null, bufferSize receives the size needed; otherwise bufferSize
// holds the room on entry and the size written on return.
//
// Layout of the path data, every field 4 bytes in host order:
//   UInt32 contour count
//   for each contour:
//     UInt32 point count n
//     UInt32 control bits, (n + 31) / 32 words: bit 31 of word 0 is point 0, bit 30 is
//            point 1, and so on; a set bit marks a quadratic control point, a clear bit
//            a point on the outline
//     n points: Float32 x, Float32 y, in pixels from the glyph origin, y upwards
OSStatus ATSUGlyphGetCurvePaths(ATSUStyle style, GlyphID glyph, ByteCount* bufferSize,
                                void* paths);
