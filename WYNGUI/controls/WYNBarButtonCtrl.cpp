#include "WYNBarButtonCtrl.h"

#include "WYNCursor.h"
#include "WYNDialog.h"
#include "WYNPicture.h"
#include "WYNTrueColorDC.h"

#include <algorithm>

void WYNBarButtonCtrl::OnMouseEnter(WYNPoint p)
{
    WYNIconButtonCtrl::OnMouseEnter(p);
    if (m_nID == kCursorButton)
        WYNSetCursor(kCursor);
}

void WYNBarButtonCtrl::OnMouseLeave(WYNPoint p)
{
    WYNIconButtonCtrl::OnMouseLeave(p);
    if (m_nID == kCursorButton)
        WYNSetCursor(1);
}

void WYNBarButtonCtrl::SetCell(int cellPicture, int pressedCellPicture, int position)
{
    m_nCellPicture = cellPicture;
    m_nPressedCellPicture = pressedCellPicture;
    m_nBarPosition = position;
    MarkForFullRedraw();
}

void WYNBarButtonCtrl::PaintCell(WYNTrueColorDC* dc, int picture, int copyType)
{
    const WYNPicture cell(unsigned(picture), 0);
    if (cell.height >= m_rect.Height())
        dc->CopyPicture(&cell, &m_rect, copyType);
    else
        dc->ExtrudePictureVertically(&cell, &m_rect, copyType);
}

// The bar's skin: the cell of the strip (when the button has one), then the panel of
// picture 58 behind a button the pointer is over or toggled down, or the pressed cell
// under a pressed one; the icon centred in the cell.
void WYNBarButtonCtrl::PaintButtonState(WYNTrueColorDC* dc, EButtonState state)
{
    MeasureIcon();
    if (m_pDialog)
        m_pDialog->EraseBackground(dc, &m_rect);
    if (m_nCellPicture != -1)
        PaintCell(dc, m_nCellPicture, WYNTrueColorDC::kNormal);
    if (state != eNormal && IsEnabled()) {
        if (state == ePressed && m_nPressedCellPicture != -1) {
            PaintCell(dc, m_nPressedCellPicture, WYNTrueColorDC::kHighlight);
        } else {
            const WYNPicture skin(58, 0);
            dc->CopyPicture(&skin, &m_rect, state == ePressed ? WYNTrueColorDC::kHighlight : WYNTrueColorDC::kNormal);
        }
    }
    WYNRect icon = m_rect;
    if (m_nCellPicture != -1) {
        const WYNPicture picture(unsigned(m_nPicture), 0);
        icon.left += std::max(0, (m_rect.Width() - picture.width) / 2);
        icon.top += std::max(0, (m_rect.Height() - picture.height) / 2);
    }
    PaintIcon(dc, state, icon);
}

void WYNBarButtonCtrl::PaintIcon(WYNTrueColorDC* dc, EButtonState state, const WYNRect& icon)
{
    const int flags = m_nFlags;
    m_nFlags |= kGroupMask;
    WYNIconButtonCtrl::PaintIcon(dc, state, icon);
    m_nFlags = flags;
}
