/*
 * Gives a windowless control enter and leave events from mouse moves: a move while the control
 * lacks capture takes the capture, sets the hover flag, redraws, sends eMsgHover with 1 and calls
 * OnMouseEnter; a captured move undoes each step, sends null and calls OnMouseLeave, unless the
 * point is inside the rectangle with the dialog topmost there.
 */
#include "WYNMouseHoverHelper.h"

#include "WYNControl.h"
#include "WYNDialog.h"
#include "WYNMessageMapHelper.h"

int WYNMouseHoverHelper::OnHelperMouseMove(WYNControl* control, UINT, WYNPoint p)
{
    m_pControl = control;
    WYNDialog* dialog = control->GetParentDialog();
    if (!dialog)
        return 0;
    const WYNRect rect = control->GetControlRect();
    if (!control->IsCapture()) {
        m_bHovering = 1;
        control->SetRedrawStatus(kRedrawChanged);
        control->SetCapture();
        dialog->InvalidateRect(&rect);
        control->Notify(eMsgHover, reinterpret_cast<void*>(1));
        OnMouseEnter(p);
        return 0;
    }
    // The rectangle alone is not enough: another window may lie over the dialog there.
    const bool inside = p.x >= rect.left && p.x < rect.right && p.y >= rect.top && p.y < rect.bottom;
    if (inside && dialog->WindowFromPoint(dialog->PointToScreen(p)) == dialog)
        return 0;
    m_bHovering = 0;
    control->SetRedrawStatus(kRedrawChanged);
    control->ReleaseCapture();
    dialog->InvalidateRect(&rect);
    control->Notify(eMsgHover, nullptr);
    OnMouseLeave(p);
    return 0;
}
