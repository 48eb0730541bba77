// A colour in the pixel byte order of the drawing context: blue, green, red, then a fourth
// byte that is transparency or reserved depending on the surface.
#pragma once

#include <cstdint>

struct CLR {
    uint8_t b = 0;
    uint8_t g = 0;
    uint8_t r = 0;
    uint8_t x = 0;

    CLR() = default;
    CLR(uint8_t red, uint8_t green, uint8_t blue, uint8_t fourth = 0)
        : b(blue), g(green), r(red), x(fourth) {}

    // Sets red, green and blue from hue, lightness and saturation, each 0..1; the fourth
    // byte is kept.
    void FromHLS(float h, float l, float s);
    // Hue, lightness and saturation of the colour, each 0..1.
    void ToHLS(float& h, float& l, float& s) const;

    bool operator==(const CLR& o) const { return b == o.b && g == o.g && r == o.r && x == o.x; }
    bool operator!=(const CLR& o) const { return !(*this == o); }
};

static_assert(sizeof(CLR) == 4, "CLR is one 32-bit pixel");

// One channel of the HLS to RGB conversion, hue in degrees; 0..255.
uint8_t ToRGB1(float m1, float m2, float hue);
