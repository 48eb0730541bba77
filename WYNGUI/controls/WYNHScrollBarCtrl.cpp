/*
 * Is a horizontal scroll bar built on WYNBaseScrollCtrl, which supplies range, grab sizing, drag
 * and press-repeat logic. This class supplies the horizontal geometry: bar, grab and
 * point-to-position mapping along x. Presses either start a grab drag or press the bar, and a
 * timer repeats bar presses until release. Painting draws the arrows, the track and a three-piece
 * grab whose look follows hover and tracking.
 */
#include "WYNHScrollBarCtrl.h"

#include "ControlRecord.h"
#include "WYNDialog.h"
#include "WYNMessageMapHelper.h"
#include "WYNPicture.h"
#include "WYNTrueColorDC.h"

WYNHScrollBarCtrl::WYNHScrollBarCtrl(WYNDialog* dialog, int id, const WYNRect& rect, PositionCallback callback,
                                     int fontId)
    : WYNBaseScrollCtrl(dialog, id, rect, fontId), m_pCallback(callback)
{
    // Height is fixed at kThickness, whatever the given rectangle's height.
    m_rect.bottom = m_rect.top + kThickness;
}

WYNHScrollBarCtrl::WYNHScrollBarCtrl(WYNDialog* dialog, const ControlRecord& record)
    : WYNBaseScrollCtrl(dialog, record)
{
    m_rect.bottom = m_rect.top + kThickness;
}

void WYNHScrollBarCtrl::SetLineMagnitude(float v) { KeepLineBeyondMaximum(v); }

void WYNHScrollBarCtrl::SetRange(float minimum, float maximum)
{
    // Stores one line past the caller's maximum, so the grab can reach the last line.
    WYNBaseScrollCtrl::SetRange(minimum, maximum + m_fLineMagnitude);
}

int WYNHScrollBarCtrl::SetPosition(float value, bool)
{
    MarkForRedraw();
    // The callback sees the value as passed, before UpdatePosition, which is always asked to
    // clamp; the second argument is not used.
    if (m_pCallback)
        m_pCallback(m_nID, value);
    return UpdatePosition(this, value, true);
}

void WYNHScrollBarCtrl::GetBarRect(WYNRect* rect) const
{
    *rect = WYNRect(m_rect.left + kArrow, m_rect.top, m_rect.right - kArrow, m_rect.bottom);
}

// The grab is sized over the track between the two arrows, at least kMinGrab long.
int WYNHScrollBarCtrl::GetGrabLength() const { return GrabLength(m_rect.Width() - 2 * kArrow, kMinGrab); }

void WYNHScrollBarCtrl::GetGrabRect(WYNRect* rect) const
{
    int nearEdge = 0, farEdge = 0;
    GrabSpan(m_rect.left + kArrow, m_rect.Width() - 2 * kArrow, GetGrabLength(), &nearEdge, &farEdge);
    *rect = WYNRect(nearEdge, m_rect.top + 4, farEdge, m_rect.bottom - 3);
}

float WYNHScrollBarCtrl::GetPositionFromPoint(const WYNPoint& p) const
{
    const int span = m_rect.Width() - 2 * kArrow - int(m_fLineMagnitude) - GetGrabLength();
    if (span == 0)
        return 0.0f;
    return (m_fMax - m_fMin) * float(p.x - m_nGrabOffset - (m_rect.left + kArrow)) / float(span) + m_fMin;
}

int WYNHScrollBarCtrl::OnLButtonDown(UINT, const WYNPoint& p)
{
    WYNRect grab, bar;
    GetGrabRect(&grab);
    GetBarRect(&bar);
    // Undoes the 4 and 3 pixel insets of GetGrabRect, so a press anywhere over the grab's columns,
    // over the control's full height, starts a drag.
    const WYNRect grabHit(grab.left, grab.top - 4, grab.right, grab.bottom + 3);
    if (grabHit.PtInRect(p))
        StartGrabDrag(p.x - grab.left);
    else if (IsPointInControl(p))
        PressBar(p.x, bar.left, bar.right, grab.left, grab.right);
    return 0;
}

int WYNHScrollBarCtrl::OnLButtonUp(UINT flags, const WYNPoint& p)
{
    // Stops press repetition before the base handles the release.
    KillTimer();
    return WYNBaseScrollCtrl::OnLButtonUp(flags, p);
}

void WYNHScrollBarCtrl::OnTimer()
{
    WYNPoint p;
    if (!RepeatPointer(&p))
        return;
    WYNRect grab, bar;
    GetGrabRect(&grab);
    GetBarRect(&bar);
    // Uses the grab's current edges, so each repeat measures against where earlier repeats moved
    // it.
    RepeatBar(p.x, bar.left, bar.right, grab.left, grab.right);
}

void WYNHScrollBarCtrl::UpdateHotArrows(const WYNPoint& p)
{
    // An arrow is hot only while hovering and within kArrow pixels of its end.
    SetHotArrows(m_bHovering && p.x < m_rect.left + kArrow, m_bHovering && p.x > m_rect.right - kArrow);
}

int WYNHScrollBarCtrl::OnMouseMove(UINT flags, const WYNPoint& p)
{
    UpdateHotArrows(p);
    return WYNBaseScrollCtrl::OnMouseMove(flags, p);
}

void WYNHScrollBarCtrl::PaintControl(WYNTrueColorDC* dc)
{
    if (IsOutsideDialog(dc))
        return;
    WYNControl::PaintControl(dc);
    if (!m_pDialog)
        return;
    m_pDialog->EraseBackground(dc, &m_rect);
    // Each arrow takes its other picture only when both its hot flag and hovering are set.
    const WYNPicture leftArrow(m_bNearArrowHot && m_bHovering ? 40u : 33u, 0u);
    const WYNPicture rightArrow(m_bFarArrowHot && m_bHovering ? 41u : 34u, 0u);
    const WYNPicture track(32u, 0u), trackStart(38u, 0u), trackEnd(39u, 0u);
    WYNRect r(m_rect.left, m_rect.top, m_rect.left + leftArrow.width, m_rect.top + leftArrow.height);
    dc->CopyPicture(&leftArrow, &r);
    r = WYNRect(m_rect.left + 1, m_rect.top + 4, m_rect.left + 1 + trackStart.width, m_rect.top + 4 + trackStart.height);
    dc->CopyPicture(&trackStart, &r);
    r = WYNRect(m_rect.left + leftArrow.width, m_rect.top, m_rect.right - rightArrow.width, m_rect.bottom);
    dc->ExtrudePictureHorizontally(&track, &r);
    r = WYNRect(m_rect.right - rightArrow.width, m_rect.top, m_rect.right, m_rect.top + rightArrow.height);
    dc->CopyPicture(&rightArrow, &r);
    r = WYNRect(m_rect.right - 1 - trackEnd.width, m_rect.top + 4, m_rect.right - 1, m_rect.top + 4 + trackEnd.height);
    dc->CopyPicture(&trackEnd, &r);

    // Look 0 is idle, 1 is hovering off both arrows and 2 is tracking, which wins over 1; a
    // disabled bar always keeps look 0.
    unsigned look = 0;
    if (m_bEnabled) {
        if (m_bHovering && !m_bNearArrowHot && !m_bFarArrowHot)
            look = 1;
        if (m_bTracking)
            look = 2;
    }
    const int copy = m_bEnabled ? WYNTrueColorDC::kNormal : WYNTrueColorDC::kDisabled;
    const WYNPicture grabStart(35u, look), grabEnd(36u, look), grabMiddle(37u, look);
    WYNRect grab;
    GetGrabRect(&grab);
    r = WYNRect(grab.left, grab.top, grab.left + grabStart.width, grab.top + grabStart.height);
    dc->CopyPicture(&grabStart, &r, copy);
    r = WYNRect(grab.right - grabEnd.width, grab.top, grab.right, grab.top + grabEnd.height);
    dc->CopyPicture(&grabEnd, &r, copy);
    r = WYNRect(grab.left + grabStart.width, grab.top, grab.right - grabEnd.width, grab.bottom);
    dc->ExtrudePictureHorizontally(&grabMiddle, &r, copy);
    // Invalidates the whole control after painting it.
    m_pDialog->InvalidateRect(&m_rect);
}

uint32_t WYNHScrollBarCtrl::WriteControl(ControlRecord& record) const
{
    WYNControl::WriteControl(record);
    // Writes kind 26, fills the spec's default fields and then adds the range.
    record.kind = 26;
    record.extra = ControlFields::For(record.Spec()->fields);
    WriteRange(record.extra);
    return record.kind;
}
