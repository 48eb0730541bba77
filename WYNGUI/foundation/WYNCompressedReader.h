// Reads a zlib stream framed by WYNCompressedWriter (chunks of a tagged int n and n bytes)
// and inflates it into a target stream.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <memory>

class WYNStream;

class WYNCompressedReader {
public:
    static constexpr int32_t kMaxChunk = 16384;

    explicit WYNCompressedReader(WYNStream& source);
    ~WYNCompressedReader();

    WYNCompressedReader(const WYNCompressedReader&) = delete;
    WYNCompressedReader& operator=(const WYNCompressedReader&) = delete;

    // Inflates until the end of the zlib stream. False for damaged or truncated data, a
    // failed write to target, or more than maxOut bytes of output.
    bool Read(WYNStream& target, int64_t maxOut);

private:
    WYNStream& m_source;
    z_stream m_z;
    bool m_ready = false;
    std::unique_ptr<Bytef[]> m_in;
    std::unique_ptr<Bytef[]> m_out;
};
