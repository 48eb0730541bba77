// The compression layer. Everything written through it is collected in memory and
// deflated into the buffer below when the layer ends; on reading, the whole layer is
// inflated from the buffer below when the layer is built. The compressed data below is
// the chunk framing of WYNCompressedWriter.
//
// Over a stream that begins with a header byte, the layer replaces that byte with its own
// (0x03 big-endian, 0xFD little-endian) and begins its content with the plain byte
// (0x01 or 0xFF), so the file reads [0x03][chunks of: 0x01, values].
#pragma once

#include "WYNStreamLayer.h"

#include <memory>

class WYNStream;

class WYNStreamZAdapter : public WYNStreamLayer {
public:
    // Inflated content larger than this fails the layer unless the caller allows more.
    static constexpr int64_t kDefaultMaxContent = 64 * 1024 * 1024;

    // Takes ownership of below. Over the types 1 and 3 the layer compresses (with
    // writeHeaders it writes the layer byte at offset 0 below and the plain byte as its
    // first content byte); over the types 0 and 2 it inflates at once, at most maxContent
    // bytes; over any other type it is not OK.
    WYNStreamZAdapter(WYNStreamBuf* below, bool bigEndian, bool writeHeaders, int level,
                      int64_t maxContent = kDefaultMaxContent);
    ~WYNStreamZAdapter() override;

    bool IsOK() const override;
    int64_t Tell() const override;
    void Seek(int64_t offset, ESeekOrigin origin) override;
    bool EndOfStream() const override;
    int64_t GetLength() const override;
    bool IsCompressed() const override { return true; }
    // Writes out what was collected (writing) and closes the chain below; false when the
    // compressed data could not be written completely.
    bool Close() override;

    // Deflates the collected content into the buffer below; false when it could not all
    // be written. The layer has ended either way.
    bool EndCompression();
    void EndDecompression() { m_mode = eEnded; }

protected:
    size_t DoRead(void* buffer, size_t n) override;
    size_t DoWrite(const void* data, size_t n) override;

private:
    enum EMode { eReading = 0, eWriting = 1, eEnded = 2 };

    void Inflate(int64_t maxContent);

    std::unique_ptr<WYNStream> m_content;
    EMode m_mode = eEnded;
    bool m_bigEndian;
    int m_level = 0;
};
