/*
 * Converts between source words and values: integers decimal or hexadecimal within 32 bits,
 * resource ids within the id tables, floats kept as IEEE bits, and UTF-8 text kept as UTF-16
 * units. The printing side (FloatWord, HexWord, QuoteUnits, with NextCode to walk surrogate pairs)
 * produces words that the parsing side reads back to the same value. NamedWords splits a
 * statement's name=value words, marks each name as it is taken, and reports the first name never
 * taken.
 */
#include "SourceText.h"

#include "ResourceIdTable.h"
#include "SourceWords.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace wynrc {

namespace {

// The digits of a number word, of any length, after "0x" when hexadecimal; empty when the
// word is no number.
std::string Digits(const std::string& word, bool& hex)
{
    // "0x" alone is not hexadecimal, since the size must pass 2, and it then fails as decimal
    // because of the 'x'.
    hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    const std::string body = hex ? word.substr(2) : word;
    return body.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") == std::string::npos ? body : "";
}

bool ParseMagnitude(const std::string& digits, uint64_t limit, uint64_t& value)
{
    bool hex = false;
    const std::string body = Digits(digits, hex);
    // More than 10 digits is refused even with leading zeros; ten fits in 64 bits, so strtoull
    // cannot overflow before the limit check.
    if (body.empty() || body.size() > 10)
        return false;
    value = std::strtoull(body.c_str(), nullptr, hex ? 16 : 10);
    return value <= limit;
}

}  // namespace

bool ParseInt(const std::string& word, int32_t& value)
{
    const bool negative = !word.empty() && word[0] == '-';
    uint64_t magnitude = 0;
    // A negative word may reach 0x80000000, one more than a positive one: "-2147483648" gives
    // INT32_MIN while "2147483648" fails. "-0x10" reads as -16, and "-" alone has no digits.
    if (!ParseMagnitude(negative ? word.substr(1) : word, negative ? 0x80000000ull : 0x7FFFFFFFull, magnitude))
        return false;
    value = negative ? int32_t(-int64_t(magnitude)) : int32_t(magnitude);
    return true;
}

bool ParseUnsigned(const std::string& word, uint32_t& value)
{
    uint64_t magnitude = 0;
    if (!ParseMagnitude(word, 0xFFFFFFFFull, magnitude))
        return false;
    value = uint32_t(magnitude);
    return true;
}

bool ParseResourceId(const char* kind, const std::string& word, uint32_t& id, std::string& why)
{
    // A number too long for 32 bits is still a number, and past the tables.
    bool hex = false;
    // A non-number, including any negative word, returns false with `why` left empty, so the
    // caller can print its own usage line.
    if (Digits(word, hex).empty())
        return false;
    if (ParseUnsigned(word, id) && id <= ResourceLayout::kMaxId)
        return true;
    why = std::string(kind) + " " + word + ": ids run from 0 to " + std::to_string(ResourceLayout::kMaxId) +
          " (a resource file keeps a slot for every id up to its largest)";
    return false;
}

bool ParseFloatBits(const std::string& word, uint32_t& bits)
{
    // Blanks are refused here because strtof would skip leading white space.
    if (word.empty() || word.find_first_of(" \t") != std::string::npos)
        return false;
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(word.c_str(), &end);
    // The whole word must be consumed and NaN is refused; "inf" and "-inf" are accepted.
    if (*end != '\0' || std::isnan(value))
        return false;
    std::memcpy(&bits, &value, sizeof bits);
    return true;
}

std::string FloatWord(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    char text[40];
    // Tries 1 to 9 significant digits and keeps the first that reads back to the same bits; 9
    // always round-trips a float. For 0.2f, "%.1g" already gives "0.2".
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, double(value));
        uint32_t back = 0;
        if (ParseFloatBits(text, back) && back == bits)
            break;
    }
    return text;
}

std::string HexWord(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

bool ToUnits(const std::string& s, std::u16string& units, std::string& error)
{
    units.clear();
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte sets the length; a continuation byte or 0xF8 and above gives 0, which
        // fails the check below.
        size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        char32_t code = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = n != 0 && i + n <= s.size();
        for (size_t k = 1; ok && k < n; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            ok = (d & 0xC0) == 0x80;
            code = (code << 6) | (d & 0x3F);
        }
        // The smallest code for each length refuses overlong forms: C0 80 decodes to 0, below
        // 0x80, and so is reported as not UTF-8 rather than as a 0 character. For "é" (C3 A9) the
        // code is (0x03 << 6) | 0x29 = 0xE9.
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || code < least[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            error = "the text is not UTF-8: " + wyntool::Printable(s);
            return false;
        }
        if (code == 0) {
            error = "a text cannot hold a 0 character";
            return false;
        }
        // Codes past 0xFFFF become a surrogate pair: U+1F600 gives 0xF600 after the subtraction,
        // so 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        if (code >= 0x10000) {
            units.push_back(char16_t(0xD800 + ((code - 0x10000) >> 10)));
            units.push_back(char16_t(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            units.push_back(char16_t(code));
        }
        i += n;
    }
    return true;
}

char32_t NextCode(const std::u16string& units, size_t& i)
{
    const char32_t code = units[i++];
    const bool high = code >= 0xD800 && code <= 0xDBFF;
    // Only a high surrogate followed by a low one joins; any other surrogate comes back as itself
    // and moves i by one.
    if (high && i < units.size() && units[i] >= 0xDC00 && units[i] <= 0xDFFF)
        return 0x10000 + ((code - 0xD800) << 10) + (units[i++] - 0xDC00);
    return code;
}

std::string QuoteUnits(const std::u16string& units)
{
    std::string out = "\"";
    char hex[8];
    for (size_t i = 0; i < units.size();) {
        const char32_t code = NextCode(units, i);
        if (code == '"' || code == '\\') {
            out += '\\';
        } else if (code < 0x20 || code == 0x7F || (code >= 0xD800 && code <= 0xDFFF)) {
            std::snprintf(hex, sizeof hex, "\\u%04X", unsigned(code));
            out += hex;
            continue;
        }
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }
    return out + "\"";
}

bool NamedWords::Parse(const std::vector<std::string>& words, size_t first, std::string& error)
{
    for (size_t i = first; i < words.size(); ++i) {
        const size_t eq = words[i].find('=');
        // A word starting with '=' has no name and is refused; an empty value, as in "caption=",
        // is allowed.
        if (eq == std::string::npos || eq == 0) {
            error = "expected name=value, found \"" + wyntool::Printable(words[i]) + "\"";
            return false;
        }
        const std::string name = words[i].substr(0, eq);
        if (!values_.emplace(name, words[i].substr(eq + 1)).second) {
            error = "field \"" + wyntool::Printable(name) + "\" given twice";
            return false;
        }
        // The map sorts by name, so order_ keeps the source order that Unused reports in.
        order_.push_back(name);
    }
    return true;
}

const std::string* NamedWords::Take(const std::string& name)
{
    auto it = values_.find(name);
    if (it == values_.end())
        return nullptr;
    // Marks the name even when its value later fails to convert, so that failure is not also
    // reported as unused.
    used_[name] = true;
    return &it->second;
}

std::string NamedWords::Unused() const
{
    for (const std::string& name : order_)
        if (!used_.count(name))
            return name;
    return "";
}

}  // namespace wynrc
