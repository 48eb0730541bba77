/*
 * Handles the mouse on the spin button and paints the control. A press on the button only marks it
 * as pressed. Vertical movement past a system threshold turns the press into a drag: the control
 * captures the mouse, hides the pointer and warps it back to the press point. From then on, each
 * move is measured from the press point, takes one line or page step, and warps the pointer back
 * again. On release, a press that never became a drag steps once by the half of the button that
 * was hit; a drag restores the pointer and releases capture.
 */
#include "WYNUpDownEditCtrl.h"

#include "PointerAssociation.h"
#include "WYNCursor.h"
#include "WYNDialog.h"
#include "WYNPicture.h"
#include "WYNSystemInfo.h"
#include "WYNTrueColorDC.h"

#include <cstdlib>

namespace {

enum : int { kCursorDrag = 11 };
// Pixels of displacement from the press point: up to kDeadZone nothing, up to kLineZone a
// line step, beyond it a page step.
constexpr int kDeadZone = 10;
constexpr int kLineZone = 15;

}  // namespace

int WYNUpDownEditCtrl::OnLButtonDown(UINT flags, const WYNPoint& p)
{
    // A press outside the button goes to the ordinary edit handling.
    if (!IsPointInUpDownButton(p))
        return WYNEditCtrl::OnLButtonDown(flags, p);
    m_bPressed = 1;
    m_bDragged = 0;
    // m_ptPress is the reference point that every later drag move is measured against.
    m_ptPress = p;
    WYNSetCursor(kCursorDrag);
    MarkForRedraw();
    // The control takes focus so that keys then step this control.
    SetFocus();
    return 0;
}

void WYNUpDownEditCtrl::WarpToPressPoint()
{
    // Client coordinates are converted to screen coordinates, because CGWarpMouseCursorPosition
    // takes screen points; after the warp, mouse movement is coupled to the pointer again.
    WYNPoint screen = m_ptPress;
    if (m_pDialog)
        m_pDialog->ClientToScreen(&screen);
    CGWarpMouseCursorPosition(CGPoint{CGFloat(screen.x), CGFloat(screen.y)});
    CGAssociateMouseAndMouseCursorPosition(true);
}

int WYNUpDownEditCtrl::OnMouseMove(UINT flags, const WYNPoint& p)
{
    // Without a press the control only tracks hover: over an enabled button it shows the arrow and
    // repaints so the lit half follows the pointer, and otherwise, while it holds capture, it
    // restores the control's cursor.
    if (!m_bPressed) {
        const int result = WYNEditCtrl::OnMouseMove(flags, p);
        m_bButtonHot = IsPointInUpDownButton(p);
        if (m_bButtonHot && IsEnabled()) {
            WYNSetCursor(kCursorArrow);
            MarkForRedraw();
        } else if (IsCapture()) {
            WYNSetCursor(GetControlCursor());
        }
        return result;
    }
    if (!m_bDragged) {
        // A drag starts only once the vertical distance reaches the system metric read here;
        // smaller jitter leaves the press as a click.
        if (std::abs(p.y - m_ptPress.y) < GetSystemMetrics(4))
            return 0;
        m_bDragged = 1;
        SetCapture();
        WYNShowCursor(false);
        WarpToPressPoint();
        // Sauvegarde runs once at the start of the drag, not on each step.
        Sauvegarde(m_nEditRun != 0);
        MarkForRedraw();
    }
    // Up is negative y. Example: d = -12 gives a line step up, d = -20 a page step up, d = 5 no
    // step, and d = 14 a line step down.
    const int d = p.y - m_ptPress.y;
    if (d >= -kDeadZone && d <= kDeadZone)
        return 0;
    if (d < -kLineZone)
        IncrementPage();
    else if (d < 0)
        IncrementLine();
    else if (d <= kLineZone)
        DecrementLine();
    else
        DecrementPage();
    // Warping back after each step means the next move is measured again from the press point.
    WarpToPressPoint();
    MarkForRedraw();
    // The dialog is repainted immediately so that the value shows while the pointer stays hidden.
    if (m_pDialog)
        m_pDialog->UpdateWindow();
    return 0;
}

int WYNUpDownEditCtrl::OnLButtonUp(UINT flags, const WYNPoint& p)
{
    if (m_bPressed) {
        if (!m_bDragged) {
            Sauvegarde(m_nEditRun != 0);
            WYNRect button;
            GetButtonRect(&button);
            // The exact middle counts as the upper half. Example: top 1 and height 17 give 9.5, so
            // y = 9 steps up and y = 10 steps down.
            if (p.y <= button.top + button.Height() * 0.5f)
                IncrementLine();
            else
                DecrementLine();
        } else {
            // The pointer reappears at the press point, where the last warp left it.
            WYNShowCursor(true);
            ReleaseCapture();
        }
        MarkForRedraw();
        NotifyPositionChange();
    }
    // The pressed and dragged states are cleared on every release, even when no press on the
    // button began.
    WYNSetCursor(kCursorArrow);
    m_bPressed = 0;
    m_bDragged = 0;
    return WYNEditCtrl::OnLButtonUp(flags, p);
}

int WYNUpDownEditCtrl::OnLButtonDblClk(UINT flags, const WYNPoint& p)
{
    // A double click on the button counts as one more press.
    if (IsPointInUpDownButton(p))
        return OnLButtonDown(flags, p);
    return WYNEditCtrl::OnLButtonDblClk(flags, p);
}

// ---- Painting ----

void WYNUpDownEditCtrl::PaintFullControl(WYNTrueColorDC* dc)
{
    if (IsOutsideDialog(dc))
        return;
    WYNControl::PaintControl(dc);
    if (!IsVisible())
        return;
    WYNRect r;
    GetEditRect(&r);
    // The edit area is widened by one pixel for erasing and the full paint; with a button, the
    // whole control is erased instead.
    r.right += 1;
    if (m_pDialog)
        m_pDialog->EraseBackground(dc, m_bHasButton ? &m_rect : &r);
    DoPaintFullControl(dc, r);
    PaintControl(dc);
}

void WYNUpDownEditCtrl::PaintControl(WYNTrueColorDC* dc)
{
    if (IsOutsideDialog(dc))
        return;
    WYNControl::PaintControl(dc);
    if (!IsVisible())
        return;
    WYNRect edit;
    GetEditRect(&edit);
    // The text area is inset 2 pixels at the left and top and 1 at the bottom.
    DoPaintControl(dc, WYNRect(edit.left + 2, edit.top + 2, edit.right, edit.bottom - 1));
    if (!m_bHasButton)
        return;
    WYNRect button;
    GetButtonRect(&button);
    if (m_pDialog)
        m_pDialog->EraseBackground(dc, &button);
    const WYNPicture normal(kButtonPicture, 0);
    const WYNRect whole(0, 0, normal.width, normal.height);
    // During a drag the whole button shows the pressed picture part; when disabled or not hovered,
    // it shows the normal part, drawn with the disabled copy when disabled.
    if (m_bDragged) {
        const WYNPicture pressed(kButtonPicture, 2);
        dc->DrawPicture(pressed, button, whole, WYNTrueColorDC::kNormal, 1.0f);
    } else if (!IsEnabled() || !m_bButtonHot) {
        dc->DrawPicture(normal, button, whole, IsEnabled() ? WYNTrueColorDC::kNormal : WYNTrueColorDC::kDisabled, 1.0f);
    } else {
        // The half under the pointer lights up; the other half stays plain.
        WYNPoint pointer;
        WYNGetCursorPos(&pointer);
        if (m_pDialog)
            m_pDialog->ScreenToClient(&pointer);
        // The upper-half test matches the one used for a click, so the lit half is the half a
        // click would step by.
        const int half = normal.height / 2;
        const bool upper = pointer.y <= button.top + button.Height() * 0.5f;
        const WYNPicture lit(kButtonPicture, m_bPressed ? 2 : 1);
        const WYNRect top(0, 0, normal.width, half), bottom(0, half, normal.width, normal.height);
        dc->DrawPicture(upper ? lit : normal, WYNRect(button.left, button.top, button.right, button.top + half), top,
                        WYNTrueColorDC::kNormal, 1.0f);
        dc->DrawPicture(upper ? normal : lit, WYNRect(button.left, button.top + half, button.right, button.bottom),
                        bottom, WYNTrueColorDC::kNormal, 1.0f);
    }
}
