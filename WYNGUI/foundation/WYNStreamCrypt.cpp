// WYNStream's operations on its encryption layer.
#include "WYNStream.h"

#include "WYNKeyInfo.h"
#include "WYNStreamCryptAdapter.h"

#include <cryptopp/misc.h>

namespace {

WYNStreamCryptAdapter* CryptHead(WYNStreamBuf* head)
{
    // The head of the chain as an encryption layer, or null for any other kind of buffer; every
    // function below acts only on a layer that is the current head.
    return dynamic_cast<WYNStreamCryptAdapter*>(head);
}

// A derived key that is wiped when it goes.
struct StreamKey {
    // Zero at first, and wiped by the destructor on every way out of the function holding it,
    // early returns included.
    uint8_t bytes[kStreamKeyLength] = {};
    ~StreamKey() { CryptoPP::SecureWipeBuffer(bytes, sizeof bytes); }
};

}  // namespace

bool WYNStream::AddCryptAdapter(bool activated, bool writeHeaders)
{
    if (!m_buffer)
        return false;
    const EStreamType type = m_buffer->GetType();
    if (!IsLayerReadType(type) && !IsLayerWriteType(type))
        return false;
    if (activated && IsLayerWriteType(type) && !WYNHasStreamKey())
        return false;
    auto* layer = new WYNStreamCryptAdapter(m_buffer, nullptr, activated, m_bigEndian,
                                            writeHeaders);
    PushLayer(layer);
    // The layer stays at the head whatever the answer, so a caller that gets false takes it off
    // with RemoveCryptAdapter; a deactivated layer answers true without any check.
    return !activated || layer->IsOK();
}

bool WYNStream::RemoveCryptAdapter()
{
    WYNStreamCryptAdapter* layer = CryptHead(m_buffer);
    if (!layer)
        return false;
    bool written = true;
    if (layer->HasPendingContent())
        written = layer->EndWriting(nullptr, false);
    // The layer forgets the buffer below before it is deleted, so the rest of the chain survives
    // as the new head.
    m_buffer = layer->ReleaseStreamBuf();
    delete layer;
    return written;
}

bool WYNStream::BeginEncryption(bool writeHeaders)
{
    if (!CryptHead(m_buffer)) {
        if (!m_buffer)
            return false;
        PushLayer(new WYNStreamCryptAdapter(m_buffer, nullptr, true, m_bigEndian, writeHeaders));
    }
    CryptHead(m_buffer)->SetActivated(true);
    return true;
}

bool WYNStream::EndEncryption(bool reset, bool signedKind, LPCWSTR keyText)
{
    WYNStreamCryptAdapter* layer = CryptHead(m_buffer);
    if (!layer)
        return false;
    // Deactivated, the layer passes writes straight down, so the key record lands below in plain
    // form, ahead of the enciphered body.
    layer->SetActivated(false);
    StreamKey key;
    bool recorded;
    {
        View view(layer, m_bigEndian);
        recorded = GenerateAndWriteKeyInfo(view, key.bytes, signedKind, keyText);
    }
    if (!recorded) {
        // What this section held must not turn up in the next one.
        if (reset)
            layer->ResetData();
        return false;
    }
    // Active only for EndWriting, which uses this key instead of writing a record of its own;
    // afterwards the stream goes on past the section unlayered.
    layer->SetActivated(true);
    bool written = layer->EndWriting(key.bytes, reset);
    layer->SetActivated(false);
    return written;
}

bool WYNStream::BeginDecryption()
{
    WYNStreamCryptAdapter* layer = CryptHead(m_buffer);
    if (!layer)
        return false;
    layer->SetActivated(false);
    StreamKey key;
    bool recorded;
    {
        View view(layer, m_bigEndian);
        recorded = ReadAndInterpretKeyInfo(view, key.bytes);
    }
    if (!recorded) {
        // Fail keeps the layer activated with no content, so reads answer 0 instead of passing the
        // enciphered bytes up.
        layer->Fail();
        return false;
    }
    layer->SetActivated(true);
    return layer->InitReading(key.bytes);  // a failure leaves it reading nothing
}

bool WYNStream::EndDecryption()
{
    WYNStreamCryptAdapter* layer = CryptHead(m_buffer);
    if (!layer)
        return false;
    // Only reports whether the layer was reading; deactivating it lets reads reach the buffer
    // below again.
    bool reading = layer->EndReading();
    layer->SetActivated(false);
    return reading;
}

void WYNStream::SetCryptAdapterActivated(bool on)
{
    if (WYNStreamCryptAdapter* layer = CryptHead(m_buffer))
        layer->SetActivated(on);
}

bool WYNStream::IsCryptAdapterActivated() const
{
    WYNStreamCryptAdapter* layer = CryptHead(m_buffer);
    return layer && layer->IsActivated();
}
