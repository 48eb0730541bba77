/*
 * Tests macsim's PNG reading and writing. Pixels written from a 32-bit GWorld come back as packed
 * 8-bit ARGB, four bytes a pixel, row after row. Files assembled by hand, with their own CRC-32
 * and Adler-32, bring in 16-bit grey and grey with alpha. Damaged or oversized files must be
 * refused with a message, leaving width zero and no pixels, and a failed write must leave no file.
 */
#include "PngFile.h"

#include "TestRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace {

void WriteBytes(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps the zero, CR and LF bytes exactly as given.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string BigEndian(UInt32 v)
{
    // PNG stores lengths, sizes and checksums most significant byte first: 0x00000102 becomes 00
    // 00 01 02.
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

UInt32 Crc32(const std::string& bytes)
{
    // Bitwise reflected CRC-32: start from all ones and invert at the end, as PNG chunk checksums
    // require. 0u - (crc & 1) is all ones only when the low bit is set, so the polynomial is XORed
    // in only then.
    UInt32 crc = 0xFFFFFFFF;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

std::string Chunk(const std::string& type, const std::string& data)
{
    // Chunk layout: data length, four-byte type, data, then a CRC over type and data but not over
    // the length.
    return BigEndian(UInt32(data.size())) + type + data + BigEndian(Crc32(type + data));
}

TEST(PngFile, PortPixelsSurviveTheRoundTrip)
{
    // Rect is top, left, bottom, right, so {5, 7, 8, 11} gives 3 rows of 4 pixels.
    Rect bounds{5, 7, 8, 11};  // 4 x 3, not at the origin
    GWorldPtr world;
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    UInt8* base = static_cast<UInt8*>(GetPixBaseAddr(GetGWorldPixMap(world)));
    const SInt32 rowBytes = GetPixRowBytes(GetGWorldPixMap(world));
    const UInt8 samples[][4] = {{0xFF, 1, 2, 3}, {0x80, 200, 100, 50}, {0x00, 9, 8, 7}};
    // Sample i goes to pixel i of row i, a diagonal. rowBytes is used as the stride because a row
    // may be padded beyond 16 bytes.
    for (int i = 0; i < 3; ++i) std::memcpy(base + i * rowBytes + i * 4, samples[i], 4);

    const std::string path = wyntest::Root() + "/shot.png";
    std::string error;
    ASSERT_TRUE(macsim::WritePng(path, *GetPortBitMapForCopyBits(world), &error)) << error;
    macsim::PngImage back;
    ASSERT_TRUE(macsim::ReadPng(path, back, &error)) << error;
    EXPECT_EQ(back.width, 4);
    EXPECT_EQ(back.height, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0, std::memcmp(&back.argb[size_t(i) * 16 + size_t(i) * 4], samples[i], 4)) << i;
    // Byte 12 is the alpha of pixel 3 in row 0, which none of the writes above touched.
    EXPECT_EQ(back.argb[4 * 3], 0xFF);  // untouched white stays opaque white
    DisposeGWorld(world);
}

UInt32 Adler32(const std::string& bytes)
{
    // zlib checksum: a starts at 1, b sums each running a, both kept modulo 65521. It is stored
    // after the compressed data, big-endian.
    UInt32 a = 1, b = 0;
    for (unsigned char c : bytes) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

// A PNG of the given header fields and raw scanlines (filter bytes included), its data
// in one stored deflate block.
std::string MakePng(UInt32 width, UInt32 height, char depth, char colourType, const std::string& rows)
{
    // A stored block holds at most 65535 bytes, so rows must fit a UInt16. After the zlib header
    // comes a final stored-block marker, then LEN and its complement NLEN, least significant byte
    // first, unlike the rest of PNG.
    const UInt16 n = UInt16(rows.size());
    const std::string zlib = std::string{0x78, 0x01, 0x01, char(n), char(n >> 8), char(~n), char(~n >> 8)} +
                             rows + BigEndian(Adler32(rows));
    // IHDR ends with compression, filter and interlace all zero.
    return "\x89PNG\r\n\x1a\n" +
           Chunk("IHDR", BigEndian(width) + BigEndian(height) + std::string{depth, colourType, 0, 0, 0}) +
           Chunk("IDAT", zlib) + Chunk("IEND", "");
}

TEST(PngFile, OtherSampleFormatsReadAsEightBitArgb)
{
    // 16-bit grey: the high byte is the value, not a linear-light level.
    const std::string grey16 = MakePng(3, 1, 16, 0, std::string("\0\x00\x00\xFF\xFF\x80\x80", 7));
    // 8-bit grey with alpha.
    const std::string greyAlpha = MakePng(1, 1, 8, 4, std::string("\0\x40\x80", 3));
    const std::string path = wyntest::Root() + "/in.png";
    macsim::PngImage image;
    std::string error;
    WriteBytes(path, grey16);
    ASSERT_TRUE(macsim::ReadPng(path, image, &error)) << error;
    // 3 pixels × 4 bytes. argb[1], [5] and [9] are the reds of pixels 0, 1 and 2, the high bytes
    // 00, FF and 80.
    ASSERT_EQ(image.argb.size(), 12u);
    EXPECT_EQ(image.argb[1], 0x00);
    EXPECT_EQ(image.argb[5], 0xFF);
    EXPECT_EQ(image.argb[9], 0x80);
    EXPECT_EQ(image.argb[8], 0xFF);  // no alpha in the file: opaque
    WriteBytes(path, greyAlpha);
    ASSERT_TRUE(macsim::ReadPng(path, image, &error)) << error;
    // Grey 40 with alpha 80 reads as alpha first, then R = G = B = 40.
    EXPECT_EQ(std::string(image.argb.begin(), image.argb.end()), std::string("\x80\x40\x40\x40", 4));
}

TEST(PngFile, DamagedOrOversizedFilesAreRefused)
{
    const std::string signature = "\x89PNG\r\n\x1a\n";
    // 8-bit RGBA of the given size, with a one-byte IDAT that is no zlib stream. A file reported
    // "too large" must therefore have been refused on its header, before its data was decoded.
    auto declaring = [&](UInt32 width, UInt32 height) {
        const std::string header = BigEndian(width) + BigEndian(height) + std::string{8, 6, 0, 0, 0};
        return signature + Chunk("IHDR", header) + Chunk("IDAT", "x") + Chunk("IEND", "");
    };
    // 16384 × 16384 at 4 bytes is 1 GiB. 16384 × 1025 is 16,793,600 pixels, or 67,174,400 bytes.
    // "header only" has no IDAT at all.
    struct Case {
        const char* name;
        std::string bytes;
        bool tooLarge;
    } cases[] = {
        {"empty", "", false},
        {"not a png", "GIF89a.....", false},
        {"header only", signature + Chunk("IHDR", BigEndian(2) + BigEndian(2) + std::string{8, 6, 0, 0, 0}), false},
        {"20000 x 20000", declaring(20000, 20000), true},
        // Within the side limit, yet a gigabyte of pixels from a file of 70 bytes.
        {"16384 x 16384", declaring(16384, 16384), true},
        {"16384 x 1025", declaring(16384, 1025), true},
    };
    for (const Case& c : cases) {
        const std::string path = wyntest::Root() + "/bad.png";
        WriteBytes(path, c.bytes);
        macsim::PngImage image;
        // Width is set beforehand so the test can see that a refused read resets it to zero.
        image.width = 3;
        std::string error;
        EXPECT_FALSE(macsim::ReadPng(path, image, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        if (c.tooLarge) {
            EXPECT_NE(error.find("too large"), std::string::npos) << c.name << ": " << error;
        }
        EXPECT_EQ(image.width, 0) << c.name;
        EXPECT_TRUE(image.argb.empty()) << c.name;
    }
}

TEST(PngFile, FailedWriteLeavesNothingBehind)
{
    macsim::PngImage image;
    image.width = image.height = 1;
    image.argb = {0xFF, 1, 2, 3};
    std::string error;
    // Writing into a folder that does not exist fails with a message.
    EXPECT_FALSE(macsim::WritePng(wyntest::Root() + "/missing/x.png", image, &error));
    EXPECT_FALSE(error.empty());
    image.argb.pop_back();  // size no longer matches the dimensions
    // Neither failure may leave a file behind, not even a partial one.
    EXPECT_FALSE(macsim::WritePng(wyntest::Root() + "/x.png", image, &error));
    EXPECT_EQ(wyntest::ListTree(wyntest::Root()), "");
}

}  // namespace
