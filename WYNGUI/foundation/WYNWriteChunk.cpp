/*
 * Writes a chunk's id and a zero length when constructed; End runs once (the destructor calls it
 * too) and patches in the measured length.
 */
#include "WYNWriteChunk.h"

#include "WYNStream.h"

WYNWriteChunk::WYNWriteChunk(WYNStream& stream, uint16_t id)
    : m_stream(stream), m_start(stream.Tell())
{
    const int32_t placeholder = 0;
    m_headWritten = stream.WriteSwap(&id, 2) == 2 && stream.WriteSwap(&placeholder, 4) == 4;
}

WYNWriteChunk::~WYNWriteChunk()
{
    End();
}

bool WYNWriteChunk::End()
{
    if (m_ended)
        return m_written;
    m_ended = true;
    const int64_t end = m_stream.Tell();
    const int64_t length = end - m_start;
    if (!m_headWritten || length > INT32_MAX)
        return m_written = false;
    const int32_t stored = int32_t(length);
    // The length follows the 2-byte id; returning to end lets later writes follow the chunk.
    m_stream.Seek(m_start + 2, eSeekBegin);
    m_written = m_stream.WriteSwap(&stored, 4) == 4;
    m_stream.Seek(end, eSeekBegin);
    return m_written;
}
