/*
 * Gives the scroll bar's vertical geometry: a 16-pixel arrow at each end, the track between them,
 * and a grab placed by GrabSpan. A press on the grab starts a drag; a press elsewhere on the bar
 * steps through PressBar, and OnTimer repeats that step with geometry measured again on each tick.
 * While tracking, mouse moves turn the pointer's y into a value through GetPositionFromPoint.
 * SetPosition calls the callback with the requested value, then applies it with clamping. Painting
 * is built from skin pictures, with grab parts chosen by hover and tracking.
 */
#include "WYNVScrollBarCtrl.h"

#include "ControlRecord.h"
#include "WYNDialog.h"
#include "WYNMessageMapHelper.h"
#include "WYNPicture.h"
#include "WYNTrueColorDC.h"

WYNVScrollBarCtrl::WYNVScrollBarCtrl(WYNDialog* dialog, int id, const WYNRect& rect, PositionCallback callback,
                                     int fontId)
    : WYNBaseScrollCtrl(dialog, id, rect, fontId), m_pCallback(callback)
{
    // The width is forced to kThickness, whatever width the rect gave.
    m_rect.right = m_rect.left + kThickness;
}

WYNVScrollBarCtrl::WYNVScrollBarCtrl(WYNDialog* dialog, const ControlRecord& record)
    : WYNBaseScrollCtrl(dialog, record)
{
    m_rect.right = m_rect.left + kThickness;
}

void WYNVScrollBarCtrl::SetLineMagnitude(float v) { KeepLineBeyondMaximum(v); }

void WYNVScrollBarCtrl::SetRange(float minimum, float maximum)
{
    // The line magnitude is added to the maximum. Example: a range of 0 to 100 with a line of 10
    // is stored as 0 to 110.
    WYNBaseScrollCtrl::SetRange(minimum, maximum + m_fLineMagnitude);
}

// The clamp argument is ignored: the value is always clamped, but the callback receives it before
// clamping.
int WYNVScrollBarCtrl::SetPosition(float value, bool)
{
    MarkForRedraw();
    if (m_pCallback)
        m_pCallback(m_nID, value);
    return UpdatePosition(this, value, true);
}

// The minimum is at the top, so the keys that point down count up.
int WYNVScrollBarCtrl::OnHelperKeyDown(UINT key, UINT repeat, UINT flags)
{
    // The listed codes map to page and line steps, with two codes sharing each line direction; any
    // other key goes to the base handler.
    switch (key) {
    case 3: DecrementPage(); return 0;
    case 4: IncrementPage(); return 0;
    case 7:
    case 10: DecrementLine(); return 0;
    case 11:
    case 12: IncrementLine(); return 0;
    default: return WYNBaseScrollCtrl::OnHelperKeyDown(key, repeat, flags);
    }
}

void WYNVScrollBarCtrl::GetBarRect(WYNRect* rect) const
{
    *rect = WYNRect(m_rect.left, m_rect.top + kArrow, m_rect.right, m_rect.bottom - kArrow);
}

// The track length between the arrows and kMinGrab are passed to GrabLength.
int WYNVScrollBarCtrl::GetGrabLength() const { return GrabLength(m_rect.Height() - 2 * kArrow, kMinGrab); }

void WYNVScrollBarCtrl::GetGrabRect(WYNRect* rect) const
{
    int nearEdge = 0, farEdge = 0;
    GrabSpan(m_rect.top + kArrow, m_rect.Height() - 2 * kArrow, GetGrabLength(), &nearEdge, &farEdge);
    *rect = WYNRect(m_rect.left + 4, nearEdge, m_rect.right - 3, farEdge);
}

float WYNVScrollBarCtrl::GetPositionFromPoint(const WYNPoint& p) const
{
    const float span = float(m_rect.Height() - 2 * kArrow) - m_fLineMagnitude + 10.0f - float(GetGrabLength());
    if (span == 0)
        return 0.0f;  // a bar too short for its grab has nowhere to drag
    return (m_fMax - m_fMin) * float(p.y - m_nGrabOffset - (m_rect.top + kArrow)) / span + m_fMin;
}

int WYNVScrollBarCtrl::OnLButtonDown(UINT, const WYNPoint& p)
{
    WYNRect grab, bar;
    GetGrabRect(&grab);
    GetBarRect(&bar);
    // The grab is inset 4 pixels at the left and 3 at the right, so this hit box covers the bar's
    // full width.
    const WYNRect grabHit(grab.left - 4, grab.top, grab.right + 3, grab.bottom);
    // The pointer's distance below the grab's top edge is passed when the drag starts.
    if (grabHit.PtInRect(p))
        StartGrabDrag(p.y - grab.top);
    else if (IsPointInControl(p))
        PressBar(p.y, bar.top, bar.bottom, grab.top, grab.bottom);
    return 0;
}

int WYNVScrollBarCtrl::OnLButtonUp(UINT flags, const WYNPoint& p)
{
    // The repeat timer stops before the base release handling.
    KillTimer();
    return WYNBaseScrollCtrl::OnLButtonUp(flags, p);
}

void WYNVScrollBarCtrl::OnTimer()
{
    WYNPoint p;
    // When RepeatPointer yields no point, the tick does nothing.
    if (!RepeatPointer(&p))
        return;
    WYNRect grab, bar;
    GetGrabRect(&grab);
    GetBarRect(&bar);
    RepeatBar(p.y, bar.top, bar.bottom, grab.top, grab.bottom);
}

void WYNVScrollBarCtrl::UpdateHotArrows(const WYNPoint& p)
{
    // The top 16 pixels light the top arrow and the bottom 16 the bottom arrow, but only while
    // hovering.
    SetHotArrows(m_bHovering && p.y < m_rect.top + kArrow, m_bHovering && p.y > m_rect.bottom - kArrow);
}

int WYNVScrollBarCtrl::OnMouseMove(UINT flags, const WYNPoint& p)
{
    UpdateHotArrows(p);
    if (!m_bTracking)
        return WYNBaseScrollCtrl::OnMouseMove(flags, p);
    // A pointer more than 20 pixels to the left of the bar returns the value to the press
    // position; any other move follows the pointer.
    const float value = p.x > m_rect.left - 20 ? GetPositionFromPoint(p) : m_fPressPosition;
    SetPosition(value, true);
    Notify(eMsgTracking, nullptr);
    return 0;
}

void WYNVScrollBarCtrl::PaintControl(WYNTrueColorDC* dc)
{
    if (IsOutsideDialog(dc))
        return;
    WYNControl::PaintControl(dc);
    if (!m_pDialog)
        return;
    m_pDialog->EraseBackground(dc, &m_rect);
    const WYNPicture topArrow(m_bNearArrowHot && m_bHovering ? 50u : 43u, 0u);
    const WYNPicture bottomArrow(m_bFarArrowHot && m_bHovering ? 51u : 44u, 0u);
    const WYNPicture track(42u, 0u), trackStart(48u, 0u), trackEnd(49u, 0u);
    WYNRect r(m_rect.left, m_rect.top, m_rect.left + topArrow.width, m_rect.top + topArrow.height);
    dc->CopyPicture(&topArrow, &r);
    r = WYNRect(m_rect.left + 4, m_rect.top + 1, m_rect.left + 4 + trackStart.width, m_rect.top + 1 + trackStart.height);
    dc->CopyPicture(&trackStart, &r);
    r = WYNRect(m_rect.left, m_rect.top + topArrow.height, m_rect.right, m_rect.bottom - bottomArrow.height);
    dc->ExtrudePictureVertically(&track, &r);
    r = WYNRect(m_rect.left, m_rect.bottom - bottomArrow.height, m_rect.left + bottomArrow.width, m_rect.bottom);
    dc->CopyPicture(&bottomArrow, &r);
    r = WYNRect(m_rect.left + 4, m_rect.bottom - 1 - trackEnd.height, m_rect.left + 4 + trackEnd.width, m_rect.bottom - 1);
    dc->CopyPicture(&trackEnd, &r);

    // Grab look: 0 plain, 1 while hovering off the arrows, 2 while tracking, which takes
    // precedence; a disabled bar keeps 0 and uses the disabled copy.
    unsigned look = 0;
    if (m_bEnabled) {
        if (m_bHovering && !m_bNearArrowHot && !m_bFarArrowHot)
            look = 1;
        if (m_bTracking)
            look = 2;
    }
    const int copy = m_bEnabled ? WYNTrueColorDC::kNormal : WYNTrueColorDC::kDisabled;
    const WYNPicture grabStart(45u, look), grabEnd(46u, look), grabMiddle(47u, look);
    WYNRect grab;
    GetGrabRect(&grab);
    r = WYNRect(grab.left, grab.top, grab.left + grabStart.width, grab.top + grabStart.height);
    dc->CopyPicture(&grabStart, &r, copy);
    r = WYNRect(grab.left, grab.bottom - grabEnd.height, grab.left + grabEnd.width, grab.bottom);
    dc->CopyPicture(&grabEnd, &r, copy);
    r = WYNRect(grab.left, grab.top + grabStart.height, grab.right, grab.bottom - grabEnd.height);
    dc->ExtrudePictureVertically(&grabMiddle, &r, copy);
    // The control's rect is invalidated after the picture parts are drawn.
    m_pDialog->InvalidateRect(&m_rect);
}

uint32_t WYNVScrollBarCtrl::WriteControl(ControlRecord& record) const
{
    WYNControl::WriteControl(record);
    record.kind = 25;
    // The extras are rebuilt from the spec's field list before the range is written, and the kind
    // is both stored and returned.
    record.extra = ControlFields::For(record.Spec()->fields);
    WriteRange(record.extra);
    return record.kind;
}
