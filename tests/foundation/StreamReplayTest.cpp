// Damaged stream files fed to a reader: every truncation and many corruptions of a valid
// file must give a failure, never a crash or a sanitizer report.
#include "StreamTestSupport.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::string MakeFile(BYTE order, bool compressed, bool compressWhole)
{
    WYNStream s(eStreamMemoryWrite, nullptr, 0, order);
    const BYTE header = order == 1 ? 0x01 : 0xFF;
    EXPECT_EQ(s.Write(&header, 1), 1u);
    if (compressWhole) {
        EXPECT_TRUE(s.AddZCompresser(true, -1));
    }
    EXPECT_TRUE(streamtest::WriteRecords(s, compressed));
    if (compressWhole) {
        EXPECT_TRUE(s.RemoveZCompresser());
    }
    return streamtest::Written(s);
}

// Writes the bytes as a stream file and reads it as a header stream (type 2), which
// decodes the header byte and stacks the layers.
bool Replay(const std::string& bytes, bool compressed)
{
    wyntest::WriteFile("/replay.str", bytes);
    WYNStream s(eStreamFileReadHeader, u"\\replay.str", 0);
    return streamtest::ReadRecords(s, compressed);
}

struct Variant {
    const char* name;
    BYTE order;
    bool section;  // a compressed section in the middle
    bool whole;    // the whole content compressed under the header byte
};

const Variant kVariants[] = {
    {"plain big-endian", 1, false, false},
    {"plain little-endian", 0xFF, false, false},
    {"compressed section", 1, true, false},
    {"compressed file", 0xFF, false, true},
    {"both", 1, true, true},
};

TEST(StreamReplay, EveryTruncationFails)
{
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        const std::string file = MakeFile(v.order, v.section, v.whole);
        ASSERT_TRUE(Replay(file, v.section));
        for (size_t cut = 0; cut < file.size(); ++cut)
            EXPECT_FALSE(Replay(file.substr(0, cut), v.section)) << "cut at " << cut;
    }
}

TEST(StreamReplay, CorruptedBytesFail)
{
    const BYTE patterns[] = {0xFF, 0x00, 0x7F, 0x80, 0x01};
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        // zlib ignores a few bits (the level hint of its header, the padding of the last
        // block), so a damaged compressed file may still read; it must never crash.
        const bool everyByteCounts = !v.section && !v.whole;
        const std::string file = MakeFile(v.order, v.section, v.whole);
        // The header byte itself may turn into an equivalent one (0x01 and 0x00).
        for (size_t at = 1; at < file.size(); ++at) {
            for (BYTE p : patterns) {
                std::string damaged = file;
                if (BYTE(damaged[at]) == p)
                    continue;
                damaged[at] = char(p);
                bool read = Replay(damaged, v.section);
                if (everyByteCounts) {
                    EXPECT_FALSE(read) << "byte " << at << " set to " << int(p);
                }
            }
        }
    }
}

}  // namespace
