#include "WYNStreamReadAdapter.h"

#include "WYNStreamZAdapter.h"

namespace {

bool IsValidHeaderByte(uint8_t b)
{
    switch (b) {
    case 0x00: case 0x01: case 0xFF:
    case 0x03: case 0xFD: case 0xAB:
    case 0x02: case 0xFE: case 0xAA:
        return true;
    default:
        return false;
    }
}

bool IsLittleEndian(uint8_t b)
{
    return b == 0xFD || b == 0xFE || b == 0xFF;
}

bool IsTerminal(uint8_t b)
{
    return b == 0xFF || b == 0x00 || b == 0x01;
}

bool IsCrypted(uint8_t b)
{
    return b == 0xAA || b == 0xFE || b == 0x02;
}

bool IsZed(uint8_t b)
{
    return b == 0xAB || b == 0xFD || b == 0x03;
}

}  // namespace

WYNStreamReadAdapter::WYNStreamReadAdapter(WYNStreamBuf* below, bool* bigEndian)
    : WYNStreamLayer(below)
{
    m_ready = BelowOK() && InitializeReading(bigEndian);
}

bool WYNStreamReadAdapter::InitializeReading(bool* bigEndian)
{
    for (int layers = 0;; ++layers) {
        uint8_t b;
        if (!m_below || m_below->Read(&b, 1) != 1)
            return false;
        if (!IsValidHeaderByte(b)) {
            m_below->Seek(-1, eSeekCurrent);
            return false;
        }
        *bigEndian = !IsLittleEndian(b);
        if (IsTerminal(b))
            return true;
        if (layers == kMaxLayers)
            return false;
        bool stacked = IsCrypted(b) ? StackEncryptionLayer(*bigEndian)
                                    : IsZed(b) && StackCompressionLayer(*bigEndian);
        if (!stacked)
            return false;
    }
}

// The layer inflates the whole rest of the file at once; a damaged layer stays in place,
// not OK, so nothing reads through it.
bool WYNStreamReadAdapter::StackCompressionLayer(bool bigEndian)
{
    StackBelow(new WYNStreamZAdapter(m_below, bigEndian, false, -1));
    return m_below->IsOK();
}

// Encrypted files do not open until the encryption layer exists; it will read the key
// information here and stack itself like the compression layer.
bool WYNStreamReadAdapter::StackEncryptionLayer(bool)
{
    return false;
}

void WYNStreamReadAdapter::Seek(int64_t offset, ESeekOrigin origin)
{
    if (BelowOK())
        m_below->Seek(offset, origin);
}

size_t WYNStreamReadAdapter::DoRead(void* buffer, size_t n)
{
    return BelowOK() ? m_below->Read(buffer, n) : 0;
}
