// A horizontal splitter between two controls stacked one above the other: dragging it
// moves it and resizes both, each keeping at least 20 pixels of height. Cursor 11 while
// the pointer is over it.
#pragma once

#include "WYNControl.h"
#include "WYNCursorHelper.h"

class WYNHResizeBuddiesCtrl : public WYNControl, public WYNCursorHelper {
public:
    static constexpr int kMinimumHeight = 20;

    WYNHResizeBuddiesCtrl(WYNDialog* dialog, const ControlRecord& record);
    WYNHResizeBuddiesCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int upper, int lower);

    void FlipControl() override;
    int OnLButtonDown(UINT flags, const WYNPoint& p) override;
    int OnLButtonUp(UINT flags, const WYNPoint& p) override;
    int OnMouseMove(UINT flags, const WYNPoint& p) override;

    void SetBuddies(int upper, int lower);
    int GetUpperBuddy() const { return m_nUpper; }
    int GetLowerBuddy() const { return m_nLower; }

private:
    WYNRect RectOf(int id) const;

    int m_nUpper = -1;
    int m_nLower = -1;
    int m_bDragging = 0;
    WYNPoint m_ptPress;
    WYNRect m_rectAtPress;
    WYNRect m_rectUpperAtPress;
    WYNRect m_rectLowerAtPress;
};
