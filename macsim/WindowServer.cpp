/*
 * Keeps every window in one vector that is ordered front to back and sorted by level, and answers
 * geometry and hit queries from that order. Add, ToFront and Behind each remove the window and
 * reinsert it at a place found from the levels, so the sort holds after every change. Queries walk
 * the vector from the front, so the first match is always the frontmost one. The caller must hold
 * Mutex() for every call.
 */
#include "WindowServer.h"

#include <algorithm>

namespace macsim {
namespace {

bool HasTitleBar(WindowRef window)
{
    if (window->attributes & kWindowNoTitleBarAttribute)
        return false;
    // Only these five classes get a title bar, and only when kWindowNoTitleBarAttribute is clear.
    switch (window->windowClass) {
    case kDocumentWindowClass:
    case kMovableModalWindowClass:
    case kMovableAlertWindowClass:
        return true;
    case kFloatingWindowClass:
    case kUtilityWindowClass:
        return true;
    default:
        return false;
    }
}

// The right and bottom edges are excluded: with left 0 and right 10, h 9 is held and h 10 is not.
bool Holds(const Rect& r, Point p) { return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom; }

}  // namespace

WindowServer& WindowServer::Get()
{
    static WindowServer server;
    return server;
}

bool WindowServer::IsLive(WindowRef window) const
{
    return window && std::find(order_.begin(), order_.end(), window) != order_.end();
}

void WindowServer::Add(WindowRef window)
{
    order_.push_back(window);
    ToFront(window);
}

void WindowServer::Remove(WindowRef window) { order_.erase(std::remove(order_.begin(), order_.end(), window), order_.end()); }

void WindowServer::ToFront(WindowRef window)
{
    Remove(window);
    SInt32 level = Level(window);
    // The window goes before the first window of its own or a lower level, so it heads its level.
    // With levels [8, 3, 3, 0], a level-3 window goes in at index 1.
    auto at = std::find_if(order_.begin(), order_.end(), [&](WindowRef w) { return Level(w) <= level; });
    order_.insert(at, window);
}

void WindowServer::Behind(WindowRef window, WindowRef other)
{
    if (other) {
        // Behind itself, a window gone or one of another level: there is no such place.
        if (other == window || !IsLive(other) || Level(other) != Level(window))
            return;
        Remove(window);
        // The + 1 puts the window directly behind other.
        order_.insert(std::find(order_.begin(), order_.end(), other) + 1, window);
        return;
    }
    // Behind nothing: the back of its level.
    Remove(window);
    SInt32 level = Level(window);
    // The strict < skips past every window of the same level, so this one lands last in its level.
    auto at = std::find_if(order_.begin(), order_.end(), [&](WindowRef w) { return Level(w) < level; });
    order_.insert(at, window);
}

SInt32 WindowServer::Level(WindowRef window) const
{
    SInt32 level = 0;
    // For a null group, GetWindowGroupLevel leaves level untouched, so the level is 0.
    GetWindowGroupLevel(window->group, &level);
    return level;
}

SInt16 WindowServer::TitleBarHeight(WindowRef window) const
{
    if (!HasTitleBar(window))
        return 0;
    bool small = window->windowClass == kFloatingWindowClass || window->windowClass == kUtilityWindowClass;
    return small ? 16 : 22;
}

Rect WindowServer::Structure(WindowRef window) const
{
    Rect r = window->content;
    // A document window with content top 100 gets a structure top of 78 (22 above).
    r.top = SInt16(r.top - TitleBarHeight(window));
    if (window->collapsed)
        r.bottom = window->content.top;
    return r;
}

WindowRef WindowServer::WindowAt(Point where, bool forClicks) const
{
    for (WindowRef window : order_) {
        if (!Shown(window) || (forClicks && (window->attributes & kWindowIgnoreClicksAttribute)))
            continue;
        if (Holds(Structure(window), where))
            return window;
    }
    return nullptr;
}

WindowRef WindowServer::KeyWindow() const
{
    for (WindowRef window : order_)
        if (Shown(window) && !window->collapsed && !(window->attributes & kWindowNoActivatesAttribute))
            return window;
    return nullptr;
}

WindowRef WindowServer::NextNeedingUpdate() const
{
    for (WindowRef window : order_)
        if (Shown(window) && !window->collapsed && !(window->attributes & kWindowNoUpdatesAttribute) &&
            !EmptyRgn(window->update))
            return window;
    return nullptr;
}

void WindowServer::Reset()
{
    // DisposeWindow removes each window from order_, so the loop walks a copy.
    std::vector<WindowRef> all = order_;
    for (WindowRef window : all)
        DisposeWindow(window);
}

}  // namespace macsim
