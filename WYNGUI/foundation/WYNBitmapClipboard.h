// Grey-scale bitmaps on the system clipboard under "BmpC".
//
// Data (a big-endian typed stream without header byte): tagged int width, tagged int
// height, tagged int bits per pixel, then height rows of R bytes,
// R = ((width * bits per pixel + 31) / 32) * 4, each row padded with zero bytes to a
// multiple of 32 bits. The caller's pixels are rows of width bytes.
#pragma once

#include "WYNBitmapClipboardFormat.h"
#include "WYNClipboard.h"

class WYNBitmapClipboard : public WYNClipboard {
public:
    static WYNBitmapClipboardFormat cfBitmap;

    WYNBitmapClipboard();

    // False for a size that is not positive or too large, or at the first failed write.
    bool SetGrayScaleData(int width, int height, const BYTE* pixels, int bitsPerPixel);
    // False when no bitmap is there, its width or bits per pixel differ, or it holds
    // fewer than height rows; the pixels are then left untouched. The stored height is
    // not compared: height rows are read.
    bool GetGrayScaleData(int width, int height, BYTE* pixels, int bitsPerPixel);
    // Not provided: always false, nothing is filled.
    bool GetBitmapInfo(int& width, int& height, int& bitsPerPixel);

private:
    // The stored bytes of one row; 0 for sizes that cannot be stored.
    static int64_t RowBytes(int width, int height, int bitsPerPixel);
};
