/*
 * Tests how WYNStreamReadAdapter decodes a stream's first byte. That byte sets the byte order, and
 * it may open a compressed layer or a case the adapter refuses. Each case builds the adapter over
 * a new memory buffer, then checks IsOK, the byte-order flag, Tell and the first raw byte. A
 * second test wraps a file in more and more layers and expects the adapter to refuse only beyond
 * kMaxLayers.
 */
#include "StreamTestSupport.h"
#include "WYNStreamMemoryBuf.h"
#include "WYNStreamReadAdapter.h"

#include <gtest/gtest.h>

namespace {

struct HeaderCase {
    const char* name;
    std::string bytes;
    bool ok;
    bool bigEndian;     // the flag afterwards (it starts out little-endian)
    int64_t position;   // where reading goes on
    int firstByte;      // what a raw read of one byte then delivers, -1 nothing
};

// A compressed layer holding just the plain byte, then the byte 0x07.
std::string CompressedFile(BYTE plain)
{
    // Byte 0x01 selects order 1; any other plain byte selects 0xFF.
    WYNStream s(eStreamMemoryWrite, nullptr, 0, plain == 0x01 ? 1 : 0xFF);
    s.Write(&plain, 1);
    EXPECT_TRUE(s.AddZCompresser(true, -1));
    s.Write("\x07", 1);
    EXPECT_TRUE(s.RemoveZCompresser());
    return streamtest::Written(s);
}

TEST(StreamReadAdapter, DecodesTheHeaderByte)
{
    std::string damaged = CompressedFile(0x01);
    damaged[damaged.size() - 3] ^= 0x40;  // inside the Adler-32 trailer
    const HeaderCase cases[] = {
        {"plain big-endian", std::string("\x01\x07", 2), true, true, 1, 0x07},
        {"plain little-endian", std::string("\xFF\x07", 2), true, false, 1, 0x07},
        {"plain 0x00", std::string("\x00\x07", 2), true, true, 1, 0x07},
        {"no header byte", "A", false, false, 0, 'A'},
        {"empty", "", false, false, 0, -1},
        {"compressed big-endian", CompressedFile(0x01), true, true, 1, 0x07},
        {"compressed little-endian", CompressedFile(0xFF), true, false, 1, 0x07},
        {"damaged compressed layer", damaged, false, true, 0, -1},
        {"compression byte without a layer", "\x03", false, true, 0, -1},
        {"encrypted", std::string("\x02\x05\x00", 3), false, true, 1, 0x05},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag starts false, so a case expecting true shows that the adapter set it.
        bool bigEndian = false;
        WYNStreamReadAdapter adapter(
            new WYNStreamMemoryBuf(eStreamMemoryRead, c.bytes.data(), int64_t(c.bytes.size())),
            &bigEndian);
        EXPECT_EQ(adapter.IsOK(), c.ok);
        EXPECT_EQ(bigEndian, c.bigEndian);
        EXPECT_EQ(adapter.Tell(), c.position);
        BYTE b = 0;
        EXPECT_EQ(adapter.Read(&b, 1), c.firstByte < 0 ? 0u : 1u);
        if (c.firstByte >= 0) {
            EXPECT_EQ(b, c.firstByte);
        }
    }
}

TEST(StreamReadAdapter, NestedLayersAreBounded)
{
    // Each level compresses the whole previous file, layer byte included.
    std::string file("\x01\x07", 2);
    // Each pass wraps the previous file in one more layer, so only the pass after kMaxLayers must
    // fail.
    for (int level = 1; level <= WYNStreamReadAdapter::kMaxLayers + 1; ++level) {
        WYNStream s(eStreamMemoryWrite, nullptr, 0, 1);
        s.Write("\x03", 1);
        ASSERT_TRUE(s.AddZCompresser(false, -1));
        s.Write(file.data(), file.size());
        ASSERT_TRUE(s.RemoveZCompresser());
        file = streamtest::Written(s);

        bool bigEndian = false;
        WYNStreamReadAdapter adapter(
            new WYNStreamMemoryBuf(eStreamMemoryRead, file.data(), int64_t(file.size())),
            &bigEndian);
        EXPECT_EQ(adapter.IsOK(), level <= WYNStreamReadAdapter::kMaxLayers) << level;
    }
}

}  // namespace
