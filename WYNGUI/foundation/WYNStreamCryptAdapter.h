// The encryption layer. Its plain content is collected in memory, masked with an XOR
// pattern while it is held there; when the layer ends it writes a key information record
// (WYNKeyInfo.h) and the content enciphered with AES-256 (WYNBlockTransform.h) into the
// buffer below. On reading, the whole layer is deciphered into memory at once.
//
// Plain content of a layer:
//   [plain header byte 0x01 or 0xFF, only when the layer begins a file]
//   [the bytes written through the layer]
//   [tagged int: mask seed][tagged int: mask length]   (12 bytes, not masked)
// The header byte and the bytes written are masked by their offset in the content. A
// layer that begins a file replaces the file's header byte with 0x02 (big-endian) or 0xFE
// (little-endian); the record and the enciphered body follow it.
//
// While deactivated the adapter passes every call to the buffer below: encrypted chunks
// switch one adapter on for each chunk body.
#pragma once

#include "WYNStreamLayer.h"
#include "WYNStreamXORCrypter.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class WYNStream;

class WYNStreamCryptAdapter : public WYNStreamLayer {
public:
    typedef ::WYNStreamXORCrypter WYNStreamXORCrypter;
    static constexpr int kMaskDataBytes = 12;

    // Takes ownership of below. Over the types 0 and 2 the layer reads: activated, it
    // deciphers at once with the key (no key: it is not ready and reads nothing). Over
    // the types 1 and 3 it writes (with writeHeaders it writes the layer byte at offset 0
    // below and the plain byte as its first content byte).
    WYNStreamCryptAdapter(WYNStreamBuf* below, const uint8_t* key, bool activated,
                          bool bigEndian, bool writeHeaders);
    ~WYNStreamCryptAdapter() override;

    bool InitReading(const uint8_t* key);
    bool InitWriting(bool writeHeaders);
    // Writes the layer below: with no key, first an unsigned key record derived from the
    // application's stream key; then the enciphered content. With reset the content is
    // emptied for the next chunk. False when anything could not be written.
    bool EndWriting(const uint8_t* key, bool reset);
    bool EndReading() const { return m_mode == eReading; }
    bool EncryptAES(const uint8_t* key);
    bool DecryptAES(const uint8_t* key);
    void ResetData();
    bool IsReady() const;

    void SetActivated(bool on) { m_activated = on; }
    bool IsActivated() const { return m_activated; }
    bool IsWriting() const { return m_mode == eWriting; }
    // Keeps the layer from reading anything until it is deciphered again.
    void Fail();
    // An active writing layer whose content has not been written below yet.
    bool HasPendingContent() const;

    bool IsOK() const override { return IsReady() && BelowOK(); }
    bool IsEmpty() const override { return m_length == 0; }
    int64_t Tell() const override;
    // Offsets from the end count from the end of the content, before the mask data.
    void Seek(int64_t offset, ESeekOrigin origin) override;
    bool EndOfStream() const override;
    int64_t GetLength() const override;
    bool IsEncrypted() const override { return true; }
    // Ends an active writing layer (see EndWriting), deactivates and closes the chain below.
    bool Close() override;

protected:
    size_t DoRead(void* buffer, size_t n) override;
    size_t DoWrite(const void* data, size_t n) override;

private:
    enum EMode { eReading = 0, eWriting = 1, eOther = 2 };

    bool WriteXORPrivateData();
    bool ReadXORPrivateData();
    int64_t ContentEnd() const;

    std::unique_ptr<WYNStreamXORCrypter> m_mask;
    std::unique_ptr<WYNStream> m_content;
    std::vector<uint8_t> m_work;
    EMode m_mode = eOther;
    bool m_activated = false;
    bool m_bigEndian;
    bool m_maskStored = false;  // the content ends with its 12 bytes of mask data
    int64_t m_position = 0;
    int64_t m_length = 0;
};
