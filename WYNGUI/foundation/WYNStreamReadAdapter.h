// Decodes the header byte(s) at the start of a stream file: sets the stream's byte order
// and stacks a compression (or encryption) layer for each layer byte, until a plain byte
// ends the chain. The stream then reads the innermost content through the stack.
//
// Header bytes: 0x01 0x00 plain big-endian, 0xFF plain little-endian; 0x03 0xAB
// compressed big-endian, 0xFD compressed little-endian; 0x02 0xAA encrypted big-endian,
// 0xFE encrypted little-endian. Every other byte is no header: the adapter is then not
// OK, steps back, and reads go to the file from its first byte.
#pragma once

#include "WYNStreamLayer.h"

class WYNStreamReadAdapter : public WYNStreamLayer {
public:
    // Layers nested deeper than this are refused: each one holds its content in memory.
    static constexpr int kMaxLayers = 8;

    // Takes ownership of below and decodes its header; bigEndian is the stream's flag,
    // set from the header.
    WYNStreamReadAdapter(WYNStreamBuf* below, bool* bigEndian);

    bool InitializeReading(bool* bigEndian);

    bool IsOK() const override { return m_ready && BelowOK(); }
    int64_t Tell() const override { return BelowOK() ? m_below->Tell() : 0; }
    void Seek(int64_t offset, ESeekOrigin origin) override;
    bool EndOfStream() const override { return !BelowOK() || m_below->EndOfStream(); }
    int64_t GetLength() const override { return BelowOK() ? m_below->GetLength() : 0; }
    bool Close() override { return !m_below || m_below->Close(); }

protected:
    size_t DoRead(void* buffer, size_t n) override;
    size_t DoWrite(const void*, size_t) override { return 0; }

private:
    bool StackCompressionLayer(bool bigEndian);
    bool StackEncryptionLayer(bool bigEndian);

    bool m_ready = false;
};
