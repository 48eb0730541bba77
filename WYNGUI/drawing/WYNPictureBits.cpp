/*
 * Row sizes, field swapping and colour reads for the descriptor; nothing here allocates or frees
 * bits.
 */
#include "WYNPictureBits.h"

#include <utility>

int32_t CalcLargeurLigne(int32_t width, int32_t flags)
{
    if (flags & WYNPictureBits::kOneByte)
        return ((width * 8 + 31) & ~31) / 8;
    return width * 4;
}

void WYNPictureBits::Swap(WYNPictureBits& other)
{
    std::swap(width, other.width);
    std::swap(height, other.height);
    std::swap(rowBytes, other.rowBytes);
    std::swap(bits, other.bits);
    std::swap(flags, other.flags);
}

CLR WYNPictureBits::GetPixel(int32_t x, int32_t y) const
{
    if (flags & kOneByte)
        return CLR();
    const BYTE* p = Pixel(x, y);
    return CLR(p[2], p[1], p[0]);
}
