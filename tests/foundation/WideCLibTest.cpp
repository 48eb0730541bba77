/*
 * Checks the library's wide-character C-runtime functions against fixed expectations: copying,
 * comparison, searching, case mapping, number parsing and printing, big-endian unit streams,
 * scanning and wildcard matching. Most tests run a table of cases through one loop, so a new case
 * is one more row. The stream tests share a fixture that opens a scratch file under the test root
 * before each test and closes it afterwards. Its Bytes helper flushes and rewinds that file so the
 * raw bytes can be compared.
 */
#include "WideCLib.h"

#include "TestRoot.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

namespace {

// Reduces any comparison result to -1, 0 or 1, so tables can state the expected order rather than
// an exact difference; 7 gives 1 - 0 = 1.
int Sign(int v) { return (v > 0) - (v < 0); }

TEST(WideCLib, CopyAndConcatenate)
{
    // The buffer is filled with '#' so that any unit a call leaves unwritten stays visible.
    WCHAR buffer[8];
    for (WCHAR& u : buffer)
        u = u'#';
    // A count of 5 with the two-unit source pads with terminators up to unit 4, so unit 5 keeps
    // its '#'.
    wcsncpy(buffer, u"ab", 5);
    EXPECT_EQ(std::u16string(buffer, 6), std::u16string(u"ab\0\0\0#", 6));
    for (WCHAR& u : buffer)
        u = u'#';
    wcsncpy(buffer, u"ab", 2);
    EXPECT_EQ(std::u16string(buffer, 3), u"ab#");  // no terminator

    // wcscpy and wcscat both return their destination, which is what lets the calls nest.
    EXPECT_EQ(std::u16string(wcscat(wcscpy(buffer, u"ab"), u"cd")), u"abcd");
    EXPECT_EQ(wcslen(buffer), 4u);
    // A null pointer counts as an empty string rather than failing.
    EXPECT_EQ(lstrlenW(nullptr), 0);
    // The narrow length counts bytes, not characters, so two non-ASCII bytes give 2.
    EXPECT_EQ(lstrlenA("\xC3\xA9"), 2);
}

TEST(WideCLib, Comparisons)
{
    // The function pointer lets wcscmp, wcsicmp, wcsicoll and wcscoll share one loop; only the
    // sign of each result is checked.
    struct Case {
        int (*compare)(const WCHAR*, const WCHAR*);
        const char16_t* a;
        const char16_t* b;
        int sign;
    } cases[] = {
        {wcscmp, u"abc", u"abc", 0},
        {wcscmp, u"abc", u"abd", -1},
        {wcscmp, u"ab", u"abc", -1},
        {wcscmp, u"\uFFFF", u"a", 1},  // units compare unsigned
        {wcscmp, u"B", u"a", -1},
        {wcsicmp, u"B", u"a", 1},
        {wcsicmp, u"HeLLo", u"hello", 0},
        {wcsicmp, u"\u00C9", u"\u00E9", -1},  // only ASCII letters fold
        {wcsicmp, u"\u0141", u"\u0142", -1},  // units above 255 are safe
        {wcsicoll, u"ABC", u"abd", -1},
        {wcscoll, u"b", u"a", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sign(c.compare(c.a, c.b)), c.sign);

    // At most n units are compared: with 3 the differing fourth unit is ignored, and with 0
    // nothing is compared.
    EXPECT_EQ(wcsncmp(u"abcx", u"abcy", 3), 0);
    EXPECT_LT(wcsncmp(u"abcx", u"abcy", 4), 0);
    EXPECT_EQ(wcsncmp(u"a", u"b", 0), 0);
    EXPECT_EQ(wcsnicmp(u"AB", u"ab", 10), 0);
    // A count of -1 compares as equal even for differing text.
    EXPECT_EQ(wcsnicmp(u"a", u"b", -1), 0);
    EXPECT_EQ(stricmp("Hello", "hELLO"), 0);
    EXPECT_GT(stricmp("\xE9", "a"), 0);  // bytes compare unsigned
    // Case folds within the count, so "AB" equals "ab" for 2, while at 3 'x' sorts before 'y'.
    EXPECT_EQ(strnicmp("ABx", "aby", 2), 0);
    EXPECT_LT(strnicmp("ABx", "aby", 3), 0);
}

TEST(WideCLib, Searches)
{
    const WCHAR* abc = u"abc";
    // The search returns a pointer into the searched text, and searching for 0 finds the
    // terminator at offset 3.
    EXPECT_EQ(wcschr(abc, u'b'), abc + 1);
    EXPECT_EQ(wcschr(abc, 0), abc + 3);
    EXPECT_EQ(wcschr(abc, u'z'), nullptr);
    const WCHAR* abab = u"abab";
    EXPECT_EQ(wcsrchr(abab, u'b'), abab + 3);
    EXPECT_EQ(wcsrchr(abc, 0), abc + 3);
    EXPECT_EQ(wcsstr(u"", u""), nullptr);
    EXPECT_EQ(wcsstr(abc, u""), abc);
    EXPECT_EQ(wcsstr(abc, u"bc"), abc + 1);
    EXPECT_EQ(wcsstr(abc, u"bcd"), nullptr);
    // wcspbrk returns the first unit of the text that is in the set, here 'c' at offset 2, or null
    // when none is.
    EXPECT_EQ(wcspbrk(abc, u"xc"), abc + 2);
    EXPECT_EQ(wcspbrk(abc, u"xy"), nullptr);
    EXPECT_EQ(wcspbrk(u"", u"a"), nullptr);
    // wcscspn counts the leading units outside the set (3 before ','), and wcsspn counts those
    // inside it ("aa" gives 2).
    EXPECT_EQ(wcscspn(u"abc,d", u","), 3u);
    EXPECT_EQ(wcsspn(u"aab", u"a"), 2u);
    EXPECT_EQ(wcsspn(u"", u"a"), 0u);

    WCHAR mutableText[] = u"xyz";  // the non-const overloads hand back writable pointers
    *wcschr(mutableText, u'y') = u'Y';
    EXPECT_EQ(std::u16string(mutableText), u"xYz");
}

TEST(WideCLib, CaseMappingAndReversal)
{
    // Only the ASCII letters change, and both calls work in place and return their argument, so
    // wcslwr sees wcsupr's output.
    WCHAR text[] = u"Ab\u00E9\u0141z";
    EXPECT_EQ(std::u16string(wcsupr(text)), u"AB\u00E9\u0141Z");
    EXPECT_EQ(std::u16string(wcslwr(text)), u"ab\u00E9\u0141z");
    // Byte 0xE9 lies above ASCII and passes through both mappings unchanged.
    char narrow[] = "aB\xE9";
    EXPECT_EQ(std::string(strupr(narrow)), "AB\xE9");
    EXPECT_EQ(std::string(strlwr(narrow)), "ab\xE9");

    // Lengths 0 and 1 check that reversal leaves such strings unchanged.
    WCHAR one[] = u"a";
    WCHAR none[] = u"";
    WCHAR several[] = u"abc";
    EXPECT_EQ(std::u16string(wcsrev(one)), u"a");
    EXPECT_EQ(std::u16string(wcsrev(none)), u"");
    EXPECT_EQ(std::u16string(wcsrev(several)), u"cba");

    // Only ASCII digits count as digits, and the no-break space U+00A0 is not treated as space.
    EXPECT_TRUE(_istdigit(u'7'));
    EXPECT_FALSE(_istdigit(u'\uFF17'));
    EXPECT_TRUE(_istspace(u'\t'));
    EXPECT_TRUE(_istspace(u'\r'));
    EXPECT_FALSE(_istspace(u'\u00A0'));
}

TEST(WideCLib, Wcstol)
{
    // endOffset is where end points after parsing. Base 0 picks the radix from the prefix: "
    // -0x1A" skips the space, reads the sign and hex digits to give -(1*16+10) = -26, and "017" is
    // octal 1*8+7 = 15. Overflow clamps to the 32-bit limits, sets ERANGE and still consumes every
    // digit. Text with no digits leaves end at the start.
    struct Case {
        const char16_t* text;
        int base;
        LONG value;
        size_t endOffset;
        bool range;
    } cases[] = {
        {u" -0x1A", 0, -26, 6, false},
        {u"0x1a", 16, 26, 4, false},
        {u"0X1A", 0, 26, 4, false},
        {u"017", 0, 15, 3, false},
        {u"0xg", 0, 0, 1, false},  // "0" then a stray "x"
        {u"+42z", 10, 42, 3, false},
        {u"zz", 10, 0, 0, false},
        {u"zz", 36, 35 * 36 + 35, 2, false},
        {u"99999999999", 10, INT32_MAX, 11, true},
        {u"-99999999999", 10, INT32_MIN, 12, true},
        {u"2147483647", 10, INT32_MAX, 10, false},
        {u"-2147483648", 10, INT32_MIN, 11, false},
        {u"2147483648", 10, INT32_MAX, 10, true},
        {u"  -", 10, 0, 0, false},
    };
    for (const Case& c : cases) {
        WCHAR* end = nullptr;
        // errno is reset before each call so that an ERANGE left over from an earlier case cannot
        // pass the check.
        errno = 0;
        EXPECT_EQ(wcstol(c.text, &end, c.base), c.value) << std::string(c.text, c.text + 3);
        EXPECT_EQ(size_t(end - c.text), c.endOffset);
        EXPECT_EQ(errno == ERANGE, c.range);
    }
    // _wtoi skips leading spaces, reads decimal digits up to the first other unit, and gives 0
    // when there are none.
    EXPECT_EQ(_wtoi(u"  123abc"), 123);
    EXPECT_EQ(_wtoi(u"abc"), 0);
}

TEST(WideCLib, Wcstod)
{
    // Parsing stops at the first unit that cannot extend the number: "  -2.5e3x" ends at offset 8
    // before the 'x', and "0x10" and "inf" are not recognized forms.
    struct Case {
        const char16_t* text;
        double value;
        size_t endOffset;
    } cases[] = {
        {u"1.5", 1.5, 3},
        {u"  -2.5e3x", -2500, 8},
        {u".5", 0.5, 2},
        {u"5.", 5, 2},
        {u"1e", 1, 1},  // an exponent without digits is not part of the number
        {u"1e+", 1, 1},
        {u"abc", 0, 0},
        {u".", 0, 0},
        {u"0x10", 0, 1},  // decimal only
        {u"inf", 0, 0},
    };
    for (const Case& c : cases) {
        WCHAR* end = nullptr;
        EXPECT_DOUBLE_EQ(wcstod(c.text, &end), c.value);
        EXPECT_EQ(size_t(end - c.text), c.endOffset);
    }
}

TEST(WideCLib, Itow)
{
    // Twelve units hold the eleven characters of "-2147483648" plus a terminator.
    WCHAR buffer[12];
    EXPECT_EQ(std::u16string(_itow(INT_MIN, buffer, 16)), u"-2147483648");
    EXPECT_EQ(std::u16string(_itow(0, buffer, 10)), u"0");
    EXPECT_EQ(std::u16string(_itow(INT_MAX, buffer, 10)), u"2147483647");
}

TEST(WideCLib, Xgcvt)
{
    char buffer[32];
    // The third argument picks the style: 'f' gives fixed decimals, 'E' an upper-case exponent,
    // and an unknown letter falls back to "g".
    EXPECT_STREQ(x_gcvt(2.5, 3, 'f', buffer, sizeof buffer), "2.500");
    EXPECT_STREQ(x_gcvt(1234567.0, 3, 'q', buffer, sizeof buffer), "1.23e+06");  // "g"
    EXPECT_STREQ(x_gcvt(1.5, 2, 'E', buffer, sizeof buffer), "1.50E+00");
    // Room 8 keeps seven characters and the terminator.
    EXPECT_STREQ(x_gcvt(1e300, 2, 'f', buffer, 8), "1000000");  // cut to the room
}

// ---- Streams ----

class WideStreamTest : public ::testing::Test {
protected:
    // The "w+b" mode truncates the scratch file and allows both writing and reading back.
    void SetUp() override
    {
        file_ = fopen(wyntest::HostPath("/units.bin").c_str(), "w+b");
        ASSERT_NE(file_, nullptr);
    }
    void TearDown() override { fclose(file_); }

    // Pending writes are flushed and the position is rewound, so fgetc reads from the first byte.
    std::string Bytes()
    {
        fflush(file_);
        rewind(file_);
        std::string bytes;
        for (int c; (c = fgetc(file_)) != EOF;)
            bytes.push_back(char(c));
        return bytes;
    }

    FILE* file_ = nullptr;
};

TEST_F(WideStreamTest, UnitsAreWrittenMostSignificantByteFirst)
{
    // Each call returns what it wrote: the unit itself, or the unit count for fputws. Every unit
    // becomes two bytes, high byte first, so 0x1234 gives 12 34 and 'A' gives 00 41.
    EXPECT_EQ(uc_fputc(0x1234, file_), 0x1234);
    EXPECT_EQ(uc_putc(0xFFFF, file_), 0xFFFF);
    EXPECT_EQ(fputws(u"A\u00E9", file_), 2);
    EXPECT_EQ(Bytes(), std::string("\x12\x34\xFF\xFF\x00\x41\x00\xE9", 8));
}

TEST_F(WideStreamTest, WriteFailuresAreReported)
{
    // Writes to a stream opened for reading fail: uc_fputc reports 0xFFFF and fputws reports 0
    // units.
    FILE* readOnly = fopen("/dev/null", "r");
    ASSERT_NE(readOnly, nullptr);
    EXPECT_EQ(uc_fputc(u'a', readOnly), 0xFFFF);
    EXPECT_EQ(fputws(u"abc", readOnly), 0);
    fclose(readOnly);
}

TEST_F(WideStreamTest, FgetwsReadsLineByLine)
{
    // fgetws keeps the newline and stops after it, and the next call returns the rest. At end of
    // file, or with a size of 0, it returns null.
    fputws(u"ab\nc", file_);
    rewind(file_);
    WCHAR buffer[8];
    ASSERT_NE(fgetws(buffer, 8, file_), nullptr);
    EXPECT_EQ(std::u16string(buffer), u"ab\n");
    ASSERT_NE(fgetws(buffer, 8, file_), nullptr);
    EXPECT_EQ(std::u16string(buffer), u"c");
    EXPECT_EQ(fgetws(buffer, 8, file_), nullptr);
    EXPECT_EQ(fgetws(buffer, 0, file_), nullptr);
}

TEST_F(WideStreamTest, FgetwsStopsAtTheRoom)
{
    // A size of 4 leaves room for three units and a terminator, so the line is split into "abc"
    // and "def".
    fputws(u"abcdef\n", file_);
    rewind(file_);
    WCHAR buffer[4];
    ASSERT_NE(fgetws(buffer, 4, file_), nullptr);
    EXPECT_EQ(std::u16string(buffer), u"abc");
    ASSERT_NE(fgetws(buffer, 4, file_), nullptr);
    EXPECT_EQ(std::u16string(buffer), u"def");
}

TEST(WideCLib, Swscanf)
{
    int value = 0;
    // %d skips leading spaces, and the return value counts successful conversions, so "x" gives 0.
    EXPECT_EQ(swscanf(u"  42 rest", u"%d", &value), 1);
    EXPECT_EQ(value, 42);
    char word[8] = {};
    // %s into a char buffer stores each non-ASCII unit as two bytes, so three units fill five
    // bytes, within the width of 7.
    EXPECT_EQ(swscanf(u"id=\u00E9t\u00E9", u"id=%7s", word), 1);
    EXPECT_STREQ(word, "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(swscanf(u"x", u"%d", &value), 0);
}

// ---- Wildcards ----

TEST(WideCLib, JokerComparisons)
{
    // A '?' on either side matches any single unit.
    EXPECT_EQ(wcscmpwithjoker(u"a?c", u"abc"), 0);
    EXPECT_EQ(wcscmpwithjoker(u"abc", u"a?c"), 0);
    EXPECT_NE(wcscmpwithjoker(u"ab?", u"ab"), 0);  // "?" does not match the end
    // Only the first n units are compared, so the differing fourth unit matters only when n is 4.
    EXPECT_EQ(wcsncmpwithjoker(u"a?cx", u"abcy", 3), 0);
    EXPECT_NE(wcsncmpwithjoker(u"a?cx", u"abcy", 4), 0);
    EXPECT_EQ(wcsncmpwithjoker(u"a", u"b", 0), 0);
}

TEST(WideCLib, CompareWithStars)
{
    // '*' matches any run of units, including none, '?' matches exactly one unit, and only ASCII
    // letters fold case. A literal '.' in the pattern must appear in the name, so "readme" fails
    // "*.*", and a trailing literal such as 'd' must end the name.
    struct Case {
        const char16_t* name;
        const char16_t* pattern;
        bool matches;
    } cases[] = {
        {u"Read.Me", u"*.me", true},
        {u"readme", u"*.*", false},
        {u"read.me", u"*.*", true},
        {u"ab", u"*a*b*", true},
        {u"abc", u"a?c", true},
        {u"abc", u"ab", false},
        {u"ab", u"abc", false},
        {u"anything", u"*", true},
        {u"", u"*", true},
        {u"", u"?", false},
        {u"x", u"**", true},
        {u"ABC.TXT", u"a*.txt", true},
        {u"a.b.txt", u"*.txt", true},  // the star can reach the last ".txt"
        {u"banana.txt", u"*a.txt", true},
        {u"banana.doc", u"*a.txt", false},
        {u"abcabd", u"*ab?", true},
        {u"abcabe", u"a*d", false},
        {u"x?z", u"xyz", true},  // "?" on either side matches
        {u"\u00C9t\u00E9", u"\u00C9*", true},
        {u"\u00E9t\u00E9", u"\u00C9*", false},  // only ASCII letters fold
    };
    // On failure the name and pattern are narrowed unit by unit to bytes for the message.
    for (const Case& c : cases)
        EXPECT_EQ(CompareWithStars(c.name, c.pattern), c.matches)
            << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)) << " ~ "
            << std::string(c.pattern, c.pattern + std::char_traits<char16_t>::length(c.pattern));
}

}  // namespace
