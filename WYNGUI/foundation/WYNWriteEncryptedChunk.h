// A chunk whose body passes through the stream's encryption layer: the body is
// [key information][enciphered content] (WYNStreamCryptAdapter.h). The layer stays on the
// stream, deactivated, after the chunk.
#pragma once

#include "WYNWriteChunk.h"

class WYNWriteEncryptedChunk : public WYNWriteChunk {
public:
    WYNWriteEncryptedChunk(WYNStream& stream, uint16_t id);
    ~WYNWriteEncryptedChunk() override;

    // Writes the key information, the enciphered body (derived from the application's
    // stream key) and the chunk length; false when any of it could not be written.
    bool End();

private:
    WYNStream& m_stream;
    bool m_began;
    bool m_ended = false;
    bool m_written = false;
};
