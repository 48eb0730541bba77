// Navigation Services: the choose-folder dialog. The user's choice is the next answer queued
// with TestApi::AnswerChooseFolder (a script's "choose-folder" line queues one too); with no
// answer queued the user cancels. Every dialog shown is recorded with the folder it opened
// at and its texts, for tests to read.
#pragma once

#include "Alerts.h"
#include "AppleEvents.h"
#include "Files.h"

#include <string>
#include <vector>

typedef UInt32 NavDialogOptionFlags;
typedef SInt32 NavEventCallbackMessage;
typedef SInt16 NavFilterModes;
struct NavCBRec;
struct NavFileOrFolderInfo;
typedef void (*NavEventUPP)(NavEventCallbackMessage message, NavCBRec* params, void* callBackUD);
typedef Boolean (*NavObjectFilterUPP)(AEDesc* item, NavFileOrFolderInfo* info, void* callBackUD,
                                      NavFilterModes filterMode);

// The dialog's options: texts are Pascal strings; an empty one leaves the dialog's own.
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
// the procedures may be null.
OSErr NavChooseFolder(const AEDesc* defaultLocation, NavReplyRecord* reply, const NavDialogOptions* dialogOptions,
                      NavEventUPP eventProc, NavObjectFilterUPP filterProc, void* callBackUD);
OSErr NavDisposeReply(NavReplyRecord* reply);

namespace macsim {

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

}  // namespace macsim
