/*
 * Holds a scroll bar's value state: the range and the line and page sizes from the record, the
 * grab's length and span in track pixels, and the press, drag and timed repeat of bar clicks. A
 * press records the drag offset and the press position and reports eMsgAboutToChange. Moves with
 * the button held set the position and report eMsgTracking, and the release reports eMsgChanged.
 * PressBar acts once and arms a 500 ms timer; RepeatPointer rereads the pointer, and RepeatBar
 * repeats every 40 ms.
 */
#include "WYNBaseScrollCtrl.h"

#include "ControlRecord.h"
#include "WYNDialog.h"
#include "WYNMessageMapHelper.h"
#include "WYNSystemInfo.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

WYNBaseScrollCtrl::WYNBaseScrollCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId)
    : WYNControl(dialog, id, rect, fontId, 1, 0)
{
    SetDefaults();
}

WYNBaseScrollCtrl::WYNBaseScrollCtrl(WYNDialog* dialog, const ControlRecord& record) : WYNControl(dialog, record)
{
    SetDefaults();
    SetStoredRange(record.extra.Float("minimum"), record.extra.Float("maximum"));
    m_fLineMagnitude = record.extra.Float("line");
    m_fPageMagnitude = record.extra.Float("page");
    // A control from a record starts at its maximum.
    m_fPosition = m_fMax;
}

WYNBaseScrollCtrl::WYNBaseScrollCtrl(WYNControl* templateControl) : WYNControl(templateControl) { SetDefaults(); }

void WYNBaseScrollCtrl::SetDefaults()
{
    m_fMin = 0;
    m_fMax = 100;
    m_fPosition = 100;
    m_fLineMagnitude = 5;
    m_fPageMagnitude = 25;
}

void WYNBaseScrollCtrl::SetRange(float minimum, float maximum)
{
    WYNKbdUpDownHelper::SetRange(minimum, maximum);
    MarkForRedraw();
}

int WYNBaseScrollCtrl::OnHelperMouseWheel(UINT, short delta, const WYNPoint&)
{
    // delta is counted as it comes: a delta of 3 runs DecrementLine three times, and -3 runs
    // IncrementLine three times.
    for (int i = 0; i < delta; ++i)
        DecrementLine();
    for (int i = 0; i < -delta; ++i)
        IncrementLine();
    return 0;
}

void WYNBaseScrollCtrl::NotifyPositionChange()
{
    // A negative GetAsyncKeyState means the left (1) or right (2) button is held; while one is,
    // the change counts only as tracking.
    const bool buttonDown = GetAsyncKeyState(1) < 0 || GetAsyncKeyState(2) < 0;
    Notify(buttonDown ? eMsgTracking : eMsgChanged, nullptr);
}

int WYNBaseScrollCtrl::OnLButtonDown(UINT, const WYNPoint& p)
{
    if (!IsPointInControl(p))
        return 0;
    m_bTracking = 1;
    MarkForRedraw();
    SetFocus();
    // The offset is how far the pressed point's value lies from the current position.
    m_fDragOffset = GetPositionFromPoint(p) - m_fPosition;
    SetCursorClipRect();
    m_fPressPosition = m_fPosition;
    Notify(eMsgAboutToChange, nullptr);
    return 0;
}

int WYNBaseScrollCtrl::OnLButtonUp(UINT, const WYNPoint&)
{
    if (m_bTracking) {
        MarkForRedraw();
        Notify(eMsgChanged, nullptr);
    }
    m_bTracking = 0;
    return 0;
}

int WYNBaseScrollCtrl::OnLButtonDblClk(UINT flags, const WYNPoint& p)
{
    SetPosition(GetPositionFromPoint(p), true);
    // The double click moves the position to the point first, so the drag that follows starts with
    // no offset.
    m_fDragOffset = 0;
    return OnLButtonDown(flags, p);
}

int WYNBaseScrollCtrl::OnMouseMove(UINT flags, const WYNPoint& p)
{
    // The held left button, flag 1, decides between dragging and hover handling.
    m_bTracking = flags & 1;
    if (!m_bTracking)
        return WYNMouseHoverHelper::OnHelperMouseMove(this, flags, p);
    // A drag that strays well below the control gives up and returns to where it began.
    const float value = p.y < m_rect.bottom + 20 ? GetPositionFromPoint(p) : m_fPressPosition;
    SetPosition(value, true);
    Notify(eMsgTracking, nullptr);
    return 0;
}

float WYNBaseScrollCtrl::RangeFraction(float value) const
{
    const double range = double(m_fMax) - double(m_fMin);
    // With minimum 0 and maximum 200, value 50 gives 0.25; an empty range gives 0.
    const double f = range != 0 ? (double(value) - double(m_fMin)) / range : 0.0;
    return f > 1 ? 1.0f : (f >= 0 ? float(f) : 0.0f);  // outside the range, or not a number
}

int WYNBaseScrollCtrl::GrabLength(int trackLength, int minGrab) const
{
    const float extent = m_fPageMagnitude + m_fMax - m_fMin;
    // The grab takes the page's share of range plus page: a track of 100, page 25 and range 0 to
    // 100 give 100 * 25 / 125 = 20 pixels, raised to minGrab when shorter.
    const float length = extent > 0 ? float(trackLength) * m_fPageMagnitude / extent : float(trackLength);
    if (!(length < 2147483648.0f))
        return std::max(trackLength, minGrab);  // past an int, or a page that is not a number
    return length < float(minGrab) ? minGrab : int(length);
}

void WYNBaseScrollCtrl::GrabSpan(int trackStart, int trackLength, int grabLength, int* nearEdge, int* farEdge) const
{
    // 64-bit: a damaged record may give a rectangle at the ends of the int range.
    const float f = RangeFraction(m_fPosition);  // an empty range shows the grab at the start
    const int64_t start = trackStart;
    // The far edge lies at f of the free travel plus the grab: with a track of 200, a grab of 20
    // and f of 0.5, far is 110 and near is 90.
    int64_t farAt = start + int64_t(f * float(int64_t(trackLength) - grabLength) + float(grabLength));
    int64_t nearAt = farAt - grabLength;
    // Pushed inside the track at each end. A grab longer than the track keeps its far edge at the
    // track's end and starts before the track: a grab of 300 on a track of 200 spans -100 to 200.
    if (nearAt < start) {
        nearAt = start;
        farAt = start + grabLength;
    }
    const int64_t trackEnd = start + trackLength;
    if (farAt > trackEnd) {
        nearAt -= farAt - trackEnd;
        farAt = trackEnd;
    }
    *nearEdge = int(std::clamp<int64_t>(nearAt, INT32_MIN, INT32_MAX));
    *farEdge = int(std::clamp<int64_t>(farAt, INT32_MIN, INT32_MAX));
}

void WYNBaseScrollCtrl::WriteRange(ControlFields& fields) const
{
    const std::pair<const char*, float> range[] = {
        {"minimum", m_fMin}, {"maximum", m_fMax}, {"line", m_fLineMagnitude}, {"page", m_fPageMagnitude}};
    // Each value's float bits are copied into the named field's word.
    for (const auto& [name, value] : range)
        std::memcpy(&fields.Find(name)->word, &value, sizeof value);
}

void WYNBaseScrollCtrl::StartGrabDrag(int grabOffset)
{
    // Unlike OnLButtonDown, a grab drag stores a pixel offset and reports nothing.
    m_nGrabOffset = grabOffset;
    m_bTracking = 1;
    MarkForRedraw();
    SetFocus();
    SetCursorClipRect();
    m_fPressPosition = m_fPosition;
}

void WYNBaseScrollCtrl::PressBar(int along, int barNear, int barFar, int grabNear, int grabFar)
{
    // A press in the track off the grab pages: increment at or beyond the grab, decrement before
    // it. Outside the track, a point past the far edge increments a line and one before the near
    // edge decrements.
    if (along >= barNear && along < barFar) {
        if (along >= grabNear && along <= grabFar)
            return;
        along >= grabNear ? IncrementPage() : DecrementPage();
    } else if (along == barFar) {
        return;  // the track's far edge belongs to neither the track nor the arrow
    } else {
        along > barFar ? IncrementLine() : DecrementLine();
    }
    // The first repeat waits 500 ms; a press on the grab or exactly on the far edge arms no timer.
    SetTimer(500);
}

bool WYNBaseScrollCtrl::RepeatPointer(WYNPoint* p)
{
    KillTimer();
    WYNGetCursorPos(p);
    if (m_pDialog)
        m_pDialog->ScreenToClient(p);
    return IsPointInControl(*p);  // the repeat ends for good once the pointer leaves
}

void WYNBaseScrollCtrl::RepeatBar(int along, int barNear, int barFar, int grabNear, int grabFar)
{
    // Unlike a press, a point on the grab's far edge pages and a point exactly on the track's far
    // edge steps a line.
    if (along >= barNear && along < barFar) {
        if (along < grabNear)
            DecrementPage();
        else if (along >= grabFar)
            IncrementPage();
    } else {
        along < barNear ? DecrementLine() : IncrementLine();
    }
    // Later repeats come every 40 ms.
    SetTimer(40);
}

void WYNBaseScrollCtrl::SetHotArrows(bool nearHot, bool farHot)
{
    // Redraws only when an arrow's hot state changes.
    if (int(nearHot) != m_bNearArrowHot || int(farHot) != m_bFarArrowHot)
        MarkForRedraw();
    m_bNearArrowHot = nearHot;
    m_bFarArrowHot = farHot;
}

void WYNBaseScrollCtrl::KeepLineBeyondMaximum(float line)
{
    m_fMax -= m_fLineMagnitude - line;
    m_fLineMagnitude = line;
}
