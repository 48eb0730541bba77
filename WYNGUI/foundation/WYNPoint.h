// A point in integer pixel coordinates, y growing downward.
#pragma once

#include <cstdint>

struct WYNPoint {
    int32_t x = 0;
    int32_t y = 0;

    WYNPoint() = default;
    WYNPoint(int32_t px, int32_t py) : x(px), y(py) {}

    bool operator==(const WYNPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const WYNPoint& o) const { return !(*this == o); }
};
