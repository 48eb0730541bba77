/*
 * Implements the encryption layer. While writing and activated, each byte is XOR-masked by its
 * content offset into an in-memory WYNStream; EndWriting appends the mask seed and length, then
 * enciphers the whole content into the buffer below, after a key record. While reading, DecryptAES
 * deciphers the entire layer into memory, takes the mask from its last 12 bytes, and DoRead
 * unmasks from the current position. Deactivated, every buffer call goes straight to the buffer
 * below. m_position and m_length count content offsets and are kept in step with m_content's own
 * position.
 */
#include "WYNStreamCryptAdapter.h"

#include "WYNBlockTransform.h"
#include "WYNSystemInfo.h"
#include "WYNKeyInfo.h"
#include "WYNStream.h"

#include <cryptopp/misc.h>

#include <algorithm>

namespace {
constexpr BYTE kLayerBigEndian = 0x02;
constexpr BYTE kLayerLittleEndian = 0xFE;
// Handed to the XOR crypter of each new writing layer and stored next to the seed, so a reader can
// rebuild the same mask.
constexpr int32_t kMaskLength = 4;
constexpr size_t kInitialWork = 12;
}  // namespace

WYNStreamCryptAdapter::WYNStreamCryptAdapter(WYNStreamBuf* below, const uint8_t* key,
                                             bool activated, bool bigEndian, bool writeHeaders)
    : WYNStreamLayer(below), m_mask(new WYNStreamXORCrypter), m_work(kInitialWork),
      m_activated(activated), m_bigEndian(bigEndian)
{
    // Without a buffer below, the mode stays eOther; any buffer type that is neither a layer read
    // nor a layer write type also leaves it there.
    if (!below)
        return;
    if (IsLayerReadType(m_type))
        m_mode = eReading;
    else if (IsLayerWriteType(m_type))
        m_mode = eWriting;
    if (m_mode == eReading && activated)
        InitReading(key);
    if (m_mode == eWriting)
        InitWriting(writeHeaders);
}

WYNStreamCryptAdapter::~WYNStreamCryptAdapter()
{
    // m_work holds plain bytes between masking steps, so it is wiped before the vector frees it.
    CryptoPP::SecureWipeBuffer(m_work.data(), m_work.size());
}

bool WYNStreamCryptAdapter::IsReady() const
{
    return m_activated && m_content && m_content->GetBuffer() && m_content->GetBuffer()->IsOK();
}

void WYNStreamCryptAdapter::Fail()
{
    // Without content, DoRead and DoWrite answer 0; keeping the layer activated stops calls from
    // falling through to the raw enciphered bytes below.
    m_content.reset();
    m_maskStored = false;
    m_position = m_length = 0;
    m_activated = true;
}

bool WYNStreamCryptAdapter::HasPendingContent() const
{
    return m_activated && m_mode == eWriting && m_content && !m_maskStored;
}

// --- reading ----------------------------------------------------------------------------

bool WYNStreamCryptAdapter::InitReading(const uint8_t* key)
{
    if (key && DecryptAES(key))
        return true;
    Fail();
    return false;
}

bool WYNStreamCryptAdapter::DecryptAES(const uint8_t* key)
{
    // Built as a memory write stream so DoDecryptAES can append to it; MakeMemoryRead below turns
    // it into a read stream over what was written.
    m_content.reset(new WYNStream(eStreamMemoryWrite, nullptr, 0, m_bigEndian ? 1 : 0xFF));
    m_maskStored = false;
    int64_t length;
    {
        WYNStream::View view(m_below, m_bigEndian);
        length = DoDecryptAES(view, *m_content, key);
    }
    // Shorter than the 12 bytes of mask data, the content cannot hold the trailing seed and
    // length. A deciphered length of 40 gives a content end of 28 once the mask is stored.
    if (length < kMaskDataBytes)
        return false;
    m_length = length;
    m_content->MakeMemoryRead();
    if (!ReadXORPrivateData())
        return false;
    m_maskStored = true;
    m_position = 0;
    m_content->Seek(0, eSeekBegin);
    return true;
}

bool WYNStreamCryptAdapter::ReadXORPrivateData()
{
    int32_t seed, length;
    // Each of the two values is a tagged int of 6 bytes (tag plus int32), which makes up the 12
    // bytes at the end.
    m_content->Seek(-kMaskDataBytes, eSeekEnd);
    return m_content->ReadInt(seed) && m_content->ReadInt(length) &&
           m_mask->Init(seed, length);
}

// --- writing ----------------------------------------------------------------------------

bool WYNStreamCryptAdapter::InitWriting(bool writeHeaders)
{
    m_content.reset(new WYNStream(eStreamMemoryWrite, nullptr, 0, m_bigEndian ? 1 : 0xFF));
    // Every writing section gets a new seed; it is stored with the content, so the reader never
    // needs it from elsewhere.
    const uint32_t seed = GetTickCount();
    m_mask.reset(new WYNStreamXORCrypter(int32_t(seed), kMaskLength));
    m_position = m_length = 0;
    m_maskStored = false;
    if (!m_content->GetBuffer()->IsOK())
        return false;
    if (!writeHeaders)
        return true;
    const BYTE layerByte = m_bigEndian ? kLayerBigEndian : kLayerLittleEndian;
    const BYTE plainByte =
        m_bigEndian ? WYNStream::kHeaderBigEndian : WYNStream::kHeaderLittleEndian;
    // The layer byte replaces the plain header at offset 0 below; the plain byte goes through
    // DoWrite with the layer active, so it is masked as content offset 0.
    m_below->Seek(0, eSeekBegin);
    const bool wasActivated = m_activated;
    m_activated = true;
    bool written = m_below->Write(&layerByte, 1) == 1 && DoWrite(&plainByte, 1) == 1;
    m_activated = wasActivated;
    return written;
}

bool WYNStreamCryptAdapter::EndWriting(const uint8_t* key, bool reset)
{
    // Nothing to write into when the chain below was taken away before the layer ended.
    if (m_mode != eWriting || !m_content || !m_below)
        return false;
    uint8_t derived[kStreamKeyLength];
    bool written = true;
    // Without a caller key, the layer writes its own unsigned key record below and enciphers with
    // the key derived from it; with one, the caller has already written the record.
    if (!key) {
        WYNStream::View view(m_below, m_bigEndian);
        written = GenerateAndWriteKeyInfo(view, derived, false, nullptr);
        key = derived;
    }
    written = written && EncryptAES(key);
    // Runs on both paths, so the derived key never outlives this call.
    CryptoPP::SecureWipeBuffer(derived, sizeof derived);
    if (reset)
        ResetData();
    return written;
}

bool WYNStreamCryptAdapter::WriteXORPrivateData()
{
    int32_t seed, length;
    m_mask->GetSeedAndMaskSize(seed, length);
    // The mask data goes right after the furthest byte written, even after a backward seek;
    // setting m_maskStored then refuses any further writes.
    m_content->Seek(m_length, eSeekBegin);
    if (!m_content->WriteInt(seed) || !m_content->WriteInt(length))
        return false;
    m_length += kMaskDataBytes;
    m_maskStored = true;
    return true;
}

bool WYNStreamCryptAdapter::EncryptAES(const uint8_t* key)
{
    if (!m_content || !WriteXORPrivateData())
        return false;
    m_content->MakeMemoryRead();
    WYNStream::View view(m_below, m_bigEndian);
    // True only when every content byte, mask data included, was enciphered.
    return DoEncryptAES(*m_content, view, key, m_length) == m_length;
}

void WYNStreamCryptAdapter::ResetData()
{
    // The old content is replaced by an empty write stream, so nothing written in the last section
    // carries into the next one.
    if (m_content)
        m_content->DeleteMemoryWriteBlock();
    m_content.reset(new WYNStream(eStreamMemoryWrite, nullptr, 0, m_bigEndian ? 1 : 0xFF));
    m_maskStored = false;
    m_position = m_length = 0;
}

bool WYNStreamCryptAdapter::Close()
{
    bool ok = true;
    if (HasPendingContent())
        ok = EndWriting(nullptr, false);
    m_activated = false;
    // The chain below is closed even when writing out the content failed; the answer is false if
    // either step failed.
    if (m_below)
        ok = m_below->Close() && ok;
    return ok;
}

// --- the buffer protocol ------------------------------------------------------------------

int64_t WYNStreamCryptAdapter::ContentEnd() const
{
    // Once stored, the mask data lies past the end of the content. A length of 52 with the mask
    // stored ends the content at 40; the result is clamped at 0.
    return std::max<int64_t>(0, m_length - (m_maskStored ? kMaskDataBytes : 0));
}

int64_t WYNStreamCryptAdapter::Tell() const
{
    if (m_activated)
        return m_position;
    return m_below ? m_below->Tell() : 0;
}

void WYNStreamCryptAdapter::Seek(int64_t offset, ESeekOrigin origin)
{
    if (!m_activated) {
        if (m_below)
            m_below->Seek(offset, origin);
        return;
    }
    int64_t target;
    switch (origin) {
    case eSeekBegin: target = offset; break;
    case eSeekCurrent: target = m_position + offset; break;
    case eSeekEnd: target = ContentEnd() + offset; break;
    default: return;
    }
    // Negative targets are ignored. A target past the content end is kept, and reads from there
    // answer 0.
    if (target < 0 || !m_content)
        return;
    m_position = target;
    m_content->Seek(target, eSeekBegin);
}

bool WYNStreamCryptAdapter::EndOfStream() const
{
    if (m_activated)
        return m_position >= ContentEnd();
    return !m_below || m_below->EndOfStream();
}

int64_t WYNStreamCryptAdapter::GetLength() const
{
    if (m_activated)
        return ContentEnd();
    return m_below ? m_below->GetLength() : 0;
}

size_t WYNStreamCryptAdapter::DoRead(void* buffer, size_t n)
{
    if (!m_activated)
        return m_below ? m_below->Read(buffer, n) : 0;
    if (!m_content || m_position >= ContentEnd())
        return 0;
    // Capped at the content end, so the mask data never reaches the caller: at position 35 with a
    // content end of 40, a request for 10 bytes gets 5.
    n = size_t(std::min<int64_t>(int64_t(n), ContentEnd() - m_position));
    if (m_work.size() < n)
        m_work.resize(n);
    size_t got = m_content->Read(m_work.data(), n);
    // The mask depends on the offset, so unmasking starts at m_position before it advances.
    m_mask->Decrypt(m_work.data(), static_cast<uint8_t*>(buffer), got, m_position);
    m_position += int64_t(got);
    return got;
}

size_t WYNStreamCryptAdapter::DoWrite(const void* data, size_t n)
{
    if (!m_activated)
        return m_below ? m_below->Write(data, n) : 0;
    // Refused in reading mode, and once the mask data has been appended.
    if (!m_content || m_mode != eWriting || m_maskStored)
        return 0;
    if (m_work.size() < n)
        m_work.resize(n);
    m_mask->Encrypt(static_cast<const uint8_t*>(data), m_work.data(), n, m_position);
    size_t written = m_content->Write(m_work.data(), n);
    m_position += int64_t(written);
    // A write after a backward seek overwrites bytes in place, so m_length only follows the
    // furthest byte.
    m_length = std::max(m_length, m_position);
    return written;
}
