#include "SourceWords.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace wyntool {

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void AppendUtf8(std::string& out, unsigned code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// Length of the valid UTF-8 sequence at `at`, 0 when the bytes there are not one.
size_t Utf8Length(const std::string& s, size_t at)
{
    const unsigned char c = static_cast<unsigned char>(s[at]);
    // Takes the sequence length from the lead byte's high bits; continuation bytes (10xxxxxx) and
    // 0xF8 and up give 0. Lead bytes 0xC0 and 0xC1 could only start overlong two-byte forms, and
    // those above 0xF4 would encode code points past U+10FFFF.
    size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || at + n > s.size() || (n == 2 && c < 0xC2) || (n == 4 && c > 0xF4))
        return 0;
    for (size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(s[at + i]) & 0xC0) != 0x80)
            return 0;
    // The second byte is read only when it exists, and it rules out the remaining invalid forms:
    // overlong three- and four-byte sequences (E0 below A0, F0 below 90), UTF-16 surrogates (ED
    // from A0) and code points past U+10FFFF (F4 from 90).
    const unsigned char c1 = static_cast<unsigned char>(s[at + 1 < s.size() ? at + 1 : at]);
    if ((n == 3 && c == 0xE0 && c1 < 0xA0) || (n == 3 && c == 0xED && c1 >= 0xA0) || (n == 4 && c == 0xF0 && c1 < 0x90) ||
        (n == 4 && c == 0xF4 && c1 >= 0x90))
        return 0;
    return n;
}

// Edits from a to b, each a letter added, dropped or changed, or two neighbours swapped.
size_t EditDistance(const std::string& a, const std::string& b)
{
    // d[i][j] is the distance between the first i bytes of a and the first j bytes of b; row and
    // column 0 cost one edit per byte dropped or added.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            // A swap of two neighbours counts as one edit, so form and from are 1 apart rather
            // than 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

bool SplitSourceLine(const std::string& line, std::vector<std::string>& words, std::string& error)
{
    words.clear();
    std::string word;
    bool inWord = false, quoted = false;
    size_t end = line.size();
    // Only a final carriage return is dropped, so lines from CRLF files split the same as LF ones.
    if (end && line[end - 1] == '\r')
        --end;
    for (size_t i = 0; i < end; ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < end && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                // For \" and \\, the second byte is kept and ++i steps over the backslash.
                word += line[++i];
            } else if (c == '\\' && i + 1 < end && line[i + 1] == 'u') {
                unsigned code = 0;
                for (size_t k = i + 2; k < i + 6; ++k) {
                    const int d = k < end ? HexDigit(line[k]) : -1;
                    if (d < 0) {
                        error = "\\u needs four hex digits";
                        return false;
                    }
                    code = code * 16 + unsigned(d);
                }
                if (code >= 0xD800 && code <= 0xDFFF) {
                    error = "\\u cannot name half of a surrogate pair";
                    return false;
                }
                AppendUtf8(word, code);
                // Moves i to the last hex digit; the loop's ++i then steps past it.
                i += 5;
            } else {
                word += c;
            }
        } else if (c == ' ' || c == '\t') {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else if (c == '#' && !inWord) {
            break;
        } else if (c == '"') {
            // Opening a quote also marks a word as begun, so "" yields an empty word and any text
            // after the closing quote joins the same word.
            quoted = inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) {
        error = "unclosed quote";
        return false;
    }
    // The last word has no blank after it to push it.
    if (inWord)
        words.push_back(word);
    return true;
}

std::string Printable(const std::string& text)
{
    std::string out;
    char hex[8];
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Valid multi-byte sequences are copied whole. An invalid byte is shown on its own and the
        // scan resumes at the next byte, so the text a followed by byte 0x01 gives a\x01.
        const size_t n = Utf8Length(text, i);
        if (n == 0 || c < 0x20 || c == 0x7F) {
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
            ++i;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

std::string QuoteWord(const std::string& text)
{
    std::string out = "\"";
    char hex[8];
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7F) {
            std::snprintf(hex, sizeof hex, "\\u%04X", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string NearestWord(const std::string& word, const std::vector<std::string>& known)
{
    std::string nearest;
    // Starts above every allowed distance, so the first candidate within its limit wins and a tie
    // keeps the earlier one. Example: foldr is one edit from folder, within the two edits a
    // six-letter word allows.
    size_t best = 3;
    for (const std::string& candidate : known) {
        const size_t allowed = candidate.size() <= 4 ? 1 : 2;
        // Words whose lengths differ by more cannot be that close; skipping them keeps a long
        // word from costing a table of its length.
        const size_t longer = std::max(word.size(), candidate.size());
        if (longer - std::min(word.size(), candidate.size()) > allowed)
            continue;
        // Case is ignored by comparing lowercased copies, but the known word is returned as
        // written.
        const size_t distance = EditDistance(Lower(word), Lower(candidate));
        if (distance <= allowed && distance < best) {
            best = distance;
            nearest = candidate;
        }
    }
    return nearest;
}

}  // namespace wyntool
