// Reads the head of a chunk (see WYNStream.h); when it goes out of scope (or at End) the
// stream is moved to the chunk's end, whether or not its body was read. A chunk whose
// head is damaged (too short, a length below its own head or past the end of the stream)
// is not valid and ends at the end of the stream, so a loop over chunks always stops.
#pragma once

#include <cstdint>

class WYNStream;

class WYNReadChunk {
public:
    // eightBitText: a string value (id 9) is taken as an 8-bit string (6 + n bytes) rather
    // than a UTF-16 one (6 + 2n): the stream does not tell them apart.
    explicit WYNReadChunk(WYNStream& stream, bool eightBitText = false);
    virtual ~WYNReadChunk();

    WYNReadChunk(const WYNReadChunk&) = delete;
    WYNReadChunk& operator=(const WYNReadChunk&) = delete;

    bool IsValid() const { return m_valid; }
    uint16_t GetID() const { return m_id; }
    // 6 + body for a framework chunk; the typed value's whole size for ids 0 to 9.
    int32_t GetLength() const { return m_length; }
    int64_t GetStart() const { return m_start; }
    void End();

private:
    bool ReadHead(bool eightBitText);

    WYNStream& m_stream;
    int64_t m_start;
    int32_t m_length = 0;
    uint16_t m_id = 0;
    bool m_valid = false;
    bool m_ended = false;
};
