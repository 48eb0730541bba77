/*
 * Draws, measures, renders and fits the text of the framework's own windows with one FreeType face
 * taken from the shared font catalogue. Each public function takes the catalogue's lock and asks
 * SystemFace for a face set to kSystemTextSize pixels. Without a face it returns early: nothing
 * drawn, width 0, or an empty image. WalkGlyphs is the single rasterising loop. DrawSystemText
 * gives it a plot that blends into the current port, and RenderSystemText one that fills a
 * coverage buffer. Widths come from glyph advances only, which FitSystemText re-measures as it
 * shortens the text.
 */
#include "SystemText.h"

#include "FontCatalog.h"
#include "MacUnicode.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace macsim {
namespace {

// The face to draw with, set to the text size; null when the host has none. The caller
// holds the catalogue's lock.
FT_Face SystemFace(FontCatalog& catalog)
{
    // The named families are tried in order and the first one found wins; FindFamily answers 0 for
    // a missing name.
    SInt32 family = 0;
    for (const char* name : {"DejaVu Sans", "Liberation Sans", "FreeSans", "Noto Sans"})
        if ((family = catalog.FindFamily(name)) != 0)
            break;
    // When none of the names is present but the catalogue has families, family number 1 is used
    // instead.
    if (family == 0 && catalog.FamilyCount() > 0)
        family = 1;
    UInt32 font = family ? catalog.BestFont(family, false) : 0;
    FT_Face face = font ? catalog.Face(font) : nullptr;
    // A face whose pixel size cannot be set counts as no face, so callers draw nothing rather than
    // draw at the wrong size.
    if (face && FT_Set_Pixel_Sizes(face, 0, kSystemTextSize) != 0)
        face = nullptr;
    return face;
}

// Linear blend of one 16-bit channel: alpha 0 keeps under, 255 gives over; e.g. under 0, over
// 0xFFFF, alpha 128 gives 65535*128/255 = 32896.
UInt16 Mix(UInt16 under, UInt16 over, int alpha) { return UInt16((under * (255 - alpha) + over * alpha) / 255); }

// Calls plot(x, y, alpha) for every covered pixel of the text drawn with its pen starting
// at h on the baseline v; glyphs starting at or beyond stop are left out.
template <class Plot>
void WalkGlyphs(FT_Face face, long h, long v, const std::string& text, long stop, Plot&& plot)
{
    long pen = h;
    // Each UTF-16 unit is loaded on its own; a unit the face cannot load is skipped and does not
    // move the pen.
    for (char16_t unit : Utf8ToUtf16(text)) {
        if (FT_Load_Char(face, unit, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot glyph = face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row)
            for (unsigned column = 0; column < bitmap.width; ++column) {
                // Rows are pitch bytes apart, one coverage byte per pixel; zero bytes are skipped
                // so plot sees only touched pixels.
                int alpha = bitmap.buffer[long(row) * bitmap.pitch + column];
                if (alpha != 0)
                    plot(pen + glyph->bitmap_left + long(column), v - glyph->bitmap_top + long(row), alpha);
            }
        // Advances are 26.6 fixed point; shifting by 6 keeps whole pixels, e.g. 448 becomes 7.
        pen += glyph->advance.x >> 6;
        // Checked after advancing, so the glyph that crosses stop is still plotted (the plot clips
        // it) and only later ones are dropped.
        if (pen >= stop)
            break;
    }
}

}  // namespace

void DrawSystemText(SInt16 h, SInt16 v, const std::string& text, const RGBColor& color, const Rect& clip)
{
    FontCatalog& catalog = FontCatalog::Instance();
    std::lock_guard<std::mutex> hold(catalog.Lock());
    FT_Face face = SystemFace(catalog);
    if (!face)
        return;
    // Each covered pixel is read back from the port and blended, so the anti-aliased edges sit
    // over whatever is already drawn.
    WalkGlyphs(face, h, v, text, clip.right, [&](long x, long y, int alpha) {
        if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom)
            return;
        RGBColor under;
        GetCPixel(SInt16(x), SInt16(y), &under);
        RGBColor mixed{Mix(under.red, color.red, alpha), Mix(under.green, color.green, alpha),
                       Mix(under.blue, color.blue, alpha)};
        SetCPixel(SInt16(x), SInt16(y), &mixed);
    });
}


int SystemTextWidth(const std::string& text)
{
    FontCatalog& catalog = FontCatalog::Instance();
    std::lock_guard<std::mutex> hold(catalog.Lock());
    FT_Face face = SystemFace(catalog);
    if (!face)
        return 0;
    // Only advances are summed (FT_LOAD_DEFAULT, no rendering); the total is capped at 32767 to
    // fit a QuickDraw coordinate.
    long width = 0;
    for (char16_t unit : Utf8ToUtf16(text))
        if (FT_Load_Char(face, unit, FT_LOAD_DEFAULT) == 0)
            width += face->glyph->advance.x >> 6;
    return int(std::min<long>(width, 32767));
}

int SystemTextWidth(const std::string& text, bool bold)
{
    int width = SystemTextWidth(text);
    // The bold pass is drawn one column to the right, hence one extra pixel; an empty width stays
    // 0.
    return bold && width > 0 ? width + 1 : width;
}

SystemTextImage RenderSystemText(const std::string& text, bool bold)
{
    SystemTextImage image;
    // Measured before taking the lock: SystemTextWidth takes the same non-recursive std::mutex
    // itself and would deadlock here.
    image.width = SystemTextWidth(text, bold);
    FontCatalog& catalog = FontCatalog::Instance();
    std::lock_guard<std::mutex> hold(catalog.Lock());
    FT_Face face = SystemFace(catalog);
    if (!face || image.width == 0) {
        image.width = 0;
        return image;
    }
    // The 26.6 ascender and descender are rounded up to whole pixels; the descender is negative
    // and so negated, e.g. 780 becomes (780+63)>>6 = 13.
    image.ascent = int((face->size->metrics.ascender + 63) >> 6);
    image.height = image.ascent + int((-face->size->metrics.descender + 63) >> 6);
    image.coverage.assign(size_t(image.width) * size_t(image.height), 0);
    auto plot = [&image](long x, long y, int alpha) {
        if (x < 0 || x >= image.width || y < 0 || y >= image.height)
            return;
        UInt8& cell = image.coverage[size_t(y) * size_t(image.width) + size_t(x)];
        // Keeping the maximum rather than overwriting lets overlapping glyphs and the bold pass
        // keep the stronger coverage.
        cell = std::max(cell, UInt8(alpha));
    };
    // Stopping at the image width skips glyphs that would fall wholly outside the buffer.
    WalkGlyphs(face, 0, image.ascent, text, image.width, plot);
    if (bold)
        WalkGlyphs(face, 1, image.ascent, text, image.width, plot);
    return image;
}

std::string FitSystemText(const std::string& text, int width, bool bold)
{
    if (SystemTextWidth(text, bold) <= width)
        return text;
    const std::string ellipsis = "\u2026";
    size_t cut = text.size();
    while (cut > 0) {
        // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut never splits a character:
        // for "né" (n, C3, A9) the cut moves 3→2→1 and yields "n…".
        do  // back to the start of the character before the cut
            --cut;
        while (cut > 0 && (UInt8(text[cut]) & 0xC0) == 0x80);
        std::string shorter = text.substr(0, cut) + ellipsis;
        if (SystemTextWidth(shorter, bold) <= width)
            return shorter;
    }
    // Reached once the cut hits 0 and "…" alone is still wider than width.
    return "";
}

}  // namespace macsim
