// Dragging a bar with the mouse: dropped on a docked bar or near a side of the frame it
// docks there, anywhere else it floats as a pop-up where it was let go.
#include "QIXWinList.h"
#include "WYNApplication.h"
#include "WYNControlBar.h"
#include "WYNFrameWnd.h"

int WYNControlBar::OnWYNLButtonUp(UINT flags, WYNPoint point)
{
    const bool dropped = m_bBarDragging != 0;
    const WYNPoint screen = PointToScreen(point);
    const int used = WYNDialog::OnWYNLButtonUp(flags, point);
    NotLButtonUp();
    if (dropped && m_pParent && m_pParent->IsFrameWnd())
        static_cast<WYNFrameWnd*>(m_pParent)->DropControlBar(this, screen, m_ptGrab);
    return used;
}

void WYNControlBar::NoteDragStart(const WYNPoint& point)
{
    if (!IsDragging())
        return;
    m_bBarDragging = 1;
    WYNRect r;
    GetWindowRect(&r);
    const WYNPoint screen = PointToScreen(point);
    m_ptGrab = WYNPoint(screen.x - r.left, screen.y - r.top);
}

void WYNControlBar::Float(const WYNPoint& topLeft)
{
    WYNRect r;
    GetWindowRect(&r);
    Rehost(true, WYNRect(topLeft.x, topLeft.y, topLeft.x + r.Width(), topLeft.y + r.Height()));
}

void WYNControlBar::Dock(int placement)
{
    m_nPlacement = placement;
    const bool horizontal = placement == eBarTop || placement == eBarBottom;
    if (IsPopup()) {
        WYNRect r;
        GetWindowRect(&r);
        m_pParent->ScreenToClient(&r);
        Rehost(false, r);
    }
    if (horizontal != (m_bHorizontal != 0)) {
        if (horizontal)
            PutToHorizontal();
        else
            PutToVertical();
    }
}

// The window is made anew, a child of the frame or a pop-up of its own; the controls stay.
// rect is in the frame's client coordinates for a child, on the screen for a pop-up.
void WYNControlBar::Rehost(bool popup, const WYNRect& rect)
{
    if (!m_pParent || popup == IsPopup())
        return;
    std::vector<WYNControl*> controls;
    controls.swap(m_aControls);  // a window going away takes its controls' state with it
    DestroyWindow();
    m_aControls.swap(controls);
    m_bIsChild = 0;
    m_nStyleWord = popup ? int(kPopupStyle) : 0;
    // A floating bar follows the pointer; a docked one stays where the frame puts it.
    m_nFlags = popup ? m_nFlags & ~unsigned(kFixedPosition) : m_nFlags | kFixedPosition;
    if (pWYNApplication)
        pWYNApplication->m_aWindows.push_back(this);
    QIXWinList::Get().Add(this);
    WYNRect at = rect;
    if (!popup) {
        // A child's rectangle is given from its parent's window corner.
        WYNRect client, outer;
        m_pParent->GetClientRect(&client);
        m_pParent->ClientToScreen(&client);
        m_pParent->GetWindowRect(&outer);
        at.Offset(client.left - outer.left, client.top - outer.top);
    }
    if (!DoCreate(m_pParent, nullptr, popup ? int(kPopupStyle) & ~kStyleVisible : kStyleChild, at))
        return;
    AllocateBackBuffer();
    ShowWindow(m_bDisplayed ? 5 : 0);
    Draw();
}
