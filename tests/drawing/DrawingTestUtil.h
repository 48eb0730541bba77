// Small builders shared by the drawing tests: surfaces and pictures from pixel lists, and
// pixel reads in top-down coordinates.
#pragma once

#include "WYNTrueColorDC.h"

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace drawtest {

using Px = std::array<BYTE, 4>;

// A four-byte picture of w × h pixels given top row first.
inline WYNPicture MakePicture(int w, int h, const std::vector<Px>& topDown, int flags = 0)
{
    std::vector<BYTE> stored(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                stored[size_t((h - 1 - y) * w + x) * 4 + c] = topDown[size_t(y * w + x)][c];
    return WYNPicture(stored.data(), w, h, flags, 1);
}

// A w × h picture whose pixel (x, y) is (x, y, 0, fourth).
inline WYNPicture CoordinatePicture(int w, int h, BYTE fourth = 0, int flags = 0)
{
    std::vector<Px> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px.push_back({BYTE(x), BYTE(y), 0, fourth});
    return MakePicture(w, h, px, flags);
}

inline Px At(const WYNPictureBits& p, int x, int y)
{
    const BYTE* b = p.Pixel(x, y);
    return {b[0], b[1], b[2], b[3]};
}

// A surface of w × h filled with one pixel value (fourth byte included).
inline void Paint(WYNTrueColorDC& dc, const Px& px)
{
    for (int y = 0; y < dc.height; ++y)
        for (int x = 0; x < dc.width; ++x)
            for (int c = 0; c < 4; ++c)
                dc.Pixel(x, y)[c] = px[c];
}

// The blue bytes of one row, for checking which source column each pixel came from.
inline std::vector<int> BlueRow(const WYNPictureBits& p, int y)
{
    std::vector<int> out;
    for (int x = 0; x < p.width; ++x)
        out.push_back(p.Pixel(x, y)[0]);
    return out;
}

}  // namespace drawtest
