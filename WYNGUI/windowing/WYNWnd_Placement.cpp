// How a window stands among the others: activation, focus, capture, showing, moving and
// sizing, coordinates and hit testing, its tooltip timers and its keys.
#include "WYNWnd.h"

#include "CSingleLock.h"
#include "InputEvents.h"
#include "Menus.h"
#include "WYNApplication.h"
#include "WYNFrameWnd.h"
#include "WYNStatusBar.h"
#include "WYNTrueColorDC.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Timer IDs: the rest timer shows a tooltip once the mouse stays still, and the life timer closes
// it again.
constexpr UINT kTooltipTimer = 0;
constexpr UINT kTooltipLifeTimer = 1;
// A 600 ms rest, a 5000 ms lifetime, and 14 pixels of allowed drift on each axis.
constexpr int kTooltipRestMs = 600;
constexpr int kTooltipLifeMs = 5000;
constexpr int kTooltipSlack = 14;
constexpr UINT kKeyF1 = 0x70;
constexpr UINT kPopupItem = 0x10;

// Depth-first: each owned window is brought forward, then its own owned windows, so a window's
// owned windows end up above it.
void RaiseOwned(WYNWnd* window)
{
    for (WYNWnd* owned : window->OwnedWindows()) {
        if (owned->GetHWND())
            BringToFront(owned->GetHWND());
        RaiseOwned(owned);
    }
}

}  // namespace

bool WYNWnd::IsModalWindow() const
{
    // False when no application exists.
    return pWYNApplication && pWYNApplication->m_pModalWnd == this;
}

// ---- Activation ----

void WYNWnd::Activate(bool on)
{
    WYNApplication* app = pWYNApplication;
    WYNWnd* top = GetTopLevel();
    if (on)
        spActiveWindow_ = this;
    else if (spActiveWindow_ == this)
        spActiveWindow_ = nullptr;
    // Carbon may have changed the highlight behind the flag's back; what it shows counts.
    bool hilited = m_hWnd && IsWindowHilited(m_hWnd);
    // The flag is corrected to Carbon's highlight only where the two disagree in the direction
    // being requested, so the early return below sees the real state.
    if (!on && !m_bActive && hilited)
        m_bActive = 1;
    if (on && m_bActive && !hilited)
        m_bActive = 0;
    // Activating first deactivates the previously active top-level window, unless that window is
    // this window's own top-level.
    if (on && app && app->m_pActiveWnd && app->m_pActiveWnd != top && app->m_pActiveWnd->m_hWnd)
        app->m_pActiveWnd->Activate(false);
    // Nothing needs to be done when both this window and its top-level window already match the
    // requested state.
    if (bool(m_bActive) == on && bool(top->m_bActive) == on)
        return;
    if (!on) {
        if (!top->IsFrameWnd() && top->m_hWnd)
            HiliteWindow(top->m_hWnd, false);
    } else {
        // Inside the application's frame window only this window is raised, with no highlight; any
        // other top-level window is raised together with its owned windows and highlighted.
        if (app && app->m_pFrameWnd && app->m_pFrameWnd == top) {
            if (m_hWnd)
                BringToFront(m_hWnd);
        } else {
            top->BringWindowToTop();
            if (top->m_hWnd)
                HiliteWindow(top->m_hWnd, true);
        }
        if (app)
            app->m_pActiveWnd = top;
    }
    // This window and its top-level window both take the new state, and then the top-level window
    // gets Activated().
    m_bActive = top->m_bActive = on ? 1 : 0;
    top->Activated();
    if (!IsActive())
        CloseTooltip();
}

bool WYNWnd::IsActive() const
{
    if (!m_bIsChild)
        return m_bActive != 0;
    // A child counts as active only when it and every parent up the chain are active.
    return m_bActive && m_pParent && m_pParent->IsActive();
}

void WYNWnd::SetActiveWindow()
{
    if (m_hWnd)
        SelectWindow(m_hWnd);
}

void WYNWnd::BringWindowToTop()
{
    WYNWnd* top = GetTopLevel();
    // Screen updates are held off while raising, so the window and its owned windows appear in one
    // redraw; the owned windows of a modal window are not raised.
    DisableScreenUpdates();
    if (top->m_hWnd)
        BringToFront(top->m_hWnd);
    if (!IsModalWindow())
        RaiseOwned(top);
    EnableScreenUpdates();
}

// ---- Focus ----

int WYNWnd::SetFocus()
{
    // A child with a parent hands focus to that parent, so this method never stores such a child
    // in m_pFocusWnd.
    if (m_bIsChild && m_pParent)
        return m_pParent->SetFocus();
    // Focus controls are removed from all descendants before the window takes focus, even when it
    // already had focus.
    RemoveFocusFromChildren();
    WYNApplication* app = pWYNApplication;
    if (!app)
        return 1;
    WYNWnd* previous = app->m_pFocusWnd;
    // The old focus window is told, unless it is this window or is closing.
    if (previous && previous != this && !previous->m_bClosing)
        previous->OnWYNKillFocus(this);
    app->m_pFocusWnd = this;
    return 1;
}

int WYNWnd::SetFocus(WYNWnd* window)
{
    // Passing null clears the focus and tells the old focus window that the new focus is null.
    if (window)
        return window->SetFocus();
    WYNApplication* app = pWYNApplication;
    if (app && app->m_pFocusWnd) {
        WYNWnd* previous = app->m_pFocusWnd;
        previous->OnWYNKillFocus(nullptr);
        app->m_pFocusWnd = nullptr;
    }
    return 1;
}

WYNWnd* WYNWnd::GetFocus() const { return pWYNApplication ? pWYNApplication->m_pFocusWnd : nullptr; }

WYNWnd* WYNWnd::FocusDialogWnd() const
{
    // The search prefers depth: a focused dialog anywhere below a child wins over a direct child
    // that holds a focus control. The window itself is never returned.
    for (WYNWnd* child : m_aChildren)
        if (WYNWnd* inner = child->FocusDialogWnd())
            return inner;
    for (WYNWnd* child : m_aChildren)
        if (child->HasFocusControl())
            return child;
    return nullptr;
}

WYNDialog* WYNWnd::DoGetFocusDialog() const
{
    WYNWnd* window = FocusDialogWnd();
    return window ? window->AsDialog() : nullptr;
}

void WYNWnd::RemoveFocusFromChildren()
{
    for (WYNWnd* child : m_aChildren) {
        // Depth-first, so grandchildren are cleared before their parent.
        child->RemoveFocusFromChildren();
        if (child->HasFocusControl())
            child->RemoveFocusControl();
    }
}

void WYNWnd::OnWYNKillFocus(WYNWnd* newFocus)
{
    WYNWnd* dialog = FocusDialogWnd();
    if (dialog && dialog != this)
        dialog->OnWYNKillFocus(newFocus);
}

// ---- Capture ----

WYNWnd* WYNWnd::SetCapture()
{
    WYNApplication* app = pWYNApplication;
    if (!app)
        return nullptr;
    // A different capture holder is released first; before is read after that release, so it holds
    // whatever that release left behind.
    if (app->m_pCaptureWnd && app->m_pCaptureWnd != this)
        app->m_pCaptureWnd->ReleaseCapture();
    WYNWnd* before = app->m_pCaptureWnd;
    app->m_pCaptureWnd = this;
    return before;
}

WYNWnd* WYNWnd::GetCapture() { return pWYNApplication ? pWYNApplication->m_pCaptureWnd : nullptr; }

bool WYNWnd::ReleaseCapture() { return ::ReleaseCapture(); }

// ---- Visibility and title ----

int WYNWnd::ShowWindow(int command)
{
    // The WYNTrueColorDC::csSetToDevice lock is held for the whole call.
    CSingleLock device(&WYNTrueColorDC::csSetToDevice);
    device.Lock();
    int wasVisible = m_bVisible;
    // Any nonzero command counts as visible, including 6, which collapses the window.
    m_bVisible = command != 0;
    if (!m_bIsChild) {
        if (m_hWnd) {
            // Command 0 hides, 1 and 5 show, 3 expands then shows, 4 and 8 show through ShowHide,
            // and 6 collapses; any other value only changes m_bVisible.
            switch (command) {
            case 0: HideWindow(m_hWnd); break;
            case 1:
            case 5: ::ShowWindow(m_hWnd); break;
            case 3:
                CollapseWindow(m_hWnd, false);
                ::ShowWindow(m_hWnd);
                break;
            case 4:
            case 8: ShowHide(m_hWnd, true); break;
            case 6: CollapseWindow(m_hWnd, true); break;
            default: break;
            }
        }
    } else if (!wasVisible && command != 0) {
        // Children are only invalidated, and only when they go from hidden to visible.
        Invalidate(true);
    }
    // Returns the visibility from before the call.
    return wasVisible;
}

bool WYNWnd::IsWindowVisible() const
{
    if (!m_bVisible)
        return false;
    // Visible only when every parent up the child chain is visible too.
    return !m_bIsChild || !m_pParent || m_pParent->IsWindowVisible();
}

// Any window with a Carbon window that is not collapsed counts as maximized.
bool WYNWnd::IsWindowMaximized() const { return m_hWnd && !IsWindowCollapsed(m_hWnd); }

bool WYNWnd::IsWindowMinimized() const { return m_hWnd && IsWindowCollapsed(m_hWnd); }

int WYNWnd::SetEmptyStyle()
{
    // Removes the resize and live-resize attributes and hides the floating windows and the menu
    // bar; SetWindowStyle restores all three and ignores its argument.
    if (m_hWnd)
        ChangeWindowAttributes(m_hWnd, 0, kWindowResizableAttribute | kWindowLiveResizeAttribute);
    HideFloatingWindows();
    HideMenuBar();
    return 0;
}

void WYNWnd::SetWindowStyle(unsigned)
{
    if (m_hWnd)
        ChangeWindowAttributes(m_hWnd, kWindowResizableAttribute | kWindowLiveResizeAttribute, 0);
    ShowFloatingWindows();
    ShowMenuBar();
}

void WYNWnd::SetWindowText(const WCHAR* text)
{
    // Null text is stored as empty, and the title is kept even when no Carbon window exists.
    m_sTitle = WYNString(text ? text : u"");
    if (!m_hWnd)
        return;
    // A CFString is built from the stored title, handed to SetWindowTitleWithCFString, and
    // released.
    CFStringRef title = CFStringCreateWithCharacters(nullptr, static_cast<const WCHAR*>(m_sTitle),
                                                     CFIndex(m_sTitle.GetLength()));
    SetWindowTitleWithCFString(m_hWnd, title);
    CFRelease(title);
}

// ---- Placement ----

int WYNWnd::SetWindowPos(const WYNWnd* insertAfter, int x, int y, int cx, int cy, int flags, bool noPrevious)
{
    WYNRect previous = m_rectWindow;
    if (!(flags & kNoMove)) {
        // For a child, x and y are relative to the parent and are turned into screen coordinates
        // here.
        int left = x, top = y;
        if (m_bIsChild && m_pParent) {
            left += m_pParent->m_rectWindow.left;
            top += m_pParent->m_rectWindow.top;
        }
        m_rectWindow = WYNRect(left, top, left + previous.Width(), top + previous.Height());
        if (m_hWnd)
            MoveWindow(m_hWnd, SInt16(left), SInt16(top), false);
        // Children move with the window: each is placed again at its old offset. For example,
        // moving from left 100 to 150 with a child at 120 passes x 20, and the child ends at 20 +
        // 150 = 170. A copy is iterated, and kNoSize keeps the children's sizes.
        for (WYNWnd* child : std::vector<WYNWnd*>(m_aChildren))
            child->SetWindowPos(nullptr, child->m_rectWindow.left - previous.left,
                                child->m_rectWindow.top - previous.top, 0, 0, flags | kNoSize | kNoActivate);
    }
    if (!(flags & kNoSize)) {
        if (m_hWnd)
            SizeWindow(m_hWnd, SInt16(cx), SInt16(cy), true);
        m_rectWindow.right = m_rectWindow.left + cx;
        m_rectWindow.bottom = m_rectWindow.top + cy;
    }
    // Resized and OnWYNSize run only when the size really changed; noPrevious keeps the old
    // rectangle from Resized.
    if (m_rectWindow.Size() != previous.Size()) {
        Resized(noPrevious ? nullptr : &previous);
        if (!IsFrameWnd())
            OnWYNSize(0, cx, cy);
    }
    // Visible top-level windows are activated unless kNoActivate is set.
    if (IsWindowVisible() && !m_bIsChild && !(flags & kNoActivate))
        Activate(true);
    if (m_hWnd && (flags & kShow))
        ::ShowWindow(m_hWnd);
    if (m_hWnd && (flags & kHide))
        HideWindow(m_hWnd);
    // Both wndTop and wndTopMost bring the window to the front; any other insertAfter leaves the
    // order as it is.
    if (m_hWnd && (insertAfter == wndTop || insertAfter == wndTopMost))
        BringToFront(m_hWnd);
    return 1;
}

void WYNWnd::SetWindowRect(const WYNRect& rect)
{
    // An unchanged size passes kNoSize, so SizeWindow is skipped. For a child, SetWindowPos reads
    // rect's left and top as relative to the parent.
    bool sameSize = rect.Size() == m_rectWindow.Size();
    SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), sameSize ? kNoSize | kNoZOrder : kNoZOrder);
}

int WYNWnd::SetMinWindowSize(const WYNSize& size)
{
    m_sizeMin = size;
    int width = m_rectWindow.Width(), height = m_rectWindow.Height();
    // Returns 0 when no growth is needed and 1 when the window grew; for example, 300×100 with a
    // minimum of 200×150 becomes 300×150.
    if (width >= size.cx && height >= size.cy)
        return 0;
    // Each axis is raised on its own: a wide, low window keeps its width.
    SetWindowPos(nullptr, 0, 0, std::max(width, size.cx), std::max(height, size.cy),
                 kNoMove | kNoZOrder | kNoActivate);
    return 1;
}

void WYNWnd::OnWYNSizing(UINT, const Rect* proposed)
{
    // Calls Resized(nullptr) only when the proposed size differs from the current one.
    if (proposed && (proposed->right - proposed->left != m_rectWindow.Width() ||
                     proposed->bottom - proposed->top != m_rectWindow.Height()))
        Resized(nullptr);
}

// The client area is the whole window rectangle moved to the origin.
void WYNWnd::GetClientRect(WYNRect* out) const { *out = WYNRect(0, 0, m_rectWindow.Width(), m_rectWindow.Height()); }

void WYNWnd::ClientToScreen(WYNPoint* point) const
{
    point->x += m_rectWindow.left;
    point->y += m_rectWindow.top;
}

void WYNWnd::ClientToScreen(WYNRect* rect) const { rect->Offset(m_rectWindow.left, m_rectWindow.top); }

void WYNWnd::ScreenToClient(WYNPoint* point) const
{
    point->x -= m_rectWindow.left;
    point->y -= m_rectWindow.top;
}

void WYNWnd::ScreenToClient(WYNRect* rect) const { rect->Offset(-m_rectWindow.left, -m_rectWindow.top); }

WYNWnd* WYNWnd::WindowFromPoint(const WYNPoint& screen) const
{
    WYNApplication* app = pWYNApplication;
    if (!app)
        return nullptr;
    // Carbon's Point holds v before h, so y comes first.
    Point where{SInt16(screen.y), SInt16(screen.x)};
    WindowRef hit = nullptr;
    WindowPartCode part = FindWindow(where, &hit);
    bool carbonPart = part == inContent || part == inDrag || part == inGrow || part == inGoAway || part == inZoomIn ||
                      part == inZoomOut || part == inCollapseBox || part == inStructure;
    // Windows are searched from the end of m_aWindows. A window Carbon hit wins; otherwise the
    // first window whose rectangle holds the point wins, limited to the modal window's tree while
    // a modal state is set. Hidden windows and those without a Carbon window are skipped.
    for (auto it = app->m_aWindows.rbegin(); it != app->m_aWindows.rend(); ++it) {
        WYNWnd* window = *it;
        if (!window->m_hWnd || !window->IsWindowVisible())
            continue;
        if (carbonPart && hit == window->m_hWnd)
            return window;
        if (window->m_rectWindow.PtInRect(screen) &&
            (!app->m_nModalState || window->GetTopLevel() == app->m_pModalWnd))
            return window;
    }
    return nullptr;
}

int WYNWnd::GetWindowPlacement(WINDOWPLACEMENT* placement) const
{
    *placement = WINDOWPLACEMENT{};
    placement->length = sizeof(WINDOWPLACEMENT);
    placement->showCmd = m_bVisible ? 1 : 0;
    // rcNormalPosition holds left, top, right and bottom in that order, and showCmd is 1 or 0.
    placement->rcNormalPosition[0] = m_rectWindow.left;
    placement->rcNormalPosition[1] = m_rectWindow.top;
    placement->rcNormalPosition[2] = m_rectWindow.right;
    placement->rcNormalPosition[3] = m_rectWindow.bottom;
    return 1;
}

WYNWnd* WYNWnd::GetParentFrame() const
{
    // Null for a window without a Carbon window; otherwise the nearest frame among the parents.
    if (!m_hWnd)
        return nullptr;
    for (WYNWnd* window = m_pParent; window; window = window->m_pParent)
        if (window->IsFrameWnd())
            return window;
    return nullptr;
}

WYNWnd* WYNWnd::GetTopLevelFrame() const
{
    if (!m_hWnd)
        return nullptr;
    if (!IsFrameWnd())
        return GetParentFrame();
    // Climbs outward frame by frame until a frame has no outer frame.
    const WYNWnd* frame = this;
    while (frame->m_hWnd) {
        WYNWnd* outer = frame->GetParentFrame();
        if (!outer)
            break;
        frame = outer;
    }
    return const_cast<WYNWnd*>(frame);
}

// ---- Tooltips ----

void WYNWnd::OnWYNTimer(UINT id)
{
    if (id == kTooltipTimer) {
        // A tooltip is shown only when no button is down, the mouse is over this window, and the
        // mouse is within 14 pixels on each axis of where it last moved.
        if (m_bButtonDown)
            return;
        Point mouse;
        GetGlobalMouse(&mouse);
        WYNPoint at(mouse.h, mouse.v);
        if (WindowFromPoint(at) != this)
            return;
        ScreenToClient(&at);
        if (std::abs(at.x - m_ptTooltip.x) <= kTooltipSlack && std::abs(at.y - m_ptTooltip.y) <= kTooltipSlack)
            DisplayTooltip(nullptr);
    } else if (id == kTooltipLifeTimer) {
        CloseTooltip();
        PreventFastTooltipPopup();
    }
}

void WYNWnd::DisplayTooltip(const WCHAR* text)
{
    KillTimer(kTooltipTimer);
    // Inactive windows show no tooltip, and the rest timer has already been stopped.
    if (!IsActive() || !pWYNApplication)
        return;
    WYNPoint at = m_ptTooltip;
    ClientToScreen(&at);
    // With null text nothing reaches ShowTooltip; the call then only stops the rest timer and
    // starts the life timer.
    if (text)
        pWYNApplication->m_Tooltip.ShowTooltip(this, at, text, nullptr);
    SetTimer(kTooltipLifeTimer, kTooltipLifeMs);
}

void WYNWnd::CloseTooltip()
{
    if (pWYNApplication)
        pWYNApplication->m_Tooltip.HideTooltip(nullptr);
    KillTimer(kTooltipLifeTimer);
}

void WYNWnd::PreventFastTooltipPopup()
{
    if (pWYNApplication)
        pWYNApplication->m_Tooltip.PreventFastTooltipPopup();
}

// ---- Menu and keys ----

void WYNWnd::OnWYNMenuSelect(UINT item, UINT flags)
{
    if (!pWYNApplication)
        return;
    // A popup item clears the status bar hint; for other items a hint is shown only when the item
    // is nonzero.
    if (flags & kPopupItem) {
        if (WYNStatusBar* status = pWYNApplication->GetStatusBar())
            status->SetHintText(nullptr);
    } else if (item) {
        pWYNApplication->ShowHint(item);
    }
}

int WYNWnd::ProcessAccelerators(UINT key, UINT, UINT flags)
{
    UInt32 held = GetCurrentKeyModifiers();
    // 0x2C is the union of the bits MouseFlags produces for shift, command and option (4 | 8 |
    // 0x20); the modifiers held right now are checked as well.
    bool modified = (flags & 0x2C) || (held & (cmdKey | controlKey | shiftKey | optionKey));
    // F1 with no modifier shows help for this window's m_nID, unless it is -1, and counts as
    // handled.
    if (key == kKeyF1 && m_nID != -1 && !modified) {
        if (pWYNApplication)
            pWYNApplication->ShowHelp(m_nID);
        return 1;
    }
    // Children pass keys up the parent chain and the top-level window asks the application; 1
    // means the key was handled.
    if (m_bIsChild && m_pParent)
        return m_pParent->ProcessAccelerators(key, 0, flags);
    return pWYNApplication && pWYNApplication->ProcessAccelerators(key, flags) ? 1 : 0;
}

int WYNWnd::OnWYNMouseMove(UINT, WYNPoint point)
{
    // Each move restarts the 600 ms rest timer at the new point; just after a tooltip has closed,
    // the next one shows at once instead.
    KillTimer(kTooltipTimer);
    m_ptTooltip = point;
    if (pWYNApplication && pWYNApplication->m_Tooltip.JustClosed())
        DisplayTooltip(nullptr);
    else
        SetTimer(kTooltipTimer, kTooltipRestMs);
    return 1;
}
