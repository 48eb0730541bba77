// A bitmap font of the font resource file (".erf"): 256 Latin glyphs with 8-bit coverage
// and, for Japanese resources, two blocks of CJK glyphs read in place from the mapped file.
//
// Layout of the font file; every number an unsigned 32-bit big-endian integer:
//
//   0             256 bytes  header of the resource file set (word 0: language)
//   256 + 4 × id  4 bytes    absolute offset of the record of font id (ids 0..99);
//                            0xFFFFFFFF: absent, font 0 stands in
//   656 ...                  the records, back to back in table order
//
// Font record, at its offset R:
//
//   0       height                     4
//   4       256 advance widths         1024
//   1028    G, Latin glyph block size  4
//   1032    256 glyph offsets into the block  1024
//   2056    Latin glyph block          G
//   2056+G  CJK flag (one byte, non-zero: the two CJK blocks follow, unaligned)
//
// CJK block (first at C = R + 2057 + G for U+3000..U+9FFF, 28672 entries; the second right
// after the first's glyph data, for U+F900..U+FFEF, 1776 entries; N entries):
//
//   0        first code                 4
//   4        code after the last        4
//   8        N widths                   4N
//   8+4N     size of the glyph data     4
//   12+4N    N glyph offsets into the glyph data   4N
//   12+8N    glyph data
//
// Every record ends with a tail nothing reads: a count n, n 16-bit units (the face name),
// two words and three bytes.
//
// A glyph is width × height coverage bytes (0 nothing, 255 full), rows bottom-up, no gaps.
// The writer is tools/wynrc (FontCompiler).
#pragma once

#include "WYNTypes.h"

#include <cstddef>
#include <cstdint>

class WYNFont {
public:
    static constexpr uint32_t kHeaderSize = 256;
    static constexpr int kMaxFonts = 100;
    static constexpr uint32_t kRecordsStart = kHeaderSize + 4 * kMaxFonts;
    static constexpr uint32_t kAbsent = 0xFFFFFFFFu;
    static constexpr uint32_t kCJK1First = 0x3000, kCJK1End = 0xA000;
    static constexpr uint32_t kCJK2First = 0xF900, kCJK2End = 0xFFF0;
    static constexpr int kCJK1Count = int(kCJK1End - kCJK1First);  // 28672
    static constexpr int kCJK2Count = int(kCJK2End - kCJK2First);  // 1776
    // The resource language word (Japanese) for which the fonts' CJK blocks are read.
    static constexpr uint32_t kCJKLanguage = 3;
    // Heights and widths beyond these are taken for damage.
    static constexpr int32_t kMaxHeight = 1024;
    static constexpr int32_t kMaxWidth = 1024;

    uint32_t id = 0;
    int32_t widths[256] = {};
    const BYTE* glyphs[256] = {};
    int32_t height = 0;
    BYTE* glyphData = nullptr;
    int32_t* cjkWidths = nullptr;
    const BYTE** cjkGlyphs = nullptr;
    int32_t* cjkWidths2 = nullptr;
    const BYTE** cjkGlyphs2 = nullptr;

    // The mapped font file of the resource file set and whether its language is Japanese
    // (only then are the CJK blocks read). The application object sets it when it binds
    // the set; the bytes must stay mapped while fonts built from them live.
    static void SetFontFile(const BYTE* data, size_t size, bool japanese);

    // Font `id` of the font file; a missing or damaged record gives font 0, and a damaged
    // font 0 an empty font that draws nothing.
    explicit WYNFont(unsigned fontId);
    ~WYNFont();
    WYNFont(const WYNFont&) = delete;
    WYNFont& operator=(const WYNFont&) = delete;

    // The code whose glyph draws `code`: "ƒ" sits at 0x83 with the other Windows Latin-1
    // extras the Latin table holds at 0x80..0x9F.
    static WCHAR GlyphCode(WCHAR code) { return code == 0x0192 ? WCHAR(0x83) : code; }
    static bool InCJKBlocks(WCHAR code)
    {
        return (code >= kCJK1First && code < kCJK1End) || (code >= kCJK2First && code < kCJK2End);
    }
    // Whether text drawn with these fonts shows `code` by a glyph of its own rather than
    // the "?" that stands in for what they lack: the 256 Latin codes (0..31 as blanks),
    // "ƒ", and the CJK blocks when the fonts carry them (`withCJK`: a Japanese set whose
    // fonts were compiled with their CJK tables). A surrogate always shows as "?", so a
    // character beyond U+FFFF as "??". The makers' tools warn by this rule.
    static bool Draws(WCHAR code, bool withCJK)
    {
        const WCHAR glyph = GlyphCode(code);
        return glyph < 0x100 || (withCJK && InCJKBlocks(glyph));
    }

    bool HasCJK() const { return cjkWidths != nullptr; }
    int GetCharWidth(WCHAR code) const;
    const BYTE* GetCharBits(WCHAR code) const;

    // How many characters of text go on a line maxWidth pixels wide: 0 when the whole
    // text fits, the index after a line feed, else the last break point.
    int GetMaxWordOffset(int maxWidth, const WCHAR* text, int tabOrigin) const;

    // The advance of a tab at width w (counted with the tab origin): to the next 50-pixel
    // stop, or the one after when less than a space would remain.
    int TabAdvance(int w) const;

private:
    bool Load(const BYTE* file, size_t size, uint32_t record, bool japanese);
    void MakeEmpty();
    void FreeAll();
};
