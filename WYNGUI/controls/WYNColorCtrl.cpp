/*
 * Keeps a colour swatch that edits either a caller's CLR through a pointer or its own copy,
 * falling back to the own copy whenever the pointer given is null. A double click, or a click
 * while either of two keys is held, opens the modeless selection dialog; the control owns that
 * dialog and destroys it on reopening, on DestroyControl and in its destructor. The right button
 * shows a popup menu whose choice runs edit, reset, copy or paste. Painting fills the colour
 * rectangle with the colour, a highlighted or faded version of it, or only the background.
 */
#include "WYNColorCtrl.h"

#include "ColorTables.h"
#include "ControlRecord.h"
#include "WYNClipboard.h"
#include "WYNClipboardFormat.h"
#include "WYNColorSelectionDialog.h"
#include "WYNDialog.h"
#include "WYNMenu.h"
#include "WYNMessageMapHelper.h"
#include "WYNStream.h"
#include "WYNSystemInfo.h"
#include "WYNTrueColorDC.h"

#include <memory>

const CLR WYNColorCtrl::csclrUndefined(192, 192, 192);
WYNClipboardFormat WYNColorCtrl::cscfColor(u"WYNc", false);

WYNColorCtrl::WYNColorCtrl(WYNDialog* dialog, int id, const WYNRect& rect, CLR* colour, int fontId, int style)
    : WYNControl(dialog, id, rect, fontId, style, 0), m_pColor(colour ? colour : &m_clrOwn)
{
    m_pControl = this;
}

WYNColorCtrl::WYNColorCtrl(WYNDialog* dialog, const ControlRecord& record)
    : WYNControl(dialog, record), m_pColor(&m_clrOwn)
{
    m_pControl = this;
}

WYNColorCtrl::WYNColorCtrl(WYNControl* templateControl, CLR* colour)
    : WYNControl(templateControl), m_pColor(colour ? colour : &m_clrOwn)
{
    m_pControl = this;
}

WYNColorCtrl::~WYNColorCtrl() { CloseDialog(); }

void WYNColorCtrl::DestroyControl() { CloseDialog(); }

void WYNColorCtrl::CloseDialog()
{
    if (!m_pDialogColor)
        return;
    // The window is destroyed before the object is deleted, and the pointer is cleared so a second
    // call does nothing.
    m_pDialogColor->DestroyWindow();
    delete m_pDialogColor;
    m_pDialogColor = nullptr;
}

void WYNColorCtrl::OpenDialog()
{
    CloseDialog();
    if (IsReadOnly())
        return;
    // Listeners hear about-to-change before the dialog is created with the colour pointer.
    Notify(eMsgAboutToChange, nullptr);
    m_pDialogColor = new WYNColorSelectionDialog(this, m_pColor);
    m_pDialogColor->Create(int(0x80000000u), 0);
}

bool WYNColorCtrl::EditColorModal()
{
    if (IsReadOnly() || m_bHollow)
        return false;
    WYNColorSelectionDialog dialog(this, m_pColor);
    // The modal dialog lives only for this call and is handed the same colour pointer.
    return dialog.DoModal(int(0x80000000u), 0) == eCmdOK;
}

int WYNColorCtrl::OnLButtonDown(UINT flags, const WYNPoint& p)
{
    WYNControl::OnLButtonDown(flags, p);
    // Dragging a colour away waits for the drag and drop support.
    if (GetAsyncKeyState(17) || GetAsyncKeyState(16))
        OpenDialog();
    return 0;
}

int WYNColorCtrl::OnLButtonDblClk(UINT, const WYNPoint&)
{
    if (!IsReadOnly() && !m_bHollow)
        OpenDialog();
    return 0;
}

void WYNColorCtrl::FlipControl() { WYNControl::SetControlPos(m_rect.top, m_rect.left, m_rect.Width(), m_rect.Height(), 0); }

uint32_t WYNColorCtrl::WriteControl(ControlRecord& record) const
{
    WYNControl::WriteControl(record);
    record.kind = 37;
    record.extra = ControlFields::For(record.Spec()->fields);
    return record.kind;
}

void WYNColorCtrl::SetColor(const CLR& colour)
{
    // Writes r, g and b through the pointer, so with a caller's pointer the caller's CLR changes;
    // any new colour also ends the hollow look.
    m_pColor->r = colour.r;
    m_pColor->g = colour.g;
    m_pColor->b = colour.b;
    m_bHollow = 0;
    MarkForRedraw();
}

void WYNColorCtrl::SetHollow(bool hollow)
{
    if (int(hollow) == m_bHollow)
        return;
    m_bHollow = hollow;
    MarkForRedraw();
}

void WYNColorCtrl::SetEditedColor(CLR* colour)
{
    // Null switches back to the control's own colour, so m_pColor is never null.
    m_pColor = colour ? colour : &m_clrOwn;
    m_bHollow = 0;
    MarkForRedraw();
}

void WYNColorCtrl::GetColorRect(WYNRect* rect) const
{
    *rect = m_rect;
    // Unless frameless, the colour sits inside the frame: a control at 0,0,20,20 fills 2,2,19,19.
    if (!(m_nFlags & kFrameless))
        *rect = WYNRect(m_rect.left + 2, m_rect.top + 2, m_rect.right - 1, m_rect.bottom - 1);
}

void WYNColorCtrl::ClearHover()
{
    m_bHovering = 0;
    MarkForRedraw();
}

void WYNColorCtrl::OnKillFocus()
{
    if (m_bHovering)
        ClearHover();
}

int WYNColorCtrl::OnMouseMove(UINT flags, const WYNPoint& p) { return OnHelperMouseMove(this, flags, p); }

int WYNColorCtrl::OnRButtonDown(UINT, const WYNPoint& p)
{
    if (m_bHollow || !m_pDialog)
        return 0;
    WYNMenu menu(kMenuID, nullptr, false);
    // A read-only swatch loses Edit and Paste, and SetPasteEnabled(false) removes Paste alone.
    if (IsReadOnly()) {
        menu.DestroyItem(kCmdEdit);
        menu.DestroyItem(kCmdPaste);
    }
    if (!m_bPaste)
        menu.DestroyItem(kCmdPaste);
    // The hover look is cleared before the menu tracks, so the swatch is not left highlighted
    // while it is open.
    ClearHover();
    const WYNPoint at = m_pDialog->PointToScreen(p);
    // The screen point is passed as a Point with the vertical coordinate first, each narrowed to
    // SInt16.
    switch (menu.TrackPopupMenuNoNotify(m_pDialog, Point{SInt16(at.y), SInt16(at.x)})) {
    case kCmdEdit: OnEdit(); break;
    case kCmdReset: OnReset(); break;
    case kCmdCopy: OnCopy(); break;
    case kCmdPaste: OnPaste(); break;
    default: break;
    }
    return 0;
}

void WYNColorCtrl::OnReset()
{
    SetColor(m_clrReset);
    Notify(eMsgAboutToChange, nullptr);
    Notify(eMsgChanged, nullptr);
}

bool WYNColorCtrl::OnCopy()
{
    WYNClipboard clipboard(&cscfColor);
    WYNStream data(eStreamMemoryWrite, nullptr, 0, 1);
    // The stream write runs first and the clipboard is set only if it succeeded; either failing
    // returns false.
    return data.WriteColor(*m_pColor) && clipboard.SetData(data);
}

bool WYNColorCtrl::OnPaste()
{
    // A read-only swatch has no Paste item, but the accelerators may still reach here.
    if (IsReadOnly())
        return false;
    WYNClipboard clipboard(&cscfColor);
    if (!clipboard.IsDataAvailable())
        return false;
    std::unique_ptr<WYNStream> data = clipboard.GetData();
    CLR pasted;
    // A missing stream or an unreadable colour leaves the swatch unchanged and returns false.
    if (!data || !data->ReadColor(pasted))
        return false;
    SetColor(pasted);
    Notify(eMsgAboutToChange, nullptr);
    Notify(eMsgChanged, nullptr);
    return true;
}

void WYNColorCtrl::PaintFrame(WYNTrueColorDC* dc) { dc->DrawRecessedFrame(m_rect); }

void WYNColorCtrl::PaintFullControl(WYNTrueColorDC* dc)
{
    // Hidden, without a dialog, or outside it, only the base paint runs and no frame or colour is
    // drawn.
    if (!m_bVisible || !m_pDialog || IsOutsideDialog(dc)) {
        WYNControl::PaintControl(dc);
        return;
    }
    m_pDialog->EraseBackground(dc, &m_rect);
    if (!(m_nFlags & kFrameless))
        PaintFrame(dc);
    PaintControl(dc);
}

void WYNColorCtrl::PaintControl(WYNTrueColorDC* dc)
{
    WYNControl::PaintControl(dc);
    if (!m_bVisible || !m_pDialog || IsOutsideDialog(dc))
        return;
    WYNRect r;
    GetColorRect(&r);
    const CLR& c = *m_pColor;
    // Hollow wins over disabled, disabled over hover; a read-only swatch never shows the hover
    // look.
    if (m_bHollow) {
        m_pDialog->EraseBackground(dc, &r);
    } else if (!m_bEnabled) {
        m_pDialog->EraseBackground(dc, &r);
        dc->FillRectAlpha(&r, c, 0.4f);
    } else if (!IsReadOnly() && m_bHovering) {
        // Each channel goes through the highlight table separately to give the hovered colour.
        dc->FillRect(&r, CLR(highlight[c.r], highlight[c.g], highlight[c.b]));
    } else {
        dc->FillRect(&r, c);
    }
}
