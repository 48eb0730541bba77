/*
 * The pointer beside the lightness strip of the colour selection dialog. Pressing or dragging it
 * sets the dialog's lightness through the strip's point-to-lightness mapping. Painting draws a
 * triangle at the strip's point for the current lightness. m_nLast keeps the y last drawn at, so
 * each paint can erase the old triangle before drawing the new one.
 */
#include "WYNColorSelectionDialog.h"

#include "WYNGdi.h"
#include "WYNTrueColorDC.h"

using Pointer = WYNColorSelectionDialog::WYNLumRegleCtrl;

Pointer::WYNLumRegleCtrl(WYNColorSelectionDialog* dialog, WYNControl* old)
    : WYNControl(dialog, old->GetControlID(), old->GetControlRect(), 0, 1, 0), m_pOwner(dialog),
      m_nLast(dialog->GetLumStrip()->GetPointFromLum(dialog->GetLum()))
{
}

int Pointer::OnLButtonDown(UINT, const WYNPoint& p)
{
    // The mouse is captured and clipped to the control's rect in screen coordinates until the
    // button is released.
    SetCapture();
    const WYNPoint a = m_pDialog->PointToScreen(WYNPoint(m_rect.left, m_rect.top));
    const WYNRect screen(a.x, a.y, a.x + m_rect.Width(), a.y + m_rect.Height());
    ClipCursor(&screen);
    m_pOwner->SetLum(m_pOwner->GetLumStrip()->GetLumFromPoint(p));
    m_pOwner->ReactualiserElement();
    m_bDragging = 1;
    MarkForRedraw();
    return 0;
}

int Pointer::OnMouseMove(UINT, const WYNPoint& p)
{
    if (!m_bDragging)
        return 1;
    m_pOwner->SetLum(m_pOwner->GetLumStrip()->GetLumFromPoint(p));
    m_pOwner->ReactualiserElement();
    MarkForRedraw();
    return 0;
}

int Pointer::OnLButtonUp(UINT, const WYNPoint&)
{
    ReleaseCapture();
    ClipCursor(nullptr);
    m_bDragging = 0;
    MarkForRedraw();
    // The dialog is told of the change once, on release, while moves only update it.
    m_pOwner->Modified();
    return 0;
}

// A small black triangle pointing left at the strip's current lightness.
void Pointer::PaintControl(WYNTrueColorDC* dc)
{
    if (!m_bVisible || !m_pDialog || IsOutsideDialog(dc)) {
        WYNControl::PaintControl(dc);
        return;
    }
    // This covers the widest column of the old triangle: x from left + 2 to left + 7, y from
    // m_nLast - 4 to m_nLast + 5.
    const WYNRect previous(m_rect.left + 2, m_nLast - 4, m_rect.left + 7, m_nLast + 5);
    m_pDialog->EraseBackground(dc, &previous);
    const int y = m_pOwner->GetLumStrip()->GetPointFromLum(m_pOwner->GetLum());
    const CLR black(0, 0, 0);
    for (int i = 0; i < 5; ++i) {
        // Column i is 2i + 1 pixels tall, so the heights run 1, 3, 5, 7, 9 from left to right and
        // the tip points left.
        const WYNRect column(m_rect.left + 2 + i, y - i, m_rect.left + 3 + i, y + i + 1);
        dc->FillRect(&column, black);
    }
    m_nLast = y;
    WYNControl::PaintControl(dc);
}
