/*
 * Picks the target for each dispatched event and sends it there. Mouse events are tracked through
 * the press: the press records the window it hit, drags and the release go to that window while
 * the window server still reports it live, and the release clears the record. Each mouse event
 * sent to a window first gets the window and a content-relative location added. After a raw key
 * down or repeat is sent, a separate text input event carrying the typed character goes to the
 * application target, and an Apple event nobody handled is passed to ProcessAppleEventOf.
 */
#include "EventRouting.h"

#include "AppleEvents.h"
#include "Menus.h"
#include "WindowServer.h"

namespace macsim {
namespace {

// The window that took the last press (null: the desktop): drags and the release go to it
// wherever the mouse is, as long as it lives. Main-thread state, like dispatching itself.
WindowRef pressWindow = nullptr;
bool pressed = false;

template <class T>
T Param(EventRef event, EventParamName name, EventParamType type, T fallback)
{
    // value starts at the fallback, so the caller gets the fallback whenever GetEventParameter
    // does not fill the buffer.
    T value = fallback;
    GetEventParameter(event, name, type, nullptr, sizeof value, nullptr, &value);
    return value;
}

WindowRef MouseWindow(EventRef event, Point where)
{
    WindowServer& server = WindowServer::Get();
    std::lock_guard<std::recursive_mutex> lock(server.Mutex());
    switch (GetEventKind(event)) {
    case kEventMouseDown:
        pressed = true;
        pressWindow = server.WindowAt(where, true);
        return pressWindow;
    case kEventMouseUp: {
        // A release with no press recorded goes to the window under the pointer. After a press it
        // goes to the press window, or to the application (null) if that window is no longer live.
        WindowRef window = !pressed ? server.WindowAt(where, true) : server.IsLive(pressWindow) ? pressWindow : nullptr;
        pressed = false;
        pressWindow = nullptr;
        return window;
    }
    case kEventMouseDragged:
        return pressed && server.IsLive(pressWindow) ? pressWindow : nullptr;
    default:
        return server.WindowAt(where, true);
    }
}

WindowRef LiveWindowParam(EventRef event)
{
    WindowRef window = Param<WindowRef>(event, kEventParamDirectObject, typeWindowRef, nullptr);
    std::lock_guard<std::recursive_mutex> lock(WindowServer::Get().Mutex());
    return WindowServer::Get().IsLive(window) ? window : nullptr;
}

// Adds the window the event goes to and the mouse position in its content.
void AddWindowParams(EventRef event, WindowRef window, Point where)
{
    Rect content;
    GetWindowBounds(window, kWindowContentRgn, &content);
    // Point is v before h, so the local point is where minus the content's top-left; for example,
    // a click at (v 120, h 200) in content starting at (100, 150) becomes (20, 50).
    Point local{SInt16(where.v - content.top), SInt16(where.h - content.left)};
    SetEventParameter(event, kEventParamWindowRef, typeWindowRef, sizeof window, &window);
    SetEventParameter(event, kEventParamWindowMouseLocation, typeQDPoint, sizeof local, &local);
}

// The text a key typed goes to the application as text input, after the key itself.
void SendTypedText(EventRef keyEvent)
{
    UniChar text = Param<UniChar>(keyEvent, kEventParamKeyUnicodes, typeUnicodeText, 0);
    // A key with no Unicode character, or whose parameter is missing and left at 0, sends no text
    // event.
    if (!text)
        return;
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassTextInput, kEventTextInputUnicodeForKeyEvent, GetEventTime(keyEvent), 0,
                &event);
    SetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, sizeof text, &text);
    SetEventParameter(event, kEventParamTextInputSendKeyboardEvent, typeEventRef, sizeof keyEvent, &keyEvent);
    SendEventToEventTarget(event, GetApplicationEventTarget());
    ReleaseEvent(event);
}

}  // namespace

OSStatus RouteEvent(EventRef event)
{
    EventTargetRef target = GetApplicationEventTarget();
    switch (GetEventClass(event)) {
    case kEventClassMouse: {
        Point where = Param<Point>(event, kEventParamMouseLocation, typeQDPoint, Point{0, 0});
        if (WindowRef window = MouseWindow(event, where)) {
            AddWindowParams(event, window, where);
            target = GetWindowEventTarget(window);
        }
        break;
    }
    case kEventClassKeyboard: {
        WindowServer& server = WindowServer::Get();
        std::lock_guard<std::recursive_mutex> lock(server.Mutex());
        if (WindowRef window = server.KeyWindow())
            target = window->target;
        break;
    }
    case kEventClassWindow:
        if (WindowRef window = LiveWindowParam(event))
            target = GetWindowEventTarget(window);
        break;
    case kEventClassMenu: {
        MenuRef menu = Param<MenuRef>(event, kEventParamDirectObject, typeMenuRef, nullptr);
        if (EventTargetRef menuTarget = GetMenuEventTarget(menu))
            target = menuTarget;
        break;
    }
    default:
        break;
    }
    OSStatus result = SendEventToEventTarget(event, target);
    EventKind kind = GetEventKind(event);
    if (GetEventClass(event) == kEventClassKeyboard && (kind == kEventRawKeyDown || kind == kEventRawKeyRepeat))
        SendTypedText(event);
    // Only an Apple event that no handler took goes to Apple Event processing, whose result then
    // replaces eventNotHandledErr.
    if (result == eventNotHandledErr && GetEventClass(event) == kEventClassAppleEvent)
        return ProcessAppleEventOf(event);
    return result;
}

void ResetRouting()
{
    pressWindow = nullptr;
    pressed = false;
}

}  // namespace macsim
