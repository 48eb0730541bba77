/*
 * Paints a segmented progress bar that worker threads advance while the main thread draws it.
 * SetRange, SetPosition and Reset store the scale, position and any pending reset under m_lock.
 * RequestRepaint then paints at once on the main thread, or leaves a single delayed call that
 * holds its own Anchor copy, so the call can find the bar gone. Painting reads a snapshot under
 * the lock, draws only the segments not yet drawn, and stores the position the next segment needs;
 * SetPosition ignores anything below that. A generation counter stops a paint that raced a
 * SetRange or Reset from storing a stale threshold.
 */
#include "WYNProgressBarCtrl.h"

#include "WYNApplication.h"
#include "WYNDialog.h"
#include "WYNPicture.h"
#include "WYNThread.h"
#include "WYNTrueColorDC.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Picture numbers: 128 to 130 form the outer frame, 131 to 133 the track with its slots, 134 a
// filled segment, and 135 the edge drawn to its right.
enum : unsigned {
    kFrameLeft = 128,
    kFrameMiddle = 129,
    kFrameRight = 130,
    kTrackLeft = 131,
    kSlot = 132,
    kTrackRight = 133,
    kSegment = 134,
    kLeadingEdge = 135,
};

// Without an application object, every caller counts as the main thread and paints by itself.
bool OnMainThread() { return !pWYNApplication || GetCurrentThreadId() == pWYNApplication->m_nMainThreadID; }

}  // namespace

WYNProgressBarCtrl::WYNProgressBarCtrl(WYNDialog* dialog, const ControlRecord& record)
    : WYNControl(dialog, record), m_pAnchor(std::make_shared<Anchor>(Anchor{this}))
{
    LayOutSegments();
}

WYNProgressBarCtrl::WYNProgressBarCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId, int style,
                                       int flags)
    : WYNControl(dialog, id, rect, fontId, style, flags), m_pAnchor(std::make_shared<Anchor>(Anchor{this}))
{
    m_rect.bottom = m_rect.top + WYNPicture(kFrameMiddle, 0).height;
    LayOutSegments();
}

// The anchor can outlive the bar inside a pending delayed call; clearing it turns that call into
// nothing.
WYNProgressBarCtrl::~WYNProgressBarCtrl() { m_pAnchor->bar = nullptr; }

void WYNProgressBarCtrl::LayOutSegments()
{
    m_nCapWidth = WYNPicture(kTrackLeft, 0).width;
    m_nSlotWidth = WYNPicture(kSlot, 0).width;
    m_nEndWidth = WYNPicture(kTrackRight, 0).width;
    // The room is the width less 10 pixels of margin and the two track ends, and the right edge is
    // then pulled in to fit whole slots. Example: width 200, ends 6 each, slot 8 gives room 178,
    // 22 segments and a new width of 198. A slot of width 0, or no room, leaves no segments.
    const int room = m_rect.Width() - m_nCapWidth - m_nEndWidth - 10;
    m_nSegments = m_nSlotWidth > 0 && room > 0 ? room / m_nSlotWidth : 0;
    m_rect.right = m_rect.left + m_nSegments * m_nSlotWidth + m_nCapWidth + m_nEndWidth + 10;
}

// Clamped before the conversion: a position far beyond the range must not overflow it.
int WYNProgressBarCtrl::FilledSegments(float position, float scale) const
{
    // The 0.01 lets a position that lands on a boundary through float rounding count that segment.
    // Example: range 100 (scale 0.01), 20 segments and position 50 give 10.01, so 10. The result
    // is capped at segments+1, which means past the end. A NaN or non-positive product gives 0.
    const double filled = double(position) * scale * m_nSegments + 0.01;
    if (!(filled > 0.0))
        return 0;
    return filled >= m_nSegments + 1.0 ? m_nSegments + 1 : int(filled);
}

// A bar without slots never needs to paint a segment.
float WYNProgressBarCtrl::ThresholdAfter(int filled, float scale) const
{
    if (m_nSegments <= 0)
        return FLT_MAX;
    // This is the position at which segment filled+1 is complete. With scale 0.01 and 20 segments,
    // after 10 filled it is 11/0.2 = 55.
    return float((filled + 1) / (double(scale) * m_nSegments));
}

float WYNProgressBarCtrl::GetNextThreshold() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_fNextThreshold;
}

float WYNProgressBarCtrl::GetPosition() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_fPosition;
}

bool WYNProgressBarCtrl::SetItemPosition(float position)
{
    SetPosition(position);
    return true;
}

bool WYNProgressBarCtrl::GetItemPosition(float* position) const
{
    *position = GetPosition();
    return true;
}

void WYNProgressBarCtrl::SetRange(float range)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // A zero, infinite or NaN range falls back to a scale of 1.
        m_fScale = range != 0.0f && std::isfinite(range) ? 1.0f / range : 1.0f;
        const double shown = double(m_fPosition) * m_fScale * m_nSegments;
        // The threshold is recomputed for the stored position under the new scale, so a smaller
        // range can let the next SetPosition paint at once. The generation bump keeps a paint
        // already under way from overwriting this threshold.
        const int whole = shown > 0.0 ? int(std::min(shown, m_nSegments + 1.0)) : 0;
        m_fNextThreshold = ThresholdAfter(whole, m_fScale);
        ++m_nGeneration;
    }
}

void WYNProgressBarCtrl::SetPosition(float position)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // The negated test also rejects NaN. Nothing is stored below the threshold, so GetPosition
        // reports the last value that crossed one.
        if (!(position >= m_fNextThreshold))
            return;
        m_fPosition = position;
    }
    RequestRepaint();
}

void WYNProgressBarCtrl::Reset()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_fPosition = 0.0f;
        // A threshold of -1 lets the first position of 0 or more through.
        m_fNextThreshold = -1.0f;
        m_bResetPending = true;
        ++m_nGeneration;
    }
    RequestRepaint();
}

// The main thread paints at once; another thread leaves one delayed call that takes in
// every change made before it runs.
void WYNProgressBarCtrl::RequestRepaint()
{
    if (OnMainThread()) {
        Repaint();
        return;
    }
    // Only the caller that turns the flag from false to true schedules a call; the others rely on
    // that call, which is still pending.
    if (m_bRepaintPending.exchange(true))
        return;
    // The lambda keeps its own reference to the anchor and never holds the bar directly.
    std::shared_ptr<Anchor> anchor = m_pAnchor;
    pWYNApplication->DelayedCall([anchor] {
        if (anchor->bar)
            anchor->bar->Repaint();
    });
}

void WYNProgressBarCtrl::Repaint()
{
    // Cleared before reading, so a change made from now on asks for another call.
    m_bRepaintPending = false;
    bool reset;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // The flag is read and cleared together, so one repaint acts on each reset.
        reset = m_bResetPending;
        m_bResetPending = false;
    }
    if (!m_pDialog)
        return;
    if (reset)
        m_nSegmentsDrawn = 0;
    if (m_bVisible && m_bEnabled) {
        if (reset)
            MarkForFullRedraw();
        else
            MarkForRedraw();
    } else {
        Invalidate();  // what the window shows of it is brought up to date all the same
    }
    m_pDialog->UpdateWindow();
}

void WYNProgressBarCtrl::DrawSegment(WYNTrueColorDC* dc, int index) const
{
    const WYNPicture segment(kSegment, 0), edge(kLeadingEdge, 0);
    // Segment i starts 12 pixels in, one segment width per index. The leading-edge picture sits
    // just past it and is drawn over when the next segment is painted.
    const int x = m_rect.left + 12 + index * segment.width;
    const int y = m_rect.top + 7;
    dc->DrawPicture(segment, WYNPoint(x, y), WYNRect(0, 0, segment.width, segment.height), m_rect,
                    WYNTrueColorDC::kNormal, 1.0f);
    dc->DrawPicture(edge, WYNPoint(x + segment.width, y), WYNRect(0, 0, edge.width, edge.height), m_rect,
                    WYNTrueColorDC::kNormal, 1.0f);
}

void WYNProgressBarCtrl::PaintControl(WYNTrueColorDC* dc)
{
    WYNControl::PaintControl(dc);
    if (!m_bVisible || !m_pDialog || IsOutsideDialog(dc))
        return;
    float position, scale;
    unsigned generation;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        position = m_fPosition;
        scale = m_fScale;
        generation = m_nGeneration;
    }
    int n = FilledSegments(position, scale);
    float next;
    // The full branch needs n past the end, which is a position at least one segment beyond the
    // range, and every segment already on screen. The threshold is then set at a hundred million
    // times the range.
    if (n > m_nSegments && m_nSegmentsDrawn == m_nSegments) {
        next = m_nSegments > 0 ? 100000000.0f / scale : FLT_MAX;  // full: nothing moves it any more
    } else {
        if (n > m_nSegments)
            n = m_nSegments;
        // Only the segments between those already drawn and n are painted. When n is lower,
        // nothing is drawn and the count drops to n.
        for (int i = m_nSegmentsDrawn; i < n; ++i)
            DrawSegment(dc, i);
        m_nSegmentsDrawn = n;
        next = ThresholdAfter(n, scale);
    }
    // The lock is taken again only after drawing, so workers never wait on painting.
    std::lock_guard<std::mutex> hold(m_lock);
    if (generation == m_nGeneration)  // a new range or a reset made meanwhile stands
        m_fNextThreshold = next;
}

void WYNProgressBarCtrl::PaintFullControl(WYNTrueColorDC* dc)
{
    WYNControl::PaintControl(dc);
    if (!m_bVisible || !m_pDialog || IsOutsideDialog(dc))
        return;
    m_pDialog->EraseBackground(dc, &m_rect);
    const int kNormal = WYNTrueColorDC::kNormal;
    const WYNPicture left(kFrameLeft, 0), middle(kFrameMiddle, 0), right(kFrameRight, 0);
    const WYNRect L = m_rect;
    dc->DrawPicture(left, WYNPoint(L.left, L.top), WYNRect(0, 0, left.width, left.height), L, kNormal, 1.0f);
    // The middle frame piece is stretched over the full height between the two end pieces.
    dc->DrawPicture(middle, WYNRect(L.left + left.width, L.top, L.right - right.width, L.bottom),
                    WYNRect(0, 0, middle.width, middle.height), L, kNormal, 1.0f);
    dc->DrawPicture(right, WYNRect(L.right - right.width, L.top, L.right, L.bottom),
                    WYNRect(0, 0, right.width, right.height), L, kNormal, 1.0f);

    float position, scale;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        position = m_fPosition;
        scale = m_fScale;
    }
    // n may be segments+1; the bound on the last loop keeps the drawing to real slots.
    const int n = FilledSegments(position, scale);
    const WYNPicture cap(kTrackLeft, 0), slot(kSlot, 0), end(kTrackRight, 0);
    const int y = L.top + 5;
    dc->DrawPicture(cap, WYNPoint(L.left + 5, y), WYNRect(0, 0, cap.width, cap.height), L, kNormal, 1.0f);
    int x = L.left + 5 + cap.width;
    // Slots run from just past the cap, one per segment, and the end piece goes where they stop.
    for (int i = 0; i < m_nSegments; ++i, x += slot.width)
        dc->DrawPicture(slot, WYNPoint(x, y), WYNRect(0, 0, slot.width, slot.height), L, kNormal, 1.0f);
    dc->DrawPicture(end, WYNPoint(x, y), WYNRect(0, 0, end.width, end.height), L, kNormal, 1.0f);
    // After the slots, so that no slot covers the leading edge of the segment before it.
    for (int i = 0; i < n && i < m_nSegments; ++i)
        DrawSegment(dc, i);
}
