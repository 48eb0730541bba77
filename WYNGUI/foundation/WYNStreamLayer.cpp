/*
 * Owns the buffer below and deletes it; the release calls hand that buffer, or the physical buffer
 * at the bottom of the chain, back to the caller.
 */
#include "WYNStreamLayer.h"

WYNStreamLayer::WYNStreamLayer(WYNStreamBuf* below)
    : WYNStreamBuf(below ? below->GetType() : eStreamMemoryRead), m_below(below)
{
}

WYNStreamLayer::~WYNStreamLayer()
{
    delete m_below;
}

WYNStreamBuf* WYNStreamLayer::GetPhysicalStreamBuf()
{
    return m_below ? m_below->GetPhysicalStreamBuf() : nullptr;
}

WYNStreamBuf* WYNStreamLayer::ReleaseStreamBuf()
{
    WYNStreamBuf* below = m_below;
    m_below = nullptr;
    return below;
}

WYNStreamBuf* WYNStreamLayer::ReleasePhysicalStreamBuf()
{
    if (!m_below)
        return nullptr;
    WYNStreamBuf* physical = m_below->ReleasePhysicalStreamBuf();
    // The layer gives up ownership only when the buffer below is itself the physical one; a deeper
    // release leaves the intermediate layers owned here.
    if (physical == m_below)
        m_below = nullptr;
    return physical;
}
