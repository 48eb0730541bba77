// Where a combo box's list opens: below the combo when it fits above the screen's bottom
// margin, else above it when it fits below the top margin (the menu bar and 10 pixels),
// else on the side that loses less, cut at that side's margin.
#pragma once

#include "WYNRect.h"

struct ComboListScreen {
    int bottom = 0;         // the screen's bottom edge
    int menuBarHeight = 0;  // the top margin is this plus 10 pixels, and so is the bottom one
    int comboBottom = 0;    // the screen y of the combo's bottom edge
};

// combo: the combo's rectangle in its dialog; height: the list's full height (0 opens
// 2 pixels high). Writes the list's rectangle in the same coordinates and answers 1 when
// it lies below the combo, 0 when above.
int PlaceComboList(const WYNRect& combo, int height, const ComboListScreen& screen, WYNRect* list);
