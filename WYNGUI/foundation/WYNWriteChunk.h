// Writes a chunk around whatever is written while it lives: the id and a length field
// first, the length (6 + body, in the stream's byte order) filled in at the end.
#pragma once

#include <cstdint>

class WYNStream;

class WYNWriteChunk {
public:
    WYNWriteChunk(WYNStream& stream, uint16_t id);
    // Ends the chunk when End was not called.
    virtual ~WYNWriteChunk();

    WYNWriteChunk(const WYNWriteChunk&) = delete;
    WYNWriteChunk& operator=(const WYNWriteChunk&) = delete;

    // Writes the length and returns to the end of the body; false when the chunk's head
    // or its length could not be written.
    bool End();

private:
    WYNStream& m_stream;
    int64_t m_start;
    bool m_headWritten;
    bool m_ended = false;
    bool m_written = false;
};
