// Frames a zlib stream in a typed stream: the compressed bytes are written as chunks,
// each a tagged int n followed by n bytes (n at most 16,384). The concatenated chunk
// bytes form one zlib stream (zlib header, deflate data, Adler-32 trailer).
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>

class WYNStream;

class WYNCompressedWriter {
public:
    static constexpr size_t kBufferSize = 16384;
    // Compressed output is written once more than this is waiting.
    static constexpr size_t kChunkThreshold = 8192;

    // level: zlib's level, -1 for its default; above 9 is taken as 9.
    WYNCompressedWriter(WYNStream& target, int level);
    // Finishes the zlib stream when Finish was not called.
    ~WYNCompressedWriter();

    WYNCompressedWriter(const WYNCompressedWriter&) = delete;
    WYNCompressedWriter& operator=(const WYNCompressedWriter&) = delete;

    // Answers the bytes taken; fewer than n when writing to the target failed.
    size_t Write(const void* data, size_t n);
    // Ends the zlib stream and writes out what is waiting; true when all of it was written.
    bool Finish();

private:
    bool Deflate(int flush, int& result);
    bool WriteChunk();

    WYNStream& m_target;
    z_stream m_z;
    bool m_ready = false;
    bool m_failed = false;
    std::unique_ptr<Bytef[]> m_in;
    std::unique_ptr<Bytef[]> m_out;
};
