// Small helpers shared by the stream tests.
#pragma once

#include "WYNReadChunk.h"
#include "WYNStream.h"
#include "WYNWriteChunk.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace streamtest {

// The bytes written so far to a memory write stream, which stays writable.
inline std::string Written(WYNStream& s)
{
    void* copy = nullptr;
    if (!s.DuplicateMemoryData(&copy))
        return {};
    WYNStreamBuf* physical = s.GetBuffer()->GetPhysicalStreamBuf();
    std::string bytes(static_cast<const char*>(copy), size_t(physical->GetLength()));
    std::free(copy);
    return bytes;
}

inline std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// A sample of every kind of record, optionally with a compressed section in the middle.
inline bool WriteRecords(WYNStream& s, bool compressed)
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
inline bool ReadRecords(WYNStream& s, bool compressed)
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

}  // namespace streamtest
