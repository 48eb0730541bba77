// Base of the buffers that sit on top of another buffer (read adapter, compression and
// encryption layers): owns the buffer below and carries the chain protocol for them all.
#pragma once

#include "WYNStreamBuf.h"

class WYNStreamLayer : public WYNStreamBuf {
public:
    // Takes ownership of below, which may be null; the layer's type is the type of below.
    explicit WYNStreamLayer(WYNStreamBuf* below);
    ~WYNStreamLayer() override;

    WYNStreamLayer(const WYNStreamLayer&) = delete;
    WYNStreamLayer& operator=(const WYNStreamLayer&) = delete;

    bool IsEncrypted() const override { return m_below && m_below->IsEncrypted(); }
    bool IsCompressed() const override { return m_below && m_below->IsCompressed(); }
    bool IsEmpty() const override { return !m_below || m_below->IsEmpty(); }

    WYNStreamBuf* GetPhysicalStreamBuf() override;
    WYNStreamBuf* ReleaseStreamBuf() override;
    WYNStreamBuf* ReleasePhysicalStreamBuf() override;

    WYNStreamBuf* Below() const { return m_below; }

protected:
    bool BelowOK() const { return m_below && m_below->IsOK(); }
    // Replaces the buffer below with a layer built on top of it (which now owns it).
    void StackBelow(WYNStreamBuf* layer) { m_below = layer; }

    WYNStreamBuf* m_below;
};
