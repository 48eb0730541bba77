// Navigation Services: the choose-folder dialog and the get and put file dialogs. The
// user's choice is the next answer queued with TestApi::AnswerChooseFolder or
// TestApi::AnswerFileDialog (a script's "choose-folder" and "file-dialog" lines queue them
// too). With no answer queued the user cancels, except under the X11 display, where the
// dialog is a window of macsim's own that the user clicks through (FolderChooser.h, the
// file dialog's window). Every dialog shown is recorded with what it was asked, for tests
// to read.
#pragma once

#include "Alerts.h"
#include "AppleEvents.h"
#include "CFArrays.h"
#include "Controls.h"
#include "Files.h"

#include <functional>
#include <string>
#include <vector>

typedef UInt32 NavDialogOptionFlags;
typedef SInt32 NavEventCallbackMessage;
typedef SInt16 NavFilterModes;
typedef SInt32 NavCustomControlMessage;
typedef UInt32 NavUserAction;
typedef UInt32 WindowModality;
typedef struct __NavDialog* NavDialogRef;
typedef Handle NavTypeListHandle;
struct NavCBRec;
struct NavFileOrFolderInfo;
typedef void (*NavEventUPP)(NavEventCallbackMessage message, NavCBRec* params, void* callBackUD);
typedef Boolean (*NavObjectFilterUPP)(AEDesc* item, NavFileOrFolderInfo* info, void* callBackUD,
                                      NavFilterModes filterMode);
typedef Boolean (*NavPreviewUPP)(NavCBRec* params, void* callBackUD);
// The procedures are plain function pointers; the calls that wrap them are kept so that
// code written for wrapped procedures reads naturally.
inline NavEventUPP NewNavEventUPP(NavEventUPP proc) { return proc; }
inline void DisposeNavEventUPP(NavEventUPP) {}
inline NavObjectFilterUPP NewNavObjectFilterUPP(NavObjectFilterUPP proc) { return proc; }
inline void DisposeNavObjectFilterUPP(NavObjectFilterUPP) {}
inline NavPreviewUPP NewNavPreviewUPP(NavPreviewUPP proc) { return proc; }
inline void DisposeNavPreviewUPP(NavPreviewUPP) {}

// The choose-folder dialog's options: texts are Pascal strings; an empty one leaves the dialog's own.
struct NavDialogOptions {
    UInt16 version;
    NavDialogOptionFlags dialogOptionFlags;
    Point location;  // (-1, -1): where the system puts it
    Str255 clientName;
    Str255 windowTitle;
    Str255 actionButtonLabel;
    Str255 cancelButtonLabel;
    Str255 savedFileName;
    Str255 message;
    UInt32 preferenceKey;
    Handle popupExtension;
};

// What the user chose. The selection is a list of the chosen items, each readable as an
// 'fss ' or FSRef item (AEGetNthPtr); it is the caller's until NavDisposeReply.
struct NavReplyRecord {
    UInt16 version;
    Boolean validRecord;  // false: the user cancelled
    Boolean replacing;
    Boolean isStationery;
    Boolean translationNeeded;
    AEDescList selection;
    SInt16 keyScript;
    Handle fileTranslation;
};

// Runs the dialog, opened at defaultLocation (an 'fss ', FSRef or file URL descriptor; null
// or unreadable: the dialog's own place). noErr with an invalid reply when the user
// cancels; fnfErr or dirNFErr, and no reply, when the answer names no folder. Options and
// the procedures may be null; the procedures are not called.
OSErr NavChooseFolder(const AEDesc* defaultLocation, NavReplyRecord* reply, const NavDialogOptions* dialogOptions,
                      NavEventUPP eventProc, NavObjectFilterUPP filterProc, void* callBackUD);
OSErr NavDisposeReply(NavReplyRecord* reply);

// ---- Get and put file dialogs ----

enum : NavDialogOptionFlags {
    kNavAllowPreviews = 0x40,
    kNavAllowMultipleFiles = 0x80,
    kNavDontConfirmReplacement = 0x10000,
    kNavDefaultNavDlogOptions = kNavAllowPreviews | kNavAllowMultipleFiles,
};

enum : WindowModality {
    kWindowModalityNone = 0,
    kWindowModalitySystemModal = 1,
    kWindowModalityAppModal = 2,
    kWindowModalityWindowModal = 3,
};

// Options of a file dialog; texts are CFStrings (null: the dialog's own), not retained
// beyond the creation call: the dialog keeps copies.
struct NavDialogCreationOptions {
    UInt16 version;
    NavDialogOptionFlags optionFlags;
    Point location;
    CFStringRef clientName;
    CFStringRef windowTitle;
    CFStringRef actionButtonLabel;
    CFStringRef cancelButtonLabel;
    CFStringRef saveFileName;
    CFStringRef message;
    UInt32 preferenceKey;
    CFArrayRef popupExtension;  // CFStrings: the names of the pop-up menu's extra items
    WindowModality modality;
    WindowRef parentWindow;
};

// The messages of the event procedure, in the order a dialog sends them: customize (the
// procedure may widen the custom area's rectangle), start, the first pop-up selection (the
// item selected at start), then what the user does: events (a mouse-down in eventData's
// event), selections (the selected items as an AEDescList in eventData's param), pop-up
// selections (a NavMenuItemSpec in param), a resize (adjust rectangle: customRect the new
// custom area, previousRect the old); terminate last.
enum : NavEventCallbackMessage {
    kNavCBEvent = 0,
    kNavCBCustomize = 1,
    kNavCBStart = 2,
    kNavCBTerminate = 3,
    kNavCBAdjustRect = 4,
    kNavCBSelectEntry = 7,
    kNavCBPopupMenuSelect = 8,
};

enum : NavUserAction {
    kNavUserActionNone = 0,
    kNavUserActionCancel = 1,
    kNavUserActionOpen = 2,
    kNavUserActionSaveAs = 3,
};

// The old event record the event message carries.
enum : UInt16 { nullEvent = 0, mouseDown = 1, mouseUp = 2 };
struct EventRecord {
    UInt16 what;
    UInt32 message;
    UInt32 when;
    Point where;  // global
    EventModifiers modifiers;
};

union NavEventDataInfo {
    EventRecord* event;
    void* param;
};
struct NavEventData {
    NavEventDataInfo eventDataParms;
    SInt16 itemHit;
};

struct NavCBRec {
    UInt16 version;
    NavDialogRef context;
    WindowRef window;
    Rect customRect;    // window coordinates
    Rect previousRect;
    NavEventData eventData;
    NavUserAction userAction;
};

// An item of the pop-up menu: menuType is its index among the creation options' pop-up
// extension names, with the creator 'extn'.
struct NavMenuItemSpec {
    UInt16 version;
    OSType menuCreator;
    OSType menuType;
    Str255 menuItemName;
};
constexpr OSType kNavPopupExtensionCreator = MacFourCC("extn");

// What the object filter is told of an item (an AEDesc of typeFSRef). The type and creator
// are left 0: a filter that wants them reads the item's catalog information.
struct NavFileOrFolderInfo {
    UInt16 version;
    Boolean isFolder;
    Boolean visible;
    OSType fileType;
    OSType fileCreator;
};
enum : NavFilterModes { kNavFilteringBrowserList = 0 };

enum : NavCustomControlMessage {
    kNavCtlSetLocation = 8,       // parms: an AEDesc* of the folder to start in
    kNavCtlAddControl = 18,       // parms: a ControlRef made in the dialog's window
    kNavCtlSelectCustomType = 21, // parms: a NavMenuItemSpec* of the pop-up item to select
};

// Option flags kNavDefaultNavDlogOptions, modality application-modal, location (-1, -1);
// every text, the pop-up extension and the parent null.
OSStatus NavGetDefaultDialogCreationOptions(NavDialogCreationOptions* outOptions);
// The type list and the preview procedure are kept and not used; the filter is asked for
// every item the dialog lists.
OSStatus NavCreateGetFileDialog(const NavDialogCreationOptions* options, NavTypeListHandle typeList,
                                NavEventUPP eventProc, NavPreviewUPP previewProc, NavObjectFilterUPP filterProc,
                                void* callBackUD, NavDialogRef* outDialog);
OSStatus NavCreatePutFileDialog(const NavDialogCreationOptions* options, OSType fileType, OSType fileCreator,
                                NavEventUPP eventProc, void* callBackUD, NavDialogRef* outDialog);
// Runs the modal dialog until the user accepts or cancels (the next queued answer).
// fnfErr, and a cancelled dialog, when the answer is one no user could give: an item that
// is not there or that the object filter hides, a put dialog's folder that is a file or a
// save without a name; paramErr when a step names no control or pop-up item.
OSStatus NavDialogRun(NavDialogRef dialog);
// After the run: an accepted dialog gives a valid reply, its selection the chosen items
// (a put dialog: the folder), replacing set when the named file exists; a cancelled one an
// invalid reply with an empty selection.
OSStatus NavDialogGetReply(NavDialogRef dialog, NavReplyRecord* reply);
NavUserAction NavDialogGetUserAction(NavDialogRef dialog);
// The name in a put dialog's name field; the dialog's own string (do not release it).
CFStringRef NavDialogGetSaveFileName(NavDialogRef dialog);
OSStatus NavDialogSetSaveFileName(NavDialogRef dialog, CFStringRef name);
WindowRef NavDialogGetWindow(NavDialogRef dialog);
OSErr NavCustomControl(NavDialogRef dialog, NavCustomControlMessage selector, void* parms);
// Disposes of the dialog, its window and the controls in it.
void NavDialogDispose(NavDialogRef dialog);

namespace macsim {

// The simulated path of the item an 'fss ', FSRef or file URL descriptor names; "" when
// it names none that exists.
std::string PathOfFileDescriptor(const AEDesc* desc);

// A choose-folder dialog as it was shown.
struct ShownChooseFolder {
    std::string defaultLocation;  // simulated path; "" when none was readable
    std::string windowTitle;
    std::string message;
    std::string clientName;
};
// Every choose-folder dialog shown since the last ForgetChooseFolderDialogs
// (TestApi::Reset), in order.
std::vector<ShownChooseFolder> ShownChooseFolderDialogs();
void ForgetChooseFolderDialogs();

// What the user does with a file dialog: steps while it is open, in order, then accept
// (choose not empty) or cancel.
struct NavUserStep {
    enum class Kind { select, filter, click, setText, resize, call };
    Kind kind = Kind::select;
    std::vector<std::string> paths;       // select: the items selected (simulated paths)
    SInt32 number = 0;                    // filter: the pop-up item index
    std::string control;                  // click, setText: a custom control's title or "#N" (N from 1,
                                          // in the order the dialog added them)
    std::string text;                     // setText: the text typed into it
    Point delta{0, 0};                    // resize: how much the custom area grows (h, v)
    std::function<void(NavDialogRef)> call;  // call: run on the main thread with the dialog open
};
NavUserStep SelectStep(std::vector<std::string> paths);
NavUserStep FilterStep(SInt32 index);
NavUserStep ClickStep(const std::string& control);
NavUserStep SetTextStep(const std::string& control, const std::string& text);
NavUserStep ResizeStep(SInt16 dh, SInt16 dv);
NavUserStep CallStep(std::function<void(NavDialogRef)> call);

struct NavFileAnswer {
    std::vector<NavUserStep> steps;
    // Get dialog: the items opened; put dialog: one folder. Empty: the user cancels.
    std::vector<std::string> choose;
    std::string saveName;  // put dialog: the name typed before saving ("": keep the field's)
};

// A file dialog as it was shown and left.
struct ShownFileDialog {
    bool save = false;
    std::string windowTitle, clientName, message, actionButtonLabel, cancelButtonLabel;
    NavDialogOptionFlags optionFlags = 0;
    WindowModality modality = 0;
    WindowRef parent = nullptr;
    std::vector<std::string> filters;      // the pop-up extension's names
    std::string location;                  // the start location set, simulated path; "" none
    std::string proposedName;              // the name field when the dialog started
    SInt32 filterAtStart = 0;              // the pop-up item selected when it started
    SInt32 filter = 0;                     // and when it ended
    Rect customArea{};                     // granted at customize (moved by a resize), window coordinates
    std::vector<ControlDescription> controls;  // the added custom controls, as at the end
    std::vector<std::string> listed;       // names of the last folder listed that the filter showed
    std::vector<std::string> hidden;       // and those it hid
    std::vector<NavEventCallbackMessage> messages;  // sent to the event procedure, in order
    bool accepted = false;
    std::vector<std::string> chosen;       // simulated paths
    std::string saveName;
};

// Where a file dialog's window shows a row of its list (0 the top one, ".." in a folder
// below the volume's top) and its buttons, in port coordinates, for a test that clicks
// them at the X11 display.
enum class FileDialogPart { cancel, action, filter, name };
Rect FileDialogRowBounds(NavDialogRef dialog, int row);
Rect FileDialogPartBounds(NavDialogRef dialog, FileDialogPart part);

void QueueFileDialogAnswer(const NavFileAnswer& answer);
bool TakeFileDialogAnswer(NavFileAnswer& answer);
std::vector<ShownFileDialog> ShownFileDialogs();
// Forgets the shown file dialogs and the queued answers (TestApi::Reset).
void ForgetFileDialogs();

}  // namespace macsim
