/*
 * Keeps one shared record of the mouse position, button, modifier keys and double-click interval
 * under a single mutex, and turns injected input into Carbon events on the main queue. Each
 * injecting call updates the record under the lock, releases the lock, and only then builds and
 * posts its event. Two modifier sets are kept: the injected one, which changes as input arrives,
 * and the one from the last event handed to the application through Received, which
 * GetCurrentKeyModifiers reports. Button and the mouse queries read the record, and Button also
 * checks the main queue.
 */
#include "InputEvents.h"

#include "EventLoop.h"
#include "EventQueue.h"
#include "KeyMap.h"
#include "QuickDraw.h"

#include <mutex>

namespace macsim {
namespace {

struct InputState {
    std::mutex mutex;
    Point mouse{0, 0};
    bool button = false;
    EventMouseButton pressed = kEventMouseButtonPrimary;
    UInt32 modifiers = 0;  // as injected
    // Written only by Received, so it can lag behind modifiers while input waits in the queue.
    UInt32 seenModifiers = 0;  // as of the last input event received
    // 30 ticks at 60 per second is half a second.
    UInt32 doubleClickTicks = 30;
};

InputState& State()
{
    static InputState state;
    return state;
}

void PostAndRelease(EventRef event)
{
    // Releases this call's reference from CreateEvent right after posting.
    PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
    ReleaseEvent(event);
}

EventRef MouseEvent(EventKind kind, Point where, UInt32 modifiers)
{
    EventRef event = nullptr;
    // Every mouse event carries the location and the modifiers; callers add the button, click
    // count or wheel data.
    CreateEvent(nullptr, kEventClassMouse, kind, 0, 0, &event);
    SetEventParameter(event, kEventParamMouseLocation, typeQDPoint, sizeof where, &where);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    return event;
}

}  // namespace

void InputEvents::MouseDown(Point where, EventMouseButton button, UInt32 modifiers, UInt32 clickCount)
{
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        State().mouse = where;
        State().button = true;
        // Remembered so that later moves post as drags with this button.
        State().pressed = button;
        State().modifiers = modifiers;
    }
    EventRef event = MouseEvent(kEventMouseDown, where, modifiers);
    SetEventParameter(event, kEventParamMouseButton, typeMouseButton, sizeof button, &button);
    SetEventParameter(event, kEventParamClickCount, typeUInt32, sizeof clickCount, &clickCount);
    PostAndRelease(event);
}

void InputEvents::MouseUp(Point where, EventMouseButton button, UInt32 modifiers)
{
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        State().mouse = where;
        State().button = false;
        State().modifiers = modifiers;
    }
    EventRef event = MouseEvent(kEventMouseUp, where, modifiers);
    SetEventParameter(event, kEventParamMouseButton, typeMouseButton, sizeof button, &button);
    // A release always reports one click, whatever clickCount its press had.
    UInt32 clicks = 1;
    SetEventParameter(event, kEventParamClickCount, typeUInt32, sizeof clicks, &clicks);
    PostAndRelease(event);
}

void InputEvents::MouseMove(Point where, UInt32 modifiers)
{
    bool dragging;
    EventMouseButton button;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        State().mouse = where;
        State().modifiers = modifiers;
        // Reads the button state and the pressed button under the same lock, so the drag decision
        // and the button agree.
        dragging = State().button;
        button = State().pressed;
    }
    EventRef event = MouseEvent(dragging ? kEventMouseDragged : kEventMouseMoved, where, modifiers);
    if (dragging)
        SetEventParameter(event, kEventParamMouseButton, typeMouseButton, sizeof button, &button);
    PostAndRelease(event);
}

void InputEvents::Wheel(Point where, SInt32 delta, UInt32 modifiers)
{
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        State().mouse = where;
        State().modifiers = modifiers;
    }
    EventRef event = MouseEvent(kEventMouseWheelMoved, where, modifiers);
    // Only the vertical axis is ever reported.
    EventMouseWheelAxis axis = kEventMouseWheelAxisY;
    SetEventParameter(event, kEventParamMouseWheelAxis, typeMouseWheelAxis, sizeof axis, &axis);
    SetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, sizeof delta, &delta);
    PostAndRelease(event);
}

void InputEvents::Key(EventKind kind, UInt32 keyCode, UInt8 charCode, UInt32 modifiers, char16_t unicode)
{
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        State().modifiers = modifiers;
    }
    // The keyboard map answers polls (GetKeys) as the key goes down and up.
    macsim::SetKeyDown(keyCode, kind != kEventRawKeyUp);
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassKeyboard, kind, 0, 0, &event);
    SetEventParameter(event, kEventParamKeyCode, typeUInt32, sizeof keyCode, &keyCode);
    SetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, sizeof charCode, &charCode);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    // With no Unicode given, the Mac character code stands in, so a key with charCode 'a' and
    // unicode 0 carries u'a'.
    UniChar text = unicode ? unicode : char16_t(charCode);
    SetEventParameter(event, kEventParamKeyUnicodes, typeUnicodeText, sizeof text, &text);
    PostAndRelease(event);
}

void InputEvents::Modifiers(UInt32 modifiers)
{
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        // An unchanged set posts nothing, so repeated calls with the same keys give only one
        // event.
        if (State().modifiers == modifiers)
            return;
        State().modifiers = modifiers;
    }
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyModifiersChanged, 0, 0, &event);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    PostAndRelease(event);
}

UInt32 InputEvents::InjectedModifiers()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().modifiers;
}

void InputEvents::Received(EventRef event)
{
    EventClass cls = GetEventClass(event);
    // Only mouse and keyboard events update the seen modifiers. Other events, and events without a
    // modifiers parameter, leave them as they were.
    if (cls != kEventClassMouse && cls != kEventClassKeyboard)
        return;
    UInt32 modifiers;
    if (GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr,
                          &modifiers) != noErr)
        return;
    std::lock_guard<std::mutex> lock(State().mutex);
    State().seenModifiers = modifiers;
}

void InputEvents::Warp(Point where)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().mouse = where;
}

void InputEvents::SetDoubleClickTicks(UInt32 ticks)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().doubleClickTicks = ticks;
}

void InputEvents::Reset()
{
    // Clears the keyboard map before taking the lock. The remembered pressed button is left as it
    // was.
    macsim::ReleaseAllKeys();
    std::lock_guard<std::mutex> lock(State().mutex);
    State().mouse = Point{0, 0};
    State().button = false;
    State().modifiers = 0;
    State().seenModifiers = 0;
    State().doubleClickTicks = 30;
}

}  // namespace macsim

UInt32 GetCurrentKeyModifiers()
{
    std::lock_guard<std::mutex> lock(macsim::State().mutex);
    // Reports what the application has received, not what was injected.
    return macsim::State().seenModifiers;
}

UInt32 GetCurrentEventKeyModifiers() { return GetCurrentKeyModifiers(); }

UInt32 GetDblTime()
{
    std::lock_guard<std::mutex> lock(macsim::State().mutex);
    return macsim::State().doubleClickTicks;
}

Boolean Button()
{
    {
        std::lock_guard<std::mutex> lock(macsim::State().mutex);
        // If the record says the button is up, the answer is false without looking at the queue.
        if (!macsim::State().button)
            return false;
    }
    const EventTypeSpec up = {kEventClassMouse, kEventMouseUp};
    // A mouse-up still waiting in the main queue means the user has already released the button,
    // so the answer is false even though the record says down.
    return macsim::EventQueue::Main().First(1, &up, false) == nullptr;
}

Boolean StillDown() { return Button(); }

void GetGlobalMouse(Point* where)
{
    if (!where)
        return;
    std::lock_guard<std::mutex> lock(macsim::State().mutex);
    *where = macsim::State().mouse;
}

void GetMouse(Point* where)
{
    GetGlobalMouse(where);
    // Converts to the current port's coordinates only when a point was given.
    if (where)
        GlobalToLocal(where);
}
