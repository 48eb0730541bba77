/*
 * A list box built without a dialog that remembers its combo, colours the hot line apart from the
 * others and clamps any point into its lines before asking the base which line is there.
 */
#include "WYNComboListBoxCtrl.h"

#include <algorithm>

WYNComboListBoxCtrl::WYNComboListBoxCtrl(WYNComboBoxCtrl* combo, int id, const WYNRect& rect, int fontId, int style)
    : WYNListBoxCtrl(nullptr, id, rect, fontId, style, 0x1), m_pCombo(combo)
{
}

void WYNComboListBoxCtrl::SetColors(int index, CLR* text, CLR* background) const
{
    if (index == m_nHotItem) {
        *text = CLR(45, 47, 62);
        *background = CLR(212, 215, 230);
    } else {
        *text = CLR(90, 95, 125);
        *background = CLR(250, 250, 255);
    }
}

int WYNComboListBoxCtrl::ItemFromPoint(const WYNPoint& p) const
{
    const WYNRect list = GetListRect();
    WYNPoint q = p;
    q.x = std::max(q.x, list.left);
    if (q.x > list.right)
        q.x = list.right - 1;
    // last is the bottom pixel row of the lines, and list.top for an empty list: 5 lines of 16
    // from top 0 give 79.
    const int last = list.top + std::max(1, GetCount() * m_nItemHeight) - 1;
    q.y = std::min(std::max(q.y, list.top), last);
    return WYNListBoxCtrl::ItemFromPoint(q);
}
