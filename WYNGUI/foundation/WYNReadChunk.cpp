/*
 * Reads a chunk's head on construction and checks its length against the stream. On End or
 * destruction it seeks past the chunk, or to the stream's end when the head was bad, and updates
 * the progress monitor.
 */
#include "WYNReadChunk.h"

#include "WYNStream.h"

namespace {
// Sizes of the typed values 0 to 8, tag included.
constexpr int32_t kValueLength[] = {3, 4, 6, 6, 10, 10, 10, 18, 5};
constexpr int32_t kHeadLength = 6;
}  // namespace

WYNReadChunk::WYNReadChunk(WYNStream& stream, bool eightBitText)
    : m_stream(stream), m_start(stream.Tell())
{
    m_valid = ReadHead(eightBitText);
    m_stream.UpdateProgressMonitor(m_stream.Tell());
}

WYNReadChunk::~WYNReadChunk()
{
    End();
}

bool WYNReadChunk::ReadHead(bool eightBitText)
{
    if (m_stream.ReadSwap(&m_id, 2) != 2)
        return false;
    int64_t length;
    if (m_id < WYNStream::kTagString) {
        // Ids below the string tag have fixed sizes and no stored length.
        length = kValueLength[m_id];
    } else {
        int32_t stored;
        if (m_stream.ReadSwap(&stored, 4) != 4)
            return false;
        if (m_id == WYNStream::kTagString) {
            if (stored < 0)
                return false;
            // A five-character string takes 6 + 5 = 11 bytes as 8-bit text and 6 + 10 = 16 bytes
            // as UTF-16.
            length = kHeadLength + int64_t(stored) * (eightBitText ? 1 : 2);
        } else {
            length = stored;
        }
    }
    // The whole chunk must lie in the stream, and a length below its head would move the
    // reader backwards.
    int64_t left = m_stream.BytesLeft();
    int64_t consumed = m_stream.Tell() - m_start;
    if (length < consumed || length > INT32_MAX || (left >= 0 && length - consumed > left))
        return false;
    m_length = int32_t(length);
    return true;
}

void WYNReadChunk::End()
{
    // A second call does nothing, so an explicit End followed by the destructor seeks only once.
    if (m_ended)
        return;
    m_ended = true;
    if (m_valid)
        m_stream.Seek(m_start + m_length, eSeekBegin);
    else
        m_stream.Seek(0, eSeekEnd);
    m_stream.UpdateProgressMonitor(m_stream.Tell());
}
