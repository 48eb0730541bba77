/*
 * Tests memory-backed WYNStream. Reads stop at the given length, seeks outside the data are
 * handled, and the write buffer grows in steps. The stream switches between read and write modes
 * with MakeMemoryRead and MakeMemoryWrite. Writing after reading caller memory must leave that
 * memory alone, and assignment must copy the written bytes and the byte order.
 */
#include "StreamTestSupport.h"
#include "WYNStreamMemoryBuf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(StreamMemory, ReadStopsAtTheGivenLength)
{
    // Only the first 4 bytes belong to the stream; the rest must never be read.
    const char memory[] = "abcdXXXX";
    WYNStream s(eStreamMemoryRead, memory, 4, 1);
    char buffer[8] = {};
    EXPECT_EQ(s.Read(buffer, 3), 3u);
    EXPECT_FALSE(s.EndOfFile());
    EXPECT_EQ(s.Read(buffer + 3, 5), 1u);
    EXPECT_STREQ(buffer, "abcd");
    EXPECT_TRUE(s.EndOfFile());
    EXPECT_EQ(s.Read(buffer, 1), 0u);

    // A seek past the end is accepted, and a read there delivers nothing.
    s.Seek(100, eSeekBegin);
    EXPECT_EQ(s.Read(buffer, 1), 0u);
    s.Seek(-200, eSeekCurrent);  // refused: stays where it is
    EXPECT_EQ(s.Tell(), 100);
    // One before the end of the 4 bytes is position 3, so the read delivers only 'd'.
    s.Seek(-1, eSeekEnd);
    EXPECT_EQ(s.Read(buffer, 8), 1u);
    EXPECT_EQ(buffer[0], 'd');
}

TEST(StreamMemory, WriteGrowsInStepsAndKeepsEveryByte)
{
    WYNStream s(eStreamMemoryWrite, nullptr, 0, 1);
    auto* memory = static_cast<WYNStreamMemoryBuf*>(s.GetBuffer());
    ASSERT_EQ(s.Write("x", 1), 1u);
    // The first write must reserve 2097152 bytes (2 MiB).
    EXPECT_EQ(memory->GetCapacity(), 2097152);
    s.Seek(0, eSeekBegin);

    std::vector<uint8_t> data(3000000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7);
    ASSERT_EQ(s.Write(data.data(), data.size()), data.size());
    // 3000000 bytes exceed 2 MiB, so the capacity must grow to 4194304 (4 MiB).
    EXPECT_EQ(memory->GetCapacity(), 4194304);

    // The data was written from position 0 over the single 'x', so the content is exactly 3000000
    // bytes.
    ASSERT_EQ(s.MakeMemoryRead(), int64_t(data.size()));
    EXPECT_EQ(std::memcmp(s.GetReadMemoryPtr(), data.data(), data.size()), 0);
}

TEST(StreamMemory, MakeMemoryReadReadsBackWhatWasWritten)
{
    WYNStream s(eStreamMemoryWrite, nullptr, 0, 1);
    ASSERT_EQ(s.Write("0123456789", 10), 10u);
    ASSERT_EQ(s.MakeMemoryRead(), 10);
    EXPECT_EQ(s.GetType(), eStreamMemoryRead);
    char buffer[20];
    EXPECT_EQ(s.Read(buffer, 20), 10u);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    EXPECT_EQ(s.Write("x", 1), 0u);  // a read buffer does not write

    // After switching back to write mode, only "ab" must count as written.
    EXPECT_TRUE(s.MakeMemoryWrite());
    EXPECT_EQ(s.Write("ab", 2), 2u);
    EXPECT_EQ(streamtest::Written(s), "ab");
}

TEST(StreamMemory, SeekPastTheEndThenWriteFillsTheGapWithZeros)
{
    WYNStream s(eStreamMemoryWrite, nullptr, 0, 1);
    ASSERT_EQ(s.Write("ab", 2), 2u);
    // Position 6 lies four bytes past the 2 written, so bytes 2 to 5 must read as zero.
    s.Seek(6, eSeekBegin);
    ASSERT_EQ(s.Write("z", 1), 1u);
    EXPECT_EQ(streamtest::Written(s), std::string("ab\0\0\0\0z", 7));
}

TEST(StreamMemory, WritingAfterReadingCallerMemoryNeverTouchesIt)
{
    char memory[] = "keep";
    WYNStream s(eStreamMemoryRead, memory, 4, 1);
    ASSERT_TRUE(s.MakeMemoryWrite());
    ASSERT_EQ(s.Write("XY", 2), 2u);
    EXPECT_STREQ(memory, "keep");
    EXPECT_EQ(streamtest::Written(s), "XY");
}

TEST(StreamMemory, AssignmentCopiesTheBytes)
{
    WYNStream a(eStreamMemoryWrite, nullptr, 0, 0xFF);
    ASSERT_TRUE(a.WriteInt(7));
    WYNStream b;
    b = a;
    EXPECT_FALSE(b.IsBigEndian());
    // b must still hold the bytes and little-endian order after a's block is deleted, so the
    // assignment copied them.
    a.DeleteMemoryWriteBlock();
    EXPECT_EQ(streamtest::Hex(streamtest::Written(b)), "02 00 07 00 00 00");
}

}  // namespace
