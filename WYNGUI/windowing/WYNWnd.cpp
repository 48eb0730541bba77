// Construction, creation and destruction, children and owned windows, timers.
#include "WYNWnd.h"

#include "QIXWinList.h"
#include "Timers.h"
#include "WYNApplication.h"
#include "WYNFrameWnd.h"
#include "WYNMenu.h"

#include <algorithm>

namespace {

// Event-loop timer callback: hands the timer entry given at install time to the application.
void WindowTimerProc(EventLoopTimerRef, void* userData)
{
    WYNApplication::WindowTimerFired(static_cast<WYNApplication::sMacTimer*>(userData));
}

// The window, mouse, tablet and keyboard events sent to WindowMessage for every window whose
// handlers are installed.
const EventTypeSpec kWindowEvents[] = {
    {kEventClassWindow, kEventWindowDrawContent},
    {kEventClassWindow, kEventWindowUpdate},
    {kEventClassWindow, kEventWindowClose},
    {kEventClassWindow, kEventWindowCollapse},
    {kEventClassWindow, kEventWindowExpanded},
    {kEventClassWindow, kEventWindowBoundsChanged},
    {kEventClassWindow, kEventWindowGetMinimumSize},
    {kEventClassWindow, kEventWindowShown},
    {kEventClassMouse, kEventMouseDown},
    {kEventClassMouse, kEventMouseUp},
    {kEventClassMouse, kEventMouseMoved},
    {kEventClassMouse, kEventMouseDragged},
    {kEventClassMouse, kEventMouseWheelMoved},
    {kEventClassTablet, kEventTabletPoint},
    {kEventClassTablet, kEventTabletProximity},
    {kEventClassKeyboard, kEventRawKeyDown},
    {kEventClassKeyboard, kEventRawKeyRepeat},
    {kEventClassKeyboard, kEventRawKeyUp},
    {kEventClassKeyboard, kEventRawKeyModifiersChanged},
};

// Removes every occurrence of the window, not just the first.
void Erase(std::vector<WYNWnd*>& list, WYNWnd* window)
{
    list.erase(std::remove(list.begin(), list.end(), window), list.end());
}

}  // namespace

// Markers for the window that another is placed after; they are told apart by their addresses, and
// no window lives at these values.
const WYNWnd* const WYNWnd::wndTop = reinterpret_cast<const WYNWnd*>(1);
const WYNWnd* const WYNWnd::wndBottom = reinterpret_cast<const WYNWnd*>(2);
const WYNWnd* const WYNWnd::wndTopMost = reinterpret_cast<const WYNWnd*>(3);
const WYNWnd* const WYNWnd::wndNoTopMost = reinterpret_cast<const WYNWnd*>(4);
WYNWnd* WYNWnd::spActiveWindow_ = nullptr;

// Every window joins the application's window list, when there is one, and QIXWinList as soon as
// it is built; DestroyWindow and OnWYNDestroyWindow take it out again.
WYNWnd::WYNWnd(WYNWnd* parent, int id) : m_pParent(parent), m_nID(id)
{
    if (pWYNApplication)
        pWYNApplication->m_aWindows.push_back(this);
    QIXWinList::Get().Add(this);
}

WYNWnd::~WYNWnd()
{
    // The children were destroyed with this window but stay listed, to be deleted here.
    DestroyWindow();
    // A copy is walked because each child's destructor runs DestroyWindow again, and this time the
    // child unregisters itself from m_aChildren.
    for (WYNWnd* child : std::vector<WYNWnd*>(m_aChildren))
        delete child;
    m_aChildren.clear();
    delete m_pMenu;
    m_pMenu = nullptr;
    if (pWYNApplication)
        pWYNApplication->m_Resizers.Remove(this);
    ForgetDeletedRelative();
    if (spActiveWindow_ == this)
        spActiveWindow_ = nullptr;
}

void WYNWnd::AddOwnedWindow(WYNWnd* window)
{
    // Null, this window itself and windows already listed are ignored, so each owned window is
    // listed once.
    if (window && window != this && std::find(m_aOwned.begin(), m_aOwned.end(), window) == m_aOwned.end())
        m_aOwned.push_back(window);
}

void WYNWnd::RemoveOwnedWindow(WYNWnd* window) { Erase(m_aOwned, window); }

// Windows this one merely owns outlive it; they must not reach back into it.
void WYNWnd::ForgetDeletedRelative()
{
    if (!pWYNApplication)
        return;
    WYNApplication* app = pWYNApplication;
    for (WYNWnd* window : app->m_aWindows) {
        // Owned, non-child windows outlive this one: they leave the top level's owned list and
        // lose their parent pointer, while children are left as they are.
        if (window->m_pParent == this && !window->m_bIsChild) {
            if (WYNWnd* top = GetTopLevel())
                Erase(top->m_aOwned, window);
            window->m_pParent = nullptr;
        }
        if (window->m_pModalOwner == this)
            window->m_pModalOwner = nullptr;
        if (window->m_pTopLevel == this)
            window->m_pTopLevel = nullptr;
        // Every window also drops this one from its own owned list.
        Erase(window->m_aOwned, this);
    }
    if (app->m_pActiveWnd == this)
        app->m_pActiveWnd = nullptr;
    if (app->m_pFocusWnd == this)
        app->m_pFocusWnd = nullptr;
    if (app->m_pCaptureWnd == this)
        app->m_pCaptureWnd = nullptr;
    if (app->m_pOpenPopup == this)
        app->m_pOpenPopup = nullptr;
}

WYNWnd* WYNWnd::GetTopLevel()
{
    // A non-child is its own top level; a child's top level is found once by walking up past the
    // child windows and then cached, and a child with no non-child ancestor answers itself.
    if (!m_bIsChild)
        return this;
    if (!m_pTopLevel) {
        WYNWnd* window = m_pParent;
        while (window && window->m_bIsChild)
            window = window->m_pParent;
        m_pTopLevel = window;
    }
    return m_pTopLevel ? m_pTopLevel : this;
}

int WYNWnd::Create(WYNWnd* parent, const char* title, int style, const WYNRect& rect)
{
    int created = DoCreate(parent, title, style, rect);
    // SetupWindow runs only after a successful creation.
    if (created)
        SetupWindow();
    return created;
}

int WYNWnd::DoCreate(WYNWnd* parent, const char*, int style, const WYNRect& rect)
{
    if (parent)
        m_pParent = parent;
    // kStyleChild without any parent makes a top-level window.
    bool child = (style & kStyleChild) && m_pParent;
    m_rectWindow = rect;
    if (child)
        m_rectWindow.Offset(m_pParent->m_rectWindow.left, m_pParent->m_rectWindow.top);
    // The Carbon Rect is ordered top, left, bottom, right with 16-bit fields, so coordinates must
    // fit in SInt16.
    Rect bounds{SInt16(m_rectWindow.top), SInt16(m_rectWindow.left), SInt16(m_rectWindow.bottom),
                SInt16(m_rectWindow.right)};
    WindowAttributes attributes =
        child || (style & kStyleNoShadow) ? kWindowNoShadowAttribute | kWindowNoActivatesAttribute : 0;
    if (CreateNewWindow(kSheetWindowClass, attributes, &bounds, &m_hWnd) != noErr) {
        m_hWnd = nullptr;
        return 0;
    }
    // Linked only once the window exists, so a failed creation leaves no window behind in
    // its parent's lists.
    if (child) {
        m_bIsChild = 1;
        m_pTopLevel = nullptr;
        m_pParent->RegisterChild(this);
    } else if (m_pParent) {
        m_pParent->GetTopLevel()->m_aOwned.push_back(this);
    }
    WYNApplication* app = pWYNApplication;
    // A window created while a modal state is active records the modal window as its modal owner
    // and joins that window's owned list.
    WYNWnd* modal = app && app->m_nModalState ? app->m_pModalWnd : nullptr;
    m_pModalOwner = modal;
    if (modal && modal != this)
        modal->m_aOwned.push_back(this);
    if (style & kStyleGrouped)
        SetWindowGroup(m_hWnd, GetWindowGroupOfClass(modal ? kMovableModalWindowClass : kFloatingWindowClass));
    InstallEventsHandlers();
    Activate(true);
    if (style & kStyleVisible)
        ShowWindow(5);
    // The first size notification comes last, with the window's width and height.
    OnWYNSize(0, m_rectWindow.Width(), m_rectWindow.Height());
    return 1;
}

void WYNWnd::InstallEventsHandlers()
{
    if (!m_hWnd)
        return;
    EventTargetRef target = GetWindowEventTarget(m_hWnd);
    // An earlier handler is removed first, so a second call does not install the handler twice.
    if (m_hHandler)
        RemoveEventHandler(m_hHandler);
    InstallEventHandler(target, NewEventHandlerUPP(WindowMessage), UInt32(std::size(kWindowEvents)), kWindowEvents,
                        this, &m_hHandler);
    InstallStandardEventHandler(target);
}

void WYNWnd::RegisterChild(WYNWnd* child) { m_aChildren.push_back(child); }

void WYNWnd::UnregisterChild(WYNWnd* child)
{
    auto it = std::find(m_aChildren.begin(), m_aChildren.end(), child);
    if (it != m_aChildren.end())
        m_aChildren.erase(it);
}

void WYNWnd::RemoveTimers()
{
    if (!pWYNApplication)
        return;
    auto& timers = pWYNApplication->m_aTimers;
    // Walks using the iterator erase returns, so every timer of this window is removed in one
    // pass.
    for (auto it = timers.begin(); it != timers.end();) {
        if ((*it)->window == this) {
            RemoveEventLoopTimer((*it)->timer);
            delete *it;
            it = timers.erase(it);
        } else {
            ++it;
        }
    }
}

void WYNWnd::DestroyWindow()
{
    WYNApplication* app = pWYNApplication;
    RemoveTimers();
    if (app)
        Erase(app->m_aWindows, this);
    // The flag tells each child, in its own DestroyWindow, to stay listed in m_aChildren.
    m_bDestroyingChildren = 1;
    for (WYNWnd* child : std::vector<WYNWnd*>(m_aChildren))
        child->DestroyWindow();
    m_bDestroyingChildren = 0;
    if (m_pParent) {
        // A parent destroying its children keeps them listed, so that deleting it deletes
        // them; a child destroyed on its own leaves the parent.
        if (m_bIsChild && !m_pParent->m_bDestroyingChildren)
            m_pParent->UnregisterChild(this);
        else
            Erase(m_pParent->GetTopLevel()->m_aOwned, this);
    }
    // The modal window's owned list also loses this window if it was created under a modal.
    if (m_pModalOwner && app && app->m_pModalWnd)
        Erase(app->m_pModalWnd->m_aOwned, this);

    // The top level and its owner are read before the handle goes, to hand the capture and focus
    // back and to choose what to activate next.
    WYNWnd* top = GetTopLevel();
    WYNWnd* parentOfTop = top->m_pParent;
    HandCaptureAndFocusBack(parentOfTop);

    RemoveDragHandlers();
    if (m_hWnd) {
        m_hHandler = nullptr;  // goes with the window's event target
        DisposeWindow(m_hWnd);
        m_hWnd = nullptr;
    }
    if (app && app->m_pActiveWnd == this)
        app->m_pActiveWnd = nullptr;
    // The owner's top level is activated unless it has no window or is this one; otherwise the
    // frame is highlighted.
    if (parentOfTop && parentOfTop->GetTopLevel()->m_hWnd && parentOfTop->GetTopLevel() != this)
        parentOfTop->GetTopLevel()->Activate(true);
    else if (app && app->m_pFrameWnd && app->m_pFrameWnd->m_hWnd)
        HiliteWindow(app->m_pFrameWnd->m_hWnd, true);
    OnWYNDestroyWindow();
}

// The capture and the focus go to the owner of the top-level window when that is an
// ordinary window; given back to the frame they are simply dropped.
void WYNWnd::HandCaptureAndFocusBack(WYNWnd* parentOfTop)
{
    WYNApplication* app = pWYNApplication;
    if (!app)
        return;
    WYNFrameWnd* frame = app->m_pFrameWnd;
    // The capture and focus are also dropped when the owner has no window handle or is the frame's
    // child.
    bool toParent = parentOfTop && parentOfTop->m_hWnd && frame && parentOfTop != frame &&
                    parentOfTop != frame->GetChild();
    if (app->m_pCaptureWnd == this) {
        if (toParent)
            parentOfTop->SetCapture();
        else
            ReleaseCapture();
    }
    if (app->m_pFocusWnd == this)
        SetFocus(toParent ? parentOfTop : nullptr);
}

void WYNWnd::TerminateWindow() { DestroyWindow(); }

int WYNWnd::OnWYNDestroyWindow()
{
    if (pWYNApplication)
        pWYNApplication->FlushWindowMessages(this, -1, -1);
    // The window leaves QIXWinList here, at the end of DestroyWindow.
    QIXWinList::Get().Remove(this);
    return 1;
}

bool WYNWnd::PostDelayedNotification(int message, int id, void* param)
{
    // False when there is no application.
    return pWYNApplication && pWYNApplication->PostDelayedNotification(this, message, id, param);
}

bool WYNWnd::SetTimer(int id, int milliseconds)
{
    if (!pWYNApplication)
        return false;
    // Setting an id again replaces its timer.
    KillTimer(id);
    // Ids are offset by kWindowTimerBase in the shared timer list; KillTimer and RemoveTimers
    // match entries through the window pointer, and KillTimer also through the offset id.
    auto* entry = new WYNApplication::sMacTimer{this, id + kWindowTimerBase, nullptr};
    // Converts to event-loop seconds: 250 ms gives an interval of 0.25.
    EventTimerInterval period = milliseconds * kEventDurationMillisecond;
    // The same interval serves as the first delay and the repeat, so the timer fires every period
    // until it is killed.
    if (InstallEventLoopTimer(GetCurrentEventLoop(), period, period, NewEventLoopTimerUPP(WindowTimerProc), entry,
                              &entry->timer) != noErr) {
        // On failure the entry is freed and never listed.
        delete entry;
        return false;
    }
    pWYNApplication->m_aTimers.push_back(entry);
    return true;
}

bool WYNWnd::KillTimer(int id)
{
    if (!pWYNApplication)
        return false;
    auto& timers = pWYNApplication->m_aTimers;
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        if ((*it)->window == this && (*it)->id == id + kWindowTimerBase) {
            OSStatus removed = RemoveEventLoopTimer((*it)->timer);
            delete *it;
            // Returns right after erasing, so the invalid iterator is never used again; the result
            // is true only when the event loop removed the timer.
            timers.erase(it);
            return removed == noErr;
        }
    }
    return false;
}

// By default a window has no inline input area, and the out parameters are left unchanged.
bool WYNWnd::GetInlineInputArea(WYNRect*, int*) { return false; }
