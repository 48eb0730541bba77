// The inside of the window server: the window records, their z-order and the queries the
// event loop, the router and the display make of them. Every record is read and written
// under Mutex(); the display composes from another thread under it.
#pragma once

#include "Windows.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

struct OpaqueWindowPtr {
    WindowClass windowClass = kDocumentWindowClass;
    WindowAttributes attributes = 0;
    WindowGroupRef group = nullptr;
    Rect content{};  // global
    CGrafPtr port = nullptr;
    EventTargetRef target = nullptr;
    RgnHandle update = nullptr;  // port coordinates
    bool visible = false;
    bool collapsed = false;
    bool hilited = false;
    bool floatingHidden = false;  // hidden by HideFloatingWindows, not by the application
    bool everShown = false;
    std::string title;
    void* refCon = nullptr;
    std::map<std::pair<OSType, OSType>, std::string> properties;  // by creator and tag
    GrafPtr portBeforeUpdate = nullptr;
};

namespace macsim {

class WindowServer {
public:
    static WindowServer& Get();
    std::recursive_mutex& Mutex() { return mutex_; }

    // Everything below expects Mutex() to be held.
    bool IsLive(WindowRef window) const;
    void Add(WindowRef window);
    void Remove(WindowRef window);
    // Front of the window's level; behind another window of the same level (null: the back
    // of the level). Behind itself, a disposed window or one of another level: unchanged.
    void ToFront(WindowRef window);
    void Behind(WindowRef window, WindowRef other);
    // Front to back: levels high to low, each level in its own order.
    const std::vector<WindowRef>& Order() const { return order_; }
    SInt32 Level(WindowRef window) const;
    bool Shown(WindowRef window) const { return window->visible && !window->floatingHidden; }
    SInt16 TitleBarHeight(WindowRef window) const;
    Rect Structure(WindowRef window) const;
    // The front shown window whose structure holds the point; with forClicks, windows that
    // ignore clicks are looked through.
    WindowRef WindowAt(Point where, bool forClicks) const;
    // The front shown window that can be active: where keys go.
    WindowRef KeyWindow() const;
    // The first shown window, front to back, whose update region is not empty.
    WindowRef NextNeedingUpdate() const;

    // Disposes of every window (between tests).
    void Reset();

private:
    std::recursive_mutex mutex_;
    std::vector<WindowRef> order_;
};

}  // namespace macsim
