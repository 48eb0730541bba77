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
    SInt32 family = 0;
    for (const char* name : {"DejaVu Sans", "Liberation Sans", "FreeSans", "Noto Sans"})
        if ((family = catalog.FindFamily(name)) != 0)
            break;
    if (family == 0 && catalog.FamilyCount() > 0)
        family = 1;
    UInt32 font = family ? catalog.BestFont(family, false) : 0;
    FT_Face face = font ? catalog.Face(font) : nullptr;
    if (face && FT_Set_Pixel_Sizes(face, 0, kSystemTextSize) != 0)
        face = nullptr;
    return face;
}

UInt16 Mix(UInt16 under, UInt16 over, int alpha) { return UInt16((under * (255 - alpha) + over * alpha) / 255); }

}  // namespace

void DrawSystemText(SInt16 h, SInt16 v, const std::string& text, const RGBColor& color, const Rect& clip)
{
    FontCatalog& catalog = FontCatalog::Instance();
    std::lock_guard<std::mutex> hold(catalog.Lock());
    FT_Face face = SystemFace(catalog);
    if (!face)
        return;
    long pen = h;
    for (char16_t unit : Utf8ToUtf16(text)) {
        if (FT_Load_Char(face, unit, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot glyph = face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row)
            for (unsigned column = 0; column < bitmap.width; ++column) {
                int alpha = bitmap.buffer[long(row) * bitmap.pitch + column];
                long x = pen + glyph->bitmap_left + column, y = v - glyph->bitmap_top + long(row);
                if (alpha == 0 || x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom)
                    continue;
                RGBColor under;
                GetCPixel(SInt16(x), SInt16(y), &under);
                RGBColor mixed{Mix(under.red, color.red, alpha), Mix(under.green, color.green, alpha),
                               Mix(under.blue, color.blue, alpha)};
                SetCPixel(SInt16(x), SInt16(y), &mixed);
            }
        pen += glyph->advance.x >> 6;
        if (pen >= clip.right)
            break;
    }
}

int SystemTextWidth(const std::string& text)
{
    FontCatalog& catalog = FontCatalog::Instance();
    std::lock_guard<std::mutex> hold(catalog.Lock());
    FT_Face face = SystemFace(catalog);
    if (!face)
        return 0;
    long width = 0;
    for (char16_t unit : Utf8ToUtf16(text))
        if (FT_Load_Char(face, unit, FT_LOAD_DEFAULT) == 0)
            width += face->glyph->advance.x >> 6;
    return int(std::min<long>(width, 32767));
}

}  // namespace macsim
