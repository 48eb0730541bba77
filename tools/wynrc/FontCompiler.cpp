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
    int descent = 0;  // rows of the cell below the baseline, once fitted
    ~FreeTypeFace()
    {
        if (face)
            FT_Done_Face(face);
        if (lib)
            FT_Done_FreeType(lib);
    }
    bool Open(const std::string& path, std::string& error)
    {
        if (FT_Init_FreeType(&lib) || FT_New_Face(lib, path.c_str(), 0, &face)) {
            error = path + ": not a font FreeType can read";
            return false;
        }
        return true;
    }
    // Sizes the face so that the ink of `codes` fits a cell of `height` rows and places the
    // baseline. A face's ascent plus descent is larger than its em, so an em of the cell's
    // height would cut accents off capitals and tails off descenders; the face is scaled
    // so that its ascent and descent share the cell, then shrunk further while hinting or
    // a tall glyph still reaches outside it.
    bool Fit(int height, const std::vector<char32_t>& codes, const std::string& path, std::string& error)
    {
        const double asc = face->ascender, desc = -double(face->descender);
        if (!FT_IS_SCALABLE(face) || asc + desc <= 0)
            return FixedSize(height, path, error);
        double ppem = height * double(face->units_per_EM) / (asc + desc);
        for (int attempt = 0; attempt < 8; ++attempt) {
            const FT_F26Dot6 size = std::max<FT_F26Dot6>(64, FT_F26Dot6(std::lround(ppem * 64)));
            if (FT_Set_Char_Size(face, 0, size, 72, 72)) {
                error = path + ": cannot be sized for " + std::to_string(height) + " pixels";
                return false;
            }
            int above = 0, below = 0;
            MeasureInk(codes, above, below);
            const int wanted = int(std::lround(desc * double(face->size->metrics.y_ppem) / face->units_per_EM));
            descent = std::clamp(std::clamp(wanted, below, std::max(below, height - above)), 0, height - 1);
            if (above + below <= height || size == 64)
                return true;
            ppem = std::min(ppem * height / (above + below), (size - 16) / 64.0);
        }
        return true;
    }

private:
    // Faces without outlines keep their own strikes; the baseline follows their metrics.
    bool FixedSize(int height, const std::string& path, std::string& error)
    {
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(height))) {
            error = path + ": cannot be set to " + std::to_string(height) + " pixels";
            return false;
        }
        const double asc = double(face->size->metrics.ascender), desc = -double(face->size->metrics.descender);
        descent = asc + desc <= 0 ? 0 : std::clamp(int(std::lround(desc * height / (asc + desc))), 0, height - 1);
        return true;
    }
    // The most rows any of the glyphs reaches above and below the baseline.
    void MeasureInk(const std::vector<char32_t>& codes, int& above, int& below) const
    {
        for (char32_t ch : codes) {
            const FT_UInt index = ch ? FT_Get_Char_Index(face, FT_ULong(ch)) : 0;
            if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER) || face->glyph->bitmap.rows == 0)
                continue;
            above = std::max(above, face->glyph->bitmap_top);
            below = std::max(below, int(face->glyph->bitmap.rows) - face->glyph->bitmap_top);
        }
    }
};

// Renders one character into a cell of its advance width; a character the face lacks
// gets width 0.
void RenderGlyph(const FreeTypeFace& ft, char32_t ch, int height, int32_t& width,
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
    const int baselineRow = height - ft.descent;  // top-down row just below the baseline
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
    table.widths.assign(size_t(count), 0);
    table.glyphs.assign(size_t(count), {});
    for (int i = 0; i < count; ++i)
        RenderGlyph(ft, map ? map(i) : first + char32_t(i), height, table.widths[size_t(i)],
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

// The characters whose ink must fit the cell: the Latin table, and with CJK tables a few
// of the tallest ideographs and kana (rendering all of them to measure would take long).
std::vector<char32_t> FitCodes(bool cjk)
{
    std::vector<char32_t> codes;
    for (int i = 0; i < 256; ++i)
        codes.push_back(LatinCode(i));
    if (cjk)
        codes.insert(codes.end(), {0x3042, 0x300C, 0x300D, 0x4E00, 0x9F8D, 0x9F98, 0xFF47, 0xFF59, 0xFF21});
    return codes;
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
    const bool ownCjk = cjk && !cjkFacePath.empty();
    if (!ft.Open(ttfPath, error) || !ft.Fit(pixelHeight, FitCodes(cjk && !ownCjk), ttfPath, error))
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
        if (ownCjk) {
            if (!other.Open(cjkFacePath, error) || !other.Fit(pixelHeight, FitCodes(true), cjkFacePath, error))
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
