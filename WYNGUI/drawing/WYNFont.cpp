/*
 * Loads one font record from a shared, mapped font file into tables of widths and glyph bitmaps,
 * then answers width, bitmap and line-break queries from them. SetFontFile stores the file under a
 * mutex; each constructor copies that setting, looks up its id's record, and falls back to font 0
 * and then to an empty font. Latin glyphs are copied into an owned, zero-padded buffer, while CJK
 * glyph pointers point into the file itself. Each offset taken from the file is checked by Reader
 * before it is read, and a glyph entry that does not fit becomes a blank glyph rather than failing
 * the font.
 */
#include "WYNFont.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

struct FontFile {
    const BYTE* data = nullptr;
    size_t size = 0;
    bool japanese = false;
};
// Shared by SetFontFile and every constructor; the lock keeps the three fields together as a unit.
std::mutex gFontFileLock;
FontFile gFontFile;

// Reads big-endian words, refusing anything past the end of the file.
struct Reader {
    const BYTE* data;
    size_t size;
    // Tests n <= size − offset only after offset <= size, so no sum can wrap. Word does no check
    // of its own and relies on an earlier Has over its bytes.
    bool Has(uint64_t offset, uint64_t n) const { return offset <= size && n <= size - offset; }
    uint32_t Word(uint64_t at) const
    {
        const BYTE* p = data + at;
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
};

// The single zero byte that stands for a missing CJK glyph, given together with width 0.
const BYTE kNoGlyph[1] = {0};

// Reads a CJK block of n entries at `at`; false when it does not fit the file. On success
// `next` is the offset right after its glyph data.
bool LoadCJKBlock(const Reader& r, uint64_t at, int n, int32_t height, int32_t*& widths, const BYTE**& glyphs,
                  uint64_t& next)
{
    // Offsets are computed in 64 bits, and the widths start 8 bytes in, past the two code words;
    // for n = 1776 the glyph data begins 12 + 8·1776 = 14220 bytes after at.
    const uint64_t table = at + 8, sizeAt = table + 4ull * n, offsets = sizeAt + 4, data = offsets + 4ull * n;
    if (!r.Has(at, data - at))
        return false;
    const uint64_t g = r.Word(sizeAt);
    // The declared glyph-data size must fit as well, so every entry that passes the test below
    // lies inside the file.
    if (!r.Has(data, g))
        return false;
    // Allocated only after both checks pass, so a false return leaves the pointers untouched.
    widths = new int32_t[size_t(n)];
    glyphs = new const BYTE*[size_t(n)];
    for (int i = 0; i < n; ++i) {
        int32_t w = int32_t(r.Word(table + 4ull * i));
        const uint64_t off = r.Word(offsets + 4ull * i);
        // Tested as w·height <= g − off in 64 bits, so neither side can overflow; an entry that
        // fails becomes an empty glyph instead of failing the whole block.
        if (w < 0 || w > WYNFont::kMaxWidth || off > g || uint64_t(w) * uint64_t(height) > g - off) {
            widths[i] = 0;
            glyphs[i] = kNoGlyph;
        } else {
            widths[i] = w;
            // CJK glyphs point into the mapped file, not into a copy.
            glyphs[i] = r.data + data + off;
        }
    }
    next = data + g;
    return true;
}

}  // namespace

void WYNFont::SetFontFile(const BYTE* data, size_t size, bool japanese)
{
    std::lock_guard<std::mutex> lock(gFontFileLock);
    gFontFile = FontFile{data, size, japanese};
}

WYNFont::WYNFont(unsigned fontId) : id(fontId)
{
    FontFile file;
    {
        std::lock_guard<std::mutex> lock(gFontFileLock);
        // Copied under the lock so that a concurrent SetFontFile is never seen half-written.
        file = gFontFile;
    }
    // With no file the size is 0, so every lookup gives kAbsent and the font ends up empty.
    const Reader r{file.data, file.data ? file.size : 0};
    auto recordOf = [&](uint64_t fid) -> uint32_t {
        const uint64_t slot = kHeaderSize + 4 * fid;
        // Ids from 100 up have no slot and count as absent.
        return fid < uint64_t(kMaxFonts) && r.Has(slot, 4) ? r.Word(slot) : kAbsent;
    };
    uint32_t record = recordOf(fontId);
    // Font 0 stands in for a missing or damaged record; if it fails too, MakeEmpty clears whatever
    // the failed Load left half-filled.
    if (record == kAbsent || !Load(file.data, r.size, record, file.japanese)) {
        record = recordOf(0);
        if (record == kAbsent || !Load(file.data, r.size, record, file.japanese))
            MakeEmpty();
    }
}

WYNFont::~WYNFont() { FreeAll(); }

void WYNFont::FreeAll()
{
    delete[] glyphData;
    delete[] cjkWidths;
    delete[] cjkGlyphs;
    delete[] cjkWidths2;
    delete[] cjkGlyphs2;
    glyphData = nullptr;
    cjkWidths = cjkWidths2 = nullptr;
    cjkGlyphs = cjkGlyphs2 = nullptr;
}

void WYNFont::MakeEmpty()
{
    FreeAll();
    height = 0;
    std::fill(std::begin(widths), std::end(widths), 0);
    std::fill(std::begin(glyphs), std::end(glyphs), kNoGlyph);
}

bool WYNFont::Load(const BYTE* file, size_t size, uint32_t record, bool japanese)
{
    FreeAll();
    const Reader r{file, size};
    const uint64_t R = record;
    // A record may not start inside the header or the offset table; 2056 bytes is the fixed part
    // of a record, up to its Latin block.
    if (R < kRecordsStart || !r.Has(R, 2056))
        return false;
    height = int32_t(r.Word(R));
    const uint64_t g = r.Word(R + 1028);
    // g + 1 covers the Latin block and the CJK flag byte that is read after it.
    if (height <= 0 || height > kMaxHeight || !r.Has(R + 2056, g + 1))
        return false;
    // Codes 0..31 draw with the space's glyph at their own width: a zeroed tail after the
    // block keeps those reads inside it.
    int32_t widest = 0;
    for (int c = 0; c < 256; ++c) {
        widths[c] = int32_t(r.Word(R + 4 + 4 * c));
        if (widths[c] < 0 || widths[c] > kMaxWidth)
            return false;
        widest = std::max(widest, widths[c]);
    }
    const size_t pad = size_t(widest) * size_t(height);
    // The () zero-fills the buffer, so the pad and the slot at glyphData + g read as no coverage.
    glyphData = new BYTE[size_t(g) + pad]();
    std::memcpy(glyphData, file + R + 2056, size_t(g));
    for (int c = 0; c < 256; ++c) {
        const uint64_t off = r.Word(R + 1032 + 4 * c);
        const uint64_t need = uint64_t(widths[c]) * uint64_t(height);
        if (off > g || need > g - off) {
            // A glyph that does not fit the block draws nothing.
            glyphs[c] = glyphData + g;
        } else {
            glyphs[c] = glyphData + off;
        }
    }
    for (int c = 0; c < 32; ++c)
        glyphs[c] = glyphs[32];

    // The flag is acted on only for a Japanese file; otherwise the CJK pointers stay null from
    // FreeAll.
    const bool cjk = file[R + 2056 + g] != 0;
    if (cjk && japanese) {
        uint64_t next = 0, end = 0;
        // The second block starts where the first block's glyph data ends. Either both blocks load
        // or neither does, so HasCJK, which tests only cjkWidths, also speaks for cjkWidths2.
        if (!LoadCJKBlock(r, R + 2057 + g, kCJK1Count, height, cjkWidths, cjkGlyphs, next) ||
            !LoadCJKBlock(r, next, kCJK2Count, height, cjkWidths2, cjkGlyphs2, end)) {
            // The Latin part is sound: keep it, without the damaged CJK tables.
            delete[] cjkWidths;
            delete[] cjkGlyphs;
            delete[] cjkWidths2;
            delete[] cjkGlyphs2;
            cjkWidths = cjkWidths2 = nullptr;
            cjkGlyphs = cjkGlyphs2 = nullptr;
        }
    }
    return true;
}

int WYNFont::GetCharWidth(WCHAR code) const
{
    // Codes below 0x100 index the Latin table directly.
    if (code < 0x100)
        return widths[code];
    // Load sets and clears cjkWidths and cjkWidths2 together, so testing one covers both.
    if (cjkWidths) {
        if (code >= kCJK1First && code < kCJK1End)
            return cjkWidths[code - kCJK1First];
        if (code >= kCJK2First && code < kCJK2End)
            return cjkWidths2[code - kCJK2First];
    }
    // Any other code measures as "?", the glyph that GetCharBits gives it.
    return widths['?'];
}

const BYTE* WYNFont::GetCharBits(WCHAR code) const
{
    if (code < 0x100)
        return glyphs[code];
    if (cjkGlyphs) {
        if (code >= kCJK1First && code < kCJK1End)
            return cjkGlyphs[code - kCJK1First];
        if (code >= kCJK2First && code < kCJK2End)
            return cjkGlyphs2[code - kCJK2First];
    }
    return glyphs['?'];
}

int WYNFont::TabAdvance(int w) const
{
    // With a space 6 wide: at w = 30 the tab advances 20, to 50; at w = 45 only 5 would remain, so
    // it advances 55, to 100.
    int advance = 50 - w % 50;
    if (advance < widths[' '])
        advance = 100 - w % 50;
    return advance;
}

int WYNFont::GetMaxWordOffset(int maxWidth, const WCHAR* text, int tabOrigin) const
{
    if (!text)
        return 0;
    int w = 0, i = 0;
    // Adds widths until the line overflows, so that i indexes the first character that does not
    // fit.
    for (;; ++i) {
        const WCHAR c = text[i];
        // The text ended within the width.
        if (c == 0)
            return 0;
        if (c == u'\n')
            return i + 1;
        w += c == u'\t' ? TabAdvance(w + tabOrigin) : GetCharWidth(c);
        if (w > maxWidth)
            break;
    }
    auto isBreak = [&](WCHAR c) {
        // Control characters and spaces (below 0x21), hyphens and, when CJK is loaded, the
        // ideographic space and codes from U+3010 up are break points.
        return c < 0x21 || c == u'-' || (HasCJK() && (c == 0x3000 || c >= 0x3010));
    };
    int k = i;
    // Searches backwards from the overflowing character, never taking index 0 as a break, so with
    // no break k stays at i; for "ab cd" overflowing at 'd' (i = 4), the space at index 2 gives k
    // = 2 and the line is "ab".
    for (int j = i; j >= 1; --j) {
        if (isBreak(text[j])) {
            k = j;
            break;
        }
    }
    // When spaces follow the break, k moves onto the last space of that run.
    if (text[k] != 0 && text[k + 1] == u' ') {
        while (text[k + 1] == u' ')
            ++k;
    }
    return k;
}
