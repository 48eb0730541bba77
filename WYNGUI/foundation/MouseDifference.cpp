/*
 * Turns cursor positions into motion deltas and warps the pointer back to an anchor. Init sets the
 * start, the last point and the anchor before any GetNextDiff, and Finish returns the pointer to
 * the start.
 */
#include "MouseDifference.h"

#include "InputEvents.h"
#include "WYNSystemInfo.h"
#include "Windows.h"

#include <cstdlib>

WYNPoint MouseDifference::screenCenter;

namespace {

// True when either axis lies farther from the anchor than that coordinate divided by divisor. With
// anchor (800, 450) and divisor 2, an x of 1250 is 450 away, which is past 400.
bool Farther(const WYNPoint& p, const WYNPoint& anchor, int divisor)
{
    return std::abs(p.x - anchor.x) > anchor.x / divisor || std::abs(p.y - anchor.y) > anchor.y / divisor;
}

}  // namespace

void MouseDifference::Init(bool anchorAtStart)
{
    // screenCenter is shared by every instance. It is filled by the first Init that finds it still
    // at the default point.
    if (screenCenter == WYNPoint()) {
        WYNSize screen = GetScreenSize();
        screenCenter = WYNPoint(screen.cx / 2, screen.cy / 2);
    }
    WYNGetCursorPos(start_);
    last_ = start_;
    anchor_ = anchorAtStart ? start_ : screenCenter;
    warped_ = phase_ = inRange_ = false;
}

void MouseDifference::GetNextDiff(WYNPoint& out)
{
    WYNPoint now;
    WYNGetCursorPos(now);
    if (warped_ && !phase_) {
        phase_ = true;
        inRange_ = !Farther(now, anchor_, 4);
    }
    if (inRange_) {
        out = WYNPoint(now.x - anchor_.x, now.y - anchor_.y);
        WarpTo(anchor_);
        return;
    }
    out = WYNPoint(now.x - last_.x, now.y - last_.y);
    last_ = now;
    if (!warped_ && Farther(now, anchor_, 2)) {
        WarpTo(anchor_);
        // The next delta is then measured from where the warp put the pointer, not across the
        // jump.
        last_ = anchor_;
        warped_ = true;
    }
}

void MouseDifference::Finish() { WarpTo(start_); }

void MouseDifference::WarpTo(const WYNPoint& point)
{
    CGWarpMouseCursorPosition(CGPoint{CGFloat(point.x), CGFloat(point.y)});
}
