/*
 * Turns a slider into a dial whose position is an angle in degrees. The control is sized to the
 * dial picture. The pointer's offset from its centre, with upward taken as positive, becomes the
 * angle, and a drag sets that angle directly. Painting draws the dial, an overlay and a knob that
 * is rotated by the angle and placed on a circle of radius kKnobRadius. Each is drawn only where
 * it falls within both the clip and the dialog's client area.
 */
#include "WYNRingCtrl.h"

#include "ControlRecord.h"
#include "WYNDialog.h"
#include "WYNMessageMapHelper.h"
#include "WYNPicture.h"
#include "WYNTrueColorDC.h"

#include <cmath>

WYNRingCtrl::WYNRingCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId)
    : WYNSliderCtrl(dialog, id, rect, fontId)
{
    FitToDial();
}

WYNRingCtrl::WYNRingCtrl(WYNDialog* dialog, const ControlRecord& record) : WYNSliderCtrl(dialog, record)
{
    FitToDial();
}

WYNRingCtrl::WYNRingCtrl(WYNControl* templateControl) : WYNSliderCtrl(templateControl) { FitToDial(); }

void WYNRingCtrl::FitToDial()
{
    // All three constructors end here, so the size always follows the dial picture, whatever the
    // record or rectangle gave.
    m_nCursor = kCursor;
    const WYNPicture dial(kDialPicture, 0u);
    m_rect.right = m_rect.left + dial.width;
    m_rect.bottom = m_rect.top + dial.height;
}

float WYNRingCtrl::GetAngleFromPosition(float x, float y)
{
    // The axes and the centre are answered exactly; the centre gives 0.
    if (x == 0)
        return y > 0 ? 90.0f : (y < 0 ? 270.0f : 0.0f);
    if (y == 0)
        return x > 0 ? 0.0f : 180.0f;
    const float r = std::sqrt(float(x * x + y * y));
    // acos gives 0 to 180 degrees for either half, and the constant turns radians into degrees.
    // The lower half is mirrored, so (1, -1) gives 45 and then 315.
    const double a = std::acos(double(x / r)) * 57.29577951307855;
    return float(y / r < 0 ? 360.0 - a : a);
}

float WYNRingCtrl::GetPositionFromPoint(const WYNPoint& p) const
{
    const int x = p.x - m_rect.left - (m_rect.right - m_rect.left) / 2;
    // Screen y grows downward, so it is flipped. Example: on a 100 by 100 control, point (50, 0)
    // from its corner becomes (0, 50), which is 90 degrees.
    const int y = (m_rect.bottom - m_rect.top) / 2 - (p.y - m_rect.top);
    return GetAngleFromPosition(float(x), float(y));
}

float WYNRingCtrl::GetAngleInRadians() const { return float(double(m_fPosition) * 0.017453292519944444); }

WYNRect WYNRingCtrl::GetCursRectFromPosition(const WYNRect& rect) const
{
    const double a = double(m_fPosition) * 0.017453292519944444;
    const WYNPicture knob(kKnobPicture, 0u);
    // The sine is subtracted because screen y grows downward. At 0 degrees the knob sits 20 pixels
    // right of centre, and at 90 degrees 20 pixels above it.
    const int top = int(rect.top + (rect.Height() - knob.height) / 2 - std::sin(a) * kKnobRadius);
    const int left = int(rect.left + (rect.Width() - knob.width) / 2 + std::cos(a) * kKnobRadius);
    return WYNRect(left, top, left + knob.width, top + knob.height);
}

// No drag offset: the dial points at the pointer wherever the press was.
int WYNRingCtrl::OnMouseMove(UINT flags, const WYNPoint& p)
{
    // Bit 0 of the flags marks a drag. Without it, only the cursor is handled.
    m_bTracking = flags & 1;
    if (!m_bTracking)
        return WYNCursorHelper::OnHelperMouseMove(this, flags, p);
    // A pointer more than 20 pixels below the control puts back the value from the press.
    const float value = p.y < m_rect.bottom + 20 ? GetPositionFromPoint(p) : m_fPressPosition;
    SetPosition(value, true);
    Notify(eMsgTracking, nullptr);
    return 0;
}

uint32_t WYNRingCtrl::WriteControl(ControlRecord& record) const { return WriteSliderFields(record, 36); }

void WYNRingCtrl::PaintControl(WYNTrueColorDC* dc)
{
    if (IsOutsideDialog(dc))
        return;
    WYNControl::PaintControl(dc);
    if (!m_pDialog)
        return;
    m_pDialog->EraseBackground(dc, &m_rect);
    // With the background flag set, only the erase is done.
    if (!(m_nFlags & kBackground))
        PaintControl(dc, m_rect);
}

void WYNRingCtrl::PaintControl(WYNTrueColorDC* dc, const WYNRect& clip)
{
    if (IsOutsideDialog(dc) || !m_pDialog)
        return;
    WYNRect client;
    m_pDialog->GetClientRect(&client);
    // Nothing is drawn outside the dialog's client area or outside the clip.
    const WYNRect area = WYNRect::Intersection(clip, client);
    if (area.IsEmpty())
        return;
    const int copy = !m_bEnabled ? WYNTrueColorDC::kDisabled
                                 : (IsHovering() ? WYNTrueColorDC::kHighlight : WYNTrueColorDC::kNormal);
    const WYNPicture dial(kDialPicture, 0u), overlay(kOverlayPicture, 0u);
    WYNPicture knob(kKnobPicture, 0u);
    // The knob picture is rotated to the angle less 90 degrees.
    knob.Rotate(m_fPosition - 90.0f);
    // Each picture is drawn only where it lies in the clip, from the matching place in it.
    auto drawClipped = [&](const WYNPicture& picture, const WYNRect& at) {
        const WYNRect part = WYNRect::Intersection(area, at);
        if (part.IsEmpty())
            return;
        const WYNPoint offset(part.left - at.left, part.top - at.top);
        dc->CopyPicture(&picture, &part, copy, &offset);
    };
    drawClipped(dial, WYNRect(m_rect.left, m_rect.top, m_rect.left + dial.width, m_rect.top + dial.height));
    drawClipped(overlay, WYNRect(m_rect.left, m_rect.top, m_rect.left + overlay.width, m_rect.top + overlay.height));
    const WYNRect knobArea(m_rect.left, m_rect.top, m_rect.left + knob.width, m_rect.top + knob.height);
    // The knob is drawn only if the clip meets a knob-sized area at the control's corner. It is
    // placed at its spot on the circle, shifted by the offset of that overlap.
    const WYNRect met = WYNRect::Intersection(area, knobArea);
    if (!met.IsEmpty()) {
        WYNRect at = GetCursRectFromPosition(m_rect);
        const WYNPoint offset(met.left - knobArea.left, met.top - knobArea.top);
        dc->CopyPicture(&knob, &at, copy, &offset);
    }
}
