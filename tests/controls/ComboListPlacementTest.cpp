// Where a combo's list opens on a 768-pixel screen with a 22-pixel menu bar.
#include "ComboListPlacement.h"

#include <gtest/gtest.h>

namespace {

TEST(ComboListPlacement, BelowAboveOrCutAtTheMargins)
{
    // The combo: 20 pixels high, its dialog's client origin at screen y `origin`.
    const WYNRect combo(10, 100, 110, 120);
    struct Case {
        int origin, height;
        int below;
        WYNRect want;
    } cases[] = {
        {0, 100, 1, WYNRect(10, 120, 110, 220)},       // room below
        {0, 0, 1, WYNRect(10, 120, 110, 122)},         // an empty list opens 2 high
        {500, 200, 0, WYNRect(10, -100, 110, 100)},    // near the bottom: above
        {100, 700, 1, WYNRect(10, 120, 110, 636)},     // fits nowhere, loses less below: cut there
        {300, 700, 0, WYNRect(10, -268, 110, 100)},    // loses less above: cut at the menu bar
        {-100, 715, 1, WYNRect(10, 120, 110, 835)},    // ends one pixel short of the margin
        {-100, 800, 1, WYNRect(10, 120, 110, 836)},    // longer: cut at the margin (screen y 736)
    };
    for (const Case& k : cases) {
        ComboListScreen screen;
        screen.bottom = 768;
        screen.menuBarHeight = 22;
        screen.comboBottom = k.origin + combo.bottom;
        WYNRect list;
        EXPECT_EQ(PlaceComboList(combo, k.height, screen, &list), k.below) << k.origin << " " << k.height;
        EXPECT_EQ(list, k.want) << k.origin << " " << k.height;
    }
}

}  // namespace
