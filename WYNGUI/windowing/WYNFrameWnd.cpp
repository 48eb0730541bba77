/*
 * Runs the application's main frame window. Create makes a document window whose top stays below
 * twice the menu bar height, installs its event handlers, then selects and activates it and lets
 * the subclass fill it. Messages go to the child window first, then to the frame's own map, then
 * to the application. Showing the window runs PlaceElements, which lays out the control bars with
 * LayOutBars and gives the child whatever area they leave. FrameMessage handles the frame's window
 * events, and it keeps m_rectWindow in step with the real bounds so that later moves and resizes
 * are measured against it.
 */
#include "WYNFrameWnd.h"

#include "Menus.h"
#include "WYNApplication.h"
#include "WYNControlBar.h"

#include <algorithm>

// Left, top, right, bottom, so the frame is 800 wide and 600 tall at the origin.
WYNRect WYNFrameWnd::rectDefault(0, 0, 800, 600);

WYNFrameWnd::WYNFrameWnd(const WYNSize& initialSize) : WYNWnd(nullptr, -1), m_sizeInitial(initialSize) {}

WYNFrameWnd::~WYNFrameWnd()
{
    // Reset first, so the palettes hidden by a collapse are shown again while the frame and its
    // bars still exist.
    m_pHidden.reset();
    // The loop runs over a copy, so it stays valid if deleting a bar changes m_aControlBars. The
    // frame owns every bar still in the list.
    for (WYNControlBar* bar : std::vector<WYNControlBar*>(m_aControlBars))
        delete bar;
    m_aControlBars.clear();
    DestroyWindow();
}

bool WYNFrameWnd::Create(const char* title, int style, const WYNRect& rect)
{
    // QuickDraw's Rect is ordered top, left, bottom, right, while WYNRect is ordered left, top,
    // right, bottom.
    Rect bounds{SInt16(rect.top), SInt16(rect.left), SInt16(rect.bottom), SInt16(rect.right)};
    // With a 22-pixel menu bar, for example, a requested top of 0 becomes 44.
    bounds.top = std::max<SInt16>(bounds.top, SInt16(2 * GetMBarHeight()));
    // Records the clamped bounds, which FrameMessage later compares against.
    m_rectWindow = WYNRect(bounds.left, bounds.top, bounds.right, bounds.bottom);
    if (CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &bounds, &m_hWnd) != noErr) {
        m_hWnd = nullptr;
        return false;
    }
    SetWindowText(WYNString(title ? title : "MainFrame"));
    InstallEventsHandlers();
    // Only a style with kStyleVisible shows the window here; selection and activation below happen
    // either way.
    if (style & kStyleVisible)
        ShowWindow(5);
    SelectWindow(m_hWnd);
    Activate(true);
    // Called last, so the subclass fills a window that already has its handlers and is active.
    FillFrame();
    return true;
}

int WYNFrameWnd::ProcessWYNMessage(int message, int id, void* param, bool execute)
{
    if (m_pChild && m_pChild->ProcessWYNMessage(message, id, param, execute))
        return 1;
    if (WYNMessageMap(message, id, param, execute))
        return 1;
    // Without an application the message is reported as not handled (0).
    return pWYNApplication ? pWYNApplication->ProcessWYNMessage(message, id, param, execute) : 0;
}

// With no application the frame refuses to close.
int WYNFrameWnd::CanClose() { return pWYNApplication && pWYNApplication->CanClose() ? 1 : 0; }

void WYNFrameWnd::Invalidate(bool) { InvalidateWindowAndChildren(); }

int WYNFrameWnd::ShowWindow(int command)
{
    // Sizes the contents to the stored rectangle before the base class shows the window; Resized
    // then places the bars and the child.
    OnWYNSize(0, m_rectWindow.Width(), m_rectWindow.Height());
    int wasVisible = WYNWnd::ShowWindow(command);
    Resized(nullptr);
    return wasVisible;
}

void WYNFrameWnd::Resized(const WYNRect*) { PlaceElements(); }

// Uses the same layout pass as PlaceElements, but with no placement callback, so no window is
// moved.
void WYNFrameWnd::GetChildRect(WYNRect* out) const { *out = LayOutBars(true, nullptr); }

void WYNFrameWnd::PlaceElements()
{
    // Floating bars stay where they were let go.
    const WYNRect area = LayOutBars(true, [](WYNControlBar* bar, const WYNRect& r) {
        bar->SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), kNoZOrder);
    });
    // Every bar, docked or floating, is shown or hidden according to IsDisplayed.
    for (WYNControlBar* bar : m_aControlBars)
        bar->ShowWindow(bar->IsDisplayed() ? 5 : 0);
    if (m_pChild)
        m_pChild->SetWindowPos(nullptr, area.left, area.top, area.Width(), area.Height(), kNoZOrder);
    InvalidateWindowAndChildren();
}

void WYNFrameWnd::OnWYNActivate(bool) {}

OSStatus WYNFrameWnd::FrameMessage(EventHandlerCallRef, EventRef event, WYNFrameWnd* frame)
{
    switch (GetEventKind(event)) {
    case kEventWindowShown:
        frame->InvalidateWindowAndChildren();
        break;
    case kEventWindowBoundsChanged: {
        Rect current{};
        GetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, nullptr, sizeof current, nullptr,
                          &current);
        // Measured against the rectangle the frame knew: a move made through SetWindowPos
        // has already carried the children along.
        WYNRect known = frame->m_rectWindow;
        frame->m_rectWindow = WYNRect(current.left, current.top, current.right, current.bottom);
        // Each child gets its offset from the old frame origin, with its size kept. For example, a
        // child at left 130 in a frame that was at left 100 gets 30. The loop runs over a copy of
        // the child list.
        if (current.left != known.left || current.top != known.top) {
            for (WYNWnd* child : std::vector<WYNWnd*>(frame->m_aChildren))
                child->SetWindowPos(nullptr, child->m_rectWindow.left - known.left,
                                    child->m_rectWindow.top - known.top, 0, 0, kNoSize | kNoZOrder);
        }
        if (current.right - current.left != known.Width() || current.bottom - current.top != known.Height()) {
            // The current port is saved and restored around the erase, so the caller's drawing
            // port is left unchanged.
            GrafPtr saved = nullptr;
            GetPort(&saved);
            SetPortWindowPort(frame->m_hWnd);
            Rect all;
            GetWindowPortBounds(frame->m_hWnd, &all);
            EraseRect(&all);
            SetPort(saved);
            frame->OnWYNSize(0, current.right - current.left, current.bottom - current.top);
            frame->InvalidateWindowAndChildren();
        }
        break;
    }
    case kEventWindowCollapse:
        // Hides every visible top-level window that is not a frame until kEventWindowExpanded
        // resets the holder.
        frame->m_pHidden = std::make_unique<WYNHidePalettes>(frame);
        CollapseAllWindows(true);
        break;
    case kEventWindowExpanded:
        frame->m_pHidden.reset();
        break;
    case kEventWindowClose:
        // A refused close does nothing; the window stays open.
        if (frame->CanClose() && pWYNApplication) {
            pWYNApplication->m_bQuitting = 1;
            QuitApplicationEventLoop();
        }
        break;
    case kEventWindowGetMinimumSize: {
        // A QuickDraw Point is vertical first, so cy goes in v and cx goes in h.
        Point minimum{SInt16(frame->m_sizeMin.cy), SInt16(frame->m_sizeMin.cx)};
        SetEventParameter(event, kEventParamDimensions, typeQDPoint, sizeof minimum, &minimum);
        break;
    }
    default:
        break;
    }
    return noErr;
}
