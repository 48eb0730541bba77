/*
 * Lets the user drag a horizontal bar to share height between two dialog controls named by ID: the
 * upper buddy above the bar and the lower one below it. A press records the pointer and the
 * rectangles of the bar and both buddies, then captures the mouse. Each move during the drag works
 * out one offset from that snapshot, so offsets never add up across moves. Release ends the drag,
 * and moves without a drag go to the cursor helper.
 */
#include "WYNHResizeBuddiesCtrl.h"

#include "ControlRecord.h"
#include "WYNDialog.h"

WYNHResizeBuddiesCtrl::WYNHResizeBuddiesCtrl(WYNDialog* dialog, const ControlRecord& record)
    : WYNControl(dialog, record), WYNCursorHelper(11), m_nUpper(record.extra.Int("upper")),
      m_nLower(record.extra.Int("lower"))
{
}

WYNHResizeBuddiesCtrl::WYNHResizeBuddiesCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int upper, int lower)
    : WYNControl(dialog, id, rect, 0, 1, 0), WYNCursorHelper(11), m_nUpper(upper), m_nLower(lower)
{
}

void WYNHResizeBuddiesCtrl::FlipControl()
{
    // Passes the top as the x position and the left as the y position, keeping width and height.
    WYNControl::SetControlPos(m_rect.top, m_rect.left, m_rect.Width(), m_rect.Height(), 0);
}

void WYNHResizeBuddiesCtrl::SetBuddies(int upper, int lower)
{
    m_nUpper = upper;
    m_nLower = lower;
}

WYNRect WYNHResizeBuddiesCtrl::RectOf(int id) const
{
    // Yields an empty rectangle when there is no dialog or no control with that ID.
    WYNControl* c = m_pDialog ? m_pDialog->GetControlFromID(id) : nullptr;
    return c ? c->GetControlRect() : WYNRect();
}

int WYNHResizeBuddiesCtrl::OnLButtonDown(UINT flags, const WYNPoint& p)
{
    m_bDragging = 1;
    m_ptPress = p;
    m_rectAtPress = m_rect;
    m_rectUpperAtPress = RectOf(m_nUpper);
    m_rectLowerAtPress = RectOf(m_nLower);
    SetCapture();
    return WYNControl::OnLButtonDown(flags, p);
}

int WYNHResizeBuddiesCtrl::OnLButtonUp(UINT flags, const WYNPoint& p)
{
    m_bDragging = 0;
    ReleaseCapture();
    return WYNControl::OnLButtonUp(flags, p);
}

int WYNHResizeBuddiesCtrl::OnMouseMove(UINT flags, const WYNPoint& p)
{
    if (!m_bDragging)
        return OnHelperMouseMove(this, flags, p);
    const WYNRect& up = m_rectUpperAtPress;
    const WYNRect& low = m_rectLowerAtPress;
    // With a minimum of 20, an upper buddy 50 high and a lower one 30 high: a drag of +20 would
    // leave the lower one at 10, so dy drops to 10. A drag of -40 would leave the upper one at 10,
    // so dy becomes -30.
    int dy = p.y - m_ptPress.y;
    if (up.Height() + dy < kMinimumHeight)
        dy = kMinimumHeight - up.Height();
    // Checked last, so with two short buddies the lower one keeps its height.
    if (low.Height() - dy < kMinimumHeight)
        dy = low.Height() - kMinimumHeight;
    SetControlPos(m_rectAtPress.left, m_rectAtPress.top + dy, 0, 0, kKeepSize);
    if (WYNControl* upper = m_pDialog ? m_pDialog->GetControlFromID(m_nUpper) : nullptr)
        upper->SetControlPos(up.left, up.top, up.Width(), up.Height() + dy, 0);
    if (WYNControl* lower = m_pDialog ? m_pDialog->GetControlFromID(m_nLower) : nullptr)
        lower->SetControlPos(low.left, low.top + dy, low.Width(), low.Height() - dy, 0);
    return 0;
}
