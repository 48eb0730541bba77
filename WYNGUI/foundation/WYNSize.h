// An extent in integer pixels.
#pragma once

#include <cstdint>

#include "WYNPoint.h"

struct WYNSize {
    int32_t cx = 0;
    int32_t cy = 0;

    WYNSize() = default;
    WYNSize(int32_t w, int32_t h) : cx(w), cy(h) {}
    // Explicit, so a point never converts to a size without being asked; x becomes cx and y
    // becomes cy.
    explicit WYNSize(const WYNPoint& p) : cx(p.x), cy(p.y) {}

    bool operator==(const WYNSize& o) const { return cx == o.cx && cy == o.cy; }
    bool operator!=(const WYNSize& o) const { return !(*this == o); }
};
