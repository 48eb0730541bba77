#include "FontCompiler.h"

#include "ResourceBytes.h"
#include "ResourceIdTable.h"
#include "WYNFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <memory>

namespace wynrc {

namespace {

// The Windows Latin-1 characters at 0x80..0x9F; 0 where the code page has none.
const char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

struct FreeTypeFace {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    ~FreeTypeFace()
    {
        if (face)
            FT_Done_Face(face);
        if (lib)
            FT_Done_FreeType(lib);
    }
    bool Open(const std::string& path, int pixelHeight, std::string& error)
    {
        if (FT_Init_FreeType(&lib) || FT_New_Face(lib, path.c_str(), 0, &face)) {
            error = path + ": not a font FreeType can read";
            return false;
        }
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelHeight))) {
            error = path + ": cannot be set to " + std::to_string(pixelHeight) + " pixels";
            return false;
        }
        return true;
    }
    // Rows below the baseline in a cell of `height` rows, from the face's ascent and descent.
    int Descent(int height) const
    {
        const double asc = double(face->size->metrics.ascender), desc = -double(face->size->metrics.descender);
        if (asc + desc <= 0)
            return 0;
        return std::clamp(int(std::lround(desc * height / (asc + desc))), 0, height - 1);
    }
};

// Renders one character into a cell of its advance width; a character the face lacks
// gets width 0.
void RenderGlyph(const FreeTypeFace& ft, char32_t ch, int height, int descent, int32_t& width,
                 std::vector<BYTE>& cell)
{
    width = 0;
    cell.clear();
    const FT_UInt index = ch ? FT_Get_Char_Index(ft.face, FT_ULong(ch)) : 0;
    if (index == 0 || FT_Load_Glyph(ft.face, index, FT_LOAD_RENDER))
        return;
    const FT_GlyphSlot slot = ft.face->glyph;
    width = std::clamp<int32_t>(int32_t((slot->advance.x + 32) >> 6), 0, WYNFont::kMaxWidth);
    cell.assign(size_t(width) * size_t(height), 0);
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY)
        return;
    const int baselineRow = height - descent;  // top-down row just below the baseline
    for (unsigned br = 0; br < bm.rows; ++br) {
        const int y = baselineRow - slot->bitmap_top + int(br);
        if (y < 0 || y >= height)
            continue;
        const unsigned char* src = bm.buffer + ptrdiff_t(br) * bm.pitch;
        for (unsigned bc = 0; bc < bm.width; ++bc) {
            const int x = slot->bitmap_left + int(bc);
            if (x < 0 || x >= width)
                continue;
            BYTE& dst = cell[size_t(height - 1 - y) * size_t(width) + size_t(x)];
            dst = std::max<BYTE>(dst, src[bc]);
        }
    }
}

void RenderTable(const FreeTypeFace& ft, char32_t first, int count, int height, GlyphTable& table,
                 char32_t (*map)(int))
{
    const int descent = ft.Descent(height);
    table.widths.assign(size_t(count), 0);
    table.glyphs.assign(size_t(count), {});
    for (int i = 0; i < count; ++i)
        RenderGlyph(ft, map ? map(i) : first + char32_t(i), height, descent, table.widths[size_t(i)],
                    table.glyphs[size_t(i)]);
}

char32_t LatinCode(int code)
{
    if (code < 0x20)
        return 0;
    if (code >= 0x80 && code < 0xA0)
        return kCp1252High[code - 0x80];
    return char32_t(code);
}

// Widths, block size, offsets and glyph data of one table, glyphs back to back.
void WriteTable(ResourceWriter& w, const GlyphTable& t, bool withCodes, uint32_t first, uint32_t end)
{
    if (withCodes) {
        w.U32(first);
        w.U32(end);
    }
    for (int32_t width : t.widths)
        w.I32(width);
    uint32_t total = 0;
    for (const auto& g : t.glyphs)
        total += uint32_t(g.size());
    w.U32(total);
    uint32_t offset = 0;
    for (const auto& g : t.glyphs) {
        w.U32(offset);
        offset += uint32_t(g.size());
    }
    for (const auto& g : t.glyphs)
        w.Bytes(g.data(), g.size());
}

}  // namespace

bool RenderFont(const std::string& ttfPath, uint32_t id, int pixelHeight, bool cjk, const std::string& cjkFacePath,
                FontResource& out, std::string& error)
{
    if (id >= uint32_t(WYNFont::kMaxFonts)) {
        error = "font id " + std::to_string(id) + " is beyond 99";
        return false;
    }
    if (pixelHeight < 1 || pixelHeight > WYNFont::kMaxHeight) {
        error = "font height " + std::to_string(pixelHeight) + " is out of range";
        return false;
    }
    FreeTypeFace ft;
    if (!ft.Open(ttfPath, pixelHeight, error))
        return false;
    out = FontResource();
    out.id = id;
    out.height = pixelHeight;
    RenderTable(ft, 0, 256, pixelHeight, out.latin, LatinCode);
    for (const char* p = ft.face->family_name ? ft.face->family_name : ""; *p; ++p)
        out.faceName.push_back(char16_t(static_cast<unsigned char>(*p)));
    if (cjk) {
        FreeTypeFace other;
        const FreeTypeFace* face = &ft;
        if (!cjkFacePath.empty()) {
            if (!other.Open(cjkFacePath, pixelHeight, error))
                return false;
            face = &other;
        }
        out.cjk = true;
        RenderTable(*face, WYNFont::kCJK1First, WYNFont::kCJK1Count, pixelHeight, out.cjk1, nullptr);
        RenderTable(*face, WYNFont::kCJK2First, WYNFont::kCJK2Count, pixelHeight, out.cjk2, nullptr);
    }
    return true;
}

bool BuildFontFile(uint32_t language, const std::vector<FontResource>& fonts, std::string& file, std::string& error)
{
    std::vector<const FontResource*> byId(WYNFont::kMaxFonts, nullptr);
    for (const auto& f : fonts) {
        if (f.id >= uint32_t(WYNFont::kMaxFonts) || byId[f.id]) {
            error = "font id " + std::to_string(f.id) + " is beyond 99 or given twice";
            return false;
        }
        byId[f.id] = &f;
    }
    ResourceWriter w;
    w.U32(language);
    w.PadTo(ResourceLayout::kHeaderSize);
    for (int i = 0; i < WYNFont::kMaxFonts; ++i)
        w.U32(WYNFont::kAbsent);
    for (int i = 0; i < WYNFont::kMaxFonts; ++i) {
        const FontResource* f = byId[size_t(i)];
        if (!f)
            continue;
        w.PatchU32(WYNFont::kHeaderSize + 4 * size_t(i), uint32_t(w.Position()));
        w.I32(f->height);
        WriteTable(w, f->latin, false, 0, 0);
        w.U8(f->cjk ? 1 : 0);
        if (f->cjk) {
            WriteTable(w, f->cjk1, true, WYNFont::kCJK1First, WYNFont::kCJK1End);
            WriteTable(w, f->cjk2, true, WYNFont::kCJK2First, WYNFont::kCJK2End);
        }
        // The tail: face name, pixel height, CJK flag, three reserved bytes.
        w.U32(uint32_t(f->faceName.size()));
        w.Units(f->faceName);
        w.I32(f->height);
        w.U32(f->cjk ? 1 : 0);
        w.U8(0), w.U8(0), w.U8(0);
    }
    file.assign(w.Bytes().begin(), w.Bytes().end());
    return true;
}

}  // namespace wynrc
