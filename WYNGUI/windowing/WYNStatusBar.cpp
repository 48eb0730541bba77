/*
 * Lays out the status bar's panes. The first pane stretches and the others keep the widths
 * recorded when InitDone ran. Pane 0 shows menu hints over its saved text, except while the
 * progress bar is visible.
 */
#include "WYNStatusBar.h"

#include "../controls/WYNControl.h"
#include "WYNStatusBarLabelCtrl.h"

#include <algorithm>

WYNStatusBar::WYNStatusBar(WYNFrameWnd* frame, int resourceId, const WCHAR* ownFile)
    : WYNControlBar(frame, resourceId, eBarBottom, ownFile)
{
}

void WYNStatusBar::InitDone()
{
    bool first = true;
    for (WYNControl* c : std::vector<WYNControl*>(m_aControls)) {
        auto* label = dynamic_cast<WYNLabelCtrl*>(c);
        if (!label || dynamic_cast<WYNStatusBarLabelCtrl*>(c))
            continue;
        // The first plain label stays as it is. Each later label not already a
        // WYNStatusBarLabelCtrl has one built on it.
        if (!first)
            new WYNStatusBarLabelCtrl(label);
        first = false;
    }
    // The pane rects are recorded after the conversion, and SetWindowPos takes its widths and tops
    // from them.
    m_aPaneRects.clear();
    for (WYNControl* c : m_aControls)
        m_aPaneRects.push_back(c->GetControlRect());
}

int WYNStatusBar::SetWindowPos(const WYNWnd* after, int x, int y, int cx, int cy, int flags, bool noPrevious)
{
    const size_t panes = std::min(m_aPaneRects.size(), m_aControls.size());
    if (!(flags & kNoSize) && panes > 0) {
        int others = 0;
        for (size_t i = 1; i < panes; ++i)
            others += m_aPaneRects[i].Width() + 2;
        const WYNRect& first = m_aPaneRects[0];
        // Each other pane adds its width plus a 2-unit gap. For cx 400 with panes 100 and 50 wide,
        // others is 154 and pane 0 is max(20, 225) = 225 wide; it is never narrower than 20.
        int right = first.left + std::max(20, cx - 21 - others);
        m_aControls[0]->SetControlPos(first.left, first.top, right - first.left, first.Height(), 0);
        for (size_t i = 1; i < panes; ++i) {
            const WYNRect& pane = m_aPaneRects[i];
            m_aControls[i]->SetControlPos(right + 2, pane.top, pane.Width(), pane.Height(), 0);
            right += 2 + pane.Width();
        }
    }
    return WYNControlBar::SetWindowPos(after, x, y, cx, cy, flags, noPrevious);
}

void WYNStatusBar::GetPaneText(int index, WCHAR* buffer, int size) const
{
    if (!buffer || size <= 0)
        return;
    buffer[0] = 0;
    if (WYNControl* pane = GetControlAt(index))
        pane->GetText(buffer, size);
}

void WYNStatusBar::SetPaneText(int index, const WCHAR* text)
{
    WYNControl* pane = GetControlAt(index);
    if (!pane)
        return;
    const WYNString wanted(text ? text : u"");
    // Pane 0's text is kept so that SetHintText(null) can restore it after a hint.
    if (index == 0)
        m_sPane0Text = wanted;
    // The text is set only when it differs from what the pane shows.
    if (!(pane->GetText() == wanted))
        pane->SetText(wanted);
    UpdateWindow();
}

bool WYNStatusBar::IsSavedControl(const WYNControl* control) const
{
    // The progress bar and its label are the two controls that are not saved.
    return control != m_pProgress && control != m_pProgressLabel;
}

bool WYNStatusBar::IsProgressVisible() const { return m_pProgress != nullptr && m_pProgress->IsVisible(); }

void WYNStatusBar::SetHintText(const WCHAR* text)
{
    // Hints are ignored while progress is shown, leaving the progress display alone.
    if (IsProgressVisible())
        return;
    WYNControl* pane = GetControlAt(0);
    if (!text) {
        m_szHint[0] = 0;
        if (pane && !(pane->GetText() == m_sPane0Text))
            pane->SetText(m_sPane0Text);
    } else {
        int n = 0;
        // The hint is copied up to kHintSize - 1 units, followed by a terminator.
        while (n < kHintSize - 1 && text[n])
            ++n;
        std::copy_n(text, n, m_szHint);
        m_szHint[n] = 0;
        if (pane)
            pane->SetText(m_szHint);
    }
    UpdateWindow();
}
