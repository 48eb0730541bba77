// Mouse motion for dragging without bounds: each call gives how far the mouse moved, and
// the pointer is warped back towards an anchor before it can reach a screen edge.
#pragma once

#include "WYNPoint.h"

class MouseDifference {
public:
    // Records the mouse as start and last point; the anchor is the screen's centre, or
    // the start point with anchorAtStart.
    void Init(bool anchorAtStart);
    // The motion since the last call. Until the pointer has once been warped it is
    // measured from the last point, and a pointer farther from the anchor than half the
    // anchor's x or y is warped back to it. The first call after that warp fixes the mode:
    // a pointer then still farther than a quarter keeps being measured from the last
    // point; otherwise it is warped back on every call and measured from the anchor.
    void GetNextDiff(WYNPoint& out);
    // Puts the pointer back at the start point.
    void Finish();

    // Half the main display's width and height.
    static WYNPoint screenCenter;

private:
    void WarpTo(const WYNPoint& point);

    WYNPoint anchor_;
    WYNPoint start_;
    WYNPoint last_;
    bool warped_ = false;
    bool phase_ = false;    // the mode was fixed
    bool inRange_ = false;  // measured from the anchor
};
