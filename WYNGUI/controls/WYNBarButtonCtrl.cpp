#include "WYNBarButtonCtrl.h"

#include "WYNCursor.h"
#include "WYNDialog.h"
#include "WYNPicture.h"
#include "WYNTrueColorDC.h"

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

// The bar's skin: the panel of picture 58 behind a button the pointer is over, pressed
// or toggled down; nothing behind one at rest.
void WYNBarButtonCtrl::PaintButtonState(WYNTrueColorDC* dc, EButtonState state)
{
    MeasureIcon();
    if (m_pDialog)
        m_pDialog->EraseBackground(dc, &m_rect);
    if (state != eNormal && IsEnabled()) {
        const WYNPicture skin(58, 0);
        dc->CopyPicture(&skin, &m_rect, state == ePressed ? WYNTrueColorDC::kHighlight : WYNTrueColorDC::kNormal);
    }
    PaintIcon(dc, state, m_rect);
}

void WYNBarButtonCtrl::PaintIcon(WYNTrueColorDC* dc, EButtonState state, const WYNRect& icon)
{
    const int flags = m_nFlags;
    m_nFlags |= kGroupMask;
    WYNIconButtonCtrl::PaintIcon(dc, state, icon);
    m_nFlags = flags;
}
