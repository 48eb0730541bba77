/*
 * Compresses the bytes given to Write with zlib and writes the output to the target in framed
 * chunks, each a tagged int length followed by that many bytes. Input collects in m_in and is
 * deflated only once more than kChunkThreshold bytes are waiting. Output collects in m_out and is
 * framed by WriteChunk once more than kChunkThreshold bytes are pending. Finish ends the stream
 * and frees zlib's state; the destructor calls it, and later calls return false.
 */
#include "WYNCompressedWriter.h"

#include "WYNStream.h"

#include <algorithm>
#include <cstring>

WYNCompressedWriter::WYNCompressedWriter(WYNStream& target, int level)
    : m_target(target), m_in(new Bytef[kBufferSize]), m_out(new Bytef[kBufferSize])
{
    std::memset(&m_z, 0, sizeof m_z);
    // Levels below -1 become -1, zlib's default.
    level = std::clamp(level, -1, 9);
    m_ready = deflateInit(&m_z, level) == Z_OK;
    m_z.next_in = m_in.get();
    m_z.avail_in = 0;
    m_z.next_out = m_out.get();
    m_z.avail_out = kBufferSize;
}

WYNCompressedWriter::~WYNCompressedWriter()
{
    Finish();
}

// Writes the waiting output as one chunk and makes the whole output buffer free again.
bool WYNCompressedWriter::WriteChunk()
{
    // The free space is reset even when the write fails, and m_failed stops later writing.
    size_t waiting = kBufferSize - m_z.avail_out;
    m_z.next_out = m_out.get();
    m_z.avail_out = kBufferSize;
    if (waiting == 0)
        return true;
    if (!m_target.WriteInt(int32_t(waiting)) || m_target.Write(m_out.get(), waiting) != waiting) {
        m_failed = true;
        return false;
    }
    return true;
}

size_t WYNCompressedWriter::Write(const void* data, size_t n)
{
    if (!m_ready || m_failed)
        return 0;
    const Bytef* src = static_cast<const Bytef*>(data);
    size_t taken = 0;
    while (taken < n) {
        // Unconsumed input always sits at the start of m_in because the inner loop drains it all.
        // For example, 5000 bytes waiting plus a 5000-byte write gives 10000, which passes 8192
        // and is deflated.
        size_t k = std::min(kBufferSize - m_z.avail_in, n - taken);
        std::memcpy(m_in.get() + m_z.avail_in, src + taken, k);
        m_z.avail_in += uInt(k);
        taken += k;
        if (m_z.avail_in <= kChunkThreshold)
            continue;
        m_z.next_in = m_in.get();
        while (m_z.avail_in > 0) {
            if (deflate(&m_z, Z_NO_FLUSH) == Z_STREAM_ERROR) {
                m_failed = true;
                return taken;
            }
            if (kBufferSize - m_z.avail_out > kChunkThreshold && !WriteChunk())
                return taken;
        }
        m_z.next_in = m_in.get();
    }
    return taken;
}

bool WYNCompressedWriter::Finish()
{
    if (!m_ready)
        return false;
    m_ready = false;
    // Input still buffered by Write, up to kChunkThreshold bytes, is fed in here.
    m_z.next_in = m_in.get();
    int result = Z_OK;
    // Z_FINISH answers Z_OK while output remains, so each pass frames what it made. The loop stops
    // at Z_STREAM_END, at any other result, or at a failed write.
    while (!m_failed) {
        result = deflate(&m_z, Z_FINISH);
        if (!WriteChunk() || result != Z_OK)
            break;
    }
    deflateEnd(&m_z);
    return !m_failed && result == Z_STREAM_END;
}
