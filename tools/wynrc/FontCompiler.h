// Bitmap fonts for the font resource file (".erf"; layout in WYNFont.h), rendered from a
// TrueType file at a pixel height with FreeType to 8-bit coverage.
#pragma once

#include "WYNTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wynrc {

struct GlyphTable {
    std::vector<int32_t> widths;            // one advance per code
    std::vector<std::vector<BYTE>> glyphs;  // width × height coverage, rows bottom-up
};

struct FontResource {
    uint32_t id = 0;
    int32_t height = 0;
    GlyphTable latin;  // 256 codes; 0x80..0x9F hold the Windows Latin-1 extras (0x83 is "ƒ")
    bool cjk = false;
    GlyphTable cjk1;  // U+3000..U+9FFF
    GlyphTable cjk2;  // U+F900..U+FFEF
    std::u16string faceName;
};

// Renders font `id` from a TrueType file; with cjk the two CJK tables are rendered too
// (from cjkFacePath when given, else from the same face; glyphs the face lacks get width 0).
bool RenderFont(const std::string& ttfPath, uint32_t id, int pixelHeight, bool cjk, const std::string& cjkFacePath,
                FontResource& out, std::string& error);

// The whole ".erf" file; at most 100 fonts, ids 0..99.
bool BuildFontFile(uint32_t language, const std::vector<FontResource>& fonts, std::string& file, std::string& error);

}  // namespace wynrc
