/*
 * Places the list below, else above, else cut at one margin. Screen limits map into dialog
 * coordinates through comboBottom and combo.bottom, which name the same edge.
 */
#include "ComboListPlacement.h"

namespace {

constexpr int kMargin = 10;

}  // namespace

int PlaceComboList(const WYNRect& c, int h, const ComboListScreen& screen, WYNRect* list)
{
    if (h == 0)
        h = 2;
    const int s = screen.bottom, m = screen.menuBarHeight, y = screen.comboBottom;
    *list = WYNRect(c.left, c.bottom, c.right, c.bottom + h);
    if (y + h < s - m - kMargin)
        return 1;
    const int above = y - c.Height() - h;
    if (above > m + kMargin) {
        *list = WYNRect(c.left, c.top - h, c.right, c.top);
        return 0;
    }
    // -above is how far an uncut list above would pass the screen's top edge; it is set against
    // the overflow past the bottom margin.
    if (-above > y + h - s + m + kMargin) {
        list->bottom = c.bottom + (s - m - kMargin - y);
        return 1;
    }
    *list = WYNRect(c.left, m + kMargin - y + c.bottom, c.right, c.top);
    return 0;
}
