/*
 * Implements the hue and saturation field of the colour selection dialog as a user-display
 * control: its surface is filled once with hues across and a fade toward grey downwards. A point
 * maps to hue from left (0) to right (1) and saturation from top (1) to bottom (0). A press
 * accepted by the owner's ConfineDrag sets the owner's hue and saturation and starts a drag; each
 * move updates them and redraws the luminance strip, and the release frees the cursor clip and
 * tells the owner the colour was modified.
 */
#include "WYNColorSelectionDialog.h"

#include "WYNGdi.h"
#include "WYNTrueColorDC.h"

#include <algorithm>

using Field = WYNColorSelectionDialog::WYNColorSelectionCtrl;

Field::WYNColorSelectionCtrl(WYNColorSelectionDialog* dialog, WYNControl* old)
    : WYNUserDisplayCtrl(dialog, old->GetControlID(), old->GetControlRect(), true, 0, 1), m_pOwner(dialog)
{
}

// Fully saturated hues along the top, fading to mid grey at the bottom; drawn once.
void Field::SetupControl()
{
    WYNTrueColorDC* surface = GetUserDisplayDC();
    WYNRect d;
    GetUserDisplayRect(&d);
    const int w = d.Width(), h = d.Height();
    // Blocks of 2 by 4 pixels keep the fill cheap; each channel moves toward 128 as y grows, so
    // 255 at half the height becomes 191.
    for (int x = 0; x < w; x += 2) {
        CLR c;
        c.FromHLS(float(x) / float(w), 0.5f, 1.0f);
        for (int y = 0; y < h; y += 4) {
            auto fade = [&](uint8_t v) { return uint8_t(v + (128 - v) * float(y) / float(h)); };
            const WYNRect block(x, y, x + 2, y + 4);
            surface->FillRect(&block, CLR(fade(c.r), fade(c.g), fade(c.b)));
        }
    }
}

void Field::GetHueSatFromPoint(const WYNPoint& p, float& hue, float& sat) const
{
    WYNRect d;
    GetUserDisplayRect(&d);
    // Divides by the size less one, at least 1, so the last column gives hue 1 and a one-pixel
    // field cannot divide by zero; in a field 101 wide, a point 50 from the left gives 0.5.
    hue = std::clamp(float(p.x - d.left) / float(std::max(1, d.Width() - 1)), 0.0f, 1.0f);
    sat = std::clamp(1.0f - float(p.y - d.top) / float(std::max(1, d.Height() - 1)), 0.0f, 1.0f);
}

WYNPoint Field::GetPointFromHueSat(float hue, float sat) const
{
    WYNRect d;
    GetUserDisplayRect(&d);
    return WYNPoint(d.left + int(hue * float(d.Width())), d.top + int((1.0f - sat) * float(d.Height())));
}

int Field::OnLButtonDown(UINT, const WYNPoint& p)
{
    // Returns 1 and starts no drag when the owner refuses to confine the drag.
    if (!m_pOwner->ConfineDrag(*this, p))
        return 1;
    float hue, sat;
    GetHueSatFromPoint(p, hue, sat);
    m_pOwner->SetHueSat(hue, sat);
    m_pOwner->ReactualiserElement();
    m_bDragging = 1;
    MarkForRedraw();
    return 0;
}

int Field::OnMouseMove(UINT flags, const WYNPoint& p)
{
    if (!m_bDragging)
        return WYNUserDisplayCtrl::OnMouseMove(flags, p);
    float hue, sat;
    GetHueSatFromPoint(p, hue, sat);
    m_pOwner->SetHueSat(hue, sat);
    m_pOwner->ReactualiserElement();
    if (WYNControl* strip = m_pOwner->GetLumStrip())
        strip->MarkForRedraw();
    return 0;
}

int Field::OnLButtonUp(UINT, const WYNPoint&)
{
    ClipCursor(nullptr);
    m_bDragging = 0;
    MarkForRedraw();
    if (WYNControl* strip = m_pOwner->GetLumStrip())
        strip->MarkForRedraw();
    m_pOwner->Modified();
    return 0;
}

void Field::PaintControl(WYNTrueColorDC* dc)
{
    WYNUserDisplayCtrl::PaintControl(dc);
    // The crosshair is hidden while dragging; its four bars leave a gap around the point and are
    // each clipped to the display rectangle.
    if (m_bDragging || !m_bVisible || IsOutsideDialog(dc))
        return;
    WYNRect d;
    GetUserDisplayRect(&d);
    const WYNPoint c = GetPointFromHueSat(m_pOwner->GetHue(), m_pOwner->GetSat());
    const WYNRect bars[] = {
        WYNRect(c.x - 9, c.y - 1, c.x - 4, c.y + 2), WYNRect(c.x + 5, c.y - 1, c.x + 10, c.y + 2),
        WYNRect(c.x - 1, c.y - 9, c.x + 2, c.y - 4), WYNRect(c.x - 1, c.y + 5, c.x + 2, c.y + 10),
    };
    for (const WYNRect& bar : bars) {
        const WYNRect clipped = WYNRect::Intersection(bar, d);
        if (!clipped.IsEmpty())
            dc->FillRect(&clipped, CLR(0, 0, 0));
    }
}
