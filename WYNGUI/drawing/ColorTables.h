// The two colour tables behind the highlighted and disabled looks of pictures. The
// application object builds them once at start-up, before any window exists; afterwards
// they are only read, from any thread.
#pragma once

#include "WYNTypes.h"

// highlight[i] = trunc((i / 255)^0.8 × 215 + 40): brightens while keeping the order of values.
extern BYTE highlight[256];
// disabled[i]: a flattened grey ramp, 127 for the darkest quarter, then a square-root curve.
extern BYTE disabled[256];

// Builds both tables; calling it again rebuilds the same values.
void InitGlobals();
