// Windows of the window server: each window is a 32-bit pixel map port (QuickDraw.h) with a
// class, attributes, a level (from its window group), a place in the z-order, bounds and an
// update region. Rectangles passed in and out are global unless said otherwise; a window's
// port has local coordinates with (0, 0) at the top left of its content.
#pragma once

#include "CFObjects.h"
#include "CarbonEvents.h"
#include "QuickDraw.h"

typedef struct OpaqueWindowPtr* WindowRef;
typedef WindowRef WindowPtr;
typedef struct OpaqueWindowGroupRef* WindowGroupRef;
typedef UInt32 WindowClass;
typedef UInt32 WindowAttributes;
typedef UInt16 WindowRegionCode;
typedef SInt16 WindowPartCode;

enum : WindowClass {
    kAlertWindowClass = 1,
    kMovableAlertWindowClass = 2,
    kModalWindowClass = 3,
    kMovableModalWindowClass = 4,
    kFloatingWindowClass = 5,
    kDocumentWindowClass = 6,
    kUtilityWindowClass = 8,
    kHelpWindowClass = 10,
    kSheetWindowClass = 11,
    kToolbarWindowClass = 12,
    kPlainWindowClass = 13,
    kOverlayWindowClass = 14,
    kSheetAlertWindowClass = 15,
    kAltPlainWindowClass = 16,
};

enum : WindowAttributes {
    kWindowNoAttributes = 0,
    kWindowCloseBoxAttribute = 1u << 0,
    kWindowHorizontalZoomAttribute = 1u << 1,
    kWindowVerticalZoomAttribute = 1u << 2,
    kWindowFullZoomAttribute = (1u << 1) | (1u << 2),
    kWindowCollapseBoxAttribute = 1u << 3,
    kWindowResizableAttribute = 1u << 4,
    kWindowNoTitleBarAttribute = 1u << 9,
    kWindowNoUpdatesAttribute = 1u << 16,
    kWindowNoActivatesAttribute = 1u << 17,
    kWindowNoShadowAttribute = 1u << 21,
    kWindowLiveResizeAttribute = 1u << 28,
    kWindowIgnoreClicksAttribute = 1u << 29,
    kWindowStandardDocumentAttributes = (1u << 0) | (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4),
};

enum : WindowRegionCode {
    kWindowTitleBarRgn = 0,
    kWindowStructureRgn = 32,
    kWindowContentRgn = 33,
    kWindowUpdateRgn = 34,
};

// FindWindow's answers.
enum : WindowPartCode {
    inDesk = 0,
    inNoWindow = 0,
    inMenuBar = 1,
    inContent = 3,
    inDrag = 4,
    inGrow = 5,
    inGoAway = 6,
    inZoomIn = 7,
    inZoomOut = 8,
    inCollapseBox = 11,
    inStructure = 15,
};

// Levels of the window groups: every window of a higher level stands in front of every
// window of a lower one.
enum : SInt32 {
    kDocumentWindowLevel = 0,
    kFloatingWindowLevel = 3,
    kModalWindowLevel = 8,
    kMainMenuWindowLevel = 24,
    kHelpWindowLevel = 200,
};

// The level named by a key of the window-level table; only the main menu's (8) is known,
// any other key answers the document level.
enum : SInt32 { kCGMainMenuWindowLevelKey = 8 };
SInt32 CGWindowLevelForKey(SInt32 key);

// Parameters of kEventWindowBoundsChanged and of routed mouse events.
constexpr EventParamName kEventParamWindowRef = MacFourCC("wind");
constexpr EventParamName kEventParamPreviousBounds = MacFourCC("prbd");
constexpr EventParamName kEventParamCurrentBounds = MacFourCC("crct");
// The answer to kEventWindowGetMinimumSize: a Point (v height, h width).
constexpr EventParamName kEventParamDimensions = MacFourCC("dims");

// Creates a hidden window whose content has the given global bounds. Document, floating,
// utility, movable modal and movable alert windows have a title bar above the content
// unless kWindowNoTitleBarAttribute is set; the other classes have none. paramErr for an
// unknown class or inverted bounds; memFullErr when the port cannot be made.
OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* contentBounds,
                         WindowRef* outWindow);
void DisposeWindow(WindowRef window);
// True for a window that exists (not yet disposed).
Boolean IsValidWindowPtr(WindowRef window);
OSStatus GetWindowClass(WindowRef window, WindowClass* outClass);
OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes);
OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setThese, WindowAttributes clearThese);
EventTargetRef GetWindowEventTarget(WindowRef window);
void SetWRefCon(WindowRef window, void* data);
void* GetWRefCon(WindowRef window);

// Bytes an application keeps with a window under its creator code and a tag; they go with
// the window. errWindowPropertyNotFound when none is kept; a buffer smaller than the bytes
// kept gets the first bufferSize of them.
enum : OSStatus { errWindowPropertyNotFound = -5604 };
typedef OSType PropertyCreator;
typedef OSType PropertyTag;
OSStatus SetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag, ByteCount size,
                           const void* buffer);
OSStatus GetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag, ByteCount bufferSize,
                           ByteCount* actualSize, void* buffer);

// Groups: one per class, with the class's level; a window joins its class's group.
WindowGroupRef GetWindowGroupOfClass(WindowClass windowClass);
OSStatus SetWindowGroup(WindowRef window, WindowGroupRef group);
WindowGroupRef GetWindowGroup(WindowRef window);
OSStatus GetWindowGroupLevel(WindowGroupRef group, SInt32* outLevel);
OSStatus SetWindowGroupLevel(WindowGroupRef group, SInt32 level);
// A new group of its own at the document level; it lives as long as the process.
typedef UInt32 WindowGroupAttributes;
OSStatus CreateWindowGroup(WindowGroupAttributes attributes, WindowGroupRef* outGroup);

// Showing sends kEventWindowShown and makes the whole content need an update.
void ShowWindow(WindowRef window);
void HideWindow(WindowRef window);
void ShowHide(WindowRef window, Boolean show);
Boolean IsWindowVisible(WindowRef window);
OSStatus CollapseWindow(WindowRef window, Boolean collapse);
Boolean IsWindowCollapsed(WindowRef window);
// Collapses (or expands) every window.
OSStatus CollapseAllWindows(Boolean collapse);
void HideFloatingWindows();
void ShowFloatingWindows();

// Order: front of its level; SelectWindow also highlights it and un-highlights the window
// it replaces as the active one. SendBehind a null window sends it to the back of its level;
// behind itself, a disposed window or a window of another level it does nothing, as every
// order call does for a disposed window.
void BringToFront(WindowRef window);
void SendBehind(WindowRef window, WindowRef behindWindow);
void SelectWindow(WindowRef window);
void HiliteWindow(WindowRef window, Boolean hilite);
Boolean IsWindowHilited(WindowRef window);
// The front visible window, of any level, or null; the front visible one of the document level.
WindowRef FrontWindow();
WindowRef FrontNonFloatingWindow();
WindowRef ActiveNonFloatingWindow();
// Screen updates are held while disabled (counted); the screen is composed once at the end.
void DisableScreenUpdates();
void EnableScreenUpdates();

// Geometry. Moving and sizing send kEventWindowBoundsChanged.
void MoveWindow(WindowRef window, SInt16 h, SInt16 v, Boolean front);
void SizeWindow(WindowRef window, SInt16 width, SInt16 height, Boolean update);
OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, Rect* outBounds);
OSStatus SetWindowBounds(WindowRef window, WindowRegionCode region, const Rect* bounds);
// The content rectangle in port coordinates: (0, 0, width, height).
Rect* GetWindowPortBounds(WindowRef window, Rect* bounds);

void SetWTitle(WindowRef window, ConstStr255Param title);
void GetWTitle(WindowRef window, Str255 title);
OSStatus SetWindowTitleWithUnicode(WindowRef window, const UniChar* text, UniCharCount length);
OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title);
// A new string to CFRelease.
OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* outTitle);

// The port the window's content is drawn into; CopyBits to it is safe from any thread.
CGrafPtr GetWindowPort(WindowRef window);
void SetPortWindowPort(WindowRef window);
WindowRef GetWindowFromPort(CGrafPtr port);

// Update regions, in the window's port coordinates for the calls that take them.
OSStatus InvalWindowRect(WindowRef window, const Rect* bounds);
OSStatus InvalWindowRgn(WindowRef window, RgnHandle region);
OSStatus ValidWindowRect(WindowRef window, const Rect* bounds);
OSStatus ValidWindowRgn(WindowRef window, RgnHandle region);
// A copy of a region of the window in global coordinates (kWindowUpdateRgn: what needs
// an update).
OSStatus GetWindowRegion(WindowRef window, WindowRegionCode region, RgnHandle outRegion);
// Between the two, the window's port is the current port, drawing into it stays inside
// what needed an update, and that area is taken as updated.
void BeginUpdate(WindowRef window);
void EndUpdate(WindowRef window);

// The part of which window lies under a global point (front to back; inMenuBar over the
// menu bar, inDesk over no window).
WindowPartCode FindWindow(Point where, WindowRef* outWindow);

// The main display.
typedef UInt32 CGDirectDisplayID;
typedef double CGFloat;
struct CGPoint {
    CGFloat x;
    CGFloat y;
};
struct CGSize {
    CGFloat width;
    CGFloat height;
};
struct CGRect {
    CGPoint origin;
    CGSize size;
};
CGDirectDisplayID CGMainDisplayID();
// 1024 x 768 headless; the X11 screen's size with the X11 display.
CGRect CGDisplayBounds(CGDirectDisplayID display);
// Moves the mouse to a global point without posting an event.
void CGWarpMouseCursorPosition(CGPoint where);
