// One line of text from a bitmap font.
#include "WYNTrueColorDC.h"

#include "WYNFont.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Coverage v of the colour over one pixel; v = 0 is never passed.
inline void Cover(BYTE* d, int v, const CLR& colour, bool multiply)
{
    // The colour in the pixel's byte order, so index c matches d[c]; the fourth byte is never
    // touched.
    const int k[3] = {colour.b, colour.g, colour.r};
    for (int c = 0; c < 3; ++c) {
        // Multiply scales each channel by the colour over 256 in proportion to v and keeps the
        // rest of the pixel: colour 255, pixel 200 and v 255 give (255*200)>>8 = 199. The plain
        // blend mixes colour and pixel by v: colour 255 over pixel 0 at v 128 gives 127.
        if (multiply)
            d[c] = BYTE(v == 255 ? (k[c] * d[c]) >> 8 : ((v * k[c] * d[c]) >> 16) + (((255 - v) * d[c]) >> 8));
        else
            d[c] = BYTE(v == 255 ? k[c] : (v * k[c] + (255 - v) * d[c]) >> 8);
    }
}

// The coverage a glyph byte gives once inverted and scaled, for a whole line at a time.
struct CoverageMap {
    CoverageMap(bool invert, float scale)
    {
        // Without inversion, a scale of 0 or 1 leaves the coverage equal to the glyph byte, so no
        // table is built.
        plain = !invert && (scale == 0.0f || scale == 1.0f);
        if (plain)
            return;
        for (int g = 0; g < 256; ++g) {
            int v = invert ? 255 - g : g;
            // A scale of 0 means unscaled. Other scales are clamped to 0..255, so a scale of 1.5
            // turns 200 into 255, and inversion makes a 0 background byte give full coverage.
            if (scale != 0.0f)
                v = std::min(255, std::max(0, int(float(v) * scale)));
            of[g] = BYTE(v);
        }
    }
    bool plain;
    BYTE of[256];
};

// A glyph row's coverage over n pixels, the zeros left alone.
template <bool Multiply>
void CoverRun(BYTE* d, const BYTE* glyph, int n, const CLR& colour, const CoverageMap& map)
{
    if (map.plain) {
        for (int i = 0; i < n; ++i, d += 4)
            if (glyph[i] != 0)
                Cover(d, glyph[i], colour, Multiply);
        return;
    }
    // Zero coverage is skipped, so that pixel stays unchanged.
    for (int i = 0; i < n; ++i, d += 4)
        if (const int v = map.of[glyph[i]])
            Cover(d, v, colour, Multiply);
}

#if defined(__SSE2__)
// The plain blend two pixels at a time in 16-bit lanes, with Cover's arithmetic: coverage
// 255 gives the colour itself, 0 leaves the pixel, and the fourth byte stays.
template <>
void CoverRun<false>(BYTE* d, const BYTE* glyph, int n, const CLR& colour, const CoverageMap& map)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i k = _mm_setr_epi16(colour.b, colour.g, colour.r, 0, colour.b, colour.g, colour.r, 0);
    // Lanes 3 and 7 hold the fourth bytes of the two pixels.
    const __m128i fourth = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    auto coverage = [&](int i) { return map.plain ? glyph[i] : map.of[glyph[i]]; };
    int i = 0;
    for (; i + 2 <= n; i += 2, d += 8) {
        const short v0 = coverage(i), v1 = coverage(i + 1);
        // When neither pixel is covered, there is nothing to write.
        if ((v0 | v1) == 0)
            continue;
        const __m128i v = _mm_setr_epi16(v0, v0, v0, v0, v1, v1, v1, v1);
        // Loads the two pixels' eight bytes, widened to 16-bit lanes.
        const __m128i dp = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d)), zero);
        // v*k + (255-v)*d is at most 65025, which fits a 16-bit lane read as unsigned, and the
        // logical shift divides by 256 as Cover does.
        __m128i mixed =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(v, k), _mm_mullo_epi16(_mm_sub_epi16(full, v), dp)), 8);
        const __m128i whole = _mm_cmpeq_epi16(v, full);
        mixed = _mm_or_si128(_mm_and_si128(whole, k), _mm_andnot_si128(whole, mixed));
        const __m128i keep = _mm_or_si128(_mm_cmpeq_epi16(v, zero), fourth);
        mixed = _mm_or_si128(_mm_and_si128(keep, dp), _mm_andnot_si128(keep, mixed));
        // Packs the lanes back to bytes with saturation and stores the low eight bytes.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(mixed, mixed));
    }
    // An odd last pixel goes through the scalar Cover.
    if (i < n)
        if (const int v = coverage(i))
            Cover(d, v, colour, false);
}
#endif

}  // namespace

// Draws one line bottom-aligned in rect from its aligned start, clipped to the surface, and
// returns the width advanced. It returns 0 when there is no font, rect or text.
int WYNTrueColorDC::TextOut(const WYNFont* font, const WYNRect* rect, const WCHAR* text, int flags,
                            const CLR& colour, float scale, int tabOrigin)
{
    if (!font || !rect || !text || text[0] == 0)
        return 0;
    const int left = std::max(rect->left, 0), top = std::max(rect->top, 0);
    const int bottom = std::min(rect->bottom, height);
    int right = std::min(rect->right, width);
    const bool italic = flags & kTextItalic;
    // Italic rows shift right by up to a quarter of the font height, so the right edge moves in by
    // that much.
    if (italic)
        right -= font->height >> 2;

    int count = -1;  // all of it
    int start = left;
    if (flags & (kTextCentre | kTextRight)) {
        // A nonzero result limits both measuring and drawing to that many characters.
        const int n = font->GetMaxWordOffset(right - left, text, 0);
        if (n != 0)
            count = n;
        int w = 0;
        // The total width of what will be drawn, used for centring and right alignment.
        for (int i = 0; text[i] != 0 && (count < 0 || i < count); ++i)
            w += text[i] == u'\t' ? font->TabAdvance(w) : font->GetCharWidth(text[i]);
        if (flags & kTextCentre)
            start = int(float((right - left) - w) * 0.5f + float(left));
        if (flags & kTextRight)
            start = (flags & kTextCentre) ? start + (right - w) : right - w;
    }

    const bool invert = flags & kTextInvert, multiply = flags & kTextMultiply;
    const CoverageMap map(invert, scale);
    // The number of rows drawn, counted upward from the area's bottom.
    const int rows = std::min(font->height, bottom - top);
    // Alignment moves the start, but drawing still stops after the area's width.
    const int limit = start + (right - left);
    const WCHAR space = u' ';
    int x = start;
    for (int i = 0; text[i] != 0 && (count < 0 || i < count); ++i) {
        const WCHAR c = WYNFont::GlyphCode(text[i]);
        const bool tab = c == u'\t';
        const int glyphWidth = tab ? 0 : font->GetCharWidth(c);
        // A tab's advance is taken from its position in the line plus tabOrigin, so tab stops can
        // line up with text drawn by earlier calls.
        const int advance = tab ? font->TabAdvance(x - start + tabOrigin) : glyphWidth;
        // The first character that would cross the limit ends the line, and no part of it is
        // drawn.
        if (x + advance > limit)
            break;
        const BYTE* glyph = tab ? nullptr : font->GetCharBits(c);
        const bool underline = (flags & kTextUnderline) || ((flags & kTextUnderlineWords) && !tab && c != space);
        for (int r = 0; r < rows; ++r) {
            // Glyph row r lands r rows above the area's bottom.
            const int y = bottom - 1 - r;
            // Italic slants the glyph by one column for every four rows.
            const int at = x + (italic ? r / 4 : 0);
            // Only the columns whose pixels lie on the surface.
            const int from = std::max(0, -at), to = std::min(advance, width - at);
            if (y < 0 || from >= to)
                continue;
            BYTE* d = Pixel(at + from, y);
            const bool underlined = r == 0 && underline;
            if (!underlined && !tab) {
                // Each glyph row is glyphWidth bytes long.
                const BYTE* coverage = glyph + r * glyphWidth + from;
                if (multiply)
                    CoverRun<true>(d, coverage, to - from, colour, map);
                else
                    CoverRun<false>(d, coverage, to - from, colour, map);
                continue;
            }
            // An underline covers its row as a glyph's full byte would, a tab as an empty one.
            const BYTE solid = underlined ? 255 : 0;
            // This coverage also goes through the map, so an inverted underline row draws nothing
            // and an inverted tab fills its cells.
            if (const int v = map.plain ? solid : map.of[solid])
                for (int col = from; col < to; ++col, d += 4)
                    Cover(d, v, colour, multiply);
        }
        x += advance;
    }
    // The width advanced from the aligned start.
    return x - start;
}
