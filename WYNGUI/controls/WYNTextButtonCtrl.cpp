/*
 * Paints a push button whose skin is a row of three stretched pictures, and writes its control
 * record. Painting erases the dialog background under the control, lays an under-layer, draws the
 * skin part picked by the button state, then the caption in the control's font and style.
 * PaintButtonState, the base button's paint hook, forwards to PaintPushButton. WriteControl fills
 * the base record and then stamps it with this control's kind.
 */
#include "WYNTextButtonCtrl.h"

#include "CLR.h"
#include "ControlRecord.h"
#include "ThreePieces.h"
#include "WYNDialog.h"
#include "WYNPicture.h"
#include "WYNTrueColorDC.h"

WYNTextButtonCtrl::WYNTextButtonCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId, int style)
    : WYNButtonCtrl(dialog, id, rect, fontId, style, false)
{
}

WYNTextButtonCtrl::WYNTextButtonCtrl(WYNDialog* dialog, const ControlRecord& record) : WYNButtonCtrl(dialog, record)
{
}

void WYNTextButtonCtrl::FlipControl()
{
    WYNControl::SetControlPos(m_rect.top, m_rect.left, m_rect.Width(), m_rect.Height(), 0);
}

void WYNTextButtonCtrl::PaintButtonState(WYNTrueColorDC* dc, EButtonState state) { PaintPushButton(dc, state); }

void WYNTextButtonCtrl::PaintPushButton(WYNTrueColorDC* dc, EButtonState state)
{
    if (m_pDialog)
        m_pDialog->EraseBackground(dc, &m_rect);
    DrawThreePieces(dc, m_rect, 4, 5, 6, 0, WYNTrueColorDC::kNormal);
    WYNRect text = m_rect;
    // The caption is centred in the control less its bottom 4 pixels.
    text.bottom -= 4;
    const int flags = m_nStyle | WYNTrueColorDC::kTextMultiply;
    if (!IsEnabled()) {
        // A disabled button ignores the state: the first skin part is drawn once normally and once
        // in the disabled copy mode, and the caption is drawn grey at scale 0.7.
        DrawThreePieces(dc, m_rect, 1, 2, 3, 0, WYNTrueColorDC::kNormal);
        DrawThreePieces(dc, m_rect, 1, 2, 3, 0, WYNTrueColorDC::kDisabled);
        if (m_pFont && !m_sText.IsEmpty())
            dc->TextOut(m_pFont, &text, m_sText, flags, CLR(128, 128, 128), 0.7f);
        return;
    }
    // The state's numeric value picks the part of the skin drawn. While the pointer is over the
    // button, the caption is drawn at scale 0.7 instead of 1.0.
    DrawThreePieces(dc, m_rect, 1, 2, 3, unsigned(state), WYNTrueColorDC::kNormal);
    if (m_pFont && !m_sText.IsEmpty())
        dc->TextOut(m_pFont, &text, m_sText, flags, CLR(0, 0, 0), state == eOver ? 0.7f : 1.0f);
}

uint32_t WYNTextButtonCtrl::WriteControl(ControlRecord& record) const
{
    WYNControl::WriteControl(record);
    record.kind = 8;
    record.extra = ControlFields::For(record.Spec()->fields);
    return record.kind;
}
