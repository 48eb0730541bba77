/*
 * Draws and steps a check box whose toggled-down value is its check state: ButtonAction cycles
 * three values on a three-state box and otherwise defers to the button base. PaintButtonState
 * erases the box, then lays the frame picture, an interior chosen by press and hover, the caption
 * right of the frame and the tick, fading caption and tick when disabled.
 */
#include "WYNCheckBoxCtrl.h"

#include "CLR.h"
#include "WYNDialog.h"
#include "WYNMessageMapHelper.h"
#include "WYNPicture.h"
#include "WYNTrueColorDC.h"

namespace {
const CLR kDarkText(45, 47, 62), kLightText(90, 95, 125);
}

WYNCheckBoxCtrl::WYNCheckBoxCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId, int)
    : WYNButtonCtrl(dialog, id, rect, fontId, 1, true)
{
}

WYNCheckBoxCtrl::WYNCheckBoxCtrl(WYNDialog* dialog, const ControlRecord& record) : WYNButtonCtrl(dialog, record)
{
    // A record-built box is always a toggle that starts clear, whatever the record's flag 0x4
    // says.
    m_bToggle = 1;
    m_bToggleDown = 0;
}

void WYNCheckBoxCtrl::FlipControl()
{
    WYNControl::SetControlPos(m_rect.top, m_rect.left, m_rect.Width(), m_rect.Height(), 0);
}

void WYNCheckBoxCtrl::ButtonAction()
{
    if (!IsThreeState()) {
        WYNButtonCtrl::ButtonAction();
        return;
    }
    // Steps 0, 1, 2 and back to 0.
    m_bToggleDown = (m_bToggleDown + 1) % 3;
    MarkForRedraw();
    Notify(eMsgCommand, nullptr);
}

void WYNCheckBoxCtrl::PaintButtonState(WYNTrueColorDC* dc, EButtonState state)
{
    const bool enabled = IsEnabled() != 0;
    const int boxLook = state == ePressed ? 2 : m_bHovering ? 1 : 0;
    // 3 for the third state, 2 for marked, otherwise 1 when hovering or 0; a marked box under the
    // pointer gives 2 and gets the highlighted tick.
    const int checkLook = m_bToggleDown == 2 ? 3 : m_bToggleDown == 1 ? 2 : m_bHovering ? 1 : 0;
    WYNRect box = GetCheckBoxRect();
    if (m_pDialog)
        m_pDialog->EraseBackground(dc, &box);
    const WYNPicture frame(72, 0);
    dc->CopyPicture(&frame, &box);
    WYNRect text = box;
    text.left += frame.width + 3;
    const WYNPicture interior(73, enabled ? unsigned(boxLook) : 0u);
    WYNRect inner = box;
    inner.Offset(2, 2);
    dc->CopyPicture(&interior, &inner, enabled ? WYNTrueColorDC::kNormal : WYNTrueColorDC::kDisabled);
    WYNRect mark = box;
    mark.Offset(1, 1);
    const WYNPicture tick(74, 0);
    const bool hasFont = m_pFont && !m_sText.IsEmpty();
    if (!enabled) {
        if (hasFont)
            dc->TextOut(m_pFont, &text, m_sText, m_nStyle, IsDown() ? kDarkText : kLightText, 0.4f);
        if (m_bToggleDown)
            dc->CopyPictureAlpha(&tick, &mark, 0.4f);
        return;
    }
    // Clear boxes use the light colour, or the dark one when hovered; marked and third-state boxes
    // are the reverse, light when hovered and dark otherwise.
    const CLR colour = checkLook == 0 ? kLightText : checkLook == 1 ? kDarkText : m_bHovering ? kLightText : kDarkText;
    if (hasFont)
        dc->TextOut(m_pFont, &text, m_sText, m_nStyle, colour, 0.0f);
    if (checkLook == 2)
        dc->CopyPicture(&tick, &mark, m_bHovering ? WYNTrueColorDC::kHighlight : WYNTrueColorDC::kNormal);
    else if (checkLook == 3)
        dc->CopyPicture(&tick, &mark, WYNTrueColorDC::kHighlight);
}
