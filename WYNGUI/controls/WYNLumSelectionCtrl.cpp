/*
 * The lightness strip of the colour selection dialog. It maps a y in its display rect to a
 * lightness from 1 at the top to 0 at the bottom, and back. Presses and drags set the dialog's
 * lightness. Painting fills its surface with bands of the current hue and saturation at each
 * lightness.
 */
#include "WYNColorSelectionDialog.h"

#include "WYNGdi.h"
#include "WYNTrueColorDC.h"

#include <algorithm>

using Strip = WYNColorSelectionDialog::WYNLumSelectionCtrl;

Strip::WYNLumSelectionCtrl(WYNColorSelectionDialog* dialog, WYNControl* old)
    : WYNUserDisplayCtrl(dialog, old->GetControlID(), old->GetControlRect(), true, 0, 1), m_pOwner(dialog)
{
}

float Strip::GetLumFromPoint(const WYNPoint& p) const
{
    WYNRect d;
    GetUserDisplayRect(&d);
    // With top 10 and height 100, y 35 gives 1 - 25 / 100 = 0.75. Points past either end clamp to
    // 1 or 0, and max(1, ...) keeps an empty rect from dividing by zero.
    return std::clamp(1.0f - float(p.y - d.top) / float(std::max(1, d.Height())), 0.0f, 1.0f);
}

int Strip::GetPointFromLum(float lum) const
{
    WYNRect d;
    GetUserDisplayRect(&d);
    // This is the inverse of GetLumFromPoint, without clamping: 0.75 with top 10 and height 100
    // gives 35.
    return d.top + int((1.0f - lum) * float(d.Height()));
}

int Strip::OnLButtonDown(UINT, const WYNPoint& p)
{
    // When ConfineDrag refuses, no drag starts and the press is passed on by returning 1.
    if (!m_pOwner->ConfineDrag(*this, p))
        return 1;
    m_pOwner->SetLum(GetLumFromPoint(p));
    m_pOwner->ReactualiserElement();
    m_bDragging = 1;
    MarkForRedraw();
    return 0;
}

int Strip::OnMouseMove(UINT flags, const WYNPoint& p)
{
    if (!m_bDragging)
        return WYNUserDisplayCtrl::OnMouseMove(flags, p);
    m_pOwner->SetLum(GetLumFromPoint(p));
    m_pOwner->ReactualiserElement();
    return 0;
}

int Strip::OnLButtonUp(UINT, const WYNPoint&)
{
    // Frees the cursor from any clip rectangle when the drag ends.
    ClipCursor(nullptr);
    m_bDragging = 0;
    MarkForRedraw();
    m_pOwner->Modified();
    return 0;
}

// The strip shows every lightness of the current hue and saturation, so it is drawn
// again whenever they change.
void Strip::PaintControl(WYNTrueColorDC* dc)
{
    if (!m_bVisible || IsOutsideDialog(dc)) {
        WYNUserDisplayCtrl::PaintControl(dc);
        return;
    }
    WYNTrueColorDC* surface = GetUserDisplayDC();
    WYNRect d;
    GetUserDisplayRect(&d);
    const int h = d.Height();
    for (int y = 0; y < h; y += 4) {
        CLR c;
        // The bands are 4 pixels tall, and each takes the lightness of its top row: with h 100, y
        // 0 gives 0.99 and y 96 gives 0.03.
        c.FromHLS(m_pOwner->GetHue(), float(h - y - 1) / float(h), m_pOwner->GetSat());
        const WYNRect band(0, y, d.Width(), y + 4);
        surface->FillRect(&band, c);
    }
    WYNUserDisplayCtrl::PaintControl(dc);
}
