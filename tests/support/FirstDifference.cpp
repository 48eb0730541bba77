/*
 * Builds the one-line message a failing test prints when two byte strings, or two maps from names
 * to bytes, differ, in place of printing both values whole. The string form finds the first
 * unequal byte with std::mismatch and quotes both sides through Excerpt, starting a little before
 * that byte. The map form walks both maps in key order, reports the first name only one side has,
 * and hands each shared name's two values to the string form. Equal inputs give an empty string,
 * which is what a test compares the result with.
 */
#include "FirstDifference.h"

#include <algorithm>
#include <cstdio>

namespace wyntest {
namespace {

// kBefore is how many bytes before the difference each excerpt starts, and kExcerpt caps each
// excerpt. With both, the differing byte is normally the 17th of at most 48 bytes shown per side.
constexpr size_t kBefore = 16, kExcerpt = 48;

// Up to kExcerpt bytes from at, quoted, with what is not printable escaped.
std::string Excerpt(const std::string& text, size_t at)
{
    // A leading "..." shows that the excerpt starts past byte 0. The closing "..." is added on the
    // return line only when bytes remain after the window.
    std::string out = at > 0 ? "\"..." : "\"";
    for (size_t i = at; i < text.size() && i < at + kExcerpt; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", c);
            out += code;
        } else {
            out += char(c);
        }
    }
    return out + (text.size() > at + kExcerpt ? "...\"" : "\"");
}

}  // namespace

std::string FirstDifference(const std::string& actual, const std::string& expected)
{
    // The four-iterator form stops at the end of the shorter string. A string that is a prefix of
    // the other therefore differs at its own length: "abc" against "abcd" gives at = 3.
    const auto split = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    const size_t at = size_t(split.first - actual.begin());
    // The strings are equal only when the mismatch ran off the end of both. Reaching the end of
    // one alone is a size difference.
    if (at == actual.size() && at == expected.size())
        return std::string();
    // For example, at = 100 gives from = 84, and at = 5 gives from = 0. Both excerpts start at the
    // same offset, so they line up byte for byte.
    const size_t from = at > kBefore ? at - kBefore : 0;
    return "first differs at byte " + std::to_string(at) + " (sizes " + std::to_string(actual.size()) + " and " +
           std::to_string(expected.size()) + "): " + Excerpt(actual, from) + " vs " + Excerpt(expected, from);
}

std::string FirstDifference(const std::map<std::string, std::string>& actual,
                            const std::map<std::string, std::string>& expected)
{
    auto a = actual.begin();
    auto e = expected.begin();
    // Both iterators step together. This stays in step only because each branch below returns as
    // soon as the keys part, so the loop never goes on past a mismatch.
    for (; a != actual.end() || e != expected.end(); ++a, ++e) {
        // The maps are sorted, so a smaller key on the actual side, or an exhausted expected side,
        // means the key is absent from expected. For example, {a, b} against {b} reports "a" as
        // only in the first.
        if (e == expected.end() || (a != actual.end() && a->first < e->first))
            return "\"" + a->first + "\" is only in the first";
        if (a == actual.end() || e->first < a->first)
            return "\"" + e->first + "\" is only in the second";
        // The keys match here, so the bytes are compared and the message is prefixed with the
        // quoted key.
        const std::string difference = FirstDifference(a->second, e->second);
        if (!difference.empty())
            return "\"" + a->first + "\" " + difference;
    }
    return std::string();
}

}  // namespace wyntest
