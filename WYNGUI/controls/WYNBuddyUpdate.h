// Hands a value to a buddy control of the same dialog: one found by identifier at every
// change, skipped when the identifier names no control that steps a value.
#pragma once

class WYNControl;
class WYNDialog;

void UpdateBuddyPosition(WYNDialog* dialog, int buddyId, WYNControl* from, float value, bool clamp);
