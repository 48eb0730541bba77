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
