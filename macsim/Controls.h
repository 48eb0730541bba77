// The Control Manager calls a file dialog's custom area uses: push buttons, check boxes,
// static texts, group boxes, edit texts and image wells placed in a window, their title or
// text, value, bounds, embedding, keyboard focus, hit testing, tracking and drawing. A
// control is a small in-memory record that tests read (macsim::DescribeControl); tracking
// is immediate, as if the button were released at once where it was pressed.
#pragma once

#include "AppleEvents.h"
#include "CFObjects.h"
#include "Pictures.h"
#include "Windows.h"

#include <string>
#include <vector>

typedef struct OpaqueControlRef* ControlRef;
typedef ControlRef ControlHandle;
typedef SInt16 ControlPartCode;
typedef ControlPartCode ControlFocusPart;
typedef UInt16 EventModifiers;
typedef FourCharCode ResType;
typedef void (*ControlActionProcPtr)(ControlRef control, ControlPartCode part);
typedef ControlActionProcPtr ControlActionUPP;
inline ControlActionUPP NewControlActionUPP(ControlActionProcPtr proc) { return proc; }
inline void DisposeControlActionUPP(ControlActionUPP) {}

enum : ControlPartCode {
    kControlNoPart = 0,
    kControlEntireControl = 0,
    kControlEditTextPart = 5,
    kControlButtonPart = 10,
    kControlCheckBoxPart = 11,
    kControlImageWellPart = 26,
    kControlFocusNoPart = 0,
    kControlFocusNextPart = -1,
};

// The text of a static text or edit text (and the title of any control) as a CFStringRef:
// SetControlData takes a reference and keeps a copy of its text, GetControlData gives a
// new string the caller releases.
constexpr ResType kControlEditTextCFStringTag = MacFourCC("cfst");
constexpr ResType kControlStaticTextCFStringTag = MacFourCC("cfst");

enum : OSStatus {
    errInvalidPartCode = -30588,
    errDataNotSupported = -30583,
    errControlIsNotEmbedder = -30590,
    errNoRootControl = -30600,
};

// Font of a text control; only recorded.
struct ControlFontStyleRec {
    SInt16 flags;
    SInt16 font;
    SInt16 size;
    SInt16 style;
    SInt16 mode;
    SInt16 just;
    RGBColor foreColor;
    RGBColor backColor;
};

// What an image well shows: nothing, or a picture (which stays the caller's; it must
// outlive its use by the control).
enum : SInt16 { kControlNoContent = 0, kControlContentPictHandle = 5 };
struct ControlButtonContentInfo {
    SInt16 contentType;
    union {
        PicHandle picture;
        Handle iconSuite;
    } u;
};

// Each creation call makes a visible, enabled control in the window, embedded in its root
// control when it has one. paramErr for a null window, bounds or result.
OSStatus CreatePushButtonControl(WindowRef window, const Rect* bounds, CFStringRef title, ControlRef* outControl);
OSStatus CreateCheckBoxControl(WindowRef window, const Rect* bounds, CFStringRef title, SInt32 initialValue,
                               Boolean autoToggle, ControlRef* outControl);
OSStatus CreateStaticTextControl(WindowRef window, const Rect* bounds, CFStringRef text,
                                 const ControlFontStyleRec* style, ControlRef* outControl);
OSStatus CreateGroupBoxControl(WindowRef window, const Rect* bounds, CFStringRef title, Boolean primary,
                               ControlRef* outControl);
OSStatus CreateEditUnicodeTextControl(WindowRef window, const Rect* bounds, CFStringRef text, Boolean isPassword,
                                      const ControlFontStyleRec* style, ControlRef* outControl);
OSStatus CreateImageWellControl(WindowRef window, const Rect* bounds, const ControlButtonContentInfo* info,
                                ControlRef* outControl);
// errDataNotSupported for a control that is not an image well, or content that is neither
// nothing nor a picture.
OSErr SetImageWellContentInfo(ControlRef control, const ControlButtonContentInfo* info);
// The window's root control, which new controls are embedded in; errRootAlreadyExists is
// not reported: a second call answers the first root.
OSErr CreateRootControl(WindowRef window, ControlRef* outControl);
OSErr GetRootControl(WindowRef window, ControlRef* outControl);
OSErr EmbedControl(ControlRef control, ControlRef container);
OSErr GetSuperControl(ControlRef control, ControlRef* outParent);
// Disposes of the control and of those embedded in it.
void DisposeControl(ControlRef control);
WindowRef GetControlOwner(ControlRef control);

OSErr SetControlData(ControlRef control, ControlPartCode part, ResType tag, Size size, const void* data);
OSErr GetControlData(ControlRef control, ControlPartCode part, ResType tag, Size bufferSize, void* buffer,
                     Size* actualSize);
OSStatus SetControlTitleWithCFString(ControlRef control, CFStringRef title);
OSStatus CopyControlTitleAsCFString(ControlRef control, CFStringRef* outTitle);

SInt32 GetControl32BitValue(ControlRef control);
void SetControl32BitValue(ControlRef control, SInt32 value);
SInt16 GetControlValue(ControlRef control);
void SetControlValue(ControlRef control, SInt16 value);

// Bounds are in the window's port coordinates.
Rect* GetControlBounds(ControlRef control, Rect* bounds);
void SetControlBounds(ControlRef control, const Rect* bounds);
void MoveControl(ControlRef control, SInt16 h, SInt16 v);
void SizeControl(ControlRef control, SInt16 width, SInt16 height);
Boolean IsControlVisible(ControlRef control);
OSErr SetControlVisibility(ControlRef control, Boolean visible, Boolean draw);

OSErr SetKeyboardFocus(WindowRef window, ControlRef control, ControlFocusPart part);
OSErr GetKeyboardFocus(WindowRef window, ControlRef* outControl);

// The part of a visible control under a local point; kControlNoPart for texts and frames,
// which take no clicks.
ControlPartCode TestControl(ControlRef control, Point local);
// Tracks a press at a local point: the part hit, after an automatic check box has toggled;
// the action procedure is not called, the press being released at once.
ControlPartCode HandleControlClick(ControlRef control, Point local, EventModifiers modifiers,
                                   ControlActionUPP action);
// Draws the control into its window's port.
void Draw1Control(ControlRef control);

namespace macsim {

// A control as a test sees it.
struct ControlDescription {
    ControlRef control = nullptr;
    WindowRef window = nullptr;
    ControlRef parent = nullptr;
    std::string kind;   // "push button", "check box", "static text", "group box", "edit text",
                        // "image well", "root"
    std::string title;  // title or text, UTF-8
    Rect bounds{};
    SInt32 value = 0;
    bool visible = true;
    bool focused = false;
    int draws = 0;      // Draw1Control calls so far
    PicHandle picture = nullptr;  // an image well's
};
// Null control: an empty description.
ControlDescription DescribeControl(ControlRef control);
// The window's controls in the order they were made (the root control left out).
std::vector<ControlDescription> ControlsOfWindow(WindowRef window);
void DisposeControlsOf(WindowRef window);
// Disposes of every control (between tests).
void ResetControls();

}  // namespace macsim
