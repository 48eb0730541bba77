#include "ColorTables.h"

#include <cmath>

BYTE highlight[256];
BYTE disabled[256];

void InitGlobals()
{
    // Single precision throughout, with the reciprocal of 255 rounded the way the stored
    // tables were made, so every host gets the same bytes.
    const float inv255 = 0.003921569f;
    for (int i = 0; i < 256; ++i) {
        float f = float(i) * inv255;
        float h = std::pow(f, 0.8f) * 215.0f + 40.0f;
        highlight[i] = BYTE(h > 255.0f ? 255 : int(h));
        if (i <= 63) {
            disabled[i] = 127;
        } else {
            float d = std::sqrt(f) * 255.0f;
            disabled[i] = BYTE(d > 255.0f ? 255 : int(d));
        }
    }
}
