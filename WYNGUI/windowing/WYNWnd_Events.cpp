// WindowMessage: Carbon window, mouse, tablet and keyboard events turned into the window's
// Win32-style handlers, and the default handlers themselves.
#include "WYNWnd.h"

#include "AppServices.h"
#include "TabletEvents.h"
#include "ConvertReceivedCharToUINT.h"
#include "InputEvents.h"
#include "WYNApplication.h"
#include "WYNFrameWnd.h"

#include <cstdlib>

namespace {

// Shared by every window: keyboard events may nest (a handler that pumps events), and a
// held key repeats whichever window has the focus.
int nKeyboardMessageCallLevel = 0;
// Set to 0 on each key down, key up and modifier change, and raised by one on each repeat, so the
// third repeat of a held key reaches OnWYNKeyDown with 3.
UINT gKeyRepeatCount = 0;
// The modifier mask from the last modifiers-changed event that moved a tracked bit; an XOR with
// the new mask shows which bit changed.
UInt32 gLastModifiers = 0;

// The number of pixels a second click may stray from the first on each axis, measured in global
// coordinates.
constexpr int kDoubleClickSlack = 4;
constexpr UINT kKeyBackspace = 8;

// Scope guard that DispatchKeyboard builds on entry, so the count drops again on every return
// path, the early ones included. A value above 1 means a key is being handled inside another key's
// handling.
struct CallLevel {
    CallLevel() { ++nKeyboardMessageCallLevel; }
    ~CallLevel() { --nKeyboardMessageCallLevel; }
};

// Reads one event parameter into a T. The status of GetEventParameter is ignored, so fallback
// stays when the parameter is missing or of another type.
template <class T>
T Param(EventRef event, EventParamName name, EventParamType type, T fallback)
{
    T value = fallback;
    GetEventParameter(event, name, type, nullptr, sizeof value, nullptr, &value);
    return value;
}

// Shift, command and option become 4, 8 and 0x20 in the handler flags. Control is left out because
// DispatchMouse uses it to turn a click into a right click.
UINT MouseFlags(UInt32 modifiers)
{
    return (modifiers & shiftKey ? 4 : 0) | (modifiers & cmdKey ? 8 : 0) | (modifiers & optionKey ? 0x20 : 0);
}

// Title bar, close, collapse, zoom and grow parts; a frame window leaves a press on any of these
// to the next Carbon handler.
bool IsSystemPart(WindowPartCode part)
{
    return part == inDrag || part == inGoAway || part == inCollapseBox || part == inZoomIn || part == inZoomOut ||
           part == inGrow;
}

struct ModifierKey {
    UInt32 bit;
    UINT key;
};
// Command acts as Control.
const ModifierKey kModifierKeys[] = {{shiftKey, 0x10}, {cmdKey, 0x11}, {optionKey, 0x12}};

// The splitters on the window's edges see a left press, release or move first; the event
// is theirs when one of them used it.
bool SplittersTake(WYNApplication* app, WYNWnd* window, UInt32 kind, UINT flags, const WYNPoint& client)
{
    const std::vector<WYNWndResizer*>& resizers = app->m_Resizers.GetWndResizers(window);
    if (resizers.empty())
        return false;
    std::vector<WYNWndResizer*> used;
    // Iterates over a copy, so a resizer that changes the application's list inside its handler
    // cannot break the loop. Every resizer sees the event, not only the first one that takes it.
    for (WYNWndResizer* resizer : std::vector<WYNWndResizer*>(resizers)) {
        // A handler returns 0 when it used the event. Starting at 1 makes event kinds other than
        // press, release and move count as unused.
        int result = 1;
        if (kind == kEventMouseDown)
            result = resizer->OnLButtonDown(window, flags, client);
        else if (kind == kEventMouseUp)
            result = resizer->OnLButtonUp(window, flags, client);
        else if (kind == kEventMouseMoved || kind == kEventMouseDragged)
            result = resizer->OnMouseMove(window, flags, client);
        if (result == 0)
            used.push_back(resizer);
    }
    if (used.empty())
        return false;
    // Only moves update the cursor for the splitters that took the event, and only a drag shows
    // the ratio, through the first of them.
    if (kind == kEventMouseMoved || kind == kEventMouseDragged) {
        WYNWndResizer::UpdateCursor(used);
        if (kind == kEventMouseDragged)
            used[0]->DisplayRatio(used);
    }
    return true;
}

}  // namespace

// Carbon callback: data is the WYNWnd the handler was installed for. Each event class goes to its
// dispatcher, and any other class is reported unhandled so Carbon carries on.
OSStatus WYNWnd::WindowMessage(EventHandlerCallRef call, EventRef event, void* data)
{
    auto* window = static_cast<WYNWnd*>(data);
    switch (GetEventClass(event)) {
    case kEventClassWindow: return window->DispatchWindowEvent(call, event);
    case kEventClassMouse: return window->DispatchMouse(call, event);
    case kEventClassKeyboard: return window->DispatchKeyboard(event);
    case kEventClassTablet: return window->DispatchTablet(call, event);
    default: return eventNotHandledErr;
    }
}

OSStatus WYNWnd::DispatchWindowEvent(EventHandlerCallRef call, EventRef event)
{
    switch (GetEventKind(event)) {
    // PrepareGetUpdateRect runs before BeginUpdate. Drawing happens between BeginUpdate and
    // EndUpdate, and ValidateRect(nullptr) then marks the whole window as drawn.
    case kEventWindowUpdate:
        if (IsWindowVisible() && m_hWnd) {
            PrepareGetUpdateRect();
            WindowRef carbon = m_hWnd;
            BeginUpdate(carbon);
            UpdateWindow();
            EndUpdate(carbon);
            ValidateRect(nullptr);
        }
        return noErr;
    // Draw-content invalidates the whole client area before the full update, so every part is
    // repainted and not only a damaged region.
    case kEventWindowDrawContent: {
        WYNRect client;
        GetClientRect(&client);
        InvalidateRect(&client);
        FullUpdateWindow();
        return noErr;
    }
    default:
        // Other window events go to a frame's FrameMessage; for any other window they are reported
        // as handled (noErr), so no later handler runs.
        if (IsFrameWnd())
            return static_cast<WYNFrameWnd*>(this)->FrameMessage(call, event, static_cast<WYNFrameWnd*>(this));
        return noErr;
    }
}

OSStatus WYNWnd::DispatchTablet(EventHandlerCallRef call, EventRef event)
{
    TabletProximityRec proximity{};
    TabletPointRec point{};
    if (GetEventParameter(event, kEventParamTabletProximityRec, typeTabletProximityRec, nullptr, sizeof proximity,
                          nullptr, &proximity) == noErr) {
        // Pointer types 1, 2 and 3 become 1, 0 and 2, and any other value passes through
        // unchanged; for example, type 2 stores 0. OnTabletCursorChange fires only when the mapped
        // value differs from the stored one.
        int kind = proximity.pointerType;
        if (kind == 1 || kind == 2 || kind == 3)
            kind = kind == 1 ? 1 : kind == 2 ? 0 : 2;
        if (kind != m_nTabletPointer)
            OnTabletCursorChange(kind);
        m_nTabletPointer = kind;
    } else if (GetEventParameter(event, kEventParamTabletPointRec, typeTabletPointRec, nullptr, sizeof point,
                                 nullptr, &point) == noErr) {
        // Pressure is scaled to 0..1: 65535 gives 1.0 and 32768 gives about 0.5.
        m_fPenPressure = point.pressure / 65535.0f;
    }
    // Tablet events are always passed to the next handler after they are read.
    return CallNextEventHandler(call, event);
}

// ---- Mouse ----

OSStatus WYNWnd::DispatchMouse(EventHandlerCallRef call, EventRef event)
{
    WYNApplication* app = pWYNApplication;
    if (!app)
        return eventNotHandledErr;
    EventKind kind = GetEventKind(event);
    Point global = Param<Point>(event, kEventParamMouseLocation, typeQDPoint, Point{0, 0});
    UInt32 modifiers = Param<UInt32>(event, kEventParamKeyModifiers, typeUInt32, 0);
    EventMouseButton button =
        Param<EventMouseButton>(event, kEventParamMouseButton, typeMouseButton, kEventMouseButtonPrimary);
    if (IsFrameWnd()) {
        WindowRef hit = nullptr;
        if (IsSystemPart(FindWindow(global, &hit)))
            return CallNextEventHandler(call, event);
    }

    // Choosing the target: an open popup takes every mouse event. Otherwise a modal window shuts
    // out the windows it does not own, and a capture window receives the remaining events.
    WYNWnd* target = this;
    if (app->m_pOpenPopup) {
        target = app->m_pOpenPopup;
    } else {
        WYNWnd* modal = app->m_nModalState ? app->m_pModalWnd : nullptr;
        if (modal && this != modal) {
            // A window whose m_pModalOwner is not the modal window gets nothing. The event is
            // re-sent to the modal window when that window holds the capture, and a press only
            // brings the application forward and selects the clicked Carbon window.
            if (m_pModalOwner != modal) {
                if (app->m_pCaptureWnd == modal && modal->m_hWnd) {
                    SendEventToEventTarget(event, GetWindowEventTarget(modal->m_hWnd));
                    return noErr;
                }
                if (kind == kEventMouseDown) {
                    ProcessSerialNumber self{0, kCurrentProcess};
                    SetFrontProcess(&self);
                    WindowRef clicked = nullptr;
                    FindWindow(global, &clicked);
                    if (clicked)
                        SelectWindow(clicked);
                }
                return noErr;
            }
            // A window owned by the modal one is selected and activated on release, unless it
            // holds the capture itself.
            if (kind == kEventMouseUp && app->m_pCaptureWnd != this && m_hWnd) {
                SelectWindow(m_hWnd);
                if (!IsActive())
                    Activate(true);
            }
        }
        if (app->m_pCaptureWnd)
            target = app->m_pCaptureWnd;
    }

    WYNPoint where(global.h, global.v);
    // Without a capture, the target descends into its children. At each level the first visible
    // child whose m_rectWindow (screen coordinates, like where) holds the point becomes the
    // target, until no child matches; with a capture the capture window keeps the event.
    if (!app->m_pCaptureWnd) {
        for (bool deeper = true; deeper;) {
            deeper = false;
            for (WYNWnd* child : target->m_aChildren) {
                if (child->IsWindowVisible() && child->m_rectWindow.PtInRect(where)) {
                    target = child;
                    deeper = true;
                    break;
                }
            }
        }
    }
    // Stored so the target's handlers can read the raw event being dispatched.
    target->m_pCurrentEvent = event;
    UINT flags = MouseFlags(modifiers);
    WYNPoint client = where;
    target->ScreenToClient(&client);
    // A control-click counts as a right click, as does the secondary button.
    bool right = (modifiers & controlKey) || button == kEventMouseButtonSecondary;

    // Splitters see left-button events before the target does; when one takes the event, the
    // target's handler never runs. Wheel events and right clicks skip the splitters.
    if (kind != kEventMouseWheelMoved && !right && SplittersTake(app, target, kind, flags, client)) {
        app->RunApplication();
        return noErr;
    }
    switch (kind) {
    case kEventMouseDown:
        // A press ends inline input; when the press fell on the inline input window itself,
        // nothing else happens.
        if (app->m_pInlineInputWnd) {
            bool wasTarget = app->m_pInlineInputWnd == target;
            app->DeleteInlineInputWindow();
            if (wasTarget)
                return noErr;
        }
        // While the application is inactive, a press only brings it forward and selects the
        // top-level window; the event goes to the next handler and no WYN handler runs.
        if (!app->m_bActive) {
            ProcessSerialNumber self{0, kCurrentProcess};
            SetFrontProcess(&self);
            if (WindowRef carbon = target->GetTopLevel()->m_hWnd)
                SelectWindow(carbon);
            return CallNextEventHandler(call, event);
        }
        // Walks from the target up through the parents while each window is a child and activates
        // the first inactive one; a top-level window ends the walk.
        for (WYNWnd* window = target; window; window = window->m_bIsChild ? window->m_pParent : nullptr) {
            if (!window->m_bActive) {
                window->Activate(true);
                break;
            }
        }
        // Middle-button presses are left unhandled.
        if (button == kEventMouseButtonTertiary)
            return eventNotHandledErr;
        // Remembered so the release goes to OnWYNRButtonUp even if control is let go before it.
        app->m_bRightPress = right ? 1 : 0;
        if (right)
            target->OnWYNRButtonDown(flags, client);
        else
            target->MousePress(event, flags, client, global);
        break;
    case kEventMouseUp:
        if (app->m_bRightPress) {
            app->m_bRightPress = 0;
            target->OnWYNRButtonUp(flags, client);
        } else {
            target->OnWYNLButtonUp(flags, client);
        }
        break;
    case kEventMouseMoved:
        target->OnWYNSetCursor();
        target->OnWYNMouseMove(flags, client);
        break;
    case kEventMouseDragged:
        if (button == kEventMouseButtonTertiary)
            return eventNotHandledErr;
        // Drag flags add 1 for a left drag and 2 for a right one; a middle drag is left unhandled.
        target->OnWYNMouseMove(flags | (right ? 2 : 1), client);
        break;
    case kEventMouseWheelMoved:
        // The wheel delta is read as a 32-bit value and narrowed to short.
        target->OnWYNMouseWheel(flags, short(Param<SInt32>(event, kEventParamMouseWheelDelta, typeSInt32, 0)),
                                client);
        break;
    default:
        return eventNotHandledErr;
    }
    // RunApplication follows each handled event, but not unhandled ones or the
    // inactive-application path.
    app->RunApplication();
    return noErr;
}

// A left press: a double click when it follows the last single click within the system's
// double-click time and 4 pixels on each axis.
void WYNWnd::MousePress(EventRef event, UINT flags, const WYNPoint& client, Point global)
{
    EventTime when = GetEventTime(event);
    // EventTime counts seconds and GetDblTime counts ticks of 1/60 second, hence the factor of 60.
    // A click 0.2 s after the last one is 12 ticks, which is quick if GetDblTime returns more than
    // 12.
    bool quick = (when - m_dLastClickTime) * 60.0 < double(GetDblTime());
    bool near = std::abs(global.h - m_ptLastClick.h) <= kDoubleClickSlack &&
                std::abs(global.v - m_ptLastClick.v) <= kDoubleClickSlack;
    // An m_dLastClickTime of 0 means no single click is pending. Zeroing it after a double click
    // makes a third click a single one again.
    if (m_dLastClickTime != 0.0 && quick && near) {
        OnWYNLButtonDblClk(flags, client);
        m_dLastClickTime = 0.0;
        return;
    }
    OnWYNLButtonDown(flags, client);
    // Only windows with a Carbon window record the click, so a window without m_hWnd never sees a
    // double click.
    if (m_hWnd) {
        m_dLastClickTime = when;
        m_ptLastClick = global;
    }
}

// ---- Keyboard ----

OSStatus WYNWnd::DispatchKeyboard(EventRef event)
{
    WYNApplication* app = pWYNApplication;
    if (!app)
        return eventNotHandledErr;
    // Keys go to the focus window, or to this window when nothing has focus.
    WYNWnd* target = app->m_pFocusWnd ? app->m_pFocusWnd : this;
    CallLevel level;
    // While a modal window is up, a window that is neither that window nor one with an
    // m_pModalOwner gets no key events; the CallLevel above still counts this call.
    if (app->m_nModalState && app->m_pModalWnd && this != app->m_pModalWnd && !m_pModalOwner)
        return noErr;
    EventKind kind = GetEventKind(event);
    if ((kind == kEventRawKeyDown || kind == kEventRawKeyRepeat) && !app->m_bKeyToFrame) {
        // An input method may take the key first.
        app->m_bKeyToApplication = 1;
        // m_bKeyToApplication stays 1 when the application target handles the key and is cleared
        // only when it does not.
        if (SendEventToEventTarget(event, GetApplicationEventTarget()) == noErr)
            return noErr;
        app->m_bKeyToApplication = 0;
    }
    UInt32 modifiers = Param<UInt32>(event, kEventParamKeyModifiers, typeUInt32, 0);
    if (kind == kEventRawKeyModifiersChanged) {
        gKeyRepeatCount = 0;
        // Only the first tracked bit that changed, in table order, produces a key call, and
        // gLastModifiers then takes the whole new mask. For example, going from shift to
        // shift|command differs in the command bit, giving OnWYNKeyDown(0x11). When no tracked bit
        // changed, gLastModifiers stays as it was.
        for (const ModifierKey& m : kModifierKeys) {
            if ((modifiers ^ gLastModifiers) & m.bit) {
                if (modifiers & m.bit)
                    target->OnWYNKeyDown(m.key, 0, 0);
                else
                    target->OnWYNKeyUp(m.key, 0, 0);
                gLastModifiers = modifiers;
                break;
            }
        }
        app->RunApplication();
        return noErr;
    }
    UInt8 character = Param<UInt8>(event, kEventParamKeyMacCharCodes, typeChar, 0);
    UInt32 keyCode = Param<UInt32>(event, kEventParamKeyCode, typeUInt32, 0);
    ReceivedKey received = ConvertReceivedCharToUINT(character, keyCode, modifiers);
    // A key code of 0 produces no key-down or key-up call, though text can still arrive through
    // OnWYNChar.
    UINT key = KeyHandlerCode(received);
    if (kind == kEventRawKeyUp) {
        gKeyRepeatCount = 0;
        if (key)
            target->OnWYNKeyUp(key, 0, 0);
    } else {
        gKeyRepeatCount = kind == kEventRawKeyDown ? 0 : gKeyRepeatCount + 1;
        if (key)
            target->OnWYNKeyDown(key, gKeyRepeatCount, 0);
        // Text normally arrives through the application's text input; systems before 10.1
        // and keys nested in another key's handling get it here.
        if ((gMoreCSSystemVersion < 0x1010 || nKeyboardMessageCallLevel > 1) && received.isText)
            target->OnWYNChar(received.textChar ? received.textChar : received.key, gKeyRepeatCount, 0);
        // Backspace also gets an OnWYNChar after its key down.
        if (key == kKeyBackspace)
            target->OnWYNChar(kKeyBackspace, gKeyRepeatCount, 0);
    }
    app->RunApplication();
    return noErr;
}

// ---- Default input handlers ----

int WYNWnd::OnWYNLButtonDown(UINT, WYNPoint)
{
    // Presses close the tooltip and set m_bButtonDown, which the tooltip timer checks; releases
    // clear it. All four button handlers return 1.
    CloseTooltip();
    PreventFastTooltipPopup();
    m_bButtonDown = 1;
    return 1;
}

int WYNWnd::OnWYNLButtonUp(UINT, WYNPoint)
{
    PreventFastTooltipPopup();
    m_bButtonDown = 0;
    return 1;
}

int WYNWnd::OnWYNRButtonDown(UINT, WYNPoint point)
{
    CloseTooltip();
    PreventFastTooltipPopup();
    m_bButtonDown = 1;
    WYNPoint screen = point;
    ClientToScreen(&screen);
    // A right press opens the window's popup menu at the point converted to screen coordinates.
    DisplayPopupMenu(screen);
    return 1;
}

int WYNWnd::OnWYNRButtonUp(UINT, WYNPoint)
{
    PreventFastTooltipPopup();
    m_bButtonDown = 0;
    return 1;
}

int WYNWnd::OnWYNMouseWheel(UINT flags, short delta, WYNPoint point)
{
    // The wheel, key and char defaults forward to the focused dialog child. Without one, the wheel
    // returns 0 and key up and char return 1.
    WYNWnd* dialog = FocusDialogWnd();
    return dialog ? dialog->OnWYNMouseWheel(flags, delta, point) : 0;
}

int WYNWnd::OnWYNKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (WYNWnd* dialog = FocusDialogWnd())
        return dialog->OnWYNKeyDown(key, repeat, flags);
    // ProcessAccelerators returns nonzero when it handled the key, and key down then returns 0;
    // otherwise it returns 1.
    return ProcessAccelerators(key, repeat, flags) ? 0 : 1;
}

int WYNWnd::OnWYNKeyUp(UINT key, UINT repeat, UINT flags)
{
    WYNWnd* dialog = FocusDialogWnd();
    return dialog ? dialog->OnWYNKeyUp(key, repeat, flags) : 1;
}

int WYNWnd::OnWYNChar(UINT key, UINT repeat, UINT flags)
{
    WYNWnd* dialog = FocusDialogWnd();
    return dialog ? dialog->OnWYNChar(key, repeat, flags) : 1;
}

// Each Transmit method converts a screen point to client coordinates and calls the WYNWnd
// implementation by qualified name, so overrides in derived classes are bypassed.
int WYNWnd::TransmitLButtonDownMessage(UINT flags, WYNPoint screen)
{
    ScreenToClient(&screen);
    return WYNWnd::OnWYNLButtonDown(flags, screen);
}

int WYNWnd::TransmitLButtonUpMessage(UINT flags, WYNPoint screen)
{
    ScreenToClient(&screen);
    return WYNWnd::OnWYNLButtonUp(flags, screen);
}

int WYNWnd::TransmitRButtonDownMessage(UINT flags, WYNPoint screen)
{
    ScreenToClient(&screen);
    return WYNWnd::OnWYNRButtonDown(flags, screen);
}

int WYNWnd::TransmitRButtonUpMessage(UINT flags, WYNPoint screen)
{
    ScreenToClient(&screen);
    return WYNWnd::OnWYNRButtonUp(flags, screen);
}

int WYNWnd::TransmitMouseMoveMessage(UINT flags, WYNPoint screen)
{
    ScreenToClient(&screen);
    return WYNWnd::OnWYNMouseMove(flags, screen);
}

int WYNWnd::TransmitLButtonDblClkMessage(UINT, WYNPoint screen)
{
    ScreenToClient(&screen);
    // A double click only converts the point and returns 1; no handler runs.
    return 1;
}
