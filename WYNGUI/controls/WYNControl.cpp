/*
 * Common state of controls: a rectangle, text, tooltip, flags, style, font and a redraw state,
 * with focus, capture, timers and notifications passed to the dialog by control ID. The plain
 * constructor leaves joining the dialog to the caller, the record constructor joins it itself, and
 * the template constructor takes the template's place and then deletes the template.
 * MarkForRedraw, MarkForFullRedraw and Show set the redraw state and invalidate, and the base
 * PaintControl returns it to clean. Show and Enable first offer the change to a parent control,
 * which may keep it.
 */
#include "WYNControl.h"

#include "ControlRecord.h"
#include "WYNApplication.h"
#include "WYNDialog.h"
#include "WYNFont.h"
#include "WYNTrueColorDC.h"

#include <algorithm>

WYNControl::WYNControl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId, int style, int flags)
    : m_rect(rect), m_pDialog(dialog), m_bVisible(!(flags & kHidden)), m_bEnabled(!(flags & kDisabled)), m_nID(id),
      m_nFlags(flags), m_nStyle(style)
{
    // With no application the font stays null.
    SetFont(fontId);
}

namespace {

// Dialogs live in 16-bit window coordinates; a control rectangle past them comes from a
// damaged record, and the arithmetic of painting it must not overflow.
WYNRect RecordRect(const ControlRecord& r)
{
    auto c = [](int32_t v) { return std::max(-WYNDialog::kMaxCoordinate, std::min(WYNDialog::kMaxCoordinate, v)); };
    return WYNRect(c(r.left), c(r.top), c(r.right), c(r.bottom));
}

}  // namespace

WYNControl::WYNControl(WYNDialog* dialog, const ControlRecord& record)
    : WYNControl(dialog, record.id, RecordRect(record), int(record.font), int(record.CompletedStyle()),
                 int(record.flags))
{
    m_sText = WYNString(record.text.c_str());
    m_sTooltip = WYNString(record.tooltip.c_str());
    if (m_pDialog)
        m_pDialog->AddControl(this);
}

WYNControl::WYNControl(WYNControl* old)
    : m_rect(old->m_rect), m_pDialog(old->m_pDialog), m_bVisible(old->m_bVisible), m_bEnabled(old->m_bEnabled),
      m_sText(old->m_sText), m_sTooltip(old->m_sTooltip), m_nID(old->m_nID), m_nFlags(old->m_nFlags),
      m_pFont(old->m_pFont), m_nStyle(old->m_nStyle), m_pParentControl(old->m_pParentControl)
{
    // The dialog swaps in the new control before the template is destroyed and deleted; the caller
    // must not use the template afterwards.
    if (m_pDialog)
        m_pDialog->ReplaceControl(this, old);
    old->DestroyControl();
    delete old;
}

WYNControl::~WYNControl() = default;

void WYNControl::SetFont(int fontId) { m_pFont = pWYNApplication ? pWYNApplication->GetFont(UINT(fontId)) : nullptr; }

int WYNControl::Notify(int code, void* param) { return m_pDialog ? m_pDialog->Notify(code, m_nID, param) : 0; }

bool WYNControl::PostDelayedNotification(int code, void* param)
{
    return m_pDialog && m_pDialog->PostDelayedNotification(code, m_nID, param);
}

void WYNControl::SetTextAlign(int style)
{
    if (style == m_nStyle)
        return;
    m_nStyle = style;
    MarkForRedraw();
}

bool WYNControl::IsPointInControl(const WYNPoint& p) const { return m_bVisible && m_rect.PtInRect(p); }

WYNRedrawState WYNControl::ShouldRedraw() const
{
    if (m_bVisible)
        return m_nRedraw;
    // A hidden control reports only a pending erase, never a paint.
    return m_nRedraw == kRedrawErase ? kRedrawErase : kRedrawClean;
}

void WYNControl::MarkForRedraw()
{
    if (!m_bVisible)
        return;
    Invalidate();
    // The never and full states are kept; any other state becomes changed.
    if (m_nRedraw != kRedrawNever && m_nRedraw != kRedrawFull)
        m_nRedraw = kRedrawChanged;
}

void WYNControl::MarkForFullRedraw()
{
    if (!m_bVisible)
        return;
    Invalidate();
    if (m_nRedraw != kRedrawNever)
        m_nRedraw = kRedrawFull;
}

void WYNControl::Invalidate()
{
    if (m_pDialog)
        m_pDialog->InvalidateRect(&m_rect);
}

void WYNControl::SetText(const WCHAR* text) { m_sText = text ? text : u""; }

void WYNControl::GetText(WCHAR* buffer, int size) const
{
    if (!buffer || size <= 0)
        return;
    // The copy is cut to size - 1 characters and terminated: "hello" into 4 gives "hel".
    const int n = std::min(m_sText.GetLength(), size - 1);
    std::copy_n(static_cast<const WCHAR*>(m_sText), n, buffer);
    buffer[n] = 0;
    buffer[size - 1] = 0;
}

void WYNControl::SetControlPos(int x, int y, int width, int height, int flags)
{
    // The old area, clipped to the client rectangle, is erased first, unless kNoErase is given,
    // the control is hidden or the dialog has no back buffer.
    if (!(flags & kNoErase) && m_bVisible && m_pDialog && m_pDialog->HasBackBuffer()) {
        WYNRect client;
        m_pDialog->GetClientRect(&client);
        WYNRect old = WYNRect::Intersection(m_rect, client);
        if (!old.IsEmpty()) {
            WYNTrueColorDC dc(m_pDialog);
            m_pDialog->EraseBackground(&dc, &old);
        }
    }
    if (!(flags & kKeepPosition)) {
        m_rect.Offset(x - m_rect.left, y - m_rect.top);
    }
    if (!(flags & kKeepSize)) {
        // The size is applied after the move, from the new top-left corner.
        m_rect.right = m_rect.left + width;
        m_rect.bottom = m_rect.top + height;
    }
    MarkForFullRedraw();
}

// Swaps the axes: left 10, top 20, width 100, height 20 become left 20, top 10, width 20, height
// 100.
void WYNControl::FlipControl() { SetControlPos(m_rect.top, m_rect.left, m_rect.Height(), m_rect.Width(), 0); }

uint32_t WYNControl::WriteControl(ControlRecord& record) const
{
    // The record starts as kind 1; overrides such as the combo's replace the kind after calling
    // this.
    record = ControlRecord::Make(1);
    record.id = m_nID;
    record.left = m_rect.left;
    record.top = m_rect.top;
    record.right = m_rect.right;
    record.bottom = m_rect.bottom;
    record.flags = uint32_t(m_nFlags);
    record.style = uint32_t(m_nStyle);
    record.font = m_pFont ? m_pFont->id : 0;
    record.text = static_cast<const WCHAR*>(m_sText);
    record.tooltip = static_cast<const WCHAR*>(m_sTooltip);
    return record.kind;
}

void WYNControl::Show(bool show)
{
    // With a parent control the call goes on even when nothing changes, since the parent may keep
    // the wish; without one an unchanged state returns at once.
    if (int(show) == m_bVisible && !m_pParentControl)
        return;
    if (m_pParentControl && m_pParentControl->KeepsShowWish(this)) {
        m_pParentControl->ShowControl(this, show);
        return;
    }
    if (int(show) == m_bVisible)
        return;
    m_bVisible = show;
    if (show) {
        MarkForFullRedraw();
        return;
    }
    // A control never drawn is hidden without erase, focus change or overlap redraw.
    if (m_nRedraw == kRedrawNever)
        return;
    m_nRedraw = kRedrawErase;
    Invalidate();
    LoseFocus(true);
    if (m_pDialog && (m_pDialog->GetDialogFlags() & WYNDialog::kRedrawOverlapping))
        m_pDialog->RedrawOverlappingControls(&m_rect);
}

void WYNControl::Enable(bool enable)
{
    if (int(enable) == m_bEnabled && !m_pParentControl)
        return;
    if (m_pParentControl && m_pParentControl->KeepsEnableWish(this)) {
        m_pParentControl->EnableControl(this, enable);
        return;
    }
    if (int(enable) == m_bEnabled)
        return;
    m_bEnabled = enable;
    MarkForFullRedraw();
    if (!enable)
        LoseFocus(true);
}

bool WYNControl::HasFocus() const { return m_pDialog && m_pDialog->GetFocusControl() == this; }

void WYNControl::SetFocus()
{
    if (m_pDialog)
        m_pDialog->SetFocusControlID(m_nID);
}

void WYNControl::LoseFocus(bool advance)
{
    if (!HasFocus())
        return;
    if (advance)
        m_pDialog->SwitchFocusToNextControl();
    MarkForRedraw();
}

bool WYNControl::SetTimer(int milliseconds)
{
    // Timer IDs are the control ID minus kWindowTimerBase.
    return m_pDialog && m_pDialog->SetTimer(m_nID - WYNWnd::kWindowTimerBase, milliseconds);
}

bool WYNControl::KillTimer() { return m_pDialog && m_pDialog->KillTimer(m_nID - WYNWnd::kWindowTimerBase); }

int WYNControl::OnLButtonDown(UINT, const WYNPoint&)
{
    if (HandlesFocus())
        SetFocus();
    return 1;
}

void WYNControl::PaintFullControl(WYNTrueColorDC* dc)
{
    // A background control repaints only on a full redraw; one in the never state paints like any
    // other.
    if (IsBackground() && m_nRedraw != kRedrawNever) {
        if (ShouldRedraw() == kRedrawFull)
            PaintControl(dc);
        return;
    }
    PaintControl(dc);
}

bool WYNControl::IsOutsideDialog(const WYNTrueColorDC* dc) const
{
    // Only the top-left corner is tested: the control is skipped when it starts beyond the DC's
    // width or height.
    return m_rect.top > dc->height || m_rect.left > dc->width;
}

void WYNControl::EraseControl(WYNTrueColorDC* dc)
{
    if (m_pDialog)
        m_pDialog->EraseBackground(dc, &m_rect);
    m_nRedraw = kRedrawClean;
}

int WYNControl::GetTooltip(WCHAR* buffer, int size, const WYNPoint&) const
{
    const WYNString tip = GetTooltip();
    if (tip.IsEmpty() || !buffer || size <= 0)
        return 0;
    // The terminator is copied when it fits; otherwise the last slot is forced to 0, so "abc" into
    // 3 gives "ab".
    const int n = std::min(tip.GetLength() + 1, size);
    std::copy_n(static_cast<const WCHAR*>(tip), n, buffer);
    buffer[size - 1] = 0;
    return 1;
}

// Capture is recorded in the dialog by control ID.
bool WYNControl::SetCapture() { return m_pDialog && m_pDialog->SetCapture(m_nID); }

bool WYNControl::ReleaseCapture() { return m_pDialog && m_pDialog->ReleaseCapture(); }

bool WYNControl::IsCapture() const { return m_pDialog && m_pDialog->GetCapture() == m_nID; }
