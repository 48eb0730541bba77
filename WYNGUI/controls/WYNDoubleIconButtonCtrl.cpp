/*
 * Sends the dialog either the button's own id or a second command id, chosen by m_nMode. A left
 * press arms the first command, or the second if either bit in flags & 0xC is set. A kLongPress
 * timer started on that press promotes the button to the second command. A right press arms the
 * second command directly. Release inside the rect runs ButtonAction with the armed mode, and
 * leaving resets it. WriteControl stores the button as kind 11 with command2.
 */
#include "WYNDoubleIconButtonCtrl.h"

#include "ControlRecord.h"
#include "WYNDialog.h"
#include "WYNMessageMapHelper.h"
#include "WYNPicture.h"
#include "WYNTrueColorDC.h"

WYNDoubleIconButtonCtrl::WYNDoubleIconButtonCtrl(WYNDialog* dialog, int id, int command2, const WYNRect& rect,
                                                 int picture, int fontId)
    : WYNIconButtonCtrl(dialog, id, rect, picture, fontId, false, -1, -1), m_nCommand2(command2)
{
}

WYNDoubleIconButtonCtrl::WYNDoubleIconButtonCtrl(WYNDialog* dialog, const ControlRecord& record)
    : WYNIconButtonCtrl(dialog, record), m_nCommand2(record.extra.Int("command2"))
{
}

void WYNDoubleIconButtonCtrl::ChangeButtonState(int mode)
{
    m_nMode = mode;
    MarkForRedraw();
    // Arming the second command also sends a hover message with param 1, under command2's id,
    // because m_nMode was set just above.
    if (mode >= eSecond)
        Notify(eMsgHover, reinterpret_cast<void*>(1));
}

int WYNDoubleIconButtonCtrl::Notify(int code, void* param)
{
    if (!m_pDialog)
        return 0;
    // For example, with id 40 and command2 41, the dialog sees 41 while the mode is eSecond, and
    // 40 in eIdle or eFirst.
    return m_pDialog->Notify(code, m_nMode == eSecond ? m_nCommand2 : m_nID, param);
}

int WYNDoubleIconButtonCtrl::OnLButtonDown(UINT flags, const WYNPoint& p)
{
    if (!m_rect.PtInRect(p))
        return 0;
    SetTimer(kLongPress);
    m_bPressed = 1;
    ChangeButtonState((flags & 0xC) ? eSecond : eFirst);
    SetFocus();
    return 0;
}

void WYNDoubleIconButtonCtrl::OnTimer()
{
    // Fires kLongPress ms after a left press that is still held. KillTimer makes it fire once, so
    // a long hold promotes the mode only once.
    ChangeButtonState(eSecond);
    KillTimer();
}

int WYNDoubleIconButtonCtrl::OnLButtonUp(UINT, const WYNPoint& p)
{
    KillTimer();
    // ChangeButtonState(eIdle) clears the mode for the redraw. The armed mode is kept here and put
    // back before ButtonAction, so that ButtonAction and Notify still see which command to run.
    const int mode = m_nMode;
    ChangeButtonState(eIdle);
    if ((mode == eFirst || mode == eSecond) && m_rect.PtInRect(p)) {
        m_nMode = mode;
        ButtonAction();
    }
    m_bPressed = 0;
    // Back to idle after the action, whether or not it ran.
    m_nMode = eIdle;
    return 0;
}

int WYNDoubleIconButtonCtrl::OnRButtonDown(UINT, const WYNPoint& p)
{
    if (m_rect.PtInRect(p)) {
        ChangeButtonState(eSecond);
        SetFocus();
    }
    return 0;
}

int WYNDoubleIconButtonCtrl::OnRButtonUp(UINT, const WYNPoint& p)
{
    KillTimer();
    const int mode = m_nMode;
    ChangeButtonState(eIdle);
    // A right release fires only the second command; a release outside the rect fires nothing.
    if (mode == eSecond && m_rect.PtInRect(p)) {
        m_nMode = mode;
        ButtonAction();
    }
    m_nMode = eIdle;
    return 0;
}

void WYNDoubleIconButtonCtrl::OnMouseLeave(WYNPoint p)
{
    if (m_nMode != eIdle) {
        m_bPressed = 0;
        m_nMode = eIdle;
        m_bHovering = 0;
        KillTimer();
        MarkForRedraw();
    }
    WYNIconButtonCtrl::OnMouseLeave(p);
}

void WYNDoubleIconButtonCtrl::ButtonAction()
{
    // Only the first command flips the toggle state; the second just notifies.
    if (m_nMode == eFirst)
        m_bToggleDown = !m_bToggleDown;
    Notify(eMsgCommand, nullptr);
}

void WYNDoubleIconButtonCtrl::PaintButtonState(WYNTrueColorDC* dc, EButtonState state)
{
    // While hovered, the armed mode overrides the painted state: eFirst draws as pressed and
    // eSecond as toggled.
    if (m_bHovering && m_nMode == eFirst)
        state = ePressed;
    else if (m_bHovering && m_nMode == eSecond)
        state = eToggled;
    WYNIconButtonCtrl::PaintButtonState(dc, state);
}

void WYNDoubleIconButtonCtrl::PaintIcon(WYNTrueColorDC* dc, EButtonState state, const WYNRect& icon)
{
    WYNIconButtonCtrl::PaintIcon(dc, state, icon);
    // No overlay mark is drawn without a part picture, or on a scaled icon.
    if (m_nPartPicture == -1 || (m_nFlags & kScaled))
        return;
    const WYNPicture mark(106, 0);
    // Disabled buttons draw the mark at 0.3 alpha with the disabled copy mode.
    if (IsEnabled())
        dc->CopyPicture(&mark, &icon);
    else
        dc->CopyPictureAlpha(&mark, &icon, 0.3f, WYNTrueColorDC::kDisabled);
}

uint32_t WYNDoubleIconButtonCtrl::WriteControl(ControlRecord& record) const
{
    WYNIconButtonCtrl::WriteControl(record);
    // The base writes its fields first. They are copied aside because record.extra is rebuilt from
    // kind 11's field spec. Only picture, partpicture and iconpart are carried over, and command2
    // is added.
    ControlFields fields = record.extra;
    record.kind = 11;
    record.extra = ControlFields::For(record.Spec()->fields);
    for (const char* name : {"picture", "partpicture", "iconpart"})
        record.extra.Find(name)->word = fields.Find(name)->word;
    record.extra.Find("command2")->word = uint32_t(m_nCommand2);
    return record.kind;
}
