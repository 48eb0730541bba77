/*
 * Tests file-backed WYNStream. Covered are the header byte written in each byte order, fixture
 * files read as header or plain types, missing and overlong paths, and file time and name queries.
 * Records round-trip with and without compression, and the append type is checked too. The block
 * cache's write-back, least-recently-used eviction and zero-filled gaps are tested, as is
 * EmptyFile. Streams open a backslash-prefixed UTF-16 path, while the helpers read and write the
 * same file through the slash path, which exposes what actually reached disk.
 */
#include "StreamTestSupport.h"
#include "TestRoot.h"
#include "WYNStreamFileBuf.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <sstream>

using streamtest::Hex;

namespace {

// Reads a whole fixture as binary; if the file cannot be opened, streaming the failed rdbuf leaves
// the result empty.
std::string Fixture(const std::string& name)
{
    std::ifstream in(wyntest::FixturePath("streams/" + name), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// kPath and kMacPath name the same file: the first for WYNStream, the second for the direct file
// helpers.
const WCHAR kPath[] = u"\\data.str";
const char kMacPath[] = "/data.str";

TEST(StreamFile, WritesTheHeaderByteInEitherByteOrder)
{
    const struct {
        BYTE order;
        const char* fixture;
    } cases[] = {{0, "int-be.bin"}, {1, "int-be.bin"}, {0xFF, "int-le.bin"}};
    for (auto c : cases) {
        {
            WYNStream s(eStreamFileWriteHeader, kPath, c.order);
            ASSERT_TRUE(s.FileExists());
            ASSERT_TRUE(s.WriteInt(1));
            // Close must push the cached bytes to disk before ReadFile compares them with the
            // fixture.
            ASSERT_TRUE(s.Close());
        }
        EXPECT_EQ(Hex(wyntest::ReadFile(kMacPath)), Hex(Fixture(c.fixture))) << int(c.order);
    }
}

// Header files opened for reading as type 2 (layers open) and type 6 (plain files only).
TEST(StreamFile, ReadsHeaderFixtures)
{
    const struct {
        const char* fixture;
        EStreamType type;
        bool bigEndian;
        bool readsInt;     // an int 1 follows the header
        int firstRawByte;  // else: the first byte a raw read delivers, -1 none
    } cases[] = {
        {"int-be.bin", eStreamFileReadHeader, true, true, -1},
        {"int-le.bin", eStreamFileReadHeader, false, true, -1},
        {"int-le.bin", eStreamFileReadPlain, false, true, -1},
        {"compressed-empty.bin", eStreamFileReadHeader, true, false, -1},
        {"compressed-empty.bin", eStreamFileReadPlain, true, false, -1},
        {"compressed-damaged.bin", eStreamFileReadHeader, true, false, -1},
        {"no-header.bin", eStreamFileReadHeader, false, false, 'A'},
    };
    for (auto c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " as type " + std::to_string(c.type));
        wyntest::WriteFile(kMacPath, Fixture(c.fixture));
        // The order argument is 0; the byte order comes from the file's header byte, which
        // IsBigEndian then reports.
        WYNStream s(c.type, kPath, 0);
        EXPECT_TRUE(s.FileExists());
        EXPECT_EQ(s.IsBigEndian(), c.bigEndian);
        if (c.readsInt) {
            int32_t v = 0;
            EXPECT_TRUE(s.ReadInt(v));
            EXPECT_EQ(v, 1);
        } else if (c.firstRawByte >= 0) {
            BYTE b = 0;
            EXPECT_EQ(s.Read(&b, 1), 1u);
            EXPECT_EQ(b, c.firstRawByte);
        }
        // After the expected content, one more read must return nothing and set the end-of-file
        // flag.
        BYTE rest;
        EXPECT_EQ(s.Read(&rest, 1), 0u);
        EXPECT_TRUE(s.EndOfFile());
    }
}

TEST(StreamFile, AMissingFileReadsNothing)
{
    for (EStreamType type : {eStreamFileReadHeader, eStreamFileRead}) {
        WYNStream s(type, u"\\missing.str", 0);
        EXPECT_FALSE(s.FileExists());
        BYTE b;
        EXPECT_EQ(s.Read(&b, 1), 0u);
        EXPECT_TRUE(s.EndOfFile());
        EXPECT_EQ(s.GetFileSize(), 0);
    }
    EXPECT_FALSE(TestFileExists(u"\\missing.str"));
    // The path is 301 UTF-16 units long; opening it for writing must fail rather than create a
    // file.
    std::u16string overlong = u"\\" + std::u16string(300, u'a');
    WYNStream tooLong(eStreamFileWrite, overlong.c_str(), 0);
    EXPECT_FALSE(tooLong.FileExists());
    wyntest::WriteFile("/there", "x");
    EXPECT_TRUE(TestFileExists(u"\\there"));
    // The text after the newline must be ignored, so the name matches the file written above.
    EXPECT_TRUE(TestStrippedFileExists(u"\\there\nsecond line"));
}

TEST(StreamFile, FileQueriesOfAnOpenFile)
{
    WYNStream s(eStreamFileWrite, kPath, 0);
    ASSERT_TRUE(s.Close());
    // time() counts in seconds, and the tolerance of 5 s covers the time between the open and this
    // check.
    const int64_t now = int64_t(time(nullptr));
    EXPECT_NEAR(double(s.GetFileLastWriteTime()), double(now), 5.0);
    EXPECT_NEAR(double(s.GetFileCreationTime()), double(now), 5.0);
    WCHAR name[32];
    s.GetFileName(name, 32);
    EXPECT_EQ(std::u16string(name), kPath);
    // The array is prefilled with '?' so an untouched last element shows that no terminator was
    // written.
    WCHAR cut[4] = {u'?', u'?', u'?', u'?'};
    s.GetFileName(cut, 3);  // no room for a terminator: none is added
    EXPECT_EQ(std::u16string(cut, 4), u"\\da?");

    WYNStream missing(eStreamFileRead, u"\\missing.str", 0);
    // A missing file must report a last write time of 0, and a memory stream must report size 0
    // and no file.
    EXPECT_EQ(missing.GetFileLastWriteTime(), 0);
    WYNStream memory(eStreamMemoryWrite, nullptr, 0, 1);
    EXPECT_EQ(memory.GetFileSize(), 0);
    EXPECT_FALSE(memory.FileExists());
}

TEST(StreamFile, RoundTripsRecordsInBothByteOrdersWithAndWithoutCompression)
{
    for (BYTE order : {BYTE(0), BYTE(0xFF)}) {
        for (bool whole : {false, true}) {
            for (bool section : {false, true}) {
                SCOPED_TRACE(std::to_string(order) + (whole ? " compressed" : "") +
                             (section ? " with section" : ""));
                {
                    WYNStream s(eStreamFileWriteHeader, kPath, order);
                    if (whole) {
                        ASSERT_TRUE(s.AddZCompresser(true, -1));
                    }
                    ASSERT_TRUE(streamtest::WriteRecords(s, section));
                    ASSERT_TRUE(s.Close());
                }
                std::string bytes = wyntest::ReadFile(kMacPath);
                // The first byte marks byte order and whole-file compression: order 0 gives 0x01
                // plain or 0x03 compressed, and 0xFF gives 0xFF or 0xFD. For example, order 0xFF
                // with whole true expects 0xFD.
                const BYTE expected = whole ? (order ? 0xFD : 0x03) : (order ? 0xFF : 0x01);
                ASSERT_FALSE(bytes.empty());
                EXPECT_EQ(BYTE(bytes[0]), expected);

                // Order 0 on read: the byte order must come from the header, so big-endian exactly
                // when the file was written with order 0.
                WYNStream r(eStreamFileReadHeader, kPath, 0);
                EXPECT_EQ(r.IsBigEndian(), order == 0);
                EXPECT_TRUE(streamtest::ReadRecords(r, section));
                r.Seek(1, eSeekBegin);  // the first value lies at offset 1 either way
                int32_t v = 0;
                EXPECT_TRUE(r.ReadInt(v));
                EXPECT_EQ(v, 123456);
            }
        }
    }
}

TEST(StreamFile, AppendTypeWritesOneHeaderByte)
{
    {
        // The file does not exist yet, and although 0xFF is given, the stream must report
        // big-endian.
        WYNStream s(eStreamFileAppendHeader, kPath, 0xFF);
        EXPECT_TRUE(s.IsBigEndian());
        ASSERT_TRUE(s.WriteInt(1));
    }
    {
        WYNStream s(eStreamFileAppendHeader, kPath, 0xFF);
        // Reopening must position at the end of the 7 bytes already there and write no second
        // header byte.
        EXPECT_EQ(s.Tell(), 7);
        ASSERT_TRUE(s.WriteByte(2));
    }
    EXPECT_EQ(Hex(wyntest::ReadFile(kMacPath)), "01 00 02 00 00 00 01 00 00 02");

    // An existing little-endian file stays little-endian.
    wyntest::WriteFile(kMacPath, Fixture("int-le.bin"));
    // Order 1 is requested, but the existing little-endian header must decide the byte order.
    WYNStream s(eStreamFileAppendHeader, kPath, 1);
    EXPECT_FALSE(s.IsBigEndian());
}

TEST(StreamFile, CachedBytesCountBeforeTheyReachTheFile)
{
    WYNStream s(eStreamFileWriteHeader, kPath, 0);
    ASSERT_EQ(s.Write("abc", 3), 3u);
    // Size 4 counts the header byte plus "abc" still held in the cache, while the file on disk is
    // still empty.
    EXPECT_EQ(s.GetFileSize(), 4);
    EXPECT_EQ(wyntest::ReadFile(kMacPath), "");
    // CloseFile must write the cached bytes and leave the stream without an open file.
    ASSERT_TRUE(s.CloseFile());
    EXPECT_EQ(wyntest::ReadFile(kMacPath), "\x01" "abc");
    EXPECT_FALSE(s.FileExists());
}

TEST(StreamFile, EndOfFileFlagStopsReadsUntilASeekMovesBack)
{
    wyntest::WriteFile(kMacPath, "0123456789");
    WYNStream s(eStreamFileRead, kPath, 0);
    char buffer[16] = {};
    EXPECT_EQ(s.Read(buffer, 16), 10u);
    EXPECT_TRUE(s.EndOfFile());
    EXPECT_EQ(s.Read(buffer, 1), 0u);
    // Seeking back must clear the end-of-file flag, so reads deliver again.
    s.Seek(0, eSeekBegin);
    EXPECT_FALSE(s.EndOfFile());
    EXPECT_EQ(s.Read(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    // End minus 2 is position 8 of 10, so a 4-byte read gets only the last two bytes.
    s.Seek(-2, eSeekEnd);
    EXPECT_EQ(s.Read(buffer, 4), 2u);
    EXPECT_EQ(std::string(buffer, 2), "89");
}

// Eleven blocks on disk; the file changes under the cache after ten were loaded, so a
// block read afterwards shows whether it was still cached (old byte) or loaded again.
TEST(StreamFile, CacheEvictsTheLeastRecentlyTouchedBlock)
{
    const int64_t block = WYNStreamFileBuf::kBlockSize;
    const struct {
        const char* name;
        int touchAgain;    // block read again before the eleventh, -1 none
        int evicted;       // block that must have left the cache
        int kept;          // block that must still be cached
    } cases[] = {
        {"all loaded once: the lowest slot goes", -1, 0, 1},
        {"block 0 touched again: block 1 goes", 0, 1, 0},
        {"block 5 touched again: block 0 goes", 5, 0, 5},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        wyntest::WriteFile(kMacPath, std::string(size_t(11 * block), 'o'));
        WYNStream s(eStreamFileRead, kPath, 0);
        char b;
        // Loads blocks 0 to 9 in order while the file holds 'o'; the eleventh load below needs an
        // eviction.
        for (int i = 0; i < 10; ++i) {
            s.Seek(i * block, eSeekBegin);
            ASSERT_EQ(s.Read(&b, 1), 1u);
        }
        // The file is replaced with 'n' bytes, so a block loaded from now on reads 'n' while a
        // still-cached block keeps 'o'.
        wyntest::WriteFile(kMacPath, std::string(size_t(11 * block), 'n'));
        // Touching a block again makes it the most recent; in the second case block 1 becomes the
        // oldest and is the one evicted.
        if (c.touchAgain >= 0) {
            s.Seek(c.touchAgain * block, eSeekBegin);
            ASSERT_EQ(s.Read(&b, 1), 1u);
        }
        s.Seek(10 * block, eSeekBegin);
        ASSERT_EQ(s.Read(&b, 1), 1u);
        EXPECT_EQ(b, 'n');
        // Offset +1 stays inside the block, reading a byte other than the one read before.
        s.Seek(c.kept * block + 1, eSeekBegin);
        ASSERT_EQ(s.Read(&b, 1), 1u);
        EXPECT_EQ(b, 'o');
        s.Seek(c.evicted * block + 1, eSeekBegin);
        ASSERT_EQ(s.Read(&b, 1), 1u);
        EXPECT_EQ(b, 'n');
    }
}

TEST(StreamFile, DirtyVictimIsWrittenBackAndGapsGrowTheFile)
{
    const int64_t block = WYNStreamFileBuf::kBlockSize;
    WYNStream s(eStreamFileReadWrite, kPath, 0);
    // Blocks 0, 2, ..., 20: the eleventh write evicts block 0, the only one on disk then.
    for (int i = 0; i <= 10; ++i) {
        // Block i*2 gets an 'x' at offset 5; for i = 10 this is 20*block + 5.
        s.Seek(2 * i * block + 5, eSeekBegin);
        ASSERT_EQ(s.Write("x", 1), 1u);
    }
    // Only the evicted block 0 has been written back so far: five zero bytes and the 'x'.
    EXPECT_EQ(wyntest::ReadFile(kMacPath), std::string(5, '\0') + "x");
    ASSERT_TRUE(s.Close());

    // The last 'x' lies at 20*block + 5, so the file spans 20*block + 6 bytes, with every
    // unwritten byte zero.
    std::string expected(size_t(20 * block + 6), '\0');
    for (int i = 0; i <= 10; ++i)
        expected[size_t(2 * i * block + 5)] = 'x';
    EXPECT_TRUE(wyntest::ReadFile(kMacPath) == expected);
}

TEST(StreamFile, RewritingAnEvictedBlockKeepsTheBytesAroundTheChange)
{
    std::string data(size_t(12 * WYNStreamFileBuf::kBlockSize), '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char('a' + i % 26);
    WYNStream s(eStreamFileWrite, kPath, 0);
    ASSERT_EQ(s.Write(data.data(), data.size()), data.size());  // block 0 is evicted
    // Block 0 is no longer cached, so this write must reload it from disk and keep the 25 other
    // letters around offset 10.
    s.Seek(10, eSeekBegin);
    ASSERT_EQ(s.Write("Z", 1), 1u);
    ASSERT_TRUE(s.Close());
    data[10] = 'Z';
    EXPECT_TRUE(wyntest::ReadFile(kMacPath) == data);
}

TEST(StreamFile, EmptyFileTruncatesAndKeepsThePosition)
{
    WYNStream s(eStreamFileReadWrite, kPath, 0);
    ASSERT_EQ(s.Write("abcdef", 6), 6u);
    // EmptyFile must truncate the file to 0 bytes without moving the position, which stays at 6.
    ASSERT_TRUE(s.EmptyFile());
    EXPECT_EQ(s.GetFileSize(), 0);
    EXPECT_EQ(s.Tell(), 6);
    ASSERT_TRUE(s.Close());
    EXPECT_EQ(wyntest::ReadFile(kMacPath), "");
    EXPECT_TRUE(s.DeleteFile());
    EXPECT_FALSE(TestFileExists(kPath));
}

}  // namespace
