/*
 * Gives the owner a heap surface the size of the display area to draw into, reached through
 * GetUserDisplayDC. PaintControl copies that surface into the dialog, choosing a disabled,
 * highlighted or normal copy. Any size change replaces the surface, so earlier drawings are lost.
 * In hollow mode the background is painted instead. Hover state comes from the mouse hover helper
 * through OnMouseMove.
 */
#include "WYNUserDisplayCtrl.h"

#include "ControlRecord.h"
#include "WYNDialog.h"
#include "WYNMessageMapHelper.h"
#include "WYNTrueColorDC.h"

WYNUserDisplayCtrl::WYNUserDisplayCtrl(WYNDialog* dialog, const ControlRecord& record)
    : WYNControl(dialog, record), m_bHighlight(!(record.flags & kNoHighlight))
{
    CreateSurface();
}

WYNUserDisplayCtrl::WYNUserDisplayCtrl(WYNDialog* dialog, int id, const WYNRect& rect, bool highlightOnHover,
                                       int fontId, int style)
    : WYNControl(dialog, id, rect, fontId, style, 0), m_bHighlight(highlightOnHover)
{
    CreateSurface();
}

// The control owns the surface and deletes it here.
WYNUserDisplayCtrl::~WYNUserDisplayCtrl() { delete m_pSurface; }

void WYNUserDisplayCtrl::CreateSurface()
{
    // The old surface is deleted, so a pointer obtained from GetUserDisplayDC before this call no
    // longer refers to a live surface.
    delete m_pSurface;
    WYNRect display;
    GetUserDisplayRect(&display);
    // A control smaller than its frame still gets a surface, of no pixels.
    const WYNRect size(0, 0, display.Width() > 0 ? display.Width() : 0, display.Height() > 0 ? display.Height() : 0);
    m_pSurface = new WYNTrueColorDC(&size, false);
}

void WYNUserDisplayCtrl::GetUserDisplayRect(WYNRect* rect) const
{
    // A scaled control uses its whole rect; otherwise the frame takes 2 pixels at the left and top
    // and 1 at the right and bottom, 3 in each direction.
    if (m_nFlags & kScaled)
        *rect = m_rect;
    else
        *rect = WYNRect(m_rect.left + 2, m_rect.top + 2, m_rect.right - 1, m_rect.bottom - 1);
}

void WYNUserDisplayCtrl::SetControlPos(int x, int y, int width, int height, int flags)
{
    const WYNSize before = m_rect.Size();
    WYNControl::SetControlPos(x, y, width, height, flags);
    // Only a change of size rebuilds the surface; a plain move keeps what is drawn.
    if (m_rect.Size() != before)
        CreateSurface();
    MarkForFullRedraw();
}

void WYNUserDisplayCtrl::FlipControl()
{
    // The old top becomes x and the old left becomes y, and the size is kept.
    SetControlPos(m_rect.top, m_rect.left, m_rect.Width(), m_rect.Height(), 0);
}

void WYNUserDisplayCtrl::SetUserDisplayRect(const WYNRect& rect)
{
    const int frame = (m_nFlags & kScaled) ? 0 : 3;
    // The frame's 3 pixels are added back. Example: a 100 by 50 display area on an unscaled
    // control gives a 103 by 53 control, whose display area is again 100 by 50.
    SetControlPos(m_rect.left, m_rect.top, rect.Width() + frame, rect.Height() + frame, kKeepPosition);
}

void WYNUserDisplayCtrl::OnKillFocus()
{
    // Hover is cleared when focus is lost; if the control was not hovering, nothing happens.
    if (!m_bHovering)
        return;
    m_bHovering = 0;
    MarkForRedraw();
}

int WYNUserDisplayCtrl::OnLButtonDblClk(UINT flags, const WYNPoint& p)
{
    // The double click is reported first and then handled like a button release.
    Notify(eMsgDoubleClick, nullptr);
    return OnLButtonUp(flags, p);
}

int WYNUserDisplayCtrl::OnMouseMove(UINT flags, const WYNPoint& p) { return OnHelperMouseMove(this, flags, p); }

void WYNUserDisplayCtrl::Gray()
{
    const WYNRect all = m_pSurface->Bounds();
    m_pSurface->FillRect(&all, CLR(212, 214, 229));
    MarkForRedraw();
}

void WYNUserDisplayCtrl::SetHollow(bool hollow)
{
    // Setting the same value again skips the redraw.
    if (int(hollow) == m_bHollow)
        return;
    m_bHollow = hollow;
    MarkForRedraw();
}

void WYNUserDisplayCtrl::FillWithBackground()
{
    // Without a dialog back buffer, the surface is left unchanged.
    if (!m_pDialog || !m_pDialog->HasBackBuffer())
        return;
    WYNRect display;
    GetUserDisplayRect(&display);
    // The background is erased into a dialog DC, and the display area's part of it is copied to
    // the surface's origin.
    WYNTrueColorDC dc(m_pDialog);
    m_pDialog->EraseBackground(&dc, &display);
    const WYNRect at(0, 0, display.Width(), display.Height());
    dc.BlitToTrueColor(m_pSurface, &at, &display, WYNTrueColorDC::kNormal);
    MarkForRedraw();
}

void WYNUserDisplayCtrl::PaintFrame(WYNTrueColorDC* dc) { dc->DrawRecessedFrame(m_rect); }

void WYNUserDisplayCtrl::PaintFullControl(WYNTrueColorDC* dc)
{
    // When hidden, without a dialog, or outside the dialog, only the base paint runs.
    if (!m_bVisible || !m_pDialog || IsOutsideDialog(dc)) {
        WYNControl::PaintControl(dc);
        return;
    }
    m_pDialog->EraseBackground(dc, &m_rect);
    if (!(m_nFlags & kScaled))
        PaintFrame(dc);
    PaintControl(dc);
}

void WYNUserDisplayCtrl::PaintControl(WYNTrueColorDC* dc)
{
    WYNControl::PaintControl(dc);
    if (!m_bVisible || !m_pDialog || IsOutsideDialog(dc))
        return;
    WYNRect display;
    GetUserDisplayRect(&display);
    // Hollow mode erases the display area and does not copy the surface.
    if (m_bHollow) {
        m_pDialog->EraseBackground(dc, &display);
        return;
    }
    // Disabled takes precedence over highlight, and highlight needs both the option and hover.
    int type = WYNTrueColorDC::kNormal;
    if (!m_bEnabled)
        type = WYNTrueColorDC::kDisabled;
    else if (m_bHighlight && m_bHovering)
        type = WYNTrueColorDC::kHighlight;
    const WYNRect from(0, 0, display.Width(), display.Height());
    m_pSurface->BlitToTrueColor(dc, &display, &from, type);
}
