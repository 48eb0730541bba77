/*
 * Provides the base horizontal slider: a track, a fill, and a knob whose right edge moves linearly
 * with the position between m_fMin and m_fMax. SetPosition passes the value to up to two buddy
 * controls, mapped through a logarithmic or inverse scale when a flag asks for one. UpdatePosition
 * maps a buddy's value back the other way. A drag keeps the knob's distance to the pointer and
 * clamps the value to the range. PaintTrack erases and draws the track, and tells PaintControl
 * whether to go on with the fill and knob.
 */
#include "WYNSliderCtrl.h"

#include "ControlRecord.h"
#include "WYNBuddyUpdate.h"
#include "WYNDialog.h"
#include "WYNMessageMapHelper.h"
#include "WYNPicture.h"
#include "WYNTrueColorDC.h"

#include <cmath>
#include <cstring>

WYNSliderCtrl::WYNSliderCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId)
    : WYNBaseScrollCtrl(dialog, id, rect, fontId), WYNCursorHelper(kCursor)
{
}

WYNSliderCtrl::WYNSliderCtrl(WYNDialog* dialog, const ControlRecord& record)
    : WYNBaseScrollCtrl(dialog, record), WYNCursorHelper(kCursor)
{
    // These are buddy control numbers, which WriteSliderFields writes back unchanged.
    m_nBuddy1 = record.extra.Int("buddy1");
    m_nBuddy2 = record.extra.Int("buddy2");
}

WYNSliderCtrl::WYNSliderCtrl(WYNControl* templateControl)
    : WYNBaseScrollCtrl(templateControl), WYNCursorHelper(kCursor)
{
}

int WYNSliderCtrl::Scale() const
{
    if (m_nFlags & kLogScale)
        return kLogScale;  // the logarithmic scale wins when both are set
    return m_nFlags & kInverseScale;
}

float WYNSliderCtrl::BuddyValue(float position) const
{
    switch (Scale()) {
    // The two scales are inverses of each other. Going out to a buddy, each flag applies one
    // mapping, and the mapping back uses the other.
    case kLogScale: return ExpPosition(position, m_fMin, m_fMax, m_dMaxDecades);
    case kInverseScale: return LogPosition(position, m_fMin, m_fMax, m_dMaxDecades);
    default: return position;
    }
}

float WYNSliderCtrl::PositionOfValue(float value) const
{
    switch (Scale()) {
    case kLogScale: return LogPosition(value, m_fMin, m_fMax, m_dMaxDecades);
    case kInverseScale: return ExpPosition(value, m_fMin, m_fMax, m_dMaxDecades);
    default: return value;
    }
}

namespace {

// The scale's base and its decades, or false where the scale has no meaning (an empty
// range, a maximum not above 0, or a minimum not above 0 that is the base): callers then
// leave the value as it is rather than produce infinities.
bool ScaleBase(float minimum, float maximum, double* d, double* base, double* low)
{
    // d is the most decades the scale may span.
    if (!(maximum > minimum) || !(maximum > 0) || !(*d > 0))
        return false;
    *low = double(maximum) * std::pow(0.1, *d);
    // If d decades below the maximum do not reach down to the minimum, the minimum itself becomes
    // the base and d shrinks to fit. Example: 1 to 1000 with d = 5 gives a low of 0.01, so base 1
    // and d = 3. Example: 0 to 100 with d = 2 gives a low of 1, above 0, so base 1 and d stays 2.
    if (*low <= minimum) {
        if (!(minimum > 0))
            return false;
        *d = std::log10(double(maximum / minimum));
        *base = minimum;
    } else {
        *base = *low;
    }
    return *d > 0;
}

}  // namespace

float WYNSliderCtrl::LogPosition(float v, float minimum, float maximum, double d)
{
    double base = 0, low = 0;
    if (!ScaleBase(minimum, maximum, &d, &base, &low))
        return v;
    // Values below the minimum are read as the minimum.
    float w = v - minimum < 0 ? minimum : v;
    const float span = maximum - minimum;
    // When the low end lies above the minimum, the value is first squeezed linearly from [minimum,
    // maximum] onto [low, maximum]. Example: 0 to 100 with d = 2 turns 10 into 10.9, whose log10
    // over 2 gives about 51.9; 0 gives 0 and 100 gives 100.
    if (low > minimum)
        w = float((w - minimum) / span * (maximum - low) + low);
    return float(std::log10(w / base) / d * span + minimum);
}

float WYNSliderCtrl::ExpPosition(float v, float minimum, float maximum, double d)
{
    double base = 0, low = 0;
    if (!ScaleBase(minimum, maximum, &d, &base, &low))
        return v;
    const float fraction = (v - minimum) / (maximum - minimum);
    double r = base * std::pow(10.0, double(fraction) * d);
    // This undoes the squeeze of LogPosition. With 0 to 100 and d = 2, 50 gives 10 before this
    // step and about 9.09 after it, and LogPosition(9.09) returns 50.
    if (minimum < low)
        r = (r - low) / (maximum - low) * (maximum - minimum) + minimum;
    return float(r);
}

void WYNSliderCtrl::GetSliderRect(WYNRect* rect) const
{
    *rect = WYNRect(m_rect.left, m_rect.top + 6, m_rect.right, m_rect.bottom - 6);
}

void WYNSliderCtrl::GetFillRect(WYNRect* rect) const
{
    *rect = WYNRect(m_rect.left + 4, m_rect.top + 10, m_rect.right - 4, m_rect.bottom - 6);
}

int WYNSliderCtrl::KnobRight() const
{
    WYNRect fill;
    GetFillRect(&fill);
    // An empty or inverted range keeps the knob at the start.
    const float fraction = m_fMax > m_fMin ? RangeFraction(m_fPosition) : 0.0f;
    // At the minimum, the knob's right edge is 9 pixels into the fill; at the maximum, it is the
    // fill's right edge.
    return int(fraction * float(fill.Width() - 9) + float(fill.left) + 9.0f);
}

float WYNSliderCtrl::GetPositionFromPoint(const WYNPoint& p) const
{
    // The 9 pixels from the left match KnobRight. x = left + 9 gives the minimum and x = right - 1
    // the maximum; points outside that span are not clamped here.
    const int span = m_rect.right - m_rect.left - 10;
    if (span <= 0)
        return m_fMin;  // too narrow to drag along: every point is the start
    return (m_fMax - m_fMin) * float(p.x - m_rect.left - 9) / float(span) + m_fMin;
}

int WYNSliderCtrl::SetPosition(float value, bool clamp)
{
    // The buddies get the scaled value, while this control keeps the raw position.
    const float buddyValue = BuddyValue(value);
    UpdateBuddyPosition(m_pDialog, m_nBuddy1, this, buddyValue, clamp);
    UpdateBuddyPosition(m_pDialog, m_nBuddy2, this, buddyValue, clamp);
    MarkForRedraw();
    return WYNKbdUpDownHelper::UpdatePosition(this, value, clamp);
}

int WYNSliderCtrl::UpdatePosition(WYNControl*, float value, bool clamp)
{
    // Called by a buddy, whose value is mapped back to a position before it is applied.
    return WYNKbdUpDownHelper::UpdatePosition(this, PositionOfValue(value), clamp);
}

void WYNSliderCtrl::Invalidate()
{
    if (!m_pDialog)
        return;
    WYNRect r;
    GetSliderRect(&r);
    m_pDialog->InvalidateRect(&r);
}

void WYNSliderCtrl::FlipControl() { SetControlPos(m_rect.top, m_rect.left, m_rect.Width(), m_rect.Height(), 0); }

uint32_t WYNSliderCtrl::WriteControl(ControlRecord& record) const { return WriteSliderFields(record, 23); }

uint32_t WYNSliderCtrl::WriteSliderFields(ControlRecord& record, uint32_t kind) const
{
    WYNControl::WriteControl(record);
    record.kind = kind;
    record.extra = ControlFields::For(record.Spec()->fields);
    const float floats[] = {m_fMin, m_fMax, m_fLineMagnitude, m_fPageMagnitude};
    const char* names[] = {"minimum", "maximum", "line", "page"};
    // The floats are stored as their bit patterns in the 32-bit words.
    for (int i = 0; i < 4; ++i)
        std::memcpy(&record.extra.Find(names[i])->word, &floats[i], sizeof(float));
    record.extra.Find("buddy1")->word = uint32_t(m_nBuddy1);
    record.extra.Find("buddy2")->word = uint32_t(m_nBuddy2);
    return record.kind;
}

int WYNSliderCtrl::OnMouseMove(UINT flags, const WYNPoint& p)
{
    m_bTracking = flags & 1;
    if (!m_bTracking)
        return WYNCursorHelper::OnHelperMouseMove(this, flags, p);
    float value = m_fPressPosition;
    // Once the pointer is more than 20 pixels below the control, the value from the press is used
    // instead.
    if (p.y < m_rect.bottom + 20) {
        // The knob keeps the distance to the pointer it had at the press.
        value = GetPositionFromPoint(p) - m_fDragOffset;
        value = value < m_fMin ? m_fMin : (value >= m_fMax ? m_fMax : value);
    }
    SetPosition(value, true);
    Notify(eMsgTracking, nullptr);
    return 0;
}

void WYNSliderCtrl::PaintControl(WYNTrueColorDC* dc)
{
    if (!PaintTrack(dc))
        return;
    const unsigned look = KnobLook();
    const int copy = m_bEnabled ? WYNTrueColorDC::kNormal : WYNTrueColorDC::kDisabled;
    const WYNPicture fillStart(7u, look), fillMiddle(8u, look), knob(9u, look);
    WYNRect fill;
    GetFillRect(&fill);
    const int knobRight = KnobRight();
    // The fill start goes at the left, the middle is stretched up to the knob, and the knob ends
    // at KnobRight.
    WYNRect r(fill.left, fill.top, fill.left + fillStart.width, fill.top + fillStart.height);
    dc->CopyPicture(&fillStart, &r, copy);
    r = WYNRect(fill.left + fillStart.width, fill.top, knobRight - knob.width, fill.top + fillMiddle.height);
    dc->ExtrudePictureHorizontally(&fillMiddle, &r, copy);
    r = WYNRect(knobRight - knob.width, fill.top, knobRight, fill.top + knob.height);
    dc->CopyPicture(&knob, &r, copy);
    m_pDialog->InvalidateRect(&fill);
}

// The track under the fill, faded when disabled.
unsigned WYNSliderCtrl::KnobLook() const
{
    // The result is part 0 when disabled or idle, 1 while hovering and 2 while dragging. It
    // selects the part used for pictures 7 to 9.
    if (!m_bEnabled)
        return 0;
    return m_bTracking ? 2u : (IsHovering() ? 1u : 0u);
}

bool WYNSliderCtrl::PaintTrack(WYNTrueColorDC* dc)
{
    // Returning false tells PaintControl to stop, because the control lies outside the dialog or
    // has no dialog.
    if (IsOutsideDialog(dc))
        return false;
    WYNControl::PaintControl(dc);
    if (!m_pDialog)
        return false;
    WYNRect track;
    GetSliderRect(&track);
    m_pDialog->EraseBackground(dc, &track);

    const WYNPicture left(10u, 0u), middle(11u, 0u), right(12u, 0u);
    WYNRect r(track.left, track.top, track.left + left.width, track.top + left.height);
    WYNRect m(track.left + left.width, track.top, track.right - right.width, track.top + middle.height);
    WYNRect e(track.right - right.width, track.top, track.right, track.top + right.height);
    // When disabled, the same three pieces are drawn at half opacity.
    if (m_bEnabled) {
        dc->CopyPicture(&left, &r);
        dc->ExtrudePictureHorizontally(&middle, &m);
        dc->CopyPicture(&right, &e);
    } else {
        dc->CopyPictureAlpha(&left, &r, 0.5f);
        dc->ExtrudePictureHorizontallyAlpha(&middle, &m, 0.5f);
        dc->CopyPictureAlpha(&right, &e, 0.5f);
    }
    return true;
}
