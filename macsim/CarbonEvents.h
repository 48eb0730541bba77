// Carbon-style events: an event is a class, a kind, a time stamp and a set of typed
// parameters; it is sent to event targets (the application, a window, a menu), each of
// which holds a chain of handlers. The queue, ReceiveNextEvent and the application loop
// are in EventLoop.h; timers in Timers.h.
#pragma once

#include "MacTypes.h"

#include <cstddef>

typedef UInt32 EventClass;
typedef UInt32 EventKind;
typedef OSType EventParamName;
typedef OSType EventParamType;
typedef UInt32 EventAttributes;
// Times and durations are in seconds; a negative duration waits forever.
typedef double EventTime;
typedef EventTime EventTimeout;
typedef EventTime EventTimerInterval;

constexpr EventTime kEventDurationSecond = 1.0;
constexpr EventTime kEventDurationMillisecond = 0.001;
constexpr EventTime kEventDurationMicrosecond = 0.000001;
constexpr EventTime kEventDurationNoWait = 0.0;
constexpr EventTime kEventDurationForever = -1.0;

typedef struct OpaqueEventRef* EventRef;
typedef struct OpaqueEventTargetRef* EventTargetRef;
typedef struct OpaqueEventHandlerRef* EventHandlerRef;
typedef struct OpaqueEventHandlerCallRef* EventHandlerCallRef;
typedef void* CFAllocatorRef;

typedef OSStatus (*EventHandlerProcPtr)(EventHandlerCallRef, EventRef, void* userData);
typedef EventHandlerProcPtr EventHandlerUPP;

struct EventTypeSpec {
    EventClass eventClass;
    EventKind eventKind;
};

// Result codes of the event model.
enum : OSStatus {
    eventNotHandledErr = -9874,
    eventParameterNotFoundErr = -9870,
    eventLoopTimedOutErr = -9875,
    eventLoopQuitErr = -9876,
    eventAlreadyPostedErr = -9860,
    eventInternalErr = -9868,
    errAEEventNotHandled = -1708,
    menuItemNotFoundErr = -5622,
    dragNotAcceptedErr = -1857,
};

// Event classes.
constexpr EventClass kEventClassMouse = MacFourCC("mous");
constexpr EventClass kEventClassKeyboard = MacFourCC("keyb");
constexpr EventClass kEventClassTextInput = MacFourCC("text");
constexpr EventClass kEventClassApplication = MacFourCC("appl");
constexpr EventClass kEventClassAppleEvent = MacFourCC("eppc");
constexpr EventClass kEventClassMenu = MacFourCC("menu");
constexpr EventClass kEventClassWindow = MacFourCC("wind");
constexpr EventClass kEventClassCommand = MacFourCC("cmds");
constexpr EventClass kEventClassTablet = MacFourCC("tblt");

// Kinds, by class.
enum : EventKind {
    kEventMouseDown = 1,
    kEventMouseUp = 2,
    kEventMouseMoved = 5,
    kEventMouseDragged = 6,
    kEventMouseWheelMoved = 10,

    kEventRawKeyDown = 1,
    kEventRawKeyRepeat = 2,
    kEventRawKeyUp = 3,
    kEventRawKeyModifiersChanged = 4,

    kEventTextInputUpdateActiveInputArea = 1,
    kEventTextInputUnicodeForKeyEvent = 2,
    kEventTextInputOffsetToPos = 3,
    kEventTextInputPosToOffset = 4,

    kEventAppActivated = 1,
    kEventAppDeactivated = 2,
    kEventAppQuit = 3,

    kEventAppleEvent = 1,

    kEventMenuOpening = 4,
    kEventMenuClosed = 5,
    kEventMenuTargetItem = 6,
    kEventMenuMatchKey = 7,

    kEventWindowUpdate = 1,
    kEventWindowDrawContent = 2,
    kEventWindowActivated = 5,
    kEventWindowDeactivated = 6,
    kEventWindowShown = 24,
    kEventWindowHidden = 25,
    kEventWindowBoundsChanged = 27,
    kEventWindowCollapse = 66,
    kEventWindowExpanded = 70,
    kEventWindowClose = 72,
    kEventWindowGetMinimumSize = 81,

    kEventCommandProcess = 1,

    kEventTabletPoint = 1,
    kEventTabletProximity = 2,
};

// Parameter names.
constexpr EventParamName kEventParamDirectObject = MacFourCC("----");
constexpr EventParamName kEventParamMouseLocation = MacFourCC("mloc");
constexpr EventParamName kEventParamWindowMouseLocation = MacFourCC("wmou");
constexpr EventParamName kEventParamKeyModifiers = MacFourCC("kmod");
constexpr EventParamName kEventParamMouseButton = MacFourCC("mbtn");
constexpr EventParamName kEventParamClickCount = MacFourCC("ccnt");
constexpr EventParamName kEventParamMouseWheelAxis = MacFourCC("mwax");
constexpr EventParamName kEventParamMouseWheelDelta = MacFourCC("mwdl");
constexpr EventParamName kEventParamKeyCode = MacFourCC("kcod");
constexpr EventParamName kEventParamKeyMacCharCodes = MacFourCC("kchr");
constexpr EventParamName kEventParamKeyUnicodes = MacFourCC("kuni");
constexpr EventParamName kEventParamTextInputSendText = MacFourCC("tstx");
constexpr EventParamName kEventParamTextInputSendFixLen = MacFourCC("tsfx");
constexpr EventParamName kEventParamTextInputSendHiliteRng = MacFourCC("tshi");
constexpr EventParamName kEventParamTextInputSendComponentInstance = MacFourCC("tsci");
constexpr EventParamName kEventParamTextInputSendKeyboardEvent = MacFourCC("tske");
constexpr EventParamName kEventParamMenuCommand = MacFourCC("mcmd");
constexpr EventParamName kEventParamMenuItemIndex = MacFourCC("item");
constexpr EventParamName kEventParamAEEventClass = MacFourCC("evcl");
constexpr EventParamName kEventParamAEEventID = MacFourCC("evti");
constexpr EventParamName kEventParamTabletPointRec = MacFourCC("tbrc");
constexpr EventParamName kEventParamTabletProximityRec = MacFourCC("tbpx");

// Parameter types.
constexpr EventParamType typeWildCard = MacFourCC("****");
constexpr EventParamType typeQDPoint = MacFourCC("QDpt");
constexpr EventParamType typeQDRectangle = MacFourCC("qdrt");
constexpr EventParamType typeUInt32 = MacFourCC("magn");
constexpr EventParamType typeSInt32 = MacFourCC("long");
constexpr EventParamType typeLongInteger = MacFourCC("long");
constexpr EventParamType typeSInt16 = MacFourCC("shor");
constexpr EventParamType typeBoolean = MacFourCC("bool");
constexpr EventParamType typeChar = MacFourCC("TEXT");
constexpr EventParamType typeUnicodeText = MacFourCC("utxt");
constexpr EventParamType typeMouseButton = MacFourCC("mbtn");
constexpr EventParamType typeMouseWheelAxis = MacFourCC("mwax");
constexpr EventParamType typeWindowRef = MacFourCC("wind");
constexpr EventParamType typeMenuRef = MacFourCC("menu");
constexpr EventParamType typeMenuCommand = MacFourCC("mcmd");
constexpr EventParamType typeMenuItemIndex = MacFourCC("midx");
constexpr EventParamType typeHICommand = MacFourCC("hcmd");
constexpr EventParamType typeEventRef = MacFourCC("evrf");
constexpr EventParamType typeTextRangeArray = MacFourCC("tray");
constexpr EventParamType typeComponentInstance = MacFourCC("cmpi");
constexpr EventParamType typeTabletPointRec = MacFourCC("tbrc");
constexpr EventParamType typeTabletProximityRec = MacFourCC("tbpx");

typedef UInt16 EventMouseButton;
enum : EventMouseButton {
    kEventMouseButtonPrimary = 1,
    kEventMouseButtonSecondary = 2,
    kEventMouseButtonTertiary = 3,
};
typedef UInt16 EventMouseWheelAxis;
enum : EventMouseWheelAxis { kEventMouseWheelAxisX = 0, kEventMouseWheelAxisY = 1 };

// Modifier key bits of kEventParamKeyModifiers and GetCurrentKeyModifiers.
enum : UInt32 {
    cmdKey = 0x0100,
    shiftKey = 0x0200,
    alphaLock = 0x0400,
    optionKey = 0x0800,
    controlKey = 0x1000,
};

// The command carried by a command-process event.
typedef UInt32 MenuCommand;
typedef struct OpaqueMenuRef* MenuRef;
typedef UInt16 MenuItemIndex;
struct HICommand {
    UInt32 attributes;
    MenuCommand commandID;
    struct {
        MenuRef menuRef;
        MenuItemIndex menuItemIndex;
    } menu;
};
constexpr MenuCommand kHICommandQuit = MacFourCC("quit");
constexpr MenuCommand kHICommandPreferences = MacFourCC("pref");
constexpr MenuCommand kHICommandAbout = MacFourCC("abou");
constexpr UInt32 kHICommandFromMenu = 1;

// Events. A new event holds one reference; the creator releases it.
// A time of 0 stamps the event with the current event time.
OSStatus CreateEvent(CFAllocatorRef allocator, EventClass eventClass, EventKind kind, EventTime when,
                     EventAttributes flags, EventRef* outEvent);
EventRef RetainEvent(EventRef event);
void ReleaseEvent(EventRef event);
EventRef CopyEvent(EventRef event);
EventClass GetEventClass(EventRef event);
EventKind GetEventKind(EventRef event);
EventTime GetEventTime(EventRef event);
OSStatus SetEventTime(EventRef event, EventTime when);

// Parameters are stored as bytes with their type. A read asks for a type (or typeWildCard)
// and copies at most bufferSize bytes; outActualSize receives the parameter's whole size, so
// a caller can read a prefix and ask again with a larger buffer.
OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, ByteCount size,
                           const void* data);
OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                           EventParamType* outActualType, ByteCount bufferSize, ByteCount* outActualSize,
                           void* outData);

// Handlers and targets.
inline EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc) { return proc; }
inline void DisposeEventHandlerUPP(EventHandlerUPP) {}

EventTargetRef GetApplicationEventTarget();
// Sending an event here routes it to the target it belongs to (see EventRouting.h).
EventTargetRef GetEventDispatcherTarget();

// The handler runs for the listed types; the handler installed last runs first.
OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, UInt32 numTypes,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* outRef);
OSStatus InstallApplicationEventHandler(EventHandlerUPP handler, UInt32 numTypes, const EventTypeSpec* list,
                                        void* userData, EventHandlerRef* outRef);
// The standard handler of a target: it takes part in the chain and answers "not handled",
// so the event goes on to the next handler and the enclosing target.
OSStatus InstallStandardEventHandler(EventTargetRef target);
OSStatus RemoveEventHandler(EventHandlerRef handler);
// Calls the next handler of the chain; after the target's last handler, the handlers of the
// enclosing target (a window's or a menu's enclosing target is the application).
OSStatus CallNextEventHandler(EventHandlerCallRef callRef, EventRef event);
OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target);
