// Standard alerts. Every alert is recorded. One the test API has an answer for (a queued
// answer, or a handler) is answered at once; any other is shown as a modal alert window
// (AlertWindow.h), headless or on the X11 display, until the user hits a button. A test
// process answers unseen alerts with their default button instead (SetAlertsShown). A stop
// alert reports a failure: when it is shown, its text is said on standard error as well.
#pragma once

#include "MacTypes.h"

#include <functional>
#include <string>
#include <vector>

// Pascal strings: a length byte, then up to 255 bytes.
typedef unsigned char Str255[256];
typedef unsigned char* StringPtr;
typedef const unsigned char* ConstStringPtr;
typedef const unsigned char* ConstStr255Param;

typedef SInt16 AlertType;
enum : AlertType {
    kAlertStopAlert = 0,
    kAlertNoteAlert = 1,
    kAlertCautionAlert = 2,
    kAlertPlainAlert = 3,
};

// Item numbers of the buttons, as StandardAlert reports the one hit.
enum : SInt16 {
    kAlertStdAlertOKButton = 1,
    kAlertStdAlertCancelButton = 2,
    kAlertStdAlertOtherButton = 3,
    kAlertStdAlertHelpButton = 4,
};

struct AlertStdAlertParamRec {
    Boolean movable;
    Boolean helpButton;
    void* filterProc;             // not called
    ConstStringPtr defaultText;   // null: "OK"
    ConstStringPtr cancelText;    // null: no cancel button
    ConstStringPtr otherText;     // null: no third button
    SInt16 defaultButton;         // item number answered when nobody answers
    SInt16 cancelButton;
    UInt16 position;
};

// Shows an alert and stores the item number of the button hit in *outItemHit. error and
// explanation are Pascal strings (null: none). paramErr when outItemHit is null.
OSErr StandardAlert(AlertType type, ConstStr255Param error, ConstStr255Param explanation,
                    const AlertStdAlertParamRec* param, SInt16* outItemHit);

namespace macsim {

struct AlertRecord {
    AlertType type = kAlertStopAlert;
    std::string message;       // the error text, bytes as given
    std::string explanation;
    SInt16 defaultButton = kAlertStdAlertOKButton;
    SInt16 cancelButton = 0;   // 0: none
    // The buttons' labels; an empty one has no button (OK always has one).
    std::string okText = "OK";
    std::string cancelText;
    std::string otherText;
};

// Answers the next alert with this item (first in, first out).
void QueueAlertAnswer(SInt16 item);
// When set, the handler answers every alert that finds no queued answer; the window server
// installs one to answer from its script or to run a modal loop. Pass {} to remove it.
void SetAlertHandler(std::function<SInt16(const AlertRecord&)> handler);
// Whether an alert that finds neither a queued answer nor a handler is shown as a window
// (true at start) or answered with its default button at once (what test programs,
// which have nobody at the screen, choose).
void SetAlertsShown(bool shown);
// Every alert shown since the last ClearAlerts, oldest first.
std::vector<AlertRecord> RecordedAlerts();
// Forgets recorded alerts and queued answers.
void ClearAlerts();

}  // namespace macsim
