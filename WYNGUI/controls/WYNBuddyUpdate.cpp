/*
 * Looks the buddy up by identifier on every call and hands it the value and clamp flag, then marks
 * it for redraw; no dialog, identifier -1 or a non-stepping control ends quietly.
 */
#include "WYNBuddyUpdate.h"

#include "WYNControl.h"
#include "WYNDialog.h"
#include "WYNKbdUpDownHelper.h"

void UpdateBuddyPosition(WYNDialog* dialog, int buddyId, WYNControl* from, float value, bool clamp)
{
    if (!dialog || buddyId == -1)
        return;
    WYNControl* control = dialog->GetControlFromID(buddyId);
    auto* buddy = dynamic_cast<WYNKbdUpDownHelper*>(control);
    if (!buddy || control == from)
        return;  // a control naming itself would only echo its own value
    buddy->UpdatePosition(from, value, clamp);
    control->MarkForRedraw();
}
