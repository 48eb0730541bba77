/*
 * Converts text between UTF-16 and UTF-8 or Windows-1252, and between UTF-16 and a US-ASCII or
 * EUC-JP multibyte form, and composes UTF-16 sequences through lookup tables. The bounded
 * converters decode one character at a time, re-encode it and pass it to a BoundedWriter, which
 * keeps only whole characters plus a terminator within n units. The multibyte functions share one
 * convention: a null destination only counts, and a negative source count runs to the terminator,
 * which is written and counted. The table searches are binary searches over arrays that must be
 * sorted on their key.
 */
#include "TextEncoding.h"

#include "TextEncodingTables.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace TextTables;

namespace {

// ---- Writing whole characters into a bounded buffer ----

// Appends whole characters while they fit in room; once one does not, nothing more is
// written (a later, shorter character must not slip in after a dropped one).
template <typename Unit>
class BoundedWriter {
public:
    // One unit is held back for the terminator that Finish writes. n must be at least 1, which
    // both callers check before constructing.
    BoundedWriter(Unit* buffer, int n) : buffer_(buffer), room_(size_t(n) - 1) {}

    void Append(const Unit* units, size_t count)
    {
        if (full_ || used_ + count > room_) {
            full_ = true;
            return;
        }
        std::copy(units, units + count, buffer_ + used_);
        used_ += count;
    }
    // used_ never exceeds n - 1, so the terminator always lands inside the buffer.
    void Finish() { buffer_[used_] = 0; }
    // A failure leaves an empty string rather than a partial conversion.
    void Fail() { buffer_[0] = 0; }

private:
    Unit* buffer_;
    size_t room_;
    size_t used_ = 0;
    bool full_ = false;
};

// ---- UTF-16 and UTF-8 ----

bool IsHighSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The code point at p and the units it takes; 0 units for an unpaired surrogate.
size_t DecodeUtf16(const WCHAR* p, uint32_t* cp)
{
    uint32_t u = p[0];
    // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, taking two units.
    if (IsHighSurrogate(u)) {
        // p[1] is read only after a high surrogate. A terminator is no low surrogate, so a pair
        // cut off by the end fails without reading further.
        if (!IsLowSurrogate(p[1]))
            return 0;
        *cp = 0x10000 + ((u - 0xD800) << 10) + (uint32_t(p[1]) - 0xDC00);
        return 2;
    }
    if (IsLowSurrogate(u))
        return 0;
    *cp = u;
    return 1;
}

size_t EncodeUtf16(uint32_t cp, WCHAR* out)
{
    if (cp < 0x10000) {
        out[0] = WCHAR(cp);
        return 1;
    }
    // Example: 0x1F600 less 0x10000 is 0xF600. Its top ten bits, 0x3D, give D83D, and its low ten
    // bits, 0x200, give DE00.
    cp -= 0x10000;
    out[0] = WCHAR(0xD800 + (cp >> 10));
    out[1] = WCHAR(0xDC00 + (cp & 0x3FF));
    return 2;
}

size_t EncodeUtf8(uint32_t cp, char* out)
{
    if (cp < 0x80) {
        out[0] = char(cp);
        return 1;
    }
    // Example: U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    if (cp < 0x800) {
        out[0] = char(0xC0 | (cp >> 6));
        out[1] = char(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = char(0xE0 | (cp >> 12));
        out[1] = char(0x80 | ((cp >> 6) & 0x3F));
        out[2] = char(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (cp >> 18));
    out[1] = char(0x80 | ((cp >> 12) & 0x3F));
    out[2] = char(0x80 | ((cp >> 6) & 0x3F));
    out[3] = char(0x80 | (cp & 0x3F));
    return 4;
}

// The code point at s and the bytes it takes; 0 bytes for anything that is not
// well-formed UTF-8 (stray or missing continuation bytes, overlong forms, surrogates,
// values past U+10FFFF). A terminator is never a continuation byte, so a sequence cut by
// the end of the text is caught without reading past it.
size_t DecodeUtf8(const unsigned char* s, uint32_t* cp)
{
    unsigned char lead = s[0];
    if (lead < 0x80) {
        *cp = lead;
        return 1;
    }
    size_t length;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    // C0 and C1 are excluded because they could only start overlong two-byte forms, and leads from
    // F5 up would exceed U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // Narrowing the second byte rules out the rest. After E0, anything below A0 is overlong;
        // after ED, anything above 9F is a surrogate; after F0, anything below 90 is overlong;
        // after F4, anything above 8F is past U+10FFFF.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (s[1] < low || s[1] > high)
        return 0;
    // The lead keeps only its payload bits: 0x7F >> 2 = 0x1F for two bytes, 0x0F for three, 0x07
    // for four. Example: C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
    uint32_t value = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        // The second byte already passed the range check; this test catches the later ones,
        // including a terminator, which returns before anything past it is read.
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (s[i] & 0x3F);
    }
    *cp = value;
    return length;
}

// Windows-1252's 0x80-0x9F; 0 marks the five bytes it leaves undefined.
const WCHAR kWindows1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

size_t DecodeWindows1252(const unsigned char* s, uint32_t* cp)
{
    // Bytes 0x80-0x9F go through the table and fail where it holds 0. Every other byte becomes the
    // code point of the same value.
    if (s[0] >= 0x80 && s[0] <= 0x9F) {
        *cp = kWindows1252High[s[0] - 0x80];
        return *cp ? 1 : 0;
    }
    *cp = s[0];
    return 1;
}

// ---- Table look-ups ----

const EucJpPair* FindEucJpCode(WORD code)
{
    // lower_bound requires kEucJpByCode to be sorted ascending on code. A code that is not present
    // gives null.
    const EucJpPair* end = kEucJpByCode + kEucJpPairCount;
    const EucJpPair* p = std::lower_bound(kEucJpByCode, end, code,
        [](const EucJpPair& pair, WORD c) { return pair.code < c; });
    return p != end && p->code == code ? p : nullptr;
}

const EucJpPair* FindEucJpUnit(WCHAR unit)
{
    // This is the same search over the copy of the pairs sorted on unit.
    const EucJpPair* end = kEucJpByUnit + kEucJpPairCount;
    const EucJpPair* p = std::lower_bound(kEucJpByUnit, end, unit,
        [](const EucJpPair& pair, WCHAR u) { return pair.unit < u; });
    return p != end && p->unit == unit ? p : nullptr;
}

template <int N>
bool FindComposition(const CompositionRow<N>* table, size_t count, const WCHAR (&sequence)[N],
                     WCHAR* out)
{
    const CompositionRow<N>* end = table + count;
    // Rows must be sorted lexicographically on their sequence, the same order the comparison uses.
    const CompositionRow<N>* row = std::lower_bound(table, end, sequence,
        [](const CompositionRow<N>& r, const WCHAR (&s)[N]) {
            return std::lexicographical_compare(r.sequence, r.sequence + N, s, s + N);
        });
    if (row == end || !std::equal(row->sequence, row->sequence + N, sequence))
        return false;
    // out may be null when the caller only tests whether a composition exists.
    if (out)
        *out = row->composed;
    return true;
}

}  // namespace

// ---- UTF-8 and the other 8-bit encodings ----

bool UnicodeToSBCSChecked(const WCHAR* text, char* buffer, int n)
{
    // The output is UTF-8. A surrogate without its partner empties the buffer and returns false,
    // while a text cut short by n still returns true, holding the whole characters that fit.
    if (!text || !buffer || n < 1)
        return false;
    BoundedWriter<char> writer(buffer, n);
    for (const WCHAR* p = text; *p;) {
        uint32_t cp;
        size_t units = DecodeUtf16(p, &cp);
        if (units == 0) {
            writer.Fail();
            return false;
        }
        char bytes[4];
        writer.Append(bytes, EncodeUtf8(cp, bytes));
        p += units;
    }
    writer.Finish();
    return true;
}

void UnicodeToSBCS(const WCHAR* text, char* buffer, int n)
{
    // The result is dropped, so a caller sees only the buffer, which is empty on failure.
    UnicodeToSBCSChecked(text, buffer, n);
}

bool SBCSToUnicodeWithEncodingChecked(const char* text, WCHAR* buffer, int n,
                                      SBCSEncoding encoding)
{
    if (!text || !buffer || n < 1)
        return false;
    BoundedWriter<WCHAR> writer(buffer, n);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        uint32_t cp;
        // Any encoding other than kSBCSEncodingWindowsLatin1 is read as UTF-8.
        size_t bytes = encoding == kSBCSEncodingWindowsLatin1 ? DecodeWindows1252(p, &cp)
                                                              : DecodeUtf8(p, &cp);
        // Malformed input empties the buffer and returns false; running out of room does not count
        // as a failure.
        if (bytes == 0) {
            writer.Fail();
            return false;
        }
        WCHAR units[2];
        writer.Append(units, EncodeUtf16(cp, units));
        p += bytes;
    }
    writer.Finish();
    return true;
}

void SBCSToUnicodeWithEncoding(const char* text, WCHAR* buffer, int n, SBCSEncoding encoding)
{
    SBCSToUnicodeWithEncodingChecked(text, buffer, n, encoding);
}

bool SBCSToUnicodeChecked(const char* text, WCHAR* buffer, int n)
{
    return SBCSToUnicodeWithEncodingChecked(text, buffer, n, kSBCSEncodingUTF8);
}

void SBCSToUnicode(const char* text, WCHAR* buffer, int n)
{
    SBCSToUnicodeWithEncodingChecked(text, buffer, n, kSBCSEncodingUTF8);
}

extern "C" void SBCSToUnicodeForC(const char* text, WCHAR* buffer, int n)
{
    SBCSToUnicodeWithEncodingChecked(text, buffer, n, kSBCSEncodingUTF8);
}

void PCSBCSToUnicode(const char* text, WCHAR* buffer, int n)
{
    SBCSToUnicodeWithEncodingChecked(text, buffer, n, kSBCSEncodingWindowsLatin1);
}

bool IsNT()
{
    return false;
}

int _mbstowcsz(WCHAR* buffer, const char* text, int n)
{
    // With no buffer only n comes back, and n is also returned whatever was copied.
    if (!buffer)
        return n;
    int i = 0;
    // Each byte widens unchanged, up to n bytes or a terminator; null text gives an empty string.
    for (; text && i < n && text[i]; ++i)
        buffer[i] = WCHAR(static_cast<unsigned char>(text[i]));
    // The terminator goes at i, which can equal n, so the buffer needs n + 1 units.
    buffer[i] = 0;
    return n;
}

// ---- The multibyte layer ----

int K_USASCII_MultiByteToUnicode(WCHAR* dst, const char* src, int srcCount, int room)
{
    // A null dst only counts and ignores room. A negative srcCount runs through the terminator,
    // which is written and counted, so "ab" gives 3.
    if (!src || srcCount == 0 || (dst && room <= 0))
        return 0;
    int written = 0;
    for (int i = 0; srcCount < 0 || i < srcCount; ++i) {
        if (dst && written == room)
            break;
        WCHAR unit = static_cast<unsigned char>(src[i]);
        if (dst)
            dst[written] = unit;
        ++written;
        if (unit == 0)
            break;
    }
    return written;
}

int K_USASCII_UnicodeToMultiByte(char* dst, const WCHAR* src, int srcCount, int room)
{
    if (!src || srcCount == 0 || (dst && room <= 0))
        return 0;
    int written = 0;
    for (int i = 0; srcCount < 0 || i < srcCount; ++i) {
        if (dst && written == room)
            break;
        // Only the low byte of each unit is kept.
        if (dst)
            dst[written] = char(src[i] & 0xFF);
        ++written;
        if (src[i] == 0)
            break;
    }
    return written;
}

int K_EUCJP_MultiByteToUnicode(WCHAR* dst, const char* src, int srcCount, int room)
{
    if (!src || srcCount == 0 || (dst && room <= 0))
        return 0;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
    int written = 0;
    // srcCount counts characters, not bytes, and room counts units written.
    for (int chars = 0; srcCount < 0 || chars < srcCount; ++chars) {
        if (dst && written == room)
            break;
        WCHAR unit = s[0];
        size_t used = 1;
        if (s[0] >= 0x81) {  // a lead byte is never the terminator, so s[1] is there
            // A byte at or above 0x81 with no pair in the table passes through alone as its own
            // unit.
            if (const EucJpPair* pair = FindEucJpCode(WORD(s[0] << 8 | s[1]))) {
                unit = pair->unit;
                used = 2;
            }
        }
        if (dst)
            dst[written] = unit;
        ++written;
        if (s[0] == 0)
            break;
        // s advances by the bytes the character took, one or two.
        s += used;
    }
    return written;
}

int K_EUCJP_UnicodeToMultiByte(char* dst, const WCHAR* src, int srcCount, int room)
{
    if (!src || srcCount == 0 || (dst && room <= 0))
        return 0;
    int bytes = 0;
    int chars = 0;
    // room is in bytes here, while the return value counts characters, terminator included.
    for (int i = 0; srcCount < 0 || i < srcCount; ++i) {
        WCHAR unit = src[i];
        char code[2] = {char(unit & 0xFF), 0};
        int length = 1;
        // A unit of 0x100 or more with no pair is written as its low byte alone, like any smaller
        // unit.
        if (unit >= 0x100) {
            if (const EucJpPair* pair = FindEucJpUnit(unit)) {
                code[0] = char(pair->code >> 8);
                code[1] = char(pair->code & 0xFF);
                length = 2;
            }
        }
        if (dst) {
            // A two-byte code that would not fit whole stops the loop rather than being cut in
            // half.
            if (bytes + length > room)
                break;
            std::copy(code, code + length, dst + bytes);
        }
        bytes += length;
        ++chars;
        if (unit == 0)
            break;
    }
    return chars;
}

int K_MultiByteToUnicode(WCHAR* dst, const char* src, int srcCount, int room,
                         K_Encoding encoding)
{
    // Every encoding other than K_ENCODING_USASCII is treated as EUC-JP.
    return encoding == K_ENCODING_USASCII ? K_USASCII_MultiByteToUnicode(dst, src, srcCount, room)
                                          : K_EUCJP_MultiByteToUnicode(dst, src, srcCount, room);
}

int K_UnicodeToMultiByte(char* dst, const WCHAR* src, int srcCount, int room,
                         K_Encoding encoding)
{
    // Every encoding other than K_ENCODING_USASCII is treated as EUC-JP.
    return encoding == K_ENCODING_USASCII ? K_USASCII_UnicodeToMultiByte(dst, src, srcCount, room)
                                          : K_EUCJP_UnicodeToMultiByte(dst, src, srcCount, room);
}

int K_MultiByteToUnicodeAlloc(WCHAR** out, const char* src, K_Encoding encoding)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (!src)
        return 0;
    // The first pass counts units with no destination, so the room of -1 is ignored. The
    // terminator is always counted, so count is at least 1.
    int count = K_MultiByteToUnicode(nullptr, src, -1, -1, encoding);
    WCHAR* block = static_cast<WCHAR*>(calloc(size_t(count), sizeof(WCHAR)));
    if (!block)
        return -1;
    // If the second pass fills fewer units than were counted, the block is freed and the call
    // fails.
    if (K_MultiByteToUnicode(block, src, -1, count, encoding) != count) {
        free(block);
        return -1;
    }
    *out = block;
    // The result is in bytes: count units times the unit size.
    return count * int(sizeof(WCHAR));
}

int K_UnicodeToMultiByteAlloc(char** out, const WCHAR* src, K_Encoding encoding)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (!src)
        return 0;
    // The count is of characters and a character takes at most two bytes: the block is
    // twice the count, and all of it is the room, so two-byte codes always fit.
    int count = K_UnicodeToMultiByte(nullptr, src, -1, -1, encoding);
    int size = 2 * count;
    char* block = static_cast<char*>(calloc(size_t(size), 1));
    if (!block)
        return -1;
    if (K_UnicodeToMultiByte(block, src, -1, size, encoding) != count) {
        free(block);
        return -1;
    }
    *out = block;
    // size is the whole block, twice the character count, not the number of bytes actually used.
    return size;
}

// ---- Unicode composition ----

bool UnicodeCharacterComposition1(WCHAR unit, WCHAR* out)
{
    const WCHAR sequence[1] = {unit};
    return FindComposition(kComposition1, kComposition1Count, sequence, out);
}

bool UnicodeCharacterComposition2(WCHAR first, WCHAR second, WCHAR* out)
{
    const WCHAR sequence[2] = {first, second};
    return FindComposition(kComposition2, kComposition2Count, sequence, out);
}

bool UnicodeCharacterComposition3(WCHAR first, WCHAR second, WCHAR third, WCHAR* out)
{
    const WCHAR sequence[3] = {first, second, third};
    return FindComposition(kComposition3, kComposition3Count, sequence, out);
}

bool UnicodeCharacterComposition4(WCHAR first, WCHAR second, WCHAR third, WCHAR fourth,
                                  WCHAR* out)
{
    const WCHAR sequence[4] = {first, second, third, fourth};
    return FindComposition(kComposition4, kComposition4Count, sequence, out);
}

int UnicodeComposition(WCHAR* units, int n, WCHAR* destination)
{
    // A null destination composes in place.
    WCHAR* out = destination ? destination : units;
    if (!out)
        return 0;
    // Writing at `produced` never overtakes reading at `i` (produced <= i), so composing
    // in place is safe.
    int produced = 0;
    for (int i = 0; units && i < n;) {
        const WCHAR* u = units + i;
        int left = n - i;
        WCHAR composed = u[0];
        int used = 1;
        // Longer matches win: four units are tried first, then three, then two. A lone unit may
        // still be replaced through the one-unit table.
        if (left >= 4 && UnicodeCharacterComposition4(u[0], u[1], u[2], u[3], &composed))
            used = 4;
        else if (left >= 3 && UnicodeCharacterComposition3(u[0], u[1], u[2], &composed))
            used = 3;
        else if (left >= 2 && UnicodeCharacterComposition2(u[0], u[1], &composed))
            used = 2;
        else
            UnicodeCharacterComposition1(u[0], &composed);
        out[produced++] = composed;
        i += used;
    }
    // The terminator goes at produced, which can equal n when nothing composes, so the output
    // needs n + 1 units.
    out[produced] = 0;
    return produced;
}
