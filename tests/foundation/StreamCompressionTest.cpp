/*
 * Tests the compression layer of WYNStream and its checks against damaged input. A writer splits
 * one zlib stream into length-prefixed chunks, and a reader inflates them back under an output
 * limit. The stream's own AddZCompresser/RemoveZCompresser layer is exercised, and the read
 * adapter must find a compressed layer from the header byte. The helpers build reproducible
 * incompressible bytes and split written output into chunk sizes plus joined zlib bytes. Those
 * bytes are then inflated with zlib's one-shot uncompress, so the writer is checked without
 * relying on WYNCompressedReader.
 */
#include "StreamTestSupport.h"
#include "WYNCompressedReader.h"
#include "WYNCompressedWriter.h"
#include "WYNStreamMemoryBuf.h"
#include "WYNStreamReadAdapter.h"
#include "WYNStreamZAdapter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

using streamtest::Hex;
using streamtest::Written;

namespace {

// A fixed seed gives the same bytes on every run, so failures reproduce; each byte keeps the low 8
// bits of one 32-bit draw.
std::vector<uint8_t> Noise(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = uint8_t(gen());
    return v;
}

// The chunks of a framed zlib stream: their sizes, and their bytes joined.
struct Framing {
    std::vector<int32_t> sizes;
    std::string zlib;
};

// Reads 32-bit chunk counts in the chosen byte order, starting at `from`, until ReadInt fails at
// the end of the bytes, and appends each chunk's bytes. A short chunk is reported as a test
// failure, but its zero-filled remainder is still appended. Passing true maps to order byte 1 and
// false to 0xFF, the same order bytes the tests give WYNStream.
Framing ReadFraming(const std::string& bytes, size_t from, bool bigEndian)
{
    Framing f;
    WYNStream r(eStreamMemoryRead, bytes.data() + from, int64_t(bytes.size() - from),
                bigEndian ? 1 : 0xFF);
    int32_t n;
    while (r.ReadInt(n)) {
        f.sizes.push_back(n);
        std::string chunk(size_t(n), '\0');
        EXPECT_EQ(r.Read(chunk.data(), chunk.size()), chunk.size());
        f.zlib += chunk;
    }
    return f;
}

std::string Uncompress(const std::string& zlib, size_t expected)
{
    // One spare byte of room means output longer than `expected` still gets written and shows up
    // as a size mismatch, instead of fitting exactly.
    std::string out(expected + 1, '\0');
    uLongf size = uLongf(out.size());
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                         reinterpret_cast<const Bytef*>(zlib.data()), uLong(zlib.size())),
              Z_OK);
    // uncompress stores the real inflated length in size, so the string is trimmed to what was
    // produced.
    out.resize(size);
    return out;
}

TEST(StreamCompression, WriterFramesOneZlibStreamInBoundedChunks)
{
    std::vector<uint8_t> data = Noise(100000, 1);  // incompressible: many chunks
    WYNStream s(eStreamMemoryWrite, nullptr, 0, 1);
    {
        WYNCompressedWriter writer(s, 6);
        // Writes in 777-byte pieces, so chunk boundaries cannot line up with the write calls.
        for (size_t i = 0; i < data.size(); i += 777)
            ASSERT_EQ(writer.Write(&data[i], std::min<size_t>(777, data.size() - i)),
                      std::min<size_t>(777, data.size() - i));
        EXPECT_TRUE(writer.Finish());
    }
    Framing f = ReadFraming(Written(s), 0, true);
    // 100000 random bytes in chunks of at most 16384 need at least seven chunks, so this only
    // checks that the writer really splits.
    ASSERT_GT(f.sizes.size(), 2u);
    // Every chunk except the last must be over 8192 and at most 16384 bytes; the last may be short
    // because it holds whatever Finish flushed.
    for (size_t i = 0; i + 1 < f.sizes.size(); ++i) {
        EXPECT_GT(f.sizes[i], 8192);
        EXPECT_LE(f.sizes[i], 16384);
    }
    // uncompress accepts a single zlib stream, so a match proves the joined chunks form one stream
    // rather than one stream per chunk.
    EXPECT_EQ(Uncompress(f.zlib, data.size()), std::string(data.begin(), data.end()));
}

TEST(StreamCompression, ReaderInflatesWhatTheWriterFramed)
{
    // Order 1 frames big-endian counts and 0xFF little-endian ones; both must round-trip.
    for (BYTE order : {BYTE(1), BYTE(0xFF)}) {
        std::vector<uint8_t> data = Noise(50000, 2);
        data.resize(200000, 'z');  // highly compressible tail: output outruns input
        WYNStream s(eStreamMemoryWrite, nullptr, 0, order);
        {
            WYNCompressedWriter writer(s, 9);
            ASSERT_EQ(writer.Write(data.data(), data.size()), data.size());
        }
        ASSERT_TRUE(s.WriteInt(77));  // whatever follows the layer stays readable
        std::string bytes = Written(s);

        WYNStream r(eStreamMemoryRead, bytes.data(), int64_t(bytes.size()), order);
        WYNStream out(eStreamMemoryWrite, nullptr, 0, 1);
        WYNCompressedReader reader(r);
        // The limit equals the exact size, and r must be left just past the layer so that the int
        // 77 written afterwards reads next.
        ASSERT_TRUE(reader.Read(out, int64_t(data.size())));
        EXPECT_EQ(Written(out), std::string(data.begin(), data.end()));
        int32_t after = 0;
        EXPECT_TRUE(r.ReadInt(after));
        EXPECT_EQ(after, 77);
    }
}

TEST(StreamCompression, ReaderRefusesDamagedFraming)
{
    WYNStream good(eStreamMemoryWrite, nullptr, 0, 1);
    {
        WYNCompressedWriter writer(good, -1);
        std::vector<uint8_t> data = Noise(30000, 3);
        writer.Write(data.data(), data.size());
    }
    const std::string bytes = Written(good);

    struct DamageCase {
        const char* name;
        std::string bytes;
        int64_t maxOut;
    };
    std::string bigCount = bytes;
    // 0x00 0x00 0x4E 0x20 read big-endian is 20000, above the 16384 bytes the first test allows a
    // chunk.
    bigCount[2] = 0x00, bigCount[3] = 0x00, bigCount[4] = 0x4E, bigCount[5] = 0x20;  // 20,000
    std::string badData = bytes;
    badData[8] ^= 0x55;
    // Every case must make Read return false; the last keeps valid bytes but allows one byte less
    // than the 30000 they inflate to.
    const DamageCase cases[] = {
        {"empty", "", 1 << 20},
        {"cut before the end of the zlib stream", bytes.substr(0, bytes.size() - 10), 1 << 20},
        {"chunk count of 20,000", bigCount, 1 << 20},
        {"damaged deflate data", badData, 1 << 20},
        {"more output than expected", bytes, 29999},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        WYNStream r(eStreamMemoryRead, c.bytes.data(), int64_t(c.bytes.size()), 1);
        WYNStream out(eStreamMemoryWrite, nullptr, 0, 1);
        WYNCompressedReader reader(r);
        EXPECT_FALSE(reader.Read(out, c.maxOut));
    }
}

TEST(StreamCompression, LayerOverAMemoryStreamRoundTrips)
{
    for (BYTE order : {BYTE(1), BYTE(0xFF)}) {
        WYNStream s(eStreamMemoryWrite, nullptr, 0, order);
        ASSERT_TRUE(s.WriteInt(1));
        ASSERT_TRUE(s.AddZCompresser(false, 12));  // level 12 compresses as 9
        // Adding the compressor must mark the stream's buffer as compressed.
        ASSERT_TRUE(s.GetBuffer()->IsCompressed());
        for (int i = 0; i < 5000; ++i)
            ASSERT_TRUE(s.WriteInt(i));
        ASSERT_TRUE(s.WriteString(u"inside"));
        // Removing the layer ends the compressed section, so "after" is written outside it and
        // read only after RemoveZDecompresser.
        ASSERT_TRUE(s.RemoveZCompresser());
        ASSERT_TRUE(s.WriteString(u"after"));
        std::string bytes = Written(s);
        EXPECT_LT(bytes.size(), 5000u * 6);

        WYNStream r(eStreamMemoryRead, bytes.data(), int64_t(bytes.size()), order);
        int32_t v = 0;
        ASSERT_TRUE(r.ReadInt(v));
        ASSERT_TRUE(r.AddZDecompresser(1 << 20));
        for (int i = 0; i < 5000; ++i) {
            ASSERT_TRUE(r.ReadInt(v));
            ASSERT_EQ(v, i);
        }
        std::u16string text;
        EXPECT_TRUE(r.ReadString(text));
        EXPECT_EQ(text, u"inside");
        // Inside the layer, end of file is reached once the compressed content is used up, even
        // though "after" still follows in the underlying bytes.
        EXPECT_TRUE(r.EndOfFile());
        ASSERT_TRUE(r.RemoveZDecompresser());
        EXPECT_TRUE(r.ReadString(text));
        EXPECT_EQ(text, u"after");
    }
}

TEST(StreamCompression, ASectionWithNothingWrittenLeavesNoBytes)
{
    WYNStream s(eStreamMemoryWrite, nullptr, 0, 1);
    ASSERT_TRUE(s.WriteByte(1));
    ASSERT_TRUE(s.AddZCompresser(false, -1));
    ASSERT_TRUE(s.RemoveZCompresser());
    // A layer added and removed with nothing written in between must leave only the bytes that
    // came before it.
    EXPECT_EQ(Hex(Written(s)), "00 00 01");
}

TEST(StreamCompression, LevelsAboveNineCompressAsNine)
{
    std::vector<uint8_t> data = Noise(20000, 4);
    data.resize(60000, 'q');
    std::string out[2];
    const int levels[] = {9, 12};
    for (int i = 0; i < 2; ++i) {
        WYNStream s(eStreamMemoryWrite, nullptr, 0, 1);
        ASSERT_TRUE(s.AddZCompresser(false, levels[i]));
        s.Write(data.data(), data.size());
        ASSERT_TRUE(s.RemoveZCompresser());
        out[i] = Written(s);
    }
    // The same data at levels 9 and 12 must produce byte-identical output.
    EXPECT_EQ(out[0], out[1]);
}

// A memory stream that begins with the header bytes of a compressed little-endian layer,
// as a file would.
TEST(StreamCompression, HeaderLayerIsDetectedByTheReadAdapter)
{
    WYNStream s(eStreamMemoryWrite, nullptr, 0, 0xFF);
    ASSERT_EQ(s.Write("\xFF", 1), 1u);  // the header byte a stream writes when it opens
    ASSERT_TRUE(s.AddZCompresser(true, -1));
    ASSERT_TRUE(s.WriteInt(0x01020304));
    ASSERT_TRUE(s.RemoveZCompresser());
    std::string bytes = Written(s);
    // Adding a layer with true must turn the leading 0xFF byte into 0xFD.
    EXPECT_EQ(uint8_t(bytes[0]), 0xFD);

    bool bigEndian = true;
    auto* memory = new WYNStreamMemoryBuf(eStreamMemoryRead, bytes.data(), int64_t(bytes.size()));
    WYNStreamReadAdapter adapter(memory, &bigEndian);
    ASSERT_TRUE(adapter.IsOK());
    // bigEndian starts true, and the adapter must clear it from the header byte of the
    // little-endian layer.
    EXPECT_FALSE(bigEndian);
    EXPECT_TRUE(adapter.IsCompressed());
    EXPECT_EQ(adapter.Tell(), 1);  // just past the plain byte of the content
    // The view reads through the adapter in the byte order the adapter detected.
    WYNStream::View view(&adapter, bigEndian);
    int32_t v = 0;
    EXPECT_TRUE(view.ReadInt(v));
    EXPECT_EQ(v, 0x01020304);
}

}  // namespace
