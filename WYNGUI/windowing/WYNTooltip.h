// The application's one tooltip window: a pale yellow box with black text, one or more
// lines (split at carriage returns), or two lines each led by a picture when the text holds
// a line feed. Windows and dialogs decide when it shows; it only shows and hides.
#pragma once

#include "WYNTooltipClient.h"
#include "WYNWnd.h"

#include <cstdint>
#include <string>
#include <vector>

class WYNTrueColorDC;

class WYNTooltip : public WYNWnd {
public:
    // The picture whose two images lead the lines of the line-feed form.
    static constexpr unsigned kLinePicture = 136;
    // A tooltip hidden less than this long ago lets the next one show at once.
    static constexpr uint32_t kQuickReshowMs = 300;

    WYNTooltip();
    ~WYNTooltip() override;

    // Shows text near a screen point for the window under that point; client (may be null)
    // hears when the tooltip leaves it.
    void ShowTooltip(WYNWnd* window, const WYNPoint& screen, const WCHAR* text, WYNTooltipClient* client);
    // Tells the client, hides the window (recording when, if it was shown) and frees the
    // surface; with a length, no tooltip shows for that many milliseconds from now.
    void HideTooltip(const uint32_t* suppressMilliseconds);
    // Whether the next tooltip may skip its rest: shown now, or hidden a moment ago.
    bool JustClosed() const;
    // The next tooltip waits its usual delay.
    void PreventFastTooltipPopup() { m_nClosingTime = 0; }
    void ReplaceClient(WYNTooltipClient* client);
    WYNTooltipClient* Client() const { return m_pClient; }
    void Enable(bool enable) { m_bEnabled = enable ? 1 : 0; }
    // Copies the painted surface to the window.
    void UpdateWindow() override;
    const WYNTrueColorDC* Surface() const { return m_pSurface; }

protected:
    bool Suppressed();
    void CreateTooltipWindow();
    void Paint(const std::vector<std::u16string>& lines, bool pictureForm, int width, int lineHeight);

    WYNTrueColorDC* m_pSurface = nullptr;
    uint32_t m_nClosingTime = 0;
    uint32_t m_nSuppressLength = 0;
    uint32_t m_nSuppressStart = 0;
    int m_bEnabled = 1;
    WYNTooltipClient* m_pClient = nullptr;
};
