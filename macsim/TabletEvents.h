// The records a tablet event carries: on entering or leaving proximity, what points (30
// bytes); on each point, how hard (32 bytes). Only the fields the framework reads are named.
#pragma once

#include "MacTypes.h"

struct TabletProximityRec {
    UInt8 reserved[28];
    // 1 pen, 2 cursor (puck), 3 eraser, 0 unknown.
    UInt8 pointerType;
    UInt8 enterProximity;
};
struct TabletPointRec {
    UInt8 reserved[14];
    // 0 to 65535.
    UInt16 pressure;
    UInt8 rest[16];
};
static_assert(sizeof(TabletProximityRec) == 30, "proximity record size");
static_assert(sizeof(TabletPointRec) == 32, "point record size");
