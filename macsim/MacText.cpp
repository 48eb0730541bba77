/*
 * Converts Mac Pascal strings, and UTF-16 text, to and from std::string holding UTF-8 bytes. The
 * UTF-16 side decodes each code point, joining surrogate pairs, and writes it as one to four UTF-8
 * bytes, or does the reverse.
 */
#include "MacText.h"

#include <algorithm>
#include <cstring>

namespace macsim {

std::string FromPascal(ConstStr255Param text)
{
    if (!text)
        return {};
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

void ToPascal(const std::string& text, Str255 out)
{
    // Longer text is cut at 255 bytes, the most a length byte can count, so out must hold 256
    // bytes.
    size_t n = std::min<size_t>(text.size(), 255);
    out[0] = UInt8(n);
    std::memcpy(out + 1, text.data(), n);
}

std::string Utf16ToUtf8(const UniChar* text, size_t length)
{
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string Utf8ToUtf16(const std::string& text)
{
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        UInt8 b = UInt8(text[i]);
        // A byte that starts no sequence, such as a stray continuation byte 0x80 to 0xBF, gets
        // extra 4 and fails at once.
        size_t extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : 4;
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        bool ok = extra < 4;
        for (size_t k = 1; ok && k <= extra; ++k) {
            if (i + k >= text.size() || (UInt8(text[i + k]) >> 6) != 2)
                ok = false;
            else
                c = (c << 6) | (UInt8(text[i + k]) & 0x3F);
        }
        // A failed sequence costs one U+FFFD and one byte, so the bytes after its lead are read
        // again. "\xE2\x82" at the end gives two U+FFFD.
        if (!ok) {
            out += u'\xFFFD';
            ++i;
            continue;
        }
        i += extra + 1;
        if (c >= 0x10000) {
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

}  // namespace macsim
