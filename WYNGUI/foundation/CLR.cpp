#include "CLR.h"

#include <algorithm>

namespace {

// The integer part of a channel value in 0..255 units, kept to its low 8 bits; values out
// of any sensible range are pinned first so the conversion stays defined.
uint8_t ChannelByte(float scaled)
{
    if (!(scaled > 0.0f))
        return 0;
    scaled = std::min(scaled, 65535.0f);
    return uint8_t(int(scaled) & 0xFF);
}

}  // namespace

uint8_t ToRGB1(float m1, float m2, float hue)
{
    if (hue > 360.0f)
        hue -= 360.0f;
    else if (hue < 0.0f)
        hue += 360.0f;

    float value;
    if (hue < 60.0f)
        value = m1 + (m2 - m1) * hue / 60.0f;
    else if (hue < 180.0f)
        value = m2;
    else if (hue < 240.0f)
        value = m1 + (m2 - m1) * (240.0f - hue) / 60.0f;
    else
        value = m1;
    return ChannelByte(value * 255.0f);
}

void CLR::FromHLS(float h, float l, float s)
{
    if (s == 0.0f) {
        r = g = b = ChannelByte(l * 255.0f);
        return;
    }
    float m2 = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
    float m1 = 2.0f * l - m2;
    float hue = h * 360.0f;
    r = ToRGB1(m1, m2, hue + 120.0f);
    g = ToRGB1(m1, m2, hue);
    b = ToRGB1(m1, m2, hue - 120.0f);
}

void CLR::ToHLS(float& h, float& l, float& s) const
{
    const int hi = std::max({int(r), int(g), int(b)});
    const int lo = std::min({int(r), int(g), int(b)});
    l = float(hi + lo) / 510.0f;
    if (hi == lo) {
        s = 0.0f;
        h = 0.0f;
        return;
    }

    const float d = float(hi - lo);
    const float rc = float(hi - r) / d;
    const float gc = float(hi - g) / d;
    const float bc = float(hi - b) / d;
    s = l > 0.5f ? d / float(510 - hi - lo) : d / float(hi + lo);

    // Where two channels share the maximum the later one decides, blue last.
    if (r == hi)
        h = (6.0f + bc - gc) / 6.0f;
    if (g == hi)
        h = (2.0f + rc - bc) / 6.0f;
    if (b == hi)
        h = (4.0f + gc - rc) / 6.0f;
    if (h > 1.0f)
        h -= 1.0f;
}
