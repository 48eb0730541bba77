// Damaged stream files fed to a reader: every truncation and many corruptions of a valid
// file must give a failure, never a crash or a sanitizer report.
#include "StreamTestSupport.h"
#include "WYNReadChunk.h"
#include "WYNStreamMemoryBuf.h"
#include "WYNStreamReadAdapter.h"
#include "WYNWriteChunk.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Writes the records the replay reader expects, after the header byte of the stream.
bool WriteRecords(WYNStream& s, bool compressed)
{
    bool ok = s.WriteInt(123456) && s.WriteString(u"Ünïcode name") &&
              s.WriteSBCSString("plain text");
    if (compressed)
        ok = ok && s.AddZCompresser(false, -1);
    {
        WYNWriteChunk chunk(s, 40);
        ok = ok && s.WriteRect(WYNRect(-1, 2, 300, 400)) && s.WriteColor(CLR(1, 2, 3)) &&
             s.WriteString(u"in a chunk") && chunk.End();
    }
    if (compressed)
        ok = ok && s.RemoveZCompresser();
    return ok && s.WriteDouble(0.125) && s.WriteShort(-7);
}

// Reads the records back; true only when every one was read and had its value.
bool ReadRecords(WYNStream& s, bool compressed)
{
    int32_t i = 0;
    std::u16string text;
    char sbcs[32];
    if (!s.ReadInt(i) || i != 123456 || !s.ReadString(text) || text != u"Ünïcode name" ||
        !s.ReadSBCSString(sbcs, sizeof sbcs) || std::strcmp(sbcs, "plain text") != 0)
        return false;
    if (compressed && !s.AddZDecompresser(1 << 20))
        return false;
    {
        WYNReadChunk chunk(s);
        WYNRect r;
        CLR c;
        if (!chunk.IsValid() || chunk.GetID() != 40 || !s.ReadRect(r) ||
            r != WYNRect(-1, 2, 300, 400) || !s.ReadColor(c) || c != CLR(1, 2, 3) ||
            !s.ReadString(text) || text != u"in a chunk")
            return false;
    }
    if (compressed && (!s.EndOfFile() || !s.RemoveZDecompresser()))
        return false;
    double d = 0;
    int16_t sh = 0;
    return s.ReadDouble(d) && d == 0.125 && s.ReadShort(sh) && sh == -7 && s.EndOfFile();
}

std::string MakeFile(BYTE order, bool compressed, bool compressWhole)
{
    WYNStream s(eStreamMemoryWrite, nullptr, 0, order);
    const BYTE header = order == 1 ? 0x01 : 0xFF;
    EXPECT_EQ(s.Write(&header, 1), 1u);
    if (compressWhole) {
        EXPECT_TRUE(s.AddZCompresser(true, -1));
    }
    EXPECT_TRUE(WriteRecords(s, compressed));
    if (compressWhole) {
        EXPECT_TRUE(s.RemoveZCompresser());
    }
    return streamtest::Written(s);
}

// Opens bytes the way a stream file with a header byte opens: the read adapter decodes
// the header and stacks the layers.
bool Replay(const std::string& bytes, bool compressed)
{
    bool bigEndian = false;
    auto* adapter = new WYNStreamReadAdapter(
        new WYNStreamMemoryBuf(eStreamMemoryRead, bytes.data(), int64_t(bytes.size())),
        &bigEndian);
    WYNStreamBuf* head = adapter;
    if (adapter->IsOK()) {
        head = adapter->ReleaseStreamBuf();
        delete adapter;
    }
    WYNStream s(head, bigEndian);
    return ReadRecords(s, compressed);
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
