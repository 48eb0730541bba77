// A half-open rectangle: left and top lie inside it, right and bottom just outside, so
// its width is right - left and a rectangle with right <= left or bottom <= top is empty.
#pragma once

#include <algorithm>
#include <cstdint>

#include "WYNPoint.h"
#include "WYNSize.h"

struct WYNRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    WYNRect() = default;
    WYNRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
    WYNRect(const WYNPoint& origin, const WYNSize& size)
        : left(origin.x), top(origin.y), right(origin.x + size.cx), bottom(origin.y + size.cy) {}

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    WYNSize Size() const { return WYNSize(Width(), Height()); }
    WYNPoint TopLeft() const { return WYNPoint(left, top); }
    bool IsEmpty() const { return right <= left || bottom <= top; }

    bool PtInRect(const WYNPoint& p) const
    {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }

    // The common part of the two rectangles; empty (all zero) when they do not overlap.
    static WYNRect Intersection(const WYNRect& a, const WYNRect& b)
    {
        WYNRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom));
        return r.IsEmpty() ? WYNRect() : r;
    }
    bool Overlaps(const WYNRect& other) const { return !Intersection(*this, other).IsEmpty(); }

    void Offset(int32_t dx, int32_t dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }

    bool operator==(const WYNRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const WYNRect& o) const { return !(*this == o); }
};
