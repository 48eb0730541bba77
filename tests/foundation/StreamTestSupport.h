// Small helpers shared by the stream tests.
#pragma once

#include "WYNStream.h"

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

}  // namespace streamtest
