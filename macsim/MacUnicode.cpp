/*
 * Converts between UTF-8 and UTF-16, and between Mac file names and host file names. The UTF-8
 * decoder replaces bad input with U+FFFD. The UTF-16 encoder either fails on a lone surrogate or
 * replaces it, and the name functions use the strict form. A Mac name's '/' is stored on the host
 * as ':' and turned back when read, since '/' separates host paths.
 */
#include "MacUnicode.h"

#include "Files.h"

namespace macsim {

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    // Each UTF-16 unit comes from at least one byte and a surrogate pair from four, so the output
    // never outgrows this reserve.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        UInt8 lead = UInt8(text[i]);
        UInt32 cp = 0xFFFD;
        size_t extra = 0;
        UInt32 minimum = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            cp = lead & 0x1F, extra = 1, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            cp = lead & 0x0F, extra = 2, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            cp = lead & 0x07, extra = 3, minimum = 0x10000;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        size_t k = 1;
        for (; k <= extra && i + k < text.size() && (UInt8(text[i + k]) & 0xC0) == 0x80; ++k)
            cp = (cp << 6) | (UInt8(text[i + k]) & 0x3F);
        // minimum rejects overlong forms. "\xC0\x80" decodes to 0, which is below 0x80, and
        // becomes a single U+FFFD for both bytes.
        if (k <= extra || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            // For "\xE2\x82A" the loop stops at 'A' with k at 2, so one U+FFFD stands for two
            // bytes and 'A' is decoded next.
            i += k;  // skip the broken sequence as far as it went
            continue;
        }
        i += k;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

namespace {

// UTF-16 to UTF-8; a lone surrogate fails, or becomes U+FFFD when lossy.
bool EncodeUtf8(const UniChar* text, size_t length, bool lossy, std::string& out)
{
    // The text is built aside and moved into out only on success, so a failed strict call leaves
    // out as it was.
    std::string result;
    result.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        UInt32 cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            if (!lossy)
                return false;
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            result += char(cp);
        } else if (cp < 0x800) {
            result += char(0xC0 | (cp >> 6));
            result += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            result += char(0xE0 | (cp >> 12));
            result += char(0x80 | ((cp >> 6) & 0x3F));
            result += char(0x80 | (cp & 0x3F));
        } else {
            result += char(0xF0 | (cp >> 18));
            result += char(0x80 | ((cp >> 12) & 0x3F));
            result += char(0x80 | ((cp >> 6) & 0x3F));
            result += char(0x80 | (cp & 0x3F));
        }
    }
    out = std::move(result);
    return true;
}

}  // namespace

bool Utf16ToUtf8(const UniChar* text, size_t length, std::string& out)
{
    return EncodeUtf8(text, length, false, out);
}

std::string Utf16ToUtf8Lossy(const UniChar* text, size_t length)
{
    std::string out;
    EncodeUtf8(text, length, true, out);
    return out;
}

bool HostNameFromUnicode(const UniChar* name, size_t length, std::string& hostName)
{
    if (!name || length == 0)
        return false;
    std::string utf8;
    if (!Utf16ToUtf8(name, length, utf8))
        return false;
    for (char& c : utf8) {
        // A ':' is refused because it would read back as '/': the host name "a:b" is the Mac name
        // "a/b".
        if (c == '\0' || c == ':')
            return false;
        if (c == '/')
            c = ':';
    }
    // The 255 limit counts UTF-8 bytes. "." and ".." would name the folder itself or its parent on
    // the host.
    if (utf8.size() > 255 || utf8 == "." || utf8 == "..")
        return false;
    hostName = std::move(utf8);
    return true;
}

bool UnicodeFromHostName(std::string_view hostName, HFSUniStr255& name)
{
    std::u16string units = Utf8ToUtf16(hostName);
    // Invalid host bytes arrive here as U+FFFD. name is left unchanged when the result exceeds 255
    // UTF-16 units.
    if (units.size() > 255)
        return false;
    name.length = UInt16(units.size());
    for (size_t i = 0; i < units.size(); ++i)
        name.unicode[i] = units[i] == u':' ? u'/' : units[i];
    return true;
}

}  // namespace macsim
