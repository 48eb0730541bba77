/*
 * A press resets the count, starts a 100 ms timer and reports 0. Each tick raises the count,
 * reports it and flips m_bFlash, which PaintButtonState draws as the over look. The release stops
 * the timer, clears the state and reports -1. The face is three-piece pictures, with the caption
 * red while pressed or flashing.
 */
#include "WYNAutoRepeatButtonCtrl.h"

#include "CLR.h"
#include "ControlRecord.h"
#include "ThreePieces.h"
#include "WYNDialog.h"
#include "WYNMessageMapHelper.h"
#include "WYNPicture.h"
#include "WYNTrueColorDC.h"

namespace {

// Packs the report value into the pointer-sized notification argument.
void* Param(int value) { return reinterpret_cast<void*>(intptr_t(value)); }

}  // namespace

WYNAutoRepeatButtonCtrl::WYNAutoRepeatButtonCtrl(WYNDialog* dialog, const ControlRecord& record)
    : WYNButtonCtrl(dialog, record)
{
    // The height is forced to kHeight, whatever the record gives.
    m_rect.bottom = m_rect.top + kHeight;
}

WYNAutoRepeatButtonCtrl::WYNAutoRepeatButtonCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId,
                                                 int style)
    : WYNButtonCtrl(dialog, id, rect, fontId, style, false)
{
    m_rect.bottom = m_rect.top + kHeight;
    m_sText = u"...";
}

void WYNAutoRepeatButtonCtrl::FlipControl()
{
    // Passes the rectangle's top and left, then its height and width, in swapped order.
    WYNControl::SetControlPos(m_rect.top, m_rect.left, m_rect.Height(), m_rect.Width(), 0);
}

int WYNAutoRepeatButtonCtrl::OnLButtonDown(UINT flags, const WYNPoint& p)
{
    m_nRepeatCount = 0;
    SetTimer(kRepeatMilliseconds);
    Notify(eMsgAutoRepeat, Param(0));
    return WYNButtonCtrl::OnLButtonDown(flags, p);
}

void WYNAutoRepeatButtonCtrl::OnTimer()
{
    ++m_nRepeatCount;
    Notify(eMsgAutoRepeat, Param(m_nRepeatCount));
    m_bFlash = !m_bFlash;
    MarkForRedraw();
}

// The press is cleared first, so the base release runs no action.
int WYNAutoRepeatButtonCtrl::OnLButtonUp(UINT flags, const WYNPoint& p)
{
    KillTimer();
    m_bPressed = 0;
    m_bFlash = 0;
    m_nRepeatCount = 0;
    Notify(eMsgAutoRepeat, Param(-1));
    return WYNButtonCtrl::OnLButtonUp(flags, p);
}

void WYNAutoRepeatButtonCtrl::OnMouseLeave(WYNPoint p)
{
    KillTimer();
    m_nRepeatCount = 0;
    m_bFlash = 0;
    WYNButtonCtrl::OnMouseLeave(p);
}

void WYNAutoRepeatButtonCtrl::ButtonAction()
{
    // Toggles the down state and reports the current count.
    m_bToggleDown = !m_bToggleDown;
    Notify(eMsgAutoRepeat, Param(m_nRepeatCount));
}

void WYNAutoRepeatButtonCtrl::PaintButtonState(WYNTrueColorDC* dc, EButtonState state)
{
    if (m_pDialog)
        m_pDialog->EraseBackground(dc, &m_rect);
    // Pictures 4 to 6 lay the base face, and 75 to 77 the state layer over it.
    DrawThreePieces(dc, m_rect, 4, 5, 6, 0, WYNTrueColorDC::kNormal);
    WYNRect text = m_rect;
    text.bottom -= 3;
    const int flags = m_nStyle | WYNTrueColorDC::kTextMultiply;
    if (!IsEnabled()) {
        // A disabled button draws the state layer twice, the second time with the disabled copy
        // type, and captions in grey.
        DrawThreePieces(dc, m_rect, 75, 76, 77, 0, WYNTrueColorDC::kNormal);
        DrawThreePieces(dc, m_rect, 75, 76, 77, 0, WYNTrueColorDC::kDisabled);
        if (m_pFont && !m_sText.IsEmpty())
            dc->TextOut(m_pFont, &text, m_sText, flags, CLR(128, 128, 128), 0.7f);
        return;
    }
    // While flashing, the over look replaces the state, so a held button alternates: tick 1 shows
    // over, tick 2 pressed.
    const int look = m_bFlash ? int(eOver) : int(state);
    // Red when the look is pressed or beyond, or while flashing.
    const bool red = look >= ePressed || (look == eOver && m_bFlash);
    DrawThreePieces(dc, m_rect, 75, 76, 77, unsigned(look),
                    look == eOver ? WYNTrueColorDC::kHighlight : WYNTrueColorDC::kNormal);
    const float opacity = look == eOver && !m_bFlash ? 1.0f : 0.7f;
    if (m_pFont && !m_sText.IsEmpty())
        dc->TextOut(m_pFont, &text, m_sText, flags, red ? CLR(255, 0, 0) : CLR(0, 0, 0), opacity);
}

uint32_t WYNAutoRepeatButtonCtrl::WriteControl(ControlRecord& record) const
{
    WYNControl::WriteControl(record);
    // Written as kind 14, with extra fields built from the record's spec.
    record.kind = 14;
    record.extra = ControlFields::For(record.Spec()->fields);
    return record.kind;
}
