// Reads a chunk written by WYNWriteEncryptedChunk: while it lives, the stream reads the
// deciphered body. When the key information does not verify or the body is damaged the
// chunk is not valid and reads nothing; at its end the stream stands after the chunk.
#pragma once

#include "WYNReadChunk.h"

class WYNReadEncryptedChunk : public WYNReadChunk {
public:
    explicit WYNReadEncryptedChunk(WYNStream& stream);
    ~WYNReadEncryptedChunk() override;

    // The head was read and the body deciphered.
    bool IsValid() const { return m_decrypted; }
    void End();

private:
    WYNStream& m_stream;
    bool m_decrypted = false;
    bool m_ended = false;
};
