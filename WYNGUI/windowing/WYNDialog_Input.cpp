// How the dialog hands mouse, key and timer events to its controls, the keyboard focus
// and Tab order among them, the capture by a control, and its size and anchors.
#include "WYNDialog.h"

#include "../controls/WYNControl.h"
#include "AppServices.h"
#include "InputEvents.h"
#include "WYNApplication.h"
#include "WYNCursor.h"
#include "WYNFont.h"
#include "WYNGdi.h"
#include "WYNSystemInfo.h"

#include <algorithm>

namespace {
// The grip is found by this id in GetResizeType. While it holds the capture, presses are
// hit-tested as if nothing held it.
constexpr int kSizeGripID = 13;
constexpr UINT kKeyTab = 9, kKeyReturn = 13, kKeyEscape = 27, kKeyF1 = 0x70;
}  // namespace

// ---- Mouse ----

// Stage 1 the capture control, stage 2 the controls from the topmost down; 0 when one of
// them used the event, 1 when the dialog's own stage is next.
template <class Handler>
int WYNDialog::DispatchMouse(const WYNPoint& p, Handler handler)
{
    // The capture control gets every event wherever the mouse is, and its return value is ignored:
    // the event counts as used.
    if (m_nCaptureControlID != kNoControl) {
        WYNControl* c = GetControlFromID(m_nCaptureControlID);
        if (c && c->IsEnabled()) {
            handler(c);
            return 0;
        }
    }
    // When this dialog holds the application's capture (set by BeginDrag), no control is tried, so
    // a window drag or resize gets every event.
    if (pWYNApplication && pWYNApplication->m_pCaptureWnd == this)
        return 1;
    // The list end is painted last, so walking it backwards tries the topmost control first. A
    // control returning nonzero lets the controls below it try.
    for (size_t i = m_aControls.size(); i-- > 0;) {
        WYNControl* c = m_aControls[i];
        if (c->IsPointInControl(p) && c->IsEnabled() && handler(c) == 0)
            return 0;
    }
    return 1;
}

int WYNDialog::OnWYNLButtonDown(UINT flags, WYNPoint p)
{
    WYNWnd::OnWYNLButtonDown(flags, p);
    // While a control holds the capture, its tooltip is kept from showing.
    if (m_nCaptureControlID != kNoControl && m_nCaptureControlID != kSizeGripID)
        m_nTooltipSuppressed = GetControlIndex(GetControlFromID(m_nCaptureControlID));
    const int saved = m_nCaptureControlID;
    if (m_nCaptureControlID == kSizeGripID)
        m_nCaptureControlID = kNoControl;  // the grip never takes a press through the capture
    const int used = DispatchMouse(p, [&](WYNControl* c) {
        m_nTooltipSuppressed = GetControlIndex(c);
        return c->OnLButtonDown(flags, p);
    });
    // The grip's capture comes back only if no control took the capture during dispatch.
    if (m_nCaptureControlID == kNoControl && saved == kSizeGripID)
        m_nCaptureControlID = saved;
    // A press no control used may start a move or resize of the window.
    if (used != 0)
        OnWYNLButtonDownPassThrough(p);
    return used;
}

int WYNDialog::OnWYNLButtonUp(UINT flags, WYNPoint p)
{
    // Drag state is cleared first, so any release ends a window drag or resize.
    m_bDragging = 0;
    m_nResizeType = 0;
    WYNWnd::OnWYNLButtonUp(flags, p);
    const int used = DispatchMouse(p, [&](WYNControl* c) { return c->OnLButtonUp(flags, p); });
    // A release no control used drops both the window capture and the control capture.
    if (used != 0)
        ReleaseCapture();
    return used;
}

int WYNDialog::OnWYNLButtonDblClk(UINT flags, WYNPoint p)
{
    return DispatchMouse(p, [&](WYNControl* c) { return c->OnLButtonDblClk(flags, p); });
}

int WYNDialog::OnWYNRButtonDown(UINT flags, WYNPoint p)
{
    CloseTooltip();
    PreventFastTooltipPopup();
    m_bButtonDown = 1;
    const int used = DispatchMouse(p, [&](WYNControl* c) {
        m_nTooltipSuppressed = GetControlIndex(c);
        return c->OnRButtonDown(flags, p);
    });
    // An unused right press opens the popup menu unless the mouse moved into a drag.
    if (used != 0 && !DragDetect(this, PointToScreen(p)))
        DisplayPopupMenu(PointToScreen(p));
    return used;
}

int WYNDialog::OnWYNRButtonUp(UINT flags, WYNPoint p)
{
    PreventFastTooltipPopup();
    m_bButtonDown = 0;
    return DispatchMouse(p, [&](WYNControl* c) { return c->OnRButtonUp(flags, p); });
}

int WYNDialog::OnWYNMouseMove(UINT flags, WYNPoint p)
{
    // While a tooltip shows and the mouse stays on its control, only that control gets the move
    // and nothing else is dispatched. Leaving it closes the tooltip and lifts the suppression.
    if (WYNControl* shown = GetControlAt(m_nTooltipControl)) {
        if (shown->IsPointInControl(p)) {
            shown->OnMouseMove(flags, p);
            return 0;
        }
        m_nTooltipSuppressed = kNoControl;
        CloseTooltip();
    }
    if (m_nTooltipControl == kNoControl)
        WYNWnd::OnWYNMouseMove(flags, p);  // the rest before a tooltip shows starts again
    const int used = DispatchMouse(p, [&](WYNControl* c) { return c->OnMouseMove(flags, p); });
    // The window drag advances only when no control used the move.
    if (used != 0 && m_bDragging)
        return DragStep(PointToScreen(p));
    return used;
}

void WYNDialog::OnWYNLButtonDownPassThrough(const WYNPoint& p)
{
    const WYNPoint screen = PointToScreen(p);
    if (!DragDetect(this, screen)) {
        m_bButtonDown = 0;
        return;
    }
    BeginDrag(screen);
}

void WYNDialog::BeginDrag(const WYNPoint& screen)
{
    m_bDragging = 1;
    m_ptDragAnchor = screen;
    // The resize type is fixed once, at the start of the drag, from where it began.
    m_nResizeType = GetResizeType(screen);
    if (pWYNApplication)
        pWYNApplication->m_pCaptureWnd = this;
}

// One step of a drag to the mouse's screen position m. Resizes go in even steps, and the
// anchor follows the size that really came about, so a size held at its minimum does not
// leave the mouse behind.
int WYNDialog::DragStep(WYNPoint m)
{
    WYNPoint& a = m_ptDragAnchor;
    WYNDialog* parent = dynamic_cast<WYNDialog*>(m_pParent);
    // A child dialog with no resize moves its parent dialog instead, unless position is fixed. The
    // anchor follows the mouse in both cases.
    if (m_bIsChild && m_nResizeType == 0) {
        if (parent && !(m_nFlags & kFixedPosition)) {
            WYNRect pr;
            parent->GetWindowRect(&pr);
            parent->SetWindowPos(nullptr, pr.left + m.x - a.x, pr.top + m.y - a.y, 0, 0, 0x5, true);
        }
        a = m;
        return 1;
    }
    if (m_nResizeType != 0) {
        // Resize deltas are rounded up to even. For example, 5 becomes 6 and -5 becomes -4,
        // matching the even sizes SetWindowPos makes.
        m.x = a.x + ((m.x - a.x + 1) & ~1);
        m.y = a.y + ((m.y - a.y + 1) & ~1);
    }
    // R is copied before SetWindowPos, so afterwards m_rectWindow minus w or h gives the size
    // change that really happened.
    const WYNRect R = m_rectWindow;
    const int w = R.Width(), h = R.Height(), dx = m.x - a.x, dy = m.y - a.y;
    switch (m_nResizeType) {
    case 0:
        if (!(m_nFlags & kFixedPosition))
            SetWindowPos(nullptr, R.left + dx, R.top + dy, 0, 0, 0x5, true);
        a = m;
        break;
    // Cases 1, 3 and 5 move the top edge, the left edge or both by the delta and shrink the size
    // by the same amount, so the opposite edges stay put.
    case 1: SetWindowPos(nullptr, R.left, R.top + dy, w, h - dy, 0x4, true); a = m; break;
    case 3: SetWindowPos(nullptr, R.left + dx, R.top, w - dx, h, 0x4, true); a = m; break;
    case 5: SetWindowPos(nullptr, R.left + dx, R.top + dy, w - dx, h - dy, 0x4, true); a = m; break;
    case 2:
    case 4:
    case 8: {
        // Type 2 changes only the height, 4 only the width, and 8 both. For example, at a 320
        // minimum width with dx = -10, the window stays 320 wide and a.x does not move, so the
        // mouse must come back before the window grows again.
        SetWindowPos(nullptr, 0, 0, m_nResizeType == 2 ? w : w + dx, m_nResizeType == 4 ? h : h + dy, 0x6, true);
        a.x += m_rectWindow.Width() - w;
        a.y += m_rectWindow.Height() - h;
        break;
    }
    case 6:
        // Types 6 and 7 move one edge and stretch the other. Only the stretched axis anchors to
        // the real change.
        SetWindowPos(nullptr, R.left, R.top + dy, w + dx, h - dy, 0x4, true);
        a.x += m_rectWindow.Width() - w;
        a.y = m.y;
        break;
    case 7:
        SetWindowPos(nullptr, R.left + dx, R.top, w - dx, h + dy, 0x4, true);
        a.y += m_rectWindow.Height() - h;
        a.x = m.x;
        break;
    default: break;
    }
    return 1;
}

int WYNDialog::OnWYNMouseWheel(UINT flags, short delta, WYNPoint p)
{
    // The wheel goes to the focused control wherever the mouse is, and it always counts as used.
    if (WYNControl* c = GetFocusControl())
        c->OnMouseWheel(flags, delta, p);
    return 0;
}

int WYNDialog::GetTooltipFromPoint(WYNPoint p, int* index, WCHAR* text, int size) const
{
    *index = kNoControl;
    // Unlike mouse dispatch, this scans from the bottom of the paint order. It takes the first
    // control under the point that returns nonzero.
    for (size_t i = 0; i < m_aControls.size(); ++i) {
        WYNControl* c = m_aControls[i];
        if (!c->IsPointInControl(p))
            continue;
        if (const int got = c->GetTooltip(text, size, p)) {
            *index = int(i);
            return got;
        }
    }
    return 0;
}

void WYNDialog::DisplayTooltip(const WCHAR*)
{
    KillTimer(0);
    WCHAR text[500];
    text[0] = 0;
    // The argument is ignored; the text is looked up again at m_ptTooltip. The tooltip shows only
    // if the control found is not the suppressed one.
    if (GetTooltipFromPoint(m_ptTooltip, &m_nTooltipControl, text, 500) && m_nTooltipControl != m_nTooltipSuppressed)
        WYNWnd::DisplayTooltip(text);
}

void WYNDialog::CloseTooltip()
{
    WYNWnd::CloseTooltip();
    // Clearing the index lets the next mouse move reach WYNWnd again.
    m_nTooltipControl = kNoControl;
}

// ---- Keys ----

WYNDialog* WYNDialog::DoGetFocusDialog() const
{
    auto* self = const_cast<WYNDialog*>(this);
    // The walk climbs through child dialogs to the first one holding a focus control. If none
    // does, it asks WYNWnd, and otherwise falls back to this dialog, so the result is never null.
    for (WYNDialog* d = self; d; d = d->m_bIsChild && d->m_pParent ? d->m_pParent->AsDialog() : nullptr)
        if (d->GetFocusControl())
            return d;
    if (WYNDialog* below = WYNWnd::DoGetFocusDialog())
        return below;
    return self;
}

void WYNDialog::OnWYNKillFocus(WYNWnd* newFocus)
{
    WYNDialog* focus = DoGetFocusDialog();
    // The dialog that really holds the focus is told first.
    if (focus && focus != this)
        focus->OnWYNKillFocus(newFocus);
    if (newFocus != this && !m_aControls.empty()) {
        if (WYNControl* c = GetFocusControl())
            c->OnKillFocus();
        m_nFocusControl = kNoControl;
    }
}

int WYNDialog::OnWYNKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (WYNControl* c = DoGetFocusDialog()->GetFocusControl())
        if (c->OnKeyDown(key, repeat, flags) == 0)
            return 0;
    // Return and Escape go to the top dialog of the child chain. If a parent in that chain is not
    // a dialog, the key is left unused.
    if (key == kKeyReturn || key == kKeyEscape) {
        WYNDialog* top = this;
        while (top->m_bIsChild) {
            top = dynamic_cast<WYNDialog*>(top->m_pParent);
            if (!top)
                return 1;
        }
        if (key == kKeyReturn)
            top->OnOK();
        else
            top->OnCancel();
        return 0;
    }
    if (key == kKeyTab) {
        // With the command modifier held, Tab is an accelerator.
        if (GetCurrentKeyModifiers() & cmdKey)
            return ProcessAccelerators(key, repeat, flags) ? 0 : 1;
        // When the key GetAsyncKeyState reports on is held, Tab moves backwards.
        if (GetAsyncKeyState(0x10) < 0)
            SwitchFocusToPreviousControl();
        else
            SwitchFocusToNextControl();
        return 0;
    }
    return ProcessAccelerators(key, repeat, flags) ? 0 : 1;
}

int WYNDialog::ProcessAccelerators(UINT key, UINT repeat, UINT flags)
{
    // A modal dialog has no accelerators: every key but the modifiers beeps.
    if (m_bModal) {
        if (key < 0x10 || key > 0x12)
            SysBeep(1);
        // F1 still reaches the window's accelerators. Other keys return 0, so OnWYNKeyDown reports
        // them unused.
        if (key != kKeyF1)
            return 0;
    }
    return WYNWnd::ProcessAccelerators(key, repeat, flags);
}

int WYNDialog::OnWYNKeyUp(UINT key, UINT repeat, UINT flags)
{
    if (WYNControl* c = DoGetFocusDialog()->GetFocusControl())
        if (c->OnKeyUp(key, repeat, flags) == 0)
            return 0;
    // A key release no control used always counts as unused.
    OnWYNKeyUpPassThrough(key, repeat, flags);
    return 1;
}

int WYNDialog::OnWYNChar(UINT key, UINT repeat, UINT flags)
{
    WYNControl* c = DoGetFocusDialog()->GetFocusControl();
    return c ? c->OnChar(key, repeat, flags) : 1;
}

bool WYNDialog::GetInlineInputArea(WYNRect* screenRect, int* fontHeight)
{
    WYNDialog* dialog = DoGetFocusDialog();
    WYNControl* c = dialog->GetFocusControl();
    if (!c || !c->TakesTypedText())
        return false;
    const WYNRect r = c->GetControlRect();
    // The rect is mapped to the screen through the dialog holding the focus, which may be a child.
    // The font height is 0 when the control has no font.
    const WYNPoint topLeft = dialog->PointToScreen(WYNPoint(r.left, r.top));
    *screenRect = WYNRect(topLeft.x, topLeft.y, topLeft.x + r.Width(), topLeft.y + r.Height());
    *fontHeight = c->GetFont() ? c->GetFont()->height : 0;
    return true;
}

// ---- Focus ----

int WYNDialog::SetFocusControlID(int id)
{
    WYNControl* old = GetFocusControl();
    // Asking for the control that already has focus changes nothing.
    if (old && old->GetControlID() == id)
        return 1;
    if (id == kNoControl) {
        m_nFocusControl = kNoControl;
        if (old)
            old->LoseFocus(false);
        return 1;
    }
    // This dialog becomes the application's focus window before the id is looked up, even when no
    // control has that id.
    if (pWYNApplication)
        pWYNApplication->m_pFocusWnd = this;
    WYNControl* c = GetControlFromID(id);
    if (!c || c == old)
        return 1;
    m_nFocusControl = GetControlIndex(c);
    if (old)
        old->LoseFocus(false);
    // The result is whether the new control takes focus at all.
    return c->HandlesFocus();
}

void WYNDialog::RemoveFocusControl()
{
    WYNControl* old = GetFocusControl();
    m_nFocusControl = kNoControl;
    if (old)
        old->LoseFocus(false);
}

WYNControl* WYNDialog::GetNextActiveControl(const WYNControl* control) const
{
    const int n = int(m_aControls.size());
    if (n == 0)
        return nullptr;
    const int start = GetControlIndex(control);
    // An unknown control gives the first control, unchecked.
    if (start < 0)
        return m_aControls.front();
    for (int step = 1; step <= n; ++step) {
        // Step n comes back to the control itself, so the result is non-null whenever the list is
        // non-empty. For example, with n = 4 and start 3, indices 0, 1 and 2 are tried, then 3.
        WYNControl* c = m_aControls[size_t((start + step) % n)];
        if (step == n || (c->IsVisible() && c->IsEnabled()))
            return c;
    }
    return nullptr;
}

WYNControl* WYNDialog::GetPreviousActiveControl(const WYNControl* control) const
{
    const int n = int(m_aControls.size());
    if (n == 0)
        return nullptr;
    int start = GetControlIndex(control);
    if (start < 0)
        start = 0;
    for (int step = 1; step <= n; ++step) {
        // The double modulo keeps the index in range. With start 0, step 1 and n 4: (-1 % 4 + 4) %
        // 4 = 3.
        WYNControl* c = m_aControls[size_t(((start - step) % n + n) % n)];
        if (step == n || (c->IsVisible() && c->IsEnabled()))
            return c;
    }
    return nullptr;
}

void WYNDialog::SwitchFocusToNextControl()
{
    WYNControl* s = GetFocusControl();
    // With no focus, the search starts from the last control, so the next one wraps to the first.
    if (!s)
        s = m_aControls.empty() ? nullptr : m_aControls.back();
    if (!s)
        return;
    WYNControl* c = s;
    do
        c = GetNextActiveControl(c);
    while (c && c != s && !c->HandlesFocus());
    // When no other control takes focus, the focus index is set to the start control, even if that
    // was only the fallback last control.
    if (c && c != s)
        c->SetFocus();
    else
        m_nFocusControl = GetControlIndex(s);
}

void WYNDialog::SwitchFocusToPreviousControl()
{
    WYNControl* s = GetFocusControl();
    if (!s)
        s = m_aControls.empty() ? nullptr : m_aControls.back();
    if (!s)
        return;
    WYNControl* c = s;
    do
        c = GetPreviousActiveControl(c);
    while (c && c != s && !c->HandlesFocus());
    if (c && c != s) {
        c->SetFocus();
        return;
    }
    // Finding nothing backwards clears the focus, and clears this dialog as the application's
    // focus window.
    m_nFocusControl = kNoControl;
    if (pWYNApplication && pWYNApplication->m_pFocusWnd == this)
        pWYNApplication->m_pFocusWnd = nullptr;
}

// ---- Capture ----

bool WYNDialog::SetCapture(int id)
{
    // The id is stored even if the window capture fails.
    m_nCaptureControlID = id;
    return WYNWnd::SetCapture() != nullptr;
}

bool WYNDialog::ReleaseCapture()
{
    bool released = true;
    if (WYNWnd::GetCapture())
        released = WYNWnd::ReleaseCapture();
    // The result is false whenever no control held the capture, even if a window capture was
    // released.
    if (m_nCaptureControlID == kNoControl)
        return false;
    m_nCaptureControlID = kNoControl;
    return released;
}

// ---- Timers ----

void WYNDialog::OnTimer(UINT storedId)
{
    // Stored ids below kWindowTimerBase are control ids. Ids above it are window timers, offset by
    // the base.
    if (storedId < UINT(kWindowTimerBase)) {
        if (WYNControl* c = GetControlFromID(int(storedId)))
            c->OnTimer();
        return;
    }
    OnWYNTimer(storedId - kWindowTimerBase);
}

void WYNDialog::OnWYNTimer(UINT id)
{
    if (id == 1) {
        // The tooltip that timed out does not come back while the mouse stays on it.
        m_nTooltipSuppressed = m_nTooltipControl;
        WYNWnd::OnWYNTimer(id);
    } else if (id == 2) {
        // Timer 2 runs modal idle processing only while the dialog is visible.
        if (m_bVisible)
            ModalDialogIdleProcessing();
    } else {
        WYNWnd::OnWYNTimer(id);
    }
}

// ---- Size ----

// Every size given after loading is even and at least the minimum.
int WYNDialog::SetWindowPos(const WYNWnd* after, int x, int y, int cx, int cy, int flags, bool noPrevious)
{
    // For example, cx = 301 becomes 302 and 300 stays 300; with a minimum of 320, both become 320.
    cx = std::max((cx + 1) & ~1, m_sizeMin.cx);
    cy = std::max((cy + 1) & ~1, m_sizeMin.cy);
    return WYNWnd::SetWindowPos(after, x, y, cx, cy, flags, noPrevious);
}

void WYNDialog::OnWYNSize(UINT, int cx, int cy)
{
    // A size that differs from the window rect is put back through this class's SetWindowPos, so
    // rounding and the minimum apply. This happens only once the back buffer exists.
    if (m_pBackBuffer && WYNSize(cx, cy) != m_rectWindow.Size())
        SetWindowPos(nullptr, 0, 0, cx, cy, 0x16, false);
}

int WYNDialog::OnWYNSetCursor()
{
    // Maps resize types 1 to 8 to cursor ids. The function returns 1 only over a resize area, and
    // sets cursor 1 where no control is under the mouse.
    static const int cursors[] = {0, 11, 11, 10, 10, 8, 9, 9, 8};
    WYNPoint screen;
    WYNGetCursorPos(&screen);
    const int type = GetResizeType(screen);
    if (type > 0 && type <= 8) {
        WYNSetCursor(cursors[type]);
        return 1;
    }
    const WYNPoint p = PointToClient(screen);
    if (std::none_of(m_aControls.begin(), m_aControls.end(), [&](WYNControl* c) { return c->IsPointInControl(p); }))
        WYNSetCursor(1);
    return 0;
}

void WYNDialog::Resized(const WYNRect* previous)
{
    // The back buffer is reallocated before controls move and repaint. Anchored controls shift by
    // the size change. Painting waits until the dialog is initialised.
    AllocateBackBuffer();
    if (previous)
        LayOutAnchoredControls(m_rectWindow.Width() - previous->Width(), m_rectWindow.Height() - previous->Height());
    if (m_bInitialised) {
        RedrawOverlappingControls(nullptr);
        PaintDialog();
        InvalidateRect(nullptr);
    }
}

void WYNDialog::LayOutAnchoredControls(int dW, int dH)
{
    for (WYNControl* c : m_aControls) {
        if (!c->IsConstrained())
            continue;
        WYNRect r = c->GetControlRect();
        const int w = r.Width(), h = r.Height();
        // Both keep flags stay when an axis has no recognised constraint. Each horizontal case
        // sets f, and each vertical case clears one bit.
        int f = WYNControl::kKeepPosition | WYNControl::kKeepSize;
        switch (c->GetHorizontalConstraint()) {
        // The centring cases add half the change. With dW = 30 and left 100, width 50, the control
        // goes to left 115, right 165; with dW = -5 the shift is -2.
        case 0x8000: r.left += dW / 2; r.right = r.left + w; f = WYNControl::kKeepSize; break;
        case 0x4000: r.right += dW; r.left = r.right - w; f = WYNControl::kKeepSize; break;
        case 0xC000: r.right += dW; f = WYNControl::kKeepPosition; break;
        default: break;
        }
        switch (c->GetVerticalConstraint()) {
        case 0x20000: r.top += dH / 2; r.bottom = r.top + h; f &= ~WYNControl::kKeepPosition; break;
        case 0x10000: r.top += dH; r.bottom += dH; f &= ~WYNControl::kKeepPosition; break;
        case 0x30000: r.bottom += dH; f &= ~WYNControl::kKeepSize; break;
        default: break;
        }
        c->SetControlPos(r.left, r.top, r.Width(), r.Height(), f);
    }
}

int WYNDialog::GetResizeType(WYNPoint p) const
{
    const WYNRect& R = m_rectWindow;
    // The border bands are 6 pixels wide, and the corner zones reach 26 pixels along each edge.
    // For example, a point in the left band gives 5 near the top, 7 near the bottom and 3
    // otherwise. Side bands are tested first, so points where bands overlap take the side's
    // answer.
    if ((m_nFlags & kFrame) && (m_nFlags & kResizable)) {
        auto byY = [&](int first, int last, int middle) {
            return p.y < R.top + 26 ? first : p.y >= R.bottom - 26 ? last : middle;
        };
        auto byX = [&](int first, int last, int middle) {
            return p.x < R.left + 26 ? first : p.x >= R.right - 26 ? last : middle;
        };
        if (p.x >= R.left && p.x < R.left + 6)
            return byY(5, 7, 3);
        if (p.x >= R.right - 6 && p.x < R.right)
            return byY(6, 8, 4);
        if (p.y >= R.top && p.y < R.top + 6)
            return byX(5, 6, 1);
        if (p.y >= R.bottom - 6 && p.y < R.bottom)
            return byX(7, 8, 2);
    }
    if ((m_nFlags & kResizable) && (m_nFlags & kSizeGrip))
        if (WYNControl* grip = GetControlFromID(kSizeGripID)) {
            // The grip's rect is offset by the window origin to compare with p. Inside it, the
            // resize type is the same as the bottom-right corner.
            WYNRect g = grip->GetControlRect();
            g.Offset(R.left, R.top);
            if (g.PtInRect(p))
                return 8;
        }
    // A 0 means the drag moves the window instead of resizing it.
    return 0;
}
