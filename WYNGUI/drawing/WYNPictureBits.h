// A plain descriptor of a pixel buffer. Four-byte pixels are blue, green, red and a fourth
// byte; one-byte pictures hold 8-bit coverage masks. Rows are stored bottom-up: the row at
// y (0 = top) begins at bits + (height - 1 - y) * rowBytes. The descriptor never owns its
// bits; copying it copies the five fields only.
#pragma once

#include "CLR.h"
#include "WYNTypes.h"

#include <cstddef>
#include <cstdint>

// Row bytes of a picture: one-byte rows are padded to a multiple of 4 bytes.
int32_t CalcLargeurLigne(int32_t width, int32_t flags);

class WYNPictureBits {
public:
    enum : int32_t {
        kTransparency = 1,  // the fourth byte is a transparency: 0 opaque, 255 invisible
        kRelative = 2,      // the pixels are signed offsets added to what lies below
        kOneByte = 4,       // one byte per pixel
    };

    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    BYTE* bits = nullptr;
    int32_t flags = 0;

    WYNPictureBits() = default;
    WYNPictureBits(BYTE* b, int32_t w, int32_t h, int32_t rb, int32_t f)
        : width(w), height(h), rowBytes(rb), bits(b), flags(f) {}

    void Reset(BYTE* b, int32_t w, int32_t h, int32_t rb, int32_t f)
    {
        bits = b;
        width = w;
        height = h;
        rowBytes = rb;
        flags = f;
    }
    void Swap(WYNPictureBits& other);

    // The colour of (x, y); black for a one-byte picture. The caller keeps (x, y) inside.
    CLR GetPixel(int32_t x, int32_t y) const;

    // Start of the row at y, counted from the top.
    BYTE* Row(int32_t y) const { return bits + ptrdiff_t(height - 1 - y) * rowBytes; }
    // The four bytes of pixel (x, y) of a four-byte picture.
    BYTE* Pixel(int32_t x, int32_t y) const { return Row(y) + ptrdiff_t(x) * 4; }
    // Bytes of the whole block, row padding included.
    size_t ByteCount() const
    {
        return rowBytes > 0 && height > 0 ? size_t(rowBytes) * size_t(height) : 0;
    }
};
