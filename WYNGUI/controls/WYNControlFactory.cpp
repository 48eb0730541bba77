/*
 * Turns each record read from a dialog resource into the control class its numeric kind names, and
 * installs that mapping for WYNDialog to call. The dialog hands each record to
 * CreateControlFromResource through the pointer that InstallControlFactory stores, so the install
 * must run before any dialog builds its controls. Every class gets the dialog and the whole
 * record, and reads its own fields from it. The same install step also hooks up the message boxes.
 */
#include "WYNControlFactory.h"

#include "ControlRecord.h"
#include "WYNAutoRepeatButtonCtrl.h"
#include "WYNBumpFrameCtrl.h"
#include "WYNCheckBoxCtrl.h"
#include "WYNColorCtrl.h"
#include "WYNComboBoxCtrl.h"
#include "WYNDialog.h"
#include "WYNDoubleIconButtonCtrl.h"
#include "WYNDualSliderCtrl.h"
#include "WYNEditCtrl.h"
#include "WYNExpandableIconButtonCtrl.h"
#include "WYNExpandableMenuIconButtonCtrl.h"
#include "WYNFrameCheckBoxCtrl.h"
#include "WYNFrameCtrl.h"
#include "WYNGaugeCtrl.h"
#include "WYNGroupCtrl.h"
#include "WYNHResizeBuddiesCtrl.h"
#include "WYNHScrollBarCtrl.h"
#include "WYNHSeparatorCtrl.h"
#include "WYNIconButtonCtrl.h"
#include "WYNLabelCtrl.h"
#include "WYNListBoxCtrl.h"
#include "WYNMenuIconButtonCtrl.h"
#include "WYNMessageBox.h"
#include "WYNMultiLineEditCtrl.h"
#include "WYNPictureCtrl.h"
#include "WYNPictureSliderCtrl.h"
#include "WYNSliderCtrl.h"
#include "WYNProgressBarCtrl.h"
#include "WYNRadioButtonCtrl.h"
#include "WYNRingCtrl.h"
#include "WYNTabCtrl.h"
#include "WYNTextButtonCtrl.h"
#include "WYNUpDownButtonCtrl.h"
#include "WYNUpDownEditCtrl.h"
#include "WYNUserDisplayCtrl.h"
#include "WYNVScrollBarCtrl.h"
#include "WYNVSeparatorCtrl.h"

WYNControl* CreateControlFromResource(WYNDialog* dialog, const ControlRecord& record)
{
    // Kinds 16 and 32 have no case here. Like any kind outside 1 to 38, they fall to the default
    // and give null, so that record produces no control.
    switch (record.kind) {
    // Kind 1 builds the plain base control, with no behaviour of its own beyond WYNControl.
    case 1: return new WYNControl(dialog, record);
    case 2: return new WYNLabelCtrl(dialog, record);
    case 3: return new WYNFrameCtrl(dialog, record);
    case 4: return new WYNBumpFrameCtrl(dialog, record);
    case 5: return new WYNVSeparatorCtrl(dialog, record);
    case 6: return new WYNHSeparatorCtrl(dialog, record);
    case 7: return new WYNPictureCtrl(dialog, record);
    case 8: return new WYNTextButtonCtrl(dialog, record);
    case 9: return new WYNUpDownButtonCtrl(dialog, record);
    case 10: return new WYNIconButtonCtrl(dialog, record);
    // 11 is also the kind that WYNDoubleIconButtonCtrl::WriteControl stores, so a written record
    // reads back as the same class.
    case 11: return new WYNDoubleIconButtonCtrl(dialog, record);
    case 12: return new WYNExpandableIconButtonCtrl(dialog, record);
    case 13: return new WYNMenuIconButtonCtrl(dialog, record);
    case 14: return new WYNAutoRepeatButtonCtrl(dialog, record);
    case 15: return new WYNCheckBoxCtrl(dialog, record);
    case 17: return new WYNRadioButtonCtrl(dialog, record);
    case 18: return new WYNUserDisplayCtrl(dialog, record);
    case 19: return new WYNEditCtrl(dialog, record);
    case 20: return new WYNMultiLineEditCtrl(dialog, record);
    case 21: return new WYNUpDownEditCtrl(dialog, record);
    case 22: return new WYNComboBoxCtrl(dialog, record);
    case 23: return new WYNSliderCtrl(dialog, record);
    case 24: return new WYNPictureSliderCtrl(dialog, record);
    case 25: return new WYNVScrollBarCtrl(dialog, record);
    case 26: return new WYNHScrollBarCtrl(dialog, record);
    case 27: return new WYNListBoxCtrl(dialog, record);
    case 28: return new WYNGroupCtrl(dialog, record);
    case 29: return new WYNTabCtrl(dialog, record);
    case 30: return new WYNExpandableMenuIconButtonCtrl(dialog, record);
    case 31: return new WYNFrameCheckBoxCtrl(dialog, record);
    case 33: return new WYNProgressBarCtrl(dialog, record);
    case 34: return new WYNHResizeBuddiesCtrl(dialog, record);
    case 35: return new WYNGaugeCtrl(dialog, record);
    case 36: return new WYNRingCtrl(dialog, record);
    case 37: return new WYNColorCtrl(dialog, record);
    // 38 matches the kind that WYNDualSliderCtrl::WriteControl passes to WriteSliderFields, so a
    // saved dual slider reloads as one.
    case 38: return new WYNDualSliderCtrl(dialog, record);
    // Null is the only failure signal; the caller must check for it before using the result.
    default: return nullptr;
    }
}

void InstallControlFactory()
{
    // The factory is a single function pointer set on WYNDialog, so every dialog loaded afterwards
    // builds its controls through this switch.
    WYNDialog::SetControlFactory(&CreateControlFromResource);
    // Message boxes are installed in the same call, so a program that never calls this gets
    // neither the controls nor these message boxes.
    InstallMessageBoxes();
}
