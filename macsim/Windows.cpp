/*
 * Implements the window calls on records that WindowServer owns and orders. Each call takes the
 * server's recursive lock, checks IsLive and then reads or changes the record. A change that moves
 * pixels on screen marks the display dirty around the change. Ports are resized through
 * UpdateGWorld, and the update region is kept in port coordinates. Window events go out only after
 * the lock is released, carrying values copied while it was held.
 */
#include "Windows.h"

#include "Display.h"
#include "EventTarget.h"
#include "InputEvents.h"
#include "MacText.h"
#include "Menus.h"
#include "WindowServer.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>

// Holds the level that Level() and ClassLevel order windows by.
struct OpaqueWindowGroupRef {
    SInt32 level;
};

namespace macsim {
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

WindowServer& Server() { return WindowServer::Get(); }

// Returns -1 for an unknown class, and CreateNewWindow and GetWindowGroupOfClass refuse any such
// class.
SInt32 ClassLevel(WindowClass windowClass)
{
    switch (windowClass) {
    case kDocumentWindowClass:
    case kSheetWindowClass:
    case kPlainWindowClass:
    case kAltPlainWindowClass:
        return kDocumentWindowLevel;
    case kFloatingWindowClass:
    case kUtilityWindowClass:
    case kToolbarWindowClass:
        return kFloatingWindowLevel;
    case kAlertWindowClass:
    case kMovableAlertWindowClass:
    case kModalWindowClass:
    case kMovableModalWindowClass:
    case kSheetAlertWindowClass:
        return kModalWindowLevel;
    case kHelpWindowClass:
    case kOverlayWindowClass:
        return kHelpWindowLevel;
    default:
        return -1;
    }
}

// Group records live for the process; their levels are read under the server's lock.
std::map<WindowClass, OpaqueWindowGroupRef>& Groups()
{
    // std::map never moves its nodes, so the addresses GetWindowGroupOfClass hands out stay valid.
    static std::map<WindowClass, OpaqueWindowGroupRef> groups;
    return groups;
}

Rect PortRect(WindowRef window)
{
    // Content {10, 20, 110, 220} gives {0, 0, 100, 200}.
    return Rect{0, 0, SInt16(window->content.bottom - window->content.top),
                SInt16(window->content.right - window->content.left)};
}

void InvalidateScreen(WindowRef window)
{
    // A hidden window has nothing on screen to dirty. Callers call this both before and after a
    // change, so the old area and the new one are both redrawn.
    if (Server().Shown(window))
        Display::Get().Invalidate(Server().Structure(window));
}

// Sends a window event synchronously, as the system does for notifications.
void SendWindowEvent(WindowRef window, EventKind kind, const Rect* previous = nullptr)
{
    EventTargetRef target;
    Rect current;
    {
        // The target and bounds are copied under the lock and the lock is dropped before sending,
        // so handlers run without the server's lock held. A window disposed before this point
        // sends nothing.
        Lock lock(Server().Mutex());
        if (!Server().IsLive(window))
            return;
        target = window->target;
        current = window->content;
    }
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassWindow, kind, 0, 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
    // The previous and current bounds go in only for bounds-changed events.
    if (previous) {
        SetEventParameter(event, kEventParamPreviousBounds, typeQDRectangle, sizeof *previous, previous);
        SetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, sizeof current, &current);
    }
    SendEventToEventTarget(event, target);
    ReleaseEvent(event);
}

// Moves and sizes the content; answers false when the window is gone or the port cannot
// take the new size.
bool Place(WindowRef window, const Rect& content)
{
    Lock lock(Server().Mutex());
    if (!Server().IsLive(window) || content.right < content.left || content.bottom < content.top)
        return false;
    // Dirties the old screen area before the content changes.
    InvalidateScreen(window);
    Rect local{0, 0, SInt16(content.bottom - content.top), SInt16(content.right - content.left)};
    Rect old = PortRect(window);
    // The port is rebuilt only when the size changes. A pure move keeps its pixels.
    if (!EqualRect(&local, &old)) {
        GWorldPtr port = window->port;
        // On failure the window keeps its old port and bounds.
        if (UpdateGWorld(&port, 32, &local, nullptr, nullptr, 0) & gwFlagErr)
            return false;
        window->port = port;
        SetPortOwner(port, window);
        // What lay outside the old size was never drawn.
        RgnHandle whole = NewRgn();
        RectRgn(whole, &local);
        UnionRgn(window->update, whole, window->update);
        DisposeRgn(whole);
    }
    window->content = content;
    // Point is built as {v, h}, so the port's origin is the content's global top left.
    SetPortGlobalOrigin(window->port, Point{content.top, content.left});
    InvalidateScreen(window);
    return true;
}

void SetFloatingHidden(bool hidden)
{
    Lock lock(Server().Mutex());
    for (WindowRef w : Server().Order())
        if (Server().Level(w) == kFloatingWindowLevel) {
            InvalidateScreen(w);
            w->floatingHidden = hidden;
            InvalidateScreen(w);
        }
}

bool Live(WindowRef window)
{
    Lock lock(Server().Mutex());
    return Server().IsLive(window);
}

}  // namespace
}  // namespace macsim

using macsim::Lock;
using macsim::Server;

OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* contentBounds,
                         WindowRef* outWindow)
{
    // Rejects a null out pointer, no bounds, an unknown class or inverted bounds before anything
    // is allocated.
    if (!outWindow || !contentBounds || macsim::ClassLevel(windowClass) < 0 ||
        contentBounds->right < contentBounds->left || contentBounds->bottom < contentBounds->top)
        return paramErr;
    // Starts the display before the first window exists; Display::Start is also called from
    // CGDisplayBounds.
    macsim::Display::Get().Start();
    WindowRef window = new OpaqueWindowPtr;
    window->windowClass = windowClass;
    window->attributes = attributes;
    window->content = *contentBounds;
    window->group = GetWindowGroupOfClass(windowClass);
    Rect local = macsim::PortRect(window);
    // Only the content gets a port. The title bar has no pixels of its own.
    if (NewGWorld(&window->port, 32, &local, nullptr, nullptr, 0) != noErr) {
        delete window;
        return memFullErr;
    }
    macsim::SetPortOwner(window->port, window);
    macsim::SetPortGlobalOrigin(window->port, Point{contentBounds->top, contentBounds->left});
    window->update = NewRgn();
    window->target = macsim::NewEventTarget(GetApplicationEventTarget());
    Lock lock(Server().Mutex());
    // Add puts the window at the front of its level. It starts hidden because visible defaults to
    // false.
    Server().Add(window);
    *outWindow = window;
    return noErr;
}

void DisposeWindow(WindowRef window)
{
    {
        Lock lock(Server().Mutex());
        // A second dispose of the same pointer finds it gone and does nothing.
        if (!Server().IsLive(window))
            return;
        macsim::InvalidateScreen(window);
        // Once it leaves the order, IsLive fails for it, so other calls made during the steps
        // below treat it as disposed.
        Server().Remove(window);
        DisposeGWorld(window->port);
        DisposeRgn(window->update);
    }
    // Handlers of the window that are running now finish; the rest never run.
    macsim::DisposeEventTarget(window->target);
    // The record is freed only after its target is disposed, outside the lock.
    delete window;
}

Boolean IsValidWindowPtr(WindowRef window) { return macsim::Live(window); }

OSStatus GetWindowClass(WindowRef window, WindowClass* outClass)
{
    Lock lock(Server().Mutex());
    if (!Server().IsLive(window) || !outClass)
        return paramErr;
    *outClass = window->windowClass;
    return noErr;
}

OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes)
{
    Lock lock(Server().Mutex());
    if (!Server().IsLive(window) || !outAttributes)
        return paramErr;
    *outAttributes = window->attributes;
    return noErr;
}

OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setThese, WindowAttributes clearThese)
{
    Lock lock(Server().Mutex());
    if (!Server().IsLive(window))
        return paramErr;
    macsim::InvalidateScreen(window);
    window->attributes = (window->attributes | setThese) & ~clearThese;
    macsim::InvalidateScreen(window);
    return noErr;
}

EventTargetRef GetWindowEventTarget(WindowRef window)
{
    Lock lock(Server().Mutex());
    return Server().IsLive(window) ? window->target : nullptr;
}

void SetWRefCon(WindowRef window, void* data)
{
    Lock lock(Server().Mutex());
    if (Server().IsLive(window))
        window->refCon = data;
}

void* GetWRefCon(WindowRef window)
{
    Lock lock(Server().Mutex());
    return Server().IsLive(window) ? window->refCon : nullptr;
}

OSStatus SetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag, ByteCount size,
                           const void* buffer)
{
    Lock lock(Server().Mutex());
    // A null buffer is allowed only for zero bytes, which stores an empty property. Setting again
    // replaces the bytes.
    if (!Server().IsLive(window) || (size && !buffer))
        return paramErr;
    window->properties[{creator, tag}].assign(static_cast<const char*>(buffer), size);
    return noErr;
}

OSStatus GetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag, ByteCount bufferSize,
                           ByteCount* actualSize, void* buffer)
{
    Lock lock(Server().Mutex());
    if (!Server().IsLive(window))
        return paramErr;
    auto found = window->properties.find({creator, tag});
    if (found == window->properties.end())
        return errWindowPropertyNotFound;
    const std::string& bytes = found->second;
    // actualSize always gets the full stored size, even when the copy is cut to bufferSize, so a
    // caller can size a buffer and ask again.
    if (actualSize)
        *actualSize = ByteCount(bytes.size());
    if (buffer)
        std::memcpy(buffer, bytes.data(), std::min<size_t>(bufferSize, bytes.size()));
    return noErr;
}

WindowGroupRef GetWindowGroupOfClass(WindowClass windowClass)
{
    SInt32 level = macsim::ClassLevel(windowClass);
    if (level < 0)
        return nullptr;
    Lock lock(Server().Mutex());
    auto& groups = macsim::Groups();
    auto it = groups.find(windowClass);
    // The first call for a class makes its group at the class level; later calls return the same
    // group.
    if (it == groups.end())
        it = groups.emplace(windowClass, OpaqueWindowGroupRef{level}).first;
    return &it->second;
}

SInt32 CGWindowLevelForKey(SInt32 key) { return key == kCGMainMenuWindowLevelKey ? kMainMenuWindowLevel : kDocumentWindowLevel; }

OSStatus CreateWindowGroup(WindowGroupAttributes, WindowGroupRef* outGroup)
{
    if (!outGroup)
        return paramErr;
    Lock lock(Server().Mutex());
    // A deque keeps the address of each element across push_back, so every returned group stays
    // valid.
    static std::deque<OpaqueWindowGroupRef> created;  // stable addresses
    created.push_back(OpaqueWindowGroupRef{kDocumentWindowLevel});
    *outGroup = &created.back();
    return noErr;
}

OSStatus SetWindowGroup(WindowRef window, WindowGroupRef group)
{
    Lock lock(Server().Mutex());
    if (!Server().IsLive(window) || !group)
        return paramErr;
    window->group = group;
    // The window moves to the front of its new group's level, which keeps the order sorted.
    Server().ToFront(window);
    macsim::InvalidateScreen(window);
    return noErr;
}

WindowGroupRef GetWindowGroup(WindowRef window)
{
    Lock lock(Server().Mutex());
    return Server().IsLive(window) ? window->group : nullptr;
}

OSStatus GetWindowGroupLevel(WindowGroupRef group, SInt32* outLevel)
{
    if (!group || !outLevel)
        return paramErr;
    Lock lock(Server().Mutex());
    *outLevel = group->level;
    return noErr;
}

OSStatus SetWindowGroupLevel(WindowGroupRef group, SInt32 level)
{
    if (!group)
        return paramErr;
    Lock lock(Server().Mutex());
    // Every window in this group now has a new level, so the order may no longer be sorted until
    // it is rebuilt below.
    group->level = level;
    // Keep the order sorted by level: re-place the group's windows, keeping their order.
    std::vector<WindowRef> members;
    for (WindowRef w : Server().Order())
        if (w->group == group)
            members.push_back(w);
    // Members are collected front to back and each is sent to the front in reverse, so the first
    // member ends frontmost. With members A then B, B goes to the front first and A then lands in
    // front of it.
    for (auto it = members.rbegin(); it != members.rend(); ++it)
        Server().ToFront(*it);
    // The whole coordinate range is dirtied, since windows of other groups may now show where
    // these were.
    macsim::Display::Get().Invalidate(Rect{-32768, -32768, 32767, 32767});
    return noErr;
}

void ShowHide(WindowRef window, Boolean show)
{
    bool firstShow = false;
    {
        Lock lock(Server().Mutex());
        // Showing a shown window or hiding a hidden one sends no event.
        if (!Server().IsLive(window) || bool(window->visible) == bool(show))
            return;
        // Hiding must dirty the screen while the window still counts as shown; showing dirties it
        // only once it counts as shown.
        if (!show)
            macsim::InvalidateScreen(window);
        window->visible = show;
        if (show) {
            firstShow = !window->everShown;
            window->everShown = true;
            Rect local = macsim::PortRect(window);
            // The whole content becomes the update region, replacing whatever it held.
            RectRgn(window->update, &local);
            macsim::InvalidateScreen(window);
        }
    }
    // This is called outside the lock, and only for the first show of this window.
    if (firstShow)
        macsim::Display::Get().WindowShownFirstTime();
    macsim::SendWindowEvent(window, show ? kEventWindowShown : kEventWindowHidden);
}

void ShowWindow(WindowRef window) { ShowHide(window, true); }
void HideWindow(WindowRef window) { ShowHide(window, false); }

Boolean IsWindowVisible(WindowRef window)
{
    Lock lock(Server().Mutex());
    return Server().IsLive(window) && window->visible;
}

OSStatus CollapseWindow(WindowRef window, Boolean collapse)
{
    Lock lock(Server().Mutex());
    if (!Server().IsLive(window))
        return paramErr;
    macsim::InvalidateScreen(window);
    window->collapsed = collapse;
    macsim::InvalidateScreen(window);
    return noErr;
}

OSStatus CollapseAllWindows(Boolean collapse)
{
    std::vector<WindowRef> windows;
    {
        Lock lock(Server().Mutex());
        // Works on a copy. Each CollapseWindow takes the lock again and checks that its window is
        // still live.
        windows = Server().Order();
    }
    for (WindowRef window : windows)
        CollapseWindow(window, collapse);
    return noErr;
}

Boolean IsWindowCollapsed(WindowRef window)
{
    Lock lock(Server().Mutex());
    return Server().IsLive(window) && window->collapsed;
}

void HideFloatingWindows() { macsim::SetFloatingHidden(true); }
void ShowFloatingWindows() { macsim::SetFloatingHidden(false); }

void BringToFront(WindowRef window)
{
    Lock lock(Server().Mutex());
    if (!Server().IsLive(window))
        return;
    Server().ToFront(window);
    macsim::InvalidateScreen(window);
}

void SendBehind(WindowRef window, WindowRef behindWindow)
{
    Lock lock(Server().Mutex());
    if (!Server().IsLive(window))
        return;
    Server().Behind(window, behindWindow);
    macsim::InvalidateScreen(window);
}

void SelectWindow(WindowRef window)
{
    Lock lock(Server().Mutex());
    if (!Server().IsLive(window))
        return;
    Server().ToFront(window);
    for (WindowRef w : Server().Order())
        if (w != window && w->hilited && !(w->attributes & kWindowNoActivatesAttribute))
            HiliteWindow(w, false);
    HiliteWindow(window, true);
    macsim::InvalidateScreen(window);
}

void HiliteWindow(WindowRef window, Boolean hilite)
{
    Lock lock(Server().Mutex());
    if (!Server().IsLive(window) || bool(window->hilited) == bool(hilite))
        return;
    window->hilited = hilite;
    macsim::InvalidateScreen(window);
}

Boolean IsWindowHilited(WindowRef window)
{
    Lock lock(Server().Mutex());
    return Server().IsLive(window) && window->hilited;
}

WindowRef FrontWindow()
{
    Lock lock(Server().Mutex());
    for (WindowRef w : Server().Order())
        if (Server().Shown(w))
            return w;
    return nullptr;
}

WindowRef FrontNonFloatingWindow()
{
    Lock lock(Server().Mutex());
    for (WindowRef w : Server().Order())
        if (Server().Shown(w) && Server().Level(w) == kDocumentWindowLevel)
            return w;
    return nullptr;
}

WindowRef ActiveNonFloatingWindow()
{
    Lock lock(Server().Mutex());
    for (WindowRef w : Server().Order())
        if (Server().Shown(w) && w->hilited && Server().Level(w) != kFloatingWindowLevel)
            return w;
    return nullptr;
}

void DisableScreenUpdates() { macsim::Display::Get().Hold(); }
void EnableScreenUpdates() { macsim::Display::Get().Release(); }

void MoveWindow(WindowRef window, SInt16 h, SInt16 v, Boolean front)
{
    Rect previous;
    {
        Lock lock(Server().Mutex());
        if (!Server().IsLive(window))
            return;
        previous = window->content;
        Rect moved = previous;
        // Offsets by the distance to the new top left. With left 50, top 40, h 100 and v 60, the
        // offset is (50, 20) and the size stays the same.
        OffsetRect(&moved, SInt16(h - previous.left), SInt16(v - previous.top));
        if (!macsim::Place(window, moved))
            return;
        // The lock is recursive, so SelectWindow can take it again here.
        if (front)
            SelectWindow(window);
    }
    // The event goes out after the lock is released, and only when Place succeeded.
    macsim::SendWindowEvent(window, kEventWindowBoundsChanged, &previous);
}

void SizeWindow(WindowRef window, SInt16 width, SInt16 height, Boolean)
{
    Rect previous;
    {
        Lock lock(Server().Mutex());
        if (!Server().IsLive(window) || width < 0 || height < 0)
            return;
        previous = window->content;
        // The top left stays put. Width 200 and height 100 from top 10 and left 20 give {10, 20,
        // 110, 220}.
        Rect sized{previous.top, previous.left, SInt16(previous.top + height), SInt16(previous.left + width)};
        if (!macsim::Place(window, sized))
            return;
    }
    macsim::SendWindowEvent(window, kEventWindowBoundsChanged, &previous);
}

OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, Rect* outBounds)
{
    Lock lock(Server().Mutex());
    if (!Server().IsLive(window) || !outBounds)
        return paramErr;
    switch (region) {
    case kWindowStructureRgn:
        *outBounds = Server().Structure(window);
        return noErr;
    case kWindowContentRgn:
        *outBounds = window->content;
        return noErr;
    case kWindowTitleBarRgn: {
        Rect s = Server().Structure(window);
        *outBounds = Rect{s.top, s.left, window->content.top, s.right};
        return noErr;
    }
    case kWindowUpdateRgn:
        // The update region is kept in port coordinates, so it is shifted by the content's top
        // left to give global coordinates.
        GetRegionBounds(window->update, outBounds);
        OffsetRect(outBounds, window->content.left, window->content.top);
        return noErr;
    default:
        return paramErr;
    }
}

OSStatus SetWindowBounds(WindowRef window, WindowRegionCode region, const Rect* bounds)
{
    if (!bounds || (region != kWindowContentRgn && region != kWindowStructureRgn))
        return paramErr;
    Rect previous, content = *bounds;
    {
        Lock lock(Server().Mutex());
        if (!Server().IsLive(window))
            return paramErr;
        previous = window->content;
        if (region == kWindowStructureRgn)
            content.top = SInt16(content.top + Server().TitleBarHeight(window));
        if (!macsim::Place(window, content))
            return paramErr;
    }
    macsim::SendWindowEvent(window, kEventWindowBoundsChanged, &previous);
    return noErr;
}

Rect* GetWindowPortBounds(WindowRef window, Rect* bounds)
{
    Lock lock(Server().Mutex());
    if (bounds)
        *bounds = Server().IsLive(window) ? macsim::PortRect(window) : Rect{};
    return bounds;
}

void SetWTitle(WindowRef window, ConstStr255Param title)
{
    Lock lock(Server().Mutex());
    if (Server().IsLive(window))
        window->title = macsim::FromPascal(title);
}

void GetWTitle(WindowRef window, Str255 title)
{
    Lock lock(Server().Mutex());
    macsim::ToPascal(Server().IsLive(window) ? window->title : std::string(), title);
}

OSStatus SetWindowTitleWithUnicode(WindowRef window, const UniChar* text, UniCharCount length)
{
    Lock lock(Server().Mutex());
    if (!Server().IsLive(window) || (length && !text))
        return paramErr;
    window->title = macsim::Utf16ToUtf8Lossy(text, length);
    return noErr;
}

OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title)
{
    Lock lock(Server().Mutex());
    if (!Server().IsLive(window) || !title)
        return paramErr;
    window->title = macsim::TextOfCFString(title);
    return noErr;
}

OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* outTitle)
{
    Lock lock(Server().Mutex());
    if (!Server().IsLive(window) || !outTitle)
        return paramErr;
    *outTitle = CFStringCreateWithCString(nullptr, window->title.c_str(), kCFStringEncodingUTF8);
    return noErr;
}

CGrafPtr GetWindowPort(WindowRef window)
{
    Lock lock(Server().Mutex());
    return Server().IsLive(window) ? window->port : nullptr;
}

void SetPortWindowPort(WindowRef window)
{
    // GetWindowPort returns null for a disposed window, so the current port is left alone then.
    if (CGrafPtr port = GetWindowPort(window))
        SetPort(port);
}

WindowRef GetWindowFromPort(CGrafPtr port)
{
    // The port's owner may be a window that has been disposed, so it is checked against the live
    // windows and answers null when gone.
    auto* window = static_cast<WindowRef>(macsim::PortOwner(port));
    return macsim::Live(window) ? window : nullptr;
}

namespace {

// The region form of a call given a rectangle.
OSStatus WithRectRegion(WindowRef window, const Rect* bounds, OSStatus (*call)(WindowRef, RgnHandle))
{
    if (!bounds)
        return paramErr;
    RgnHandle region = NewRgn();
    RectRgn(region, bounds);
    OSStatus status = call(window, region);
    DisposeRgn(region);
    return status;
}

}  // namespace

OSStatus InvalWindowRect(WindowRef window, const Rect* bounds)
{
    return WithRectRegion(window, bounds, InvalWindowRgn);
}

OSStatus InvalWindowRgn(WindowRef window, RgnHandle region)
{
    Lock lock(Server().Mutex());
    if (!Server().IsLive(window) || !region)
        return paramErr;
    // Only the content can need an update.
    RgnHandle clipped = NewRgn();
    Rect local = macsim::PortRect(window);
    RectRgn(clipped, &local);
    // Clips the region to the port rectangle so that nothing outside the content enters the update
    // region.
    SectRgn(clipped, region, clipped);
    UnionRgn(window->update, clipped, window->update);
    DisposeRgn(clipped);
    return noErr;
}

OSStatus ValidWindowRect(WindowRef window, const Rect* bounds)
{
    return WithRectRegion(window, bounds, ValidWindowRgn);
}

OSStatus ValidWindowRgn(WindowRef window, RgnHandle region)
{
    Lock lock(Server().Mutex());
    if (!Server().IsLive(window) || !region)
        return paramErr;
    // DiffRgn removes the validated region; parts outside the update region have no effect.
    DiffRgn(window->update, region, window->update);
    return noErr;
}

OSStatus GetWindowRegion(WindowRef window, WindowRegionCode region, RgnHandle outRegion)
{
    Lock lock(Server().Mutex());
    if (!Server().IsLive(window) || !outRegion)
        return paramErr;
    if (region == kWindowUpdateRgn) {
        CopyRgn(window->update, outRegion);
        OffsetRgn(outRegion, window->content.left, window->content.top);
        return noErr;
    }
    Rect bounds;
    // Other region codes reuse GetWindowBounds under the recursive lock, so an unknown code
    // returns paramErr and leaves outRegion unchanged.
    OSStatus status = GetWindowBounds(window, region, &bounds);
    if (status == noErr)
        RectRgn(outRegion, &bounds);
    return status;
}

void BeginUpdate(WindowRef window)
{
    Lock lock(Server().Mutex());
    if (!Server().IsLive(window))
        return;
    // Saves the current port so EndUpdate can restore it. A non-null value also marks an update as
    // in progress.
    GetPort(&window->portBeforeUpdate);
    SetPort(window->port);
    std::vector<Rect> updated = macsim::RegionRects(window->update);
    macsim::SetPortUpdateClip(window->port, &updated);
    // The update region is emptied as soon as drawing begins, so NextNeedingUpdate no longer picks
    // this window.
    SetEmptyRgn(window->update);
}

void EndUpdate(WindowRef window)
{
    Lock lock(Server().Mutex());
    // Without a BeginUpdate before it, EndUpdate leaves the port alone.
    if (!Server().IsLive(window) || !window->portBeforeUpdate)
        return;
    SetPort(window->portBeforeUpdate);
    window->portBeforeUpdate = nullptr;
    macsim::SetPortUpdateClip(window->port, nullptr);
}

WindowPartCode FindWindow(Point where, WindowRef* outWindow)
{
    if (outWindow)
        *outWindow = nullptr;
    // Rows from 0 up to the menu bar height answer inMenuBar before any window is looked at.
    if (where.v >= 0 && where.v < GetMBarHeight())
        return inMenuBar;
    Lock lock(Server().Mutex());
    // Looks through windows that ignore clicks.
    WindowRef window = Server().WindowAt(where, true);
    if (!window)
        return inDesk;
    if (outWindow)
        *outWindow = window;
    const Rect& c = window->content;
    if (where.v < c.top) {
        // The boxes of the title bar, 12 pixels square from the left edge.
        SInt16 box = SInt16((where.h - c.left - 8) / 20);
        bool inBox = where.h >= c.left + 8 && (where.h - c.left - 8) % 20 < 12 &&
                     where.v >= c.top - Server().TitleBarHeight(window) + 5 && where.v < c.top - 5;
        if (inBox && box == 0 && (window->attributes & kWindowCloseBoxAttribute))
            return inGoAway;
        if (inBox && box == 1 && (window->attributes & kWindowCollapseBoxAttribute))
            return inCollapseBox;
        if (inBox && box == 2 && (window->attributes & kWindowFullZoomAttribute))
            return inZoomIn;
        return inDrag;
    }
    // A 15-pixel square at the content's bottom right corner, only for resizable windows.
    if ((window->attributes & kWindowResizableAttribute) && where.h >= c.right - 15 && where.v >= c.bottom - 15)
        return inGrow;
    return inContent;
}

CGDirectDisplayID CGMainDisplayID() { return 1; }

CGRect CGDisplayBounds(CGDirectDisplayID)
{
    macsim::Display::Get().Start();
    Rect r = (*GetMainDevice())->gdRect;
    // Converts a top, left, bottom, right Rect to an origin and a size: {0, 0, 768, 1024} gives
    // origin (0, 0) and size 1024 by 768.
    return CGRect{{CGFloat(r.left), CGFloat(r.top)}, {CGFloat(r.right - r.left), CGFloat(r.bottom - r.top)}};
}

void CGWarpMouseCursorPosition(CGPoint where)
{
    // The fractional parts are truncated, and Point takes v before h.
    macsim::InputEvents::Warp(Point{SInt16(where.y), SInt16(where.x)});
}
