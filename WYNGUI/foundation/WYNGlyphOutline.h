// Glyph outlines and character widths in the machine's fonts, through ATSUI styles. A
// font is named by its family and a style index: the position of one of the family's
// style names in the order WYNGetMacFontStyles lists them.
#pragma once

#include "Fonts.h"
#include "WYNArray.h"
#include "WYNString.h"
#include "WYNTypes.h"

#include <cstdint>

struct WYNGlyphVertex {
    double x;
    double y;
    int32_t onCurve;  // 1 on the outline, 0 a quadratic control point
};

typedef WYNArray<WYNGlyphVertex> WYNGlyphContour;
typedef WYNArray<WYNGlyphContour> WYNGlyphOutline;

// A style in the family's font at the style index (its plain font when the index is past
// its styles or the family is not listed) and the size in pixels. A font with a weight
// axis is set to minimum + (maximum - minimum) * styleIndex / 1000 along it. Null when
// the system cannot make a style; the caller disposes of it with ATSUDisposeStyle.
ATSUStyle CreateFontStyle(const char* family, int size, int styleIndex, int italic,
                          int underline);

// Replaces the outline with the contours of the character's glyph: y grows downwards
// from size pixels above the baseline; contours of fewer than 3 vertices are left out.
// A glyph without contours (a blank) gives an empty outline; the answer is always true.
bool WYNGetGlyphOutline(WYNGlyphOutline& outline, WCHAR character, const WYNString& family,
                        int size, int styleIndex, int italic, int underline);

// The advance of the character when the next one follows (kerning included), in whole
// pixels truncated toward zero.
int WYNGetGlyphWidth(WCHAR character, WCHAR next, const WYNString& family, int size,
                     int styleIndex, int italic, int underline);
