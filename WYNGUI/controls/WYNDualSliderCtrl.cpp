/*
 * A two-thumb slider that holds m_fLower and m_fUpper inside [m_fMin, m_fMax] with lower never
 * above upper. The Update* methods only clamp and store. The Set* methods also redraw and push the
 * stored value to buddy 1 or buddy 2, and UpdatePosition is the path by which a buddy pushes a
 * value back. A mouse press picks a thumb or the span, and moves drag that part. Painting maps
 * both values to pixels through Fraction.
 */
#include "WYNDualSliderCtrl.h"

#include "ControlRecord.h"
#include "WYNBuddyUpdate.h"
#include "WYNDialog.h"
#include "WYNMessageMapHelper.h"
#include "WYNPicture.h"
#include "WYNTrueColorDC.h"

#include <algorithm>
#include <cmath>

WYNDualSliderCtrl::WYNDualSliderCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId)
    : WYNSliderCtrl(dialog, id, rect, fontId), m_fLower(m_fMin), m_fUpper(m_fMax)
{
}

WYNDualSliderCtrl::WYNDualSliderCtrl(WYNDialog* dialog, const ControlRecord& record)
    : WYNSliderCtrl(dialog, record), m_fLower(m_fMin), m_fUpper(m_fMax)
{
}

WYNDualSliderCtrl::WYNDualSliderCtrl(WYNControl* templateControl)
    : WYNSliderCtrl(templateControl), m_fLower(m_fMin), m_fUpper(m_fMax)
{
}

int WYNDualSliderCtrl::UpdateMinPosition(float value, bool)
{
    // Clamped between the range minimum and the upper thumb. For example, with min 0 and upper 60,
    // an input of 75 stores 60 and an input of -5 stores 0.
    m_fLower = std::max(m_fMin, std::min(value, m_fUpper));
    return 0;
}

int WYNDualSliderCtrl::UpdateMaxPosition(float value, bool)
{
    // Mirror of the lower clamp: held between the lower thumb and the range maximum.
    m_fUpper = std::min(m_fMax, std::max(value, m_fLower));
    return 0;
}

int WYNDualSliderCtrl::SetMinPosition(float value, bool clamp)
{
    MarkForRedraw();
    UpdateMinPosition(value, clamp);
    // The buddy gets the clamped value, not the requested one, so it shows what the slider
    // actually holds.
    UpdateBuddyPosition(m_pDialog, m_nBuddy1, this, m_fLower, clamp);
    return 0;
}

int WYNDualSliderCtrl::SetMaxPosition(float value, bool clamp)
{
    MarkForRedraw();
    UpdateMaxPosition(value, clamp);
    UpdateBuddyPosition(m_pDialog, m_nBuddy2, this, m_fUpper, clamp);
    return 0;
}

// The thumb in the direction of travel moves first, so the two never meet on the way.
int WYNDualSliderCtrl::SetPosition(float value, bool)
{
    // Both thumbs shift by the same d, which is cut so neither leaves the range and the width
    // stays fixed. For example, with range 0..100, lower 20 and upper 60 (centre 40),
    // SetPosition(90) gives d = 50. Upper would reach 110, so d becomes 40, and the result is
    // 60..100.
    float d = value - GetPosition();
    if (m_fLower + d < m_fMin)
        d = m_fMin - m_fLower;
    if (m_fUpper + d > m_fMax)
        d = m_fMax - m_fUpper;
    const float lower = m_fLower + d, upper = m_fUpper + d;
    // Each setter clamps against the other thumb's current value. In the example above, setting
    // lower to 60 first would be clamped at the old upper of 60 before upper moved, so the leading
    // thumb moves first.
    if (d < 0) {
        SetMinPosition(lower, true);
        SetMaxPosition(upper, true);
    } else {
        SetMaxPosition(upper, true);
        SetMinPosition(lower, true);
    }
    return 0;
}

int WYNDualSliderCtrl::UpdatePosition(WYNControl* from, float value, bool clamp)
{
    if (!m_pDialog || !from)
        return 0;
    // Buddies are matched by pointer against the dialog's control for each id, and -1 means no
    // buddy.
    if (m_nBuddy1 != -1 && from == m_pDialog->GetControlFromID(m_nBuddy1))
        UpdateMinPosition(value, clamp);
    if (m_nBuddy2 != -1 && from == m_pDialog->GetControlFromID(m_nBuddy2))
        UpdateMaxPosition(value, clamp);
    return 0;
}

float WYNDualSliderCtrl::Fraction(float value) const
{
    // The negated test also returns 0 when either bound is NaN.
    if (!(m_fMax > m_fMin))
        return 0.0f;
    // The thumbs stand at the value times the range's reciprocal; a range too wide to
    // subtract or too narrow for a reciprocal is worked out wide instead.
    const float range = m_fMax - m_fMin;
    const float reciprocal = 1.0f / range;
    if (!std::isfinite(range) || !std::isfinite(reciprocal))
        return RangeFraction(value);
    const float v = std::min(m_fMax, std::max(m_fMin, value));
    // For example, with min 10 and max 50 the reciprocal is 0.025, so a value of 30 gives (30 -
    // 10) * 0.025 = 0.5.
    return (v - m_fMin) * reciprocal;
}

int WYNDualSliderCtrl::LowerThumbX() const
{
    // The lower thumb maps over the full width, while the upper one maps over width - 9 shifted
    // right by 9. With left 0, width 109 and both fractions 0.5, the lower thumb is at 54 and the
    // upper at 59.
    return int(Fraction(m_fLower) * float(m_rect.Width()) + float(m_rect.left));
}

int WYNDualSliderCtrl::UpperThumbX() const
{
    return int(Fraction(m_fUpper) * float(m_rect.Width() - 9) + float(m_rect.left) + 9.0f);
}

int WYNDualSliderCtrl::OnLButtonDown(UINT, const WYNPoint& p)
{
    if (!IsPointInControl(p))
        return 0;
    m_bTracking = 1;
    MarkForRedraw();
    SetFocus();
    const bool inRows = p.y >= m_rect.top && p.y < m_rect.bottom;
    // The upper thumb is tested first. The lower zone reaches kGrabZone right of its thumb, so
    // where the zones overlap the upper thumb wins.
    if (inRows && p.x >= UpperThumbX() - kGrabZone && p.x < m_rect.right)
        m_nGrabbed = eUpperThumb;  // wins where the zones overlap, so close thumbs can still part
    else if (inRows && p.x >= m_rect.left && p.x < LowerThumbX() + kGrabZone)
        m_nGrabbed = eLowerThumb;
    else
        m_nGrabbed = eSpan;
    // For the span, the grabbed value is the midpoint. The drag offset keeps the grabbed part at
    // the same distance from the pointer, so it does not jump on the first move.
    const float grabbed = m_nGrabbed == eSpan ? GetPosition() : (m_nGrabbed == eLowerThumb ? m_fLower : m_fUpper);
    m_fPressPosition = grabbed;
    m_fDragOffset = GetPositionFromPoint(p) - grabbed;
    SetCursorClipRect();
    Notify(eMsgAboutToChange, nullptr);
    return 0;
}

int WYNDualSliderCtrl::OnMouseMove(UINT flags, const WYNPoint& p)
{
    // Bit 1 of flags decides whether this move drags. Without it, the move only feeds the cursor
    // helper's hover handling.
    m_bTracking = flags & 1;
    if (!m_bTracking)
        return WYNCursorHelper::OnHelperMouseMove(this, flags, p);
    // With the pointer more than 20 pixels below the control, the drag snaps back to the value
    // held at the press.
    const float value = p.y < m_rect.bottom + 20 ? GetPositionFromPoint(p) - m_fDragOffset : m_fPressPosition;
    if (m_nGrabbed == eLowerThumb)
        SetMinPosition(value, true);
    else if (m_nGrabbed == eSpan)
        SetPosition(value, true);
    else
        SetMaxPosition(value, true);
    Notify(eMsgTracking, nullptr);
    return 0;
}

uint32_t WYNDualSliderCtrl::WriteControl(ControlRecord& record) const { return WriteSliderFields(record, 38); }

void WYNDualSliderCtrl::PaintControl(WYNTrueColorDC* dc)
{
    if (!PaintTrack(dc))
        return;
    const unsigned look = KnobLook();
    const int copy = m_bEnabled ? WYNTrueColorDC::kNormal : WYNTrueColorDC::kDisabled;
    const WYNPicture lowEnd(181u, look), middle(8u, look), highEnd(9u, look);
    WYNRect fill;
    GetFillRect(&fill);
    const int w = fill.Width();
    // Same mapping as LowerThumbX and UpperThumbX, but against the fill rect rather than m_rect.
    int a = int(Fraction(m_fLower) * float(w) + float(fill.left));
    int b = int(Fraction(m_fUpper) * float(w - 9) + float(fill.left) + 9.0f);
    const int m1 = a + lowEnd.width;
    const int m2 = b - highEnd.width;
    // The pieces around m2 are kept at least 3 pixels wide, so a thumb never vanishes when both
    // values meet.
    if (m2 - a < 3)
        a = m2 - 3;
    if (b - m2 < 3)
        b = m2 + 3;
    WYNRect r(a, fill.top, m2, fill.bottom);
    dc->CopyPicture(&lowEnd, &r, copy);
    r = WYNRect(m2, fill.top, b, fill.bottom);
    const WYNPoint offset(highEnd.width - (b - m2), 0);
    // When the upper piece is narrower than its picture, the offset shifts the source so the
    // picture's right edge is the part drawn.
    dc->CopyPicture(&highEnd, &r, copy, b - m2 < highEnd.width ? &offset : nullptr);
    // The middle picture is stretched only where a gap remains between the low end's picture and
    // the high end.
    if (m1 < m2) {
        r = WYNRect(m1, fill.top, m2, fill.bottom);
        dc->ExtrudePictureHorizontally(&middle, &r, copy);
    }
    // Only the fill area is invalidated, not the whole control rect.
    m_pDialog->InvalidateRect(&fill);
}
