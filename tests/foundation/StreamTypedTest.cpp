/*
 * Checks the tagged binary encoding of WYNStream value by value. Each case in a shared table
 * writes one value, gives its exact bytes in big- and little-endian order, and reads it back with
 * a comparison. The tests run that table through memory streams, header files and the compression
 * layer, and they cut its encodings short. They then probe the edge rules the stream keeps: a
 * failed tag check consumes only the tag, string readers always move past the whole stored string,
 * stored counts larger than the data fail, and chunks record their length and are skipped whole.
 * Every reader here is built over bytes a writer produced, so each test writes first.
 */
#include "StreamTestSupport.h"
#include "WYNReadChunk.h"
#include "WYNWriteChunk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using streamtest::Hex;
using streamtest::Written;

namespace {

// One typed value. write stores it, and readBack must read it and find the same value. The two hex
// strings are the expected bytes in each byte order, spaced as Hex prints them.
struct EncodingCase {
    const char* name;
    std::function<bool(WYNStream&)> write;
    std::function<bool(WYNStream&)> readBack;  // reads and compares the value
    const char* bigEndian;
    const char* littleEndian;
};

// Tagged encodings start with a two-byte tag, from 0 for a byte up to 9 for any string, then the
// payload in the chosen order. Strings store a 32-bit count that includes the terminator, so u"Hé"
// stores 3 units, 2 + 4 + 6 = 12 bytes. The block case writes neither tag nor count.
const EncodingCase kCases[] = {
    {"byte", [](WYNStream& s) { return s.WriteByte(0xA5); },
     [](WYNStream& s) { BYTE v = 0; return s.ReadByte(v) && v == 0xA5; },
     "00 00 A5", "00 00 A5"},
    {"short", [](WYNStream& s) { return s.WriteShort(-2); },
     [](WYNStream& s) { int16_t v = 0; return s.ReadShort(v) && v == -2; },
     "00 01 FF FE", "01 00 FE FF"},
    {"int", [](WYNStream& s) { return s.WriteInt(1); },
     [](WYNStream& s) { int32_t v = 0; return s.ReadInt(v) && v == 1; },
     "00 02 00 00 00 01", "02 00 01 00 00 00"},
    {"negative int", [](WYNStream& s) { return s.WriteInt(-0x12345678); },
     [](WYNStream& s) { int32_t v = 0; return s.ReadInt(v) && v == -0x12345678; },
     "00 02 ED CB A9 88", "02 00 88 A9 CB ED"},
    {"float", [](WYNStream& s) { return s.WriteFloat(1.5f); },
     [](WYNStream& s) { float v = 0; return s.ReadFloat(v) && v == 1.5f; },
     "00 03 3F C0 00 00", "03 00 00 00 C0 3F"},
    {"double", [](WYNStream& s) { return s.WriteDouble(-2.25); },
     [](WYNStream& s) { double v = 0; return s.ReadDouble(v) && v == -2.25; },
     "00 04 C0 02 00 00 00 00 00 00", "04 00 00 00 00 00 00 00 02 C0"},
    {"point", [](WYNStream& s) { return s.WritePoint(WYNPoint(1, -1)); },
     [](WYNStream& s) { WYNPoint v; return s.ReadPoint(v) && v == WYNPoint(1, -1); },
     "00 05 00 00 00 01 FF FF FF FF", "05 00 01 00 00 00 FF FF FF FF"},
    {"size", [](WYNStream& s) { return s.WriteSize(WYNSize(0x100, 2)); },
     [](WYNStream& s) { WYNSize v; return s.ReadSize(v) && v == WYNSize(0x100, 2); },
     "00 06 00 00 01 00 00 00 00 02", "06 00 00 01 00 00 02 00 00 00"},
    {"rect", [](WYNStream& s) { return s.WriteRect(WYNRect(1, 2, 3, 4)); },
     [](WYNStream& s) { WYNRect v; return s.ReadRect(v) && v == WYNRect(1, 2, 3, 4); },
     "00 07 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 04",
     "07 00 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00"},
    {"colour", [](WYNStream& s) { return s.WriteColor(CLR(0x30, 0x20, 0x10, 0x99)); },
     [](WYNStream& s) {
         CLR v(0, 0, 0, 0x77);  // the fourth byte is not stored and stays as it was
         return s.ReadColor(v) && v == CLR(0x30, 0x20, 0x10, 0x77);
     },
     "00 08 30 20 10", "08 00 30 20 10"},
    {"string", [](WYNStream& s) { return s.WriteString(u"Hé"); },
     [](WYNStream& s) { std::u16string v; return s.ReadString(v) && v == u"Hé"; },
     "00 09 00 00 00 03 00 48 00 E9 00 00", "09 00 03 00 00 00 48 00 E9 00 00 00"},
    {"string object", [](WYNStream& s) { return s.WriteString(WYNString(u"ab")); },
     [](WYNStream& s) { WYNString v; return s.ReadString(&v) && v == u"ab"; },
     "00 09 00 00 00 03 00 61 00 62 00 00", "09 00 03 00 00 00 61 00 62 00 00 00"},
    {"empty string", [](WYNStream& s) { return s.WriteString(u""); },
     [](WYNStream& s) { std::u16string v = u"x"; return s.ReadString(v) && v.empty(); },
     "00 09 00 00 00 01 00 00", "09 00 01 00 00 00 00 00"},
    {"8-bit string", [](WYNStream& s) { return s.WriteSBCSString("ab"); },
     [](WYNStream& s) { char v[8]; return s.ReadSBCSString(v, 8) && !std::strcmp(v, "ab"); },
     "00 09 00 00 00 03 61 62 00", "09 00 03 00 00 00 61 62 00"},
    {"block", [](WYNStream& s) { return s.WriteWCHARBlok(u"A", 3); },
     [](WYNStream& s) {
         // Prefilled with 9, so the check shows that the unit after 'A' was overwritten by a
         // stored zero.
         WCHAR v[3] = {9, 9, 9};
         return s.ReadWCHARBlok(v, 3) && v[0] == u'A' && v[1] == 0;
     },
     "00 41 00 00 00 00", "41 00 00 00 00 00"},
};

// Every typed value: its exact bytes in both byte orders, and the value read back.
TEST(StreamTyped, EncodesEveryValueInBothByteOrders)
{
    for (const EncodingCase& c : kCases) {
        // Order 1 gives big-endian and 0xFF little-endian bytes, as the expected strings show.
        for (BYTE order : {BYTE(1), BYTE(0xFF)}) {
            SCOPED_TRACE(std::string(c.name) + (order == 1 ? " big-endian" : " little-endian"));
            WYNStream s(eStreamMemoryWrite, nullptr, 0, order);
            ASSERT_TRUE(c.write(s));
            ASSERT_TRUE(s.WriteByte(0x5A));  // a value after it must follow exactly
            std::string bytes = Written(s);
            // The trailing byte is tagged and takes three bytes, so cutting three leaves only the
            // value under test; for "short" that is 00 01 FF FE in big-endian.
            EXPECT_EQ(Hex(bytes.substr(0, bytes.size() - 3)),
                      order == 1 ? c.bigEndian : c.littleEndian);

            // The reader uses the writer's order byte. The marker must come right after the value
            // and be the last thing in the stream, so a reader that consumed too few or too many
            // bytes fails here.
            WYNStream r(eStreamMemoryRead, bytes.data(), int64_t(bytes.size()), order);
            EXPECT_TRUE(c.readBack(r));
            BYTE after = 0;
            EXPECT_TRUE(r.ReadByte(after));
            EXPECT_EQ(after, 0x5A);
            EXPECT_TRUE(r.EndOfFile());
        }
    }
}

// All the values one after the other, through a file stream and through the compression
// layer (over a file and over memory), in both byte orders.
TEST(StreamTyped, EveryValueRoundTripsThroughFilesAndTheCompressionLayer)
{
    // A header file records its byte order, so the reader below passes 0 and must learn the order
    // from the file, as the IsBigEndian check expects of order 0.
    for (BYTE order : {BYTE(0), BYTE(0xFF)}) {
        for (bool compressed : {false, true}) {
            SCOPED_TRACE(std::to_string(order) + (compressed ? " compressed" : ""));
            {
                WYNStream s(eStreamFileWriteHeader, u"\\values.str", order);
                if (compressed) {
                    // The compresser stays on through Close, and the reader adds no decompresser,
                    // so reading this file back must undo the compression by itself.
                    ASSERT_TRUE(s.AddZCompresser(true, -1));
                }
                for (const EncodingCase& c : kCases)
                    ASSERT_TRUE(c.write(s)) << c.name;
                ASSERT_TRUE(s.Close());
            }
            WYNStream r(eStreamFileReadHeader, u"\\values.str", 0);
            EXPECT_EQ(r.IsBigEndian(), order == 0);
            for (const EncodingCase& c : kCases)
                EXPECT_TRUE(c.readBack(r)) << c.name;
            EXPECT_TRUE(r.EndOfFile());

            // Memory streams take 1 where the file took 0, so both passes cover big-endian.
            WYNStream m(eStreamMemoryWrite, nullptr, 0, order ? order : 1);
            if (compressed) {
                ASSERT_TRUE(m.AddZCompresser(false, 1));
            }
            for (const EncodingCase& c : kCases)
                ASSERT_TRUE(c.write(m)) << c.name;
            if (compressed) {
                // Removed before Written so all compressed bytes are in the memory buffer; the
                // reader adds its decompresser before the first value.
                ASSERT_TRUE(m.RemoveZCompresser());
            }
            std::string bytes = Written(m);
            WYNStream mr(eStreamMemoryRead, bytes.data(), int64_t(bytes.size()), order ? order : 1);
            if (compressed) {
                ASSERT_TRUE(mr.AddZDecompresser(1 << 20));
            }
            for (const EncodingCase& c : kCases)
                EXPECT_TRUE(c.readBack(mr)) << c.name;
            EXPECT_TRUE(mr.EndOfFile());
        }
    }
}

// Every prefix of an encoding, from empty to one byte short, must make readBack fail; for "int"
// that means cuts 0 to 5 of its 6 bytes.
TEST(StreamTyped, EveryValueFailsOnATruncatedStream)
{
    for (const EncodingCase& c : kCases) {
        WYNStream s(eStreamMemoryWrite, nullptr, 0, 1);
        ASSERT_TRUE(c.write(s));
        std::string bytes = Written(s);
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            SCOPED_TRACE(std::string(c.name) + " cut at " + std::to_string(cut));
            WYNStream r(eStreamMemoryRead, bytes.data(), int64_t(cut), 1);
            EXPECT_FALSE(c.readBack(r));
        }
    }
}

TEST(StreamTyped, ATagMismatchConsumesOnlyTheTag)
{
    WYNStream s(eStreamMemoryWrite, nullptr, 0, 1);
    ASSERT_TRUE(s.WriteByte(7));
    std::string bytes = Written(s);
    WYNStream r(eStreamMemoryRead, bytes.data(), int64_t(bytes.size()), 1);
    int32_t v = 0;
    // GetNextChunkID only peeks at the tag. The byte's tag is 0, so the int reader rejects it
    // after taking just the 2 tag bytes, leaving the 1-byte payload.
    EXPECT_EQ(r.GetNextChunkID(), WYNStream::kTagByte);
    EXPECT_EQ(r.Tell(), 0);
    EXPECT_FALSE(r.ReadInt(v));
    EXPECT_EQ(r.Tell(), 2);
    EXPECT_EQ(r.GetNextChunkID(), 0xFFFF);  // one byte left: no id
    EXPECT_EQ(r.Tell(), 2);
}

TEST(StreamTyped, StringReadersAlwaysEndPastTheStoredString)
{
    WYNStream s(eStreamMemoryWrite, nullptr, 0, 1);
    ASSERT_TRUE(s.WriteSBCSString("abcdefghi"));  // 10 bytes with the NUL
    ASSERT_TRUE(s.WriteString(u"wxyz"));
    ASSERT_TRUE(s.WriteInt(42));
    std::string bytes = Written(s);
    WYNStream r(eStreamMemoryRead, bytes.data(), int64_t(bytes.size()), 1);

    char small[4];
    EXPECT_TRUE(r.ReadSBCSString(small, sizeof small));
    EXPECT_STREQ(small, "abc");
    // 2 tag bytes, 4 count bytes and 10 stored bytes: the reader skips the six bytes it had no
    // room for.
    EXPECT_EQ(r.Tell(), 16);
    WCHAR units[3];
    // Room for 2 units and a terminator. The rest of the string is skipped, so the int that
    // follows still reads as 42.
    EXPECT_TRUE(r.ReadString(units, 3));
    EXPECT_EQ(std::u16string(units), u"wx");
    int32_t v = 0;
    EXPECT_TRUE(r.ReadInt(v));
    EXPECT_EQ(v, 42);
}

TEST(StreamTyped, ReadingAnEightBitStringAsUTF16ReadsItsUnitsAndMovesOn)
{
    // 6 + 2n bytes after the tag of a 4-byte text: the 4 text bytes and 4 more.
    WYNStream s(eStreamMemoryWrite, nullptr, 0, 1);
    ASSERT_TRUE(s.WriteSBCSString("abc"));
    ASSERT_TRUE(s.WriteInt(0));
    std::string bytes = Written(s);
    WYNStream r(eStreamMemoryRead, bytes.data(), int64_t(bytes.size()), 1);
    std::u16string text;
    EXPECT_TRUE(r.ReadString(text));
    // The count 4 is taken as 4 UTF-16 units, 8 bytes: 61 62 63 00 and the int's 00 02 00 00.
    // These pair up as 6162, 6300, 0002 and a final 0000 that ends the text, and 2 + 4 + 8 gives
    // position 14.
    EXPECT_EQ(text, (std::u16string{char16_t(0x6162), char16_t(0x6300), char16_t(0x0002)}));
    EXPECT_EQ(r.Tell(), 14);
}

TEST(StreamTyped, StoredCountsBeyondTheStreamFailWithoutAllocating)
{
    struct CountCase {
        const char* bytes;
        size_t size;
    };
    // Each holds a single UTF-16 unit after its count, while the counts ask for far more, a
    // negative number, and two units.
    const CountCase cases[] = {
        {"\x00\x09\x7F\xFF\xFF\xFF\x00\x41", 8},  // two billion units
        {"\x00\x09\xFF\xFF\xFF\xFE\x00\x41", 8},  // negative
        {"\x00\x09\x00\x00\x00\x02\x00\x41", 8},  // one unit short
    };
    for (const CountCase& c : cases) {
        WYNStream r(eStreamMemoryRead, c.bytes, int64_t(c.size), 1);
        std::u16string text;
        EXPECT_FALSE(r.ReadString(text));
        WYNStream r8(eStreamMemoryRead, c.bytes, int64_t(c.size), 1);
        char buffer[4];
        if (c.bytes[5] == 0x02)
            continue;  // 2 bytes do remain for an 8-bit string of 2
        // A failed 8-bit read must still leave an empty string in the buffer.
        EXPECT_FALSE(r8.ReadSBCSString(buffer, sizeof buffer));
        EXPECT_STREQ(buffer, "");
    }
}

TEST(StreamTyped, WriteArrayLeavesTheCallersArrayAlone)
{
    for (BYTE order : {BYTE(1), BYTE(0xFF)}) {
        const int32_t original[3] = {0x01020304, -1, 7};
        int32_t values[3];
        std::memcpy(values, original, sizeof values);
        WYNStream s(eStreamMemoryWrite, nullptr, 0, order);
        // WriteArray returns the bytes written, 3 elements of 4 bytes. The little-endian pass
        // stores reversed bytes, yet the source array must come through unchanged.
        ASSERT_EQ(s.WriteArray(values, 3, 4), 12u);
        EXPECT_EQ(std::memcmp(values, original, sizeof values), 0);
        std::string bytes = Written(s);
        // No tag: the array's bytes start the stream.
        EXPECT_EQ(Hex(bytes.substr(0, 4)), order == 1 ? "01 02 03 04" : "04 03 02 01");

        WYNStream r(eStreamMemoryRead, bytes.data(), int64_t(bytes.size()), order);
        int32_t back[4] = {};
        EXPECT_EQ(r.ReadArray(back, 4, 4), 0u);  // more than the stream holds
        // The failed read moved nothing, so this read still starts at the first element.
        EXPECT_EQ(r.ReadArray(back, 3, 4), 12u);
        EXPECT_EQ(std::memcmp(back, original, sizeof original), 0);
    }
}

TEST(StreamTyped, UntaggedTextIsTerminatedWhateverTheCapacity)
{
    WYNStream s(eStreamMemoryWrite, nullptr, 0, 0xFF);
    const WCHAR text[] = u"hello";
    // Six units include the terminator of "hello"; "xy" is written without one.
    ASSERT_EQ(s.WriteArray(text, 6, 2), 12u);
    ASSERT_EQ(s.WriteArray(u"xy", 2, 2), 4u);  // no terminator before the end
    std::string bytes = Written(s);
    WYNStream r(eStreamMemoryRead, bytes.data(), int64_t(bytes.size()), 0xFF);
    WCHAR buffer[4];
    // Capacity 4 keeps "hel" and its terminator, yet the reader goes on to the zero unit, so the
    // next read starts at 'x'.
    EXPECT_TRUE(r.ReadWCHARString(buffer, 4));
    EXPECT_EQ(std::u16string(buffer), u"hel");
    EXPECT_FALSE(r.ReadWCHARString(buffer, 4));  // runs out before a zero unit
    // Even the failing read leaves a terminated buffer.
    EXPECT_EQ(std::u16string(buffer), u"x");
}

TEST(StreamTyped, ChunksRecordTheirLengthAndAreSkippedWholeOrNot)
{
    for (BYTE order : {BYTE(1), BYTE(0xFF)}) {
        WYNStream s(eStreamMemoryWrite, nullptr, 0, order);
        {
            WYNWriteChunk chunk(s, 12);
            ASSERT_TRUE(s.WriteInt(5));
            ASSERT_TRUE(s.WriteSBCSString("body"));
            EXPECT_TRUE(chunk.End());
        }
        ASSERT_TRUE(s.WriteInt(99));
        ASSERT_TRUE(s.WriteSBCSString("tail"));
        ASSERT_TRUE(s.WriteString(u"tail"));
        ASSERT_TRUE(s.WriteByte(1));
        std::string bytes = Written(s);
        // The length counts the 6-byte head: 6 + 6 for the int + 11 for "body" (2 + 4 + 5) = 23,
        // 0x17.
        EXPECT_EQ(Hex(bytes.substr(0, 6)), order == 1 ? "00 0C 00 00 00 17" : "0C 00 17 00 00 00");

        WYNStream r(eStreamMemoryRead, bytes.data(), int64_t(bytes.size()), order);
        {
            WYNReadChunk chunk(r);  // body not read
            EXPECT_TRUE(chunk.IsValid());
            EXPECT_EQ(chunk.GetID(), 12);
            EXPECT_EQ(chunk.GetLength(), 23);
        }
        // A plain typed value also reads as a chunk whose length is its whole encoding. The int is
        // 6. The 8-bit "tail" is 2 + 4 + 5 = 11 once eightBit says its count is bytes. The UTF-16
        // "tail" is 2 + 4 + 10 = 16, and the byte is 3.
        const struct {
            bool eightBit;
            int32_t length;
        } values[] = {{false, 6}, {true, 11}, {false, 16}, {false, 3}};
        for (auto v : values) {
            // Each chunk is skipped when destroyed, so the four together reach the end of the
            // stream.
            WYNReadChunk chunk(r, v.eightBit);
            EXPECT_TRUE(chunk.IsValid());
            EXPECT_EQ(chunk.GetLength(), v.length);
        }
        EXPECT_TRUE(r.EndOfFile());
    }
}

TEST(StreamTyped, ADamagedChunkHeadEndsTheStream)
{
    struct ChunkCase {
        const char* name;
        std::string bytes;
    };
    // Each head is cut short, gives a length below the 6-byte head or beyond the 10 bytes held, or
    // is a string whose 9 units would need 24 bytes.
    const ChunkCase cases[] = {
        {"one byte", std::string("\x00", 1)},
        {"short length", std::string("\x00\x0C\x00\x00", 4)},
        {"zero length", std::string("\x00\x0C\x00\x00\x00\x00rest", 10)},
        {"negative length", std::string("\x00\x0C\xFF\xFF\xFF\xF0rest", 10)},
        {"past the end", std::string("\x00\x0C\x00\x00\x00\x20rest", 10)},
        {"string past the end", std::string("\x00\x09\x00\x00\x00\x09rest", 10)},
    };
    for (const ChunkCase& c : cases) {
        SCOPED_TRACE(c.name);
        WYNStream r(eStreamMemoryRead, c.bytes.data(), int64_t(c.bytes.size()), 1);
        {
            WYNReadChunk chunk(r);
            EXPECT_FALSE(chunk.IsValid());
        }
        // A damaged head leaves the stream at its end, so nothing after it is read.
        EXPECT_TRUE(r.EndOfFile());
    }
}

}  // namespace
