/*
 * Drives a button's press from the mouse and the space bar: a press inside the rectangle sets the
 * pressed flag and takes focus, and a release inside runs ButtonAction, which flips the toggle
 * flag and posts a command notification. GetButtonState turns the hover, press and toggle flags
 * into the state PaintButtonState draws.
 */
#include "WYNButtonCtrl.h"

#include "ControlRecord.h"
#include "WYNCursor.h"
#include "WYNDialog.h"
#include "WYNMessageMapHelper.h"
#include "WYNTrueColorDC.h"

WYNButtonCtrl::WYNButtonCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId, int style, bool toggle)
    : WYNControl(dialog, id, rect, fontId, style, 0), m_bToggle(toggle)
{
}

WYNButtonCtrl::WYNButtonCtrl(WYNDialog* dialog, const ControlRecord& record)
    : WYNControl(dialog, record), m_bToggle((record.flags & 0x4) != 0)
{
}

WYNButtonCtrl::WYNButtonCtrl(WYNControl* templateControl) : WYNControl(templateControl) {}

void WYNButtonCtrl::SetText(const WCHAR* text)
{
    WYNControl::SetText(text);
    MarkForRedraw();
}

void WYNButtonCtrl::OnKillFocus()
{
    // Clears a press or hover left over when focus moves away, so the button is not painted
    // pressed afterwards.
    if (!m_bHovering && !m_bPressed)
        return;
    m_bHovering = 0;
    m_bPressed = 0;
    MarkForRedraw();
}

int WYNButtonCtrl::OnLButtonDown(UINT, const WYNPoint& p)
{
    if (m_rect.PtInRect(p) && IsEnabled()) {
        m_bPressed = 1;
        MarkForRedraw();
        SetFocus();
    }
    return 0;
}

int WYNButtonCtrl::OnLButtonUp(UINT, const WYNPoint& p)
{
    if (m_bPressed) {
        m_bPressed = 0;
        if (m_rect.PtInRect(p))
            ButtonAction();
        MarkForRedraw();
    }
    m_bPressed = 0;
    return 0;
}

int WYNButtonCtrl::OnKeyDown(UINT key, UINT repeat, UINT)
{
    // Any key other than space returns 1, unlike the 0 a handled space returns.
    if (key != kKeySpace)
        return 1;
    if (repeat == 0 && IsEnabled()) {
        m_bPressed = 1;
        // With a back buffer the pressed look is painted at once, before the redraw that
        // MarkForRedraw requests.
        if (m_pDialog && m_pDialog->HasBackBuffer()) {
            WYNTrueColorDC dc(m_pDialog);
            PaintButtonState(&dc, ePressed);
        }
        MarkForRedraw();
    }
    return 0;
}

int WYNButtonCtrl::OnKeyUp(UINT key, UINT, UINT)
{
    // A key-up without a matching press, such as one whose key-down came while the button was
    // disabled, runs no action.
    if (key != kKeySpace || !m_bPressed)
        return 1;
    ButtonAction();
    m_bHovering = 0;
    m_bPressed = 0;
    MarkForRedraw();
    return 0;
}

WYNButtonCtrl::EButtonState WYNButtonCtrl::GetButtonState() const
{
    // A toggle that is down shows toggled even while hovered or pressed; a press shows as pressed
    // only while the pointer is also hovering, otherwise as normal.
    if (m_bToggle && m_bToggleDown)
        return eToggled;
    if (m_bHovering)
        return m_bPressed ? ePressed : eOver;
    return eNormal;
}

void WYNButtonCtrl::PaintControl(WYNTrueColorDC* dc)
{
    if (IsOutsideDialog(dc))
        return;
    PaintButtonState(dc, GetButtonState());
    WYNControl::PaintControl(dc);
}

void WYNButtonCtrl::SetToggleDown(bool down)
{
    if (int(down) == m_bToggleDown)
        return;
    m_bToggleDown = down;
    MarkForRedraw();
}

void WYNButtonCtrl::ButtonAction()
{
    m_bToggleDown = !m_bToggleDown;
    PostDelayedNotification(eMsgCommand, nullptr);
}

void WYNButtonCtrl::OnMouseEnter(WYNPoint) { WYNSetCursor(1); }

void WYNButtonCtrl::OnMouseLeave(WYNPoint)
{
    if (!m_bPressed)
        return;
    MarkForRedraw();
    m_bPressed = 0;
    m_bHovering = 0;
}
