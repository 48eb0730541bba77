// The application's one tooltip window. This holds what the application core relies on:
// hiding it when the application goes to the background, without the quick re-show a
// tooltip closed a moment ago would allow.
#pragma once

#include "WYNTooltipClient.h"
#include "WYNWnd.h"

#include <cstdint>

class WYNTrueColorDC;

class WYNTooltip : public WYNWnd {
public:
    WYNTooltip();
    ~WYNTooltip() override;

    // Tells the client, hides the window (recording when, if it was shown) and frees the
    // surface; with a length, no tooltip shows for that many milliseconds from now.
    void HideTooltip(const uint32_t* suppressMilliseconds);
    // The next tooltip waits its usual delay.
    void PreventFastTooltipPopup() { m_nClosingTime = 0; }
    void ReplaceClient(WYNTooltipClient* client);
    WYNTooltipClient* Client() const { return m_pClient; }

protected:
    WYNTrueColorDC* m_pSurface = nullptr;
    uint32_t m_nClosingTime = 0;
    uint32_t m_nSuppressLength = 0;
    uint32_t m_nSuppressStart = 0;
    int m_bEnabled = 1;
    WYNTooltipClient* m_pClient = nullptr;
};
