#include "TextEncoding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::u16string ToUtf16(const char* text, int n = 64)
{
    WCHAR buffer[64];
    buffer[0] = u'#';  // shows whether the conversion wrote anything
    SBCSToUnicode(text, buffer, n);
    return buffer;
}

std::string ToUtf8(const std::u16string& text, int n = 64)
{
    char buffer[64];
    buffer[0] = '#';
    UnicodeToSBCS(text.c_str(), buffer, n);
    return buffer;
}

TEST(TextEncoding, Utf8ToUtf16CutsOnlyBetweenWholeCharacters)
{
    struct Case {
        const char* utf8;
        int n;
        std::u16string expected;
    } cases[] = {
        {"abcdef", 4, u"abc"},
        {"abcdef", 1, u""},
        {"\xC3\xA9t\xC3\xA9", 64, u"\u00E9t\u00E9"},
        {"\xE2\x82\xAC", 64, u"\u20AC"},
        {"\xF0\x9F\x98\x80z", 64, u"\U0001F600z"},
        {"a\xF0\x9F\x98\x80", 3, u"a"},  // the surrogate pair does not fit in 2 units
        {"a\xF0\x9F\x98\x80", 4, u"a\U0001F600"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToUtf16(c.utf8, c.n), c.expected) << c.utf8 << " n=" << c.n;
}

TEST(TextEncoding, InvalidUtf8GivesTheEmptyText)
{
    const char* invalid[] = {
        "\xFF",              // never a UTF-8 byte
        "ab\x80",            // stray continuation byte
        "\xC3",              // sequence cut by the end of the text
        "\xC3(",             // missing continuation byte
        "\xC0\xAF",          // overlong "/"
        "\xE0\x80\xAF",      // overlong "/"
        "\xED\xA0\x80",      // a surrogate
        "\xF4\x90\x80\x80",  // past U+10FFFF
        "abcdef\xFF",        // invalid after the cut still invalidates
    };
    for (const char* text : invalid) {
        EXPECT_EQ(ToUtf16(text, 4), u"") << text;
        WCHAR buffer[8] = {u'#'};
        EXPECT_FALSE(SBCSToUnicodeChecked(text, buffer, 8));
        EXPECT_EQ(buffer[0], 0);
    }
}

TEST(TextEncoding, CheckedConversionsTellEmptyFromInvalid)
{
    WCHAR wide[4] = {u'#'};
    EXPECT_TRUE(SBCSToUnicodeChecked("", wide, 4));
    EXPECT_EQ(wide[0], 0);
    EXPECT_FALSE(SBCSToUnicodeChecked(nullptr, wide, 4));
    EXPECT_TRUE(SBCSToUnicodeChecked("abcdef", wide, 4));  // cut, but valid

    char narrow[4] = {'#'};
    EXPECT_TRUE(UnicodeToSBCSChecked(u"", narrow, 4));
    EXPECT_EQ(narrow[0], 0);
    const WCHAR lone[] = {u'a', 0xD800, 0};
    narrow[0] = '#';
    EXPECT_FALSE(UnicodeToSBCSChecked(lone, narrow, 4));
    EXPECT_EQ(narrow[0], 0);
    EXPECT_FALSE(UnicodeToSBCSChecked(u"a", narrow, 0));
}

TEST(TextEncoding, Utf16ToUtf8CutsOnlyBetweenWholeCharacters)
{
    struct Case {
        std::u16string text;
        int n;
        std::string expected;
    } cases[] = {
        {u"\u00E9", 2, ""},  // the two bytes do not fit in one byte of room
        {u"\u00E9", 3, "\xC3\xA9"},
        {u"a\u20ACb", 4, "a"},  // nothing after a character that did not fit
        {u"a\u20ACb", 5, "a\xE2\x82\xAC"},
        {u"\U0001F600", 5, "\xF0\x9F\x98\x80"},
        {u"\U0001F600", 4, ""},
        {u"x\xDC00", 64, ""},  // unpaired low surrogate
        {u"x\xD800y", 64, ""},  // unpaired high surrogate
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToUtf8(c.text, c.n), c.expected) << "n=" << c.n;
}

TEST(TextEncoding, NullArgumentsLeaveTheBufferAlone)
{
    char narrow[4] = {'#', 0};
    UnicodeToSBCS(nullptr, narrow, 4);
    UnicodeToSBCS(u"abc", narrow, 0);
    EXPECT_EQ(narrow[0], '#');
    UnicodeToSBCS(u"abc", nullptr, 4);  // must not crash

    WCHAR wide[4] = {u'#', 0};
    SBCSToUnicode(nullptr, wide, 4);
    SBCSToUnicode("abc", wide, 0);
    EXPECT_EQ(wide[0], u'#');
}

TEST(TextEncoding, WindowsLatin1)
{
    WCHAR buffer[8];
    PCSBCSToUnicode("\x80\xE9\x9F", buffer, 8);
    EXPECT_EQ(std::u16string(buffer), u"\u20AC\u00E9\u0178");
    PCSBCSToUnicode("a\x81", buffer, 8);  // a byte the encoding leaves undefined
    EXPECT_EQ(std::u16string(buffer), u"");
}

TEST(TextEncoding, MbstowczWidensBytesUpToTheCount)
{
    WCHAR buffer[8];
    EXPECT_EQ(_mbstowcsz(buffer, "a\xE9xyz", 3), 3);
    EXPECT_EQ(std::u16string(buffer), u"a\u00E9x");
    EXPECT_EQ(_mbstowcsz(buffer, "ab", 5), 5);
    EXPECT_EQ(std::u16string(buffer), u"ab");
    EXPECT_FALSE(IsNT());
}

// ---- EUC-JP ----

std::u16string DecodeEucJp(const std::string& bytes)
{
    WCHAR buffer[16];
    int n = K_EUCJP_MultiByteToUnicode(buffer, bytes.c_str(), -1, 16);
    return std::u16string(buffer, n - 1);  // the terminator is counted
}

TEST(TextEncoding, EucJpDecodes)
{
    struct Case {
        std::string bytes;
        std::u16string expected;
    } cases[] = {
        {"\xA4\xA2", u"\u3042"},
        {"\x8E\xB1", u"\uFF71"},
        {"\x8F\xB0\xA1", u"\u008F\u4E9C"},  // three-byte codes are not in the table
        {"\xB0\xA1", u"\u4E9C"},
        {"a\x80z", u"a\u0080z"},
        {"\xA1\xBD\xA1\xC0\xA1\xC1\xA1\xC2\xA1\xDD", u"\u2015\uFF3C\uFF5E\u2225\uFF0D"},
        {"\xA1\xEF\xA1\xF1\xA1\xF2\xA2\xCC", u"\u00A5\u00A2\u00A3\u00AC"},
        {"\xF4\xA6", u"\u7199"},  // the last code of the table
        {"\xA4", u"\u00A4"},      // a lead byte at the end passes through
        {"\xA9\xA1", u"\u00A9\u00A1"},  // an unassigned code passes through byte by byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeEucJp(c.bytes), c.expected);
}

TEST(TextEncoding, EucJpEncodes)
{
    struct Case {
        std::u16string text;
        std::string expected;
    } cases[] = {
        {u"\u00E9", "\xE9"},
        {u"\u4E9C", "\xB0\xA1"},
        {u"a\uFF71", "a\x8E\xB1"},
        {u"\uFF5E\u00A5", "\xA1\xC1\xA5"},  // U+00A5 is below 0x100: one byte
        {u"\u0141", "\x41"},                // not in the table: its low byte
    };
    for (const Case& c : cases) {
        char buffer[16];
        int n = K_EUCJP_UnicodeToMultiByte(buffer, c.text.c_str(), -1, 16);
        EXPECT_EQ(n, int(c.text.size()) + 1);  // characters, not bytes
        EXPECT_EQ(std::string(buffer), c.expected);
    }
}

TEST(TextEncoding, MultiByteCountsAndRoom)
{
    WCHAR wide[8];
    // A null destination measures; a null source, a count of 0 or a room of 0 gives 0.
    EXPECT_EQ(K_EUCJP_MultiByteToUnicode(nullptr, "a\xA4\xA2" "b", -1, 0), 4);
    EXPECT_EQ(K_EUCJP_MultiByteToUnicode(wide, nullptr, -1, 8), 0);
    EXPECT_EQ(K_EUCJP_MultiByteToUnicode(wide, "ab", 0, 8), 0);
    EXPECT_EQ(K_EUCJP_MultiByteToUnicode(wide, "ab", -1, 0), 0);
    // The source count counts characters; no terminator when it runs out first.
    wide[2] = u'#';
    EXPECT_EQ(K_EUCJP_MultiByteToUnicode(wide, "\xA4\xA2" "bc", 2, 8), 2);
    EXPECT_EQ(wide[0], u'\u3042');
    EXPECT_EQ(wide[1], u'b');
    EXPECT_EQ(wide[2], u'#');
    // The room of an 8-bit destination counts bytes: a two-byte code that does not fit
    // ends the conversion.
    char narrow[8] = {};
    EXPECT_EQ(K_EUCJP_UnicodeToMultiByte(narrow, u"a\u3042", -1, 2), 1);
    EXPECT_EQ(narrow[0], 'a');
    EXPECT_EQ(K_EUCJP_UnicodeToMultiByte(nullptr, u"a\u3042", -1, 0), 3);
    // US-ASCII: bytes and units one to one, low 8 bits on the way out.
    EXPECT_EQ(K_MultiByteToUnicode(wide, "\xE9x", -1, 8, K_ENCODING_USASCII), 3);
    EXPECT_EQ(std::u16string(wide), u"\u00E9x");
    EXPECT_EQ(K_UnicodeToMultiByte(narrow, u"\u3042", -1, 8, K_ENCODING_USASCII), 2);
    EXPECT_EQ(narrow[0], '\x42');
    // Any encoding other than US-ASCII is EUC-JP.
    EXPECT_EQ(K_MultiByteToUnicode(wide, "\xA4\xA2", -1, 8, 7), 2);
    EXPECT_EQ(wide[0], u'\u3042');
}

TEST(TextEncoding, AllocatingConversions)
{
    WCHAR* wide = nullptr;
    EXPECT_EQ(K_MultiByteToUnicodeAlloc(&wide, "a\xA4\xA2", K_ENCODING_EUCJP), 6);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::u16string(wide), u"a\u3042");
    free(wide);

    // Two-byte codes need more bytes than characters; the block has room for them.
    char* narrow = nullptr;
    EXPECT_EQ(K_UnicodeToMultiByteAlloc(&narrow, u"\u3042\u4E9C", K_ENCODING_EUCJP), 6);
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(std::string(narrow), "\xA4\xA2\xB0\xA1");
    free(narrow);

    narrow = reinterpret_cast<char*>(1);
    EXPECT_EQ(K_UnicodeToMultiByteAlloc(&narrow, nullptr, K_ENCODING_EUCJP), 0);
    EXPECT_EQ(narrow, nullptr);
}

// ---- Composition ----

std::u16string Compose(const std::u16string& text)
{
    WCHAR out[16];
    std::u16string source = text;
    int n = UnicodeComposition(source.data(), int(source.size()), out);
    EXPECT_EQ(std::u16string(out).size(), size_t(n));
    return out;
}

TEST(TextEncoding, CompositionPrefersTheLongestSequence)
{
    struct Case {
        std::u16string decomposed;
        std::u16string composed;
    } cases[] = {
        {u"e\u0301", u"\u00E9"},
        {u"a;b", u"a\u037Eb"},
        {u"\u0301", u"\u0341"},
        {u"A\u0302\u0300", u"\u1EA6"},  // not U+00C2 U+0340
        {u"\u03B9\u0301", u"\u1F77"},
        {u"\u0391\u0345\u0313\u0300", u"\u1F8A"},
        {u"\u03C9\u0345\u0314\u0342", u"\u1FA7"},
        {u"A\u0300", u"\u00C0"},
        {u"A\u0304", u"\u0100"},
        {u"\u30F0\u3099", u"\u30F8"},
        {u"\u30FD\u3099", u"\u30FE"},
        {u"\u0FB3\u0F80\u0F71", u"\u0F79"},
        {u"x\u0300", u"x\u0340"},  // a grave that composes with nothing
        {u"Cafe\u0301 Noe\u0308l", u"Caf\u00E9 No\u00EBl"},
        {u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Compose(c.decomposed), c.composed);
}

TEST(TextEncoding, CompositionLooksOnlyAtTheFirstNUnits)
{
    WCHAR units[] = u"e\u0301e\u0301";
    WCHAR out[8];
    EXPECT_EQ(UnicodeComposition(units, 3, out), 2);  // the second accent is outside
    EXPECT_EQ(std::u16string(out), u"\u00E9e");
}

TEST(TextEncoding, CompositionInPlaceTerminatesOverTheSource)
{
    WCHAR units[] = u"A\u0302\u0300bc";
    EXPECT_EQ(UnicodeComposition(units, 5, nullptr), 3);
    EXPECT_EQ(std::u16string(units), u"\u1EA6bc");
}

TEST(TextEncoding, CharacterCompositionLookUps)
{
    WCHAR out = 0;
    EXPECT_TRUE(UnicodeCharacterComposition1(u'\u00C6', &out));
    EXPECT_EQ(out, u'\u04D4');
    EXPECT_FALSE(UnicodeCharacterComposition1(u'a', &out));
    EXPECT_TRUE(UnicodeCharacterComposition2(u'A', u'\u0300', &out));
    EXPECT_EQ(out, u'\u00C0');
    EXPECT_FALSE(UnicodeCharacterComposition2(u'q', u'\u0300', &out));
    EXPECT_TRUE(UnicodeCharacterComposition3(u'A', u'\u0302', u'\u0300', &out));
    EXPECT_EQ(out, u'\u1EA6');
    EXPECT_TRUE(UnicodeCharacterComposition4(u'\u0391', u'\u0345', u'\u0313', u'\u0300', &out));
    EXPECT_EQ(out, u'\u1F8A');
    EXPECT_FALSE(UnicodeCharacterComposition4(u'\u0391', u'\u0313', u'\u0300', u'\u0345', &out));
}

}  // namespace
