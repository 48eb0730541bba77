/*
 * Turns a plain label into a status-bar pane. The delegating constructor reads the label's colour
 * and opacity before the base constructor takes the label's place, then caps the height to the
 * middle picture. Painting erases the dialog background, draws the three-piece strip and then the
 * text inside TextRect, and hit testing uses that same inner rectangle.
 */
#include "WYNStatusBarLabelCtrl.h"

#include "../controls/ThreePieces.h"
#include "WYNDialog.h"
#include "WYNPicture.h"
#include "WYNTrueColorDC.h"

#include <algorithm>

WYNStatusBarLabelCtrl::WYNStatusBarLabelCtrl(WYNLabelCtrl* label)
    : WYNStatusBarLabelCtrl(label, label->GetColor(), label->GetOpacity())
{
}

WYNStatusBarLabelCtrl::WYNStatusBarLabelCtrl(WYNLabelCtrl* label, CLR colour, float opacity)
    : WYNLabelCtrl(static_cast<WYNControl*>(label))
{
    SetColor(colour);
    SetOpacity(opacity);
    const WYNPicture middle(kMiddlePicture, 0);
    // A picture 1 pixel tall or less leaves the label's own height; a middle picture 22 tall makes
    // the pane 21 pixels tall.
    if (middle.height > 1)
        m_rect.bottom = m_rect.top + middle.height - 1;
}

WYNRect WYNStatusBarLabelCtrl::TextRect() const
{
    // The text sits 2 pixels in from the sides and 4 from top and bottom, clear of the strip's
    // rim.
    return WYNRect(m_rect.left + 2, m_rect.top + 4, m_rect.right - 2, m_rect.bottom - 4);
}

void WYNStatusBarLabelCtrl::PaintControl(WYNTrueColorDC* dc)
{
    WYNControl::PaintControl(dc);
    // Base painting always runs; the strip is drawn only with a dialog, and only when the dc is
    // not outside it.
    if (!m_pDialog || IsOutsideDialog(dc))
        return;
    m_pDialog->EraseBackground(dc, &m_rect);
    DrawThreePieces(dc, m_rect, kLeftPicture, kMiddlePicture, kRightPicture, 0, WYNTrueColorDC::kNormal);
    // Without a font the strip is drawn with no text.
    if (!m_pFont)
        return;
    const WYNRect text = TextRect();
    dc->TextOut(m_pFont, &text, m_sText, m_nStyle, GetColor(), GetOpacity());
}

bool WYNStatusBarLabelCtrl::IsPointInControl(const WYNPoint& p) const { return m_bVisible && TextRect().PtInRect(p); }
