// Invalidation, from any thread, and the update of a window and its children.
#include "WYNWnd.h"

#include "InvalidateWin.h"
#include "WYNApplication.h"
#include "WYNPaintDC.h"
#include "WYNThread.h"

namespace {

// Builds a QuickDraw Rect, whose fields run top, left, bottom, right, unlike WYNRect's left, top,
// right, bottom order.
Rect ToQD(const WYNRect& r)
{
    return Rect{SInt16(r.top), SInt16(r.left), SInt16(r.bottom), SInt16(r.right)};
}

// The bounds of the Carbon window's update area in client coordinates; empty for none.
WYNRect UpdateAreaOf(WindowRef window)
{
    // The region is disposed on every path, so a failed or empty query still frees it.
    RgnHandle region = NewRgn();
    WYNRect area;
    if (GetWindowRegion(window, kWindowUpdateRgn, region) == noErr && !EmptyRgn(region)) {
        Rect bounds;
        GetRegionBounds(region, &bounds);
        Rect content;
        GetWindowBounds(window, kWindowContentRgn, &content);
        // Carbon gives global bounds, which are shifted by the content origin. For example, an
        // update left of 120 with a content left of 100 gives a client left of 20.
        area = WYNRect(bounds.left - content.left, bounds.top - content.top, bounds.right - content.left,
                       bounds.bottom - content.top);
    }
    DisposeRgn(region);
    return area;
}

}  // namespace

void WYNWnd::InvalidateRect(const WYNRect* rect)
{
    WYNApplication* app = pWYNApplication;
    // Off the main thread, window state is left untouched and the invalidation is queued with
    // DelayedCall.
    if (app && GetCurrentThreadId() != app->m_nMainThreadID) {
        // The caller's rectangle may be gone by the time the main thread acts: a copy
        // travels, or the mark for the whole client area.
        app->DelayedCall(rect ? InvalidateWin(this, *rect) : InvalidateWin(this));
        return;
    }
    // Null means the whole client area; Invalidate comes back through here with the client rect.
    if (!rect) {
        Invalidate(true);
        return;
    }
    // Only the top-level window records an update rect, so a child's rect is carried through
    // screen coordinates into the top-level's client coordinates.
    WYNWnd* top = GetTopLevel();
    if (top == this) {
        InvalidateOwn(*rect);
        return;
    }
    WYNRect converted = *rect;
    ClientToScreen(&converted);
    top->ScreenToClient(&converted);
    // Marks every window up the child chain, because UpdateWindow only descends into children
    // whose m_bNeedsUpdate is set.
    for (WYNWnd* window = this; window && window->m_bIsChild; window = window->m_pParent)
        window->m_bNeedsUpdate = 1;
    top->InvalidateOwn(converted);
}

void WYNWnd::InvalidateOwn(const WYNRect& rect)
{
    // The new rect replaces the recorded one rather than adding to it.
    m_rectUpdate = rect;
    m_bUpdateRectKnown = 1;
    m_bNeedsUpdate = 1;
    if (m_hWnd) {
        Rect bounds = ToQD(rect);
        InvalWindowRect(m_hWnd, &bounds);
    }
}

// The flag argument is ignored.
void WYNWnd::Invalidate(bool)
{
    WYNRect client;
    GetClientRect(&client);
    InvalidateRect(&client);
}

void WYNWnd::InvalidateWindowAndChildren()
{
    // A hidden window is skipped together with its whole subtree.
    if (!IsWindowVisible())
        return;
    m_bNeedsUpdate = 1;
    WYNRect client;
    GetClientRect(&client);
    if (m_hWnd) {
        Rect bounds = ToQD(client);
        InvalWindowRect(m_hWnd, &bounds);
    }
    SetPendingRepaint(client);
    for (WYNWnd* child : m_aChildren)
        child->InvalidateWindowAndChildren();
}

void WYNWnd::ValidateRect(const WYNRect* rect)
{
    // Null only forgets the recorded rect and leaves Carbon's region alone; a rect only validates
    // Carbon's region and keeps m_rectUpdate.
    if (!rect) {
        m_bUpdateRectKnown = 0;
        return;
    }
    if (m_hWnd) {
        Rect bounds = ToQD(*rect);
        ValidWindowRect(m_hWnd, &bounds);
    }
}

void WYNWnd::PrepareGetUpdateRect()
{
    if (!m_hWnd)
        return;
    // Reloads the recorded rect from Carbon, so later GetUpdateRect calls report the system's
    // area.
    m_rectUpdate = UpdateAreaOf(m_hWnd);
    m_bUpdateRectKnown = 1;
}

int WYNWnd::GetUpdateRect(WYNRect* out, bool erase)
{
    WYNWnd* top = GetTopLevel();
    // A child asks its top-level window and maps the answer into its own client coordinates.
    if (top != this) {
        WYNRect area;
        if (!top->GetUpdateRect(&area, erase)) {
            if (out)
                *out = WYNRect();
            return 0;
        }
        top->ClientToScreen(&area);
        ScreenToClient(&area);
        if (out)
            *out = area;
        return 1;
    }
    // A recorded rect is returned with 1 even when empty; otherwise an empty Carbon area means no
    // update and returns 0.
    WYNRect area = m_bUpdateRectKnown ? m_rectUpdate : m_hWnd ? UpdateAreaOf(m_hWnd) : WYNRect();
    if (!m_bUpdateRectKnown && area.IsEmpty()) {
        if (out)
            *out = WYNRect();
        return 0;
    }
    if (out)
        *out = area;
    return 1;
}

void WYNWnd::UpdateWindow()
{
    WYNWnd* top = GetTopLevel();
    // The paint context on the top-level window's port stays open while the children update.
    WYNPaintDC paint(top->m_hWnd ? GetWindowPort(top->m_hWnd) : nullptr);
    // Loops over a copy, so children added or removed during an update do not disturb the
    // iteration.
    for (WYNWnd* child : std::vector<WYNWnd*>(m_aChildren)) {
        if (child->IsWindowVisible() && child->m_bNeedsUpdate) {
            child->UpdateWindow();
            child->m_bNeedsUpdate = 0;
        }
    }
    m_bNeedsUpdate = 0;
}

void WYNWnd::FullUpdateWindow()
{
    // Updates the marked children depth-first before this window's own UpdateWindow.
    for (WYNWnd* child : std::vector<WYNWnd*>(m_aChildren)) {
        if (child->IsWindowVisible() && child->m_bNeedsUpdate) {
            child->FullUpdateWindow();
            child->m_bNeedsUpdate = 0;
        }
    }
    UpdateWindow();
}
