#include "WYNTooltip.h"

#include "Ticks.h"
#include "WYNSystemInfo.h"
#include "WYNTrueColorDC.h"

WYNTooltip::WYNTooltip() : WYNWnd(nullptr, -1) {}

WYNTooltip::~WYNTooltip() { delete m_pSurface; }

void WYNTooltip::ReplaceClient(WYNTooltipClient* client)
{
    if (m_pClient)
        m_pClient->NotifyCloseTooltip();
    m_pClient = client;
}

void WYNTooltip::HideTooltip(const uint32_t* suppressMilliseconds)
{
    ReplaceClient(nullptr);
    if (m_hWnd) {
        if (IsWindowVisible(m_hWnd))
            m_nClosingTime = static_cast<uint32_t>(TickCount() * 16.67);
        HideWindow(m_hWnd);
    }
    delete m_pSurface;
    m_pSurface = nullptr;
    if (suppressMilliseconds) {
        m_nSuppressLength = *suppressMilliseconds;
        m_nSuppressStart = GetTickCount();
    }
}
