// The state of the mouse and keyboard as the user left it, and the posting of input
// events. The test API, the script and the X11 display all come through here: each call
// changes the state first, then posts the event, from any thread.
#pragma once

#include "CarbonEvents.h"

// Modifier keys held (cmdKey, shiftKey, optionKey, controlKey) as of the last input event
// the application took from the queue, so that a handler sees the keys held with its
// event even when later input is already queued.
UInt32 GetCurrentKeyModifiers();
UInt32 GetCurrentEventKeyModifiers();
// The double-click interval in ticks (1/60 s).
UInt32 GetDblTime();
// Whether the mouse button is down and no release waits in the queue, so that a tracking
// loop ends at the release the user already made.
Boolean Button();
Boolean StillDown();
// The latest mouse position in global coordinates.
void GetGlobalMouse(Point* where);
// The mouse position in the current port's coordinates.
void GetMouse(Point* where);

namespace macsim {

class InputEvents {
public:
    // Mouse events at a global point. A press remembers its button until the release; a
    // move with a button down is posted as a drag. clickCount counts quick presses at one
    // place (1 for a single click).
    static void MouseDown(Point where, EventMouseButton button, UInt32 modifiers, UInt32 clickCount = 1);
    static void MouseUp(Point where, EventMouseButton button, UInt32 modifiers);
    static void MouseMove(Point where, UInt32 modifiers);
    static void Wheel(Point where, SInt32 delta, UInt32 modifiers);
    // Raw keys: kind is kEventRawKeyDown, kEventRawKeyRepeat or kEventRawKeyUp.
    static void Key(EventKind kind, UInt32 keyCode, UInt8 charCode, UInt32 modifiers, char16_t unicode = 0);
    // A change of the modifier keys held, posted as kEventRawKeyModifiersChanged.
    static void Modifiers(UInt32 modifiers);
    // The modifier keys held as injected so far, which the application may not have read yet.
    static UInt32 InjectedModifiers();

    // The event loop hands an event to the application.
    static void Received(EventRef event);
    // Moves the mouse without an event, as warping the cursor does.
    static void Warp(Point where);
    static void SetDoubleClickTicks(UInt32 ticks);
    // Nothing pressed, the mouse at (0, 0) (between tests).
    static void Reset();
};

}  // namespace macsim
