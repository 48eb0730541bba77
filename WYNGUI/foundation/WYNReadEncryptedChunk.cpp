#include "WYNReadEncryptedChunk.h"

#include "WYNStream.h"
#include "WYNStreamCryptAdapter.h"

WYNReadEncryptedChunk::WYNReadEncryptedChunk(WYNStream& stream)
    : WYNReadChunk(stream), m_stream(stream)
{
    if (!WYNReadChunk::IsValid())
        return;
    // A layer left on the stream by an earlier chunk serves again, so chunks do not pile
    // layers up.
    if (!dynamic_cast<WYNStreamCryptAdapter*>(stream.GetBuffer()))
        stream.AddCryptAdapter(false, false);
    m_decrypted = stream.BeginDecryption();
}

WYNReadEncryptedChunk::~WYNReadEncryptedChunk()
{
    End();
}

void WYNReadEncryptedChunk::End()
{
    if (m_ended)
        return;
    m_ended = true;
    m_stream.EndDecryption();
    WYNReadChunk::End();
}
