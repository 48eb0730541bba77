/*
 * Starts the stream's encryption right after the chunk head; End, run once, ends encryption first
 * so the key information and enciphered body are written before the base chunk measures and
 * patches its length.
 */
#include "WYNWriteEncryptedChunk.h"

#include "WYNStream.h"

WYNWriteEncryptedChunk::WYNWriteEncryptedChunk(WYNStream& stream, uint16_t id)
    : WYNWriteChunk(stream, id), m_stream(stream), m_began(stream.BeginEncryption(false))
{
}

WYNWriteEncryptedChunk::~WYNWriteEncryptedChunk()
{
    End();
}

bool WYNWriteEncryptedChunk::End()
{
    if (m_ended)
        return m_written;
    m_ended = true;
    bool encrypted = m_began && m_stream.EndEncryption(true, false, nullptr);
    bool framed = WYNWriteChunk::End();
    m_written = encrypted && framed;
    return m_written;
}
