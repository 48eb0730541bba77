/*
 * Inflates a zlib stream stored as length-prefixed chunks into a target stream, giving up once the
 * output passes maxOut. Each chunk is a tagged int n from 0 to kMaxChunk followed by n bytes. One
 * z_stream is kept across calls; it is set up in the constructor and ended in the destructor only
 * when that setup succeeded.
 */
#include "WYNCompressedReader.h"

#include "WYNStream.h"

#include <cstring>

WYNCompressedReader::WYNCompressedReader(WYNStream& source)
    : m_source(source), m_in(new Bytef[kMaxChunk]), m_out(new Bytef[kMaxChunk])
{
    // Zeroed so that zlib uses its default allocators.
    std::memset(&m_z, 0, sizeof m_z);
    m_ready = inflateInit(&m_z) == Z_OK;
}

WYNCompressedReader::~WYNCompressedReader()
{
    if (m_ready)
        inflateEnd(&m_z);
}

bool WYNCompressedReader::Read(WYNStream& target, int64_t maxOut)
{
    if (!m_ready)
        return false;
    int64_t total = 0;
    for (;;) {
        int32_t n;
        // A chunk larger than the input buffer is refused.
        if (!m_source.ReadInt(n) || n < 0 || n > kMaxChunk)
            return false;
        if (m_source.Read(m_in.get(), size_t(n)) != size_t(n))
            return false;
        m_z.next_in = m_in.get();
        m_z.avail_in = uInt(n);
        // Inflate again while input remains or the last call filled the output: zlib may
        // hold more output for the same input.
        do {
            m_z.next_out = m_out.get();
            m_z.avail_out = kMaxChunk;
            int result = inflate(&m_z, Z_NO_FLUSH);
            size_t produced = kMaxChunk - m_z.avail_out;
            if (produced > 0) {
                total += int64_t(produced);
                if (total > maxOut || target.Write(m_out.get(), produced) != produced)
                    return false;
            }
            if (result == Z_STREAM_END)
                return true;
            // Also reached by an empty chunk, which gives zlib nothing to work on.
            if (result == Z_BUF_ERROR && m_z.avail_in == 0)
                break;  // nothing more without the next chunk
            if (result != Z_OK)
                return false;
        } while (m_z.avail_in > 0 || m_z.avail_out == 0);
    }
}
