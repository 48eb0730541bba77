/*
 * Checks the bounded wide formatter wyn_vsnwprintf and its helpers. Most tests go through Format,
 * which measures the output with a null buffer, then formats into exactly that many units plus a
 * terminator and checks that both passes return the same length. Bounded calls the core with a
 * caller-chosen room to show truncation and counting. The last tests drive fmt_wprint in stream
 * mode and print_wchar against a small buffer target directly.
 */
#include "WideCLib.h"

#include "TestRoot.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Formats with the bounded core into a buffer of exactly the measured size.
std::u16string Format(const char16_t* format, ...)
{
    // Each pass consumes a va_list, so the measuring pass uses a copy and the real pass uses the
    // original.
    va_list args, measure;
    va_start(args, format);
    va_copy(measure, args);
    int length = wyn_vsnwprintf(nullptr, 0, format, measure);
    va_end(measure);
    EXPECT_GE(length, 0);
    std::vector<WCHAR> buffer(size_t(length) + 1, u'#');
    EXPECT_EQ(wyn_vsnwprintf(buffer.data(), buffer.size(), format, args), length);
    va_end(args);
    return std::u16string(buffer.data());
}

// For failure messages; the formats are ASCII.
std::string Narrow(const char16_t* s)
{
    return std::string(s, s + std::char_traits<char16_t>::length(s));
}

TEST(WideFormat, Integers)
{
    // Every value is passed as int, so "%u" of -1 gives 4294967295, and "h" keeps only the low 16
    // bits: 65535 prints as -1 and 0x12345 in hex as 2345. A precision of 0 prints nothing for 0,
    // and "%08.3x" pads "0ab" with spaces to 8 units.
    struct Case {
        const char16_t* format;
        long long value;
        std::u16string expected;
    } cases[] = {
        {u"%5d", 42, u"   42"},
        {u"%-5d|", 42, u"42   |"},
        {u"%05d", -42, u"-0042"},
        {u"%-05d|", -42, u"-42  |"},
        {u"%.0d", 0, u""},
        {u"%.3d", 7, u"007"},
        {u"%06.3d", 7, u"   007"},  // a precision switches zero padding off
        {u"%#x", 255, u"0xff"},
        {u"%#x", 0, u"0"},
        {u"%#X", 255, u"0XFF"},
        {u"%X", 255, u"FF"},
        {u"%o", 8, u"10"},
        {u"%+d", 5, u"+5"},
        {u"% d", 5, u" 5"},
        {u"%+d", -5, u"-5"},
        {u"%u", -1, u"4294967295"},
        {u"%d", INT_MIN, u"-2147483648"},
        {u"%ld", -7, u"-7"},  // "l" is 32-bit like plain
        {u"%hd", 65535, u"-1"},
        {u"%hu", 65537, u"1"},
        {u"%hx", 0x12345, u"2345"},
        {u"%08.3x|", 0xab, u"     0ab|"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.format, int(c.value)), c.expected) << Narrow(c.format);
}

TEST(WideFormat, SixtyFourBitPrefixesKeepTheArgumentsAligned)
{
    // 64-bit prefixes consume an 8-byte argument, so the plain %d after them still reads 7.
    EXPECT_EQ(Format(u"%I64d %d", -9000000000LL, 7), u"-9000000000 7");
    EXPECT_EQ(Format(u"%lld|%llu", LLONG_MIN, ULLONG_MAX),
              u"-9223372036854775808|18446744073709551615");
    EXPECT_EQ(Format(u"%I64x %s", 0x123456789abcULL, u"ok"), u"123456789abc ok");
    EXPECT_EQ(Format(u"%I64o", 01777777777777777777777ULL), u"1777777777777777777777");
    EXPECT_EQ(Format(u"%I6d", 5), u"I6d");  // not the prefix: "I" prints itself
}

TEST(WideFormat, TextAndCharacters)
{
    // A null text pointer prints "(null)", and width pads text on the left unless '-' is given.
    EXPECT_EQ(Format(u"%.2s", u"abc"), u"ab");
    EXPECT_EQ(Format(u"%s", static_cast<const WCHAR*>(nullptr)), u"(null)");
    EXPECT_EQ(Format(u"[%5s|%-4s]", u"ab", u"c"), u"[   ab|c   ]");
    EXPECT_EQ(Format(u"%ls%hs", u"x", u"y"), u"xy");  // no 8-bit text conversion
    EXPECT_EQ(Format(u"%c", 65), u"A");
    EXPECT_EQ(Format(u"%c", 0x13042), u"\u3042");  // the low 16 bits
    EXPECT_EQ(Format(u"%3c", u'z'), u"  z");

    // A precision bounds the read: the text need not be terminated.
    const WCHAR unterminated[3] = {u'a', u'b', u'c'};
    EXPECT_EQ(Format(u"%.3s", unterminated), u"abc");
}

TEST(WideFormat, UnknownAndCutOffDirectives)
{
    // An unknown letter prints itself without taking an argument, and an unfinished directive at
    // the end of the format prints nothing.
    EXPECT_EQ(Format(u"%q"), u"q");
    EXPECT_EQ(Format(u"%S"), u"S");
    EXPECT_EQ(Format(u"%C"), u"C");
    EXPECT_EQ(Format(u"100%%"), u"100%");
    EXPECT_EQ(Format(u"%S%d", 3), u"S3");  // "S" takes no argument
    EXPECT_EQ(Format(u"ab%"), u"ab");
    EXPECT_EQ(Format(u"ab%-05."), u"ab");
    EXPECT_EQ(Format(u""), u"");
}

TEST(WideFormat, StarWidthAndPrecision)
{
    // A star takes the width from the argument list, and a negative width turns into left
    // justification: -4 gives "7   ". A '.' with no digits means precision 0.
    EXPECT_EQ(Format(u"%*d|", 4, 7), u"   7|");
    EXPECT_EQ(Format(u"%*d|", -4, 7), u"7   |");
    EXPECT_EQ(Format(u"%.*s", 2, u"abc"), u"ab");
    EXPECT_EQ(Format(u"%.*s|", -1, u"abc"), u"|");  // a negative precision counts as 0
    EXPECT_EQ(Format(u"%.s|", u"abc"), u"|");
}

TEST(WideFormat, Floats)
{
    // '#' keeps the decimal point even with no decimals ("3."). The '0' flag does not apply to
    // infinity, which is padded with spaces to width 6.
    struct Case {
        const char16_t* format;
        double value;
        std::u16string expected;
    } cases[] = {
        {u"%g", 100, u"100"},
        {u"%.3f", 2.5, u"2.500"},
        {u"%#.3g", 1.0, u"1.00"},
        {u"%#.0f", 3.0, u"3."},
        {u"%e", -1.5, u"-1.500000e+00"},
        {u"%E", 1.5, u"1.500000E+00"},
        {u"%G", 1e-10, u"1E-10"},
        {u"%f", 0.1, u"0.100000"},
        {u"%+.1f", 2.25, u"+2.2"},
        {u"% .1f", 2.0, u" 2.0"},
        {u"%08.2f", -3.14159, u"-0003.14"},
        {u"%-8.2f|", 3.14159, u"3.14    |"},
        {u"%Lf", 1.0, u"1.000000"},  // "L" is ignored: still a double
        {u"%06f", -HUGE_VAL, u"  -inf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.format, c.value), c.expected) << Narrow(c.format);
}

TEST(WideFormat, WidePrecisionFloatsAreWhole)
{
    // Far past any fixed working area: 309 integer digits and 600 decimals.
    std::u16string text = Format(u"%.600f", 1e308);
    // 1e308 has 309 integer digits, then the point and 600 decimals, giving 910 units; offset 309
    // is the point.
    ASSERT_EQ(text.size(), 309u + 1 + 600);
    EXPECT_EQ(text.substr(0, 3), u"100");
    EXPECT_EQ(text.substr(309, 4), u".000");
    EXPECT_EQ(Format(u"%.700d", 5).size(), 700u);
    EXPECT_EQ(Format(u"%1000d", 5).size(), 1000u);
}

TEST(WideFormat, Pointers)
{
    // Pointers print as lower-case hex without a prefix, even with '#'. Width pads with spaces, or
    // with zeros when '0' is given.
    void* p = reinterpret_cast<void*>(uintptr_t(0x1234));
    EXPECT_EQ(Format(u"%p", p), u"1234");
    EXPECT_EQ(Format(u"%#p", p), u"1234");
    EXPECT_EQ(Format(u"%6p", p), u"  1234");
    EXPECT_EQ(Format(u"%06p", p), u"001234");
    EXPECT_EQ(Format(u"%010p", p), u"0000001234");
    EXPECT_EQ(Format(u"%p", reinterpret_cast<void*>(uintptr_t(0xdeadbeef0ULL))), u"deadbeef0");
}

TEST(WideFormat, StoresTheCount)
{
    int count = -1;
    short shortCount = -1;
    long long wideCount = -1;
    // Each %n stores the units emitted so far in the size its prefix names: 3 after "abc", then
    // "de", "5" and "x" bring the count to 7.
    EXPECT_EQ(Format(u"abc%n%hnde%lldx%I64n", &count, &shortCount, 5LL, &wideCount), u"abcde5x");
    EXPECT_EQ(count, 3);
    EXPECT_EQ(shortCount, 3);
    EXPECT_EQ(wideCount, 7);
}

// Formats straight into the caller's buffer and returns the length the whole output would have.
int Bounded(WCHAR* buffer, size_t room, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int length = wyn_vsnwprintf(buffer, room, format, args);
    va_end(args);
    return length;
}

TEST(WideFormat, TheBoundedCoreNeverWritesPastItsRoom)
{
    // The return value is always the full 9 units. The stored text is cut to room - 1 units plus a
    // terminator, so room 1 stores only the terminator, and the unit at index room is left
    // untouched.
    struct Case {
        size_t room;
        std::u16string stored;
    } cases[] = {
        {0, u""}, {1, u""}, {4, u"abc"}, {9, u"abc 1234"}, {10, u"abc 12345"}, {20, u"abc 12345"},
    };
    for (const Case& c : cases) {
        WCHAR buffer[24];
        for (WCHAR& u : buffer)
            u = u'#';
        EXPECT_EQ(Bounded(buffer, c.room, u"%s %d", u"abc", 12345), 9);
        if (c.room > 0) {
            EXPECT_EQ(std::u16string(buffer), c.stored) << "room " << c.room;
        }
        EXPECT_EQ(buffer[c.room == 0 ? 0 : c.room], u'#') << "room " << c.room;
    }
    // Measuring needs no buffer at all.
    EXPECT_EQ(Bounded(nullptr, 0, u"%1000.3f", 1.0), 1000);
}

TEST(WideFormat, PaddingPastTheRoomIsCountedNotStored)
{
    WCHAR buffer[6];
    buffer[5] = u'#';
    // All 100000 units are counted, but only four spaces and the terminator fit in the room of 5.
    EXPECT_EQ(Bounded(buffer, 5, u"%100000d", 7), 100000);
    EXPECT_EQ(std::u16string(buffer), u"    ");
    EXPECT_EQ(buffer[5], u'#');
}

TEST(WideFormat, UnboundedNamesFormatTheWholeOutput)
{
    WCHAR buffer[32];
    // swprintf takes no size and returns the units written, 7 here, with 42 zero-padded to "0042".
    EXPECT_EQ(swprintf(buffer, u"%s-%04d", u"id", 42), 7);
    EXPECT_EQ(std::u16string(buffer), u"id-0042");
}

TEST(WideFormat, StreamModeWritesBigEndianUnits)
{
    FILE* file = fopen(wyntest::HostPath("/out.bin").c_str(), "w+b");
    ASSERT_NE(file, nullptr);
    // In stream mode each unit goes to the stream as two bytes, high byte first. The four units
    // U+3042, '=', '1' and '2' give 8 bytes, so reading 9 returns 8.
    WidePrintTarget target;
    target.stream = file;
    auto run = [&](const WCHAR* format, ...) {
        va_list args;
        va_start(args, format);
        int n = fmt_wprint(&target, format, kWidePrintStream, args);
        va_end(args);
        return n;
    };
    EXPECT_EQ(run(u"%c=%d", 0x3042, 12), 4);
    rewind(file);
    char bytes[9] = {};
    EXPECT_EQ(fread(bytes, 1, sizeof bytes, file), 8u);
    EXPECT_EQ(std::string(bytes, 8), std::string("\x30\x42\x00=\x00" "1\x00" "2", 8));
    fclose(file);
}

TEST(WideFormat, PrintWcharCountsOnlyWhatItStores)
{
    WCHAR buffer[2];
    // print_wchar takes the running count and returns it updated. With a limit of 2 the third unit
    // is dropped and not counted.
    WidePrintTarget target;
    target.buffer = buffer;
    target.limit = 2;
    int count = 0;
    count = print_wchar(u'a', &target, kWidePrintBuffer, count);
    count = print_wchar(u'b', &target, kWidePrintBuffer, count);
    count = print_wchar(u'c', &target, kWidePrintBuffer, count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(std::u16string(buffer, 2), u"ab");
}

}  // namespace
