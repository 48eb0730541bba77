/*
 * Packs grey-scale pixel rows into the layout the header describes and unpacks them again, on
 * cfBitmap's public flavour. Both directions first pass the size through RowBytes, which also
 * gives the padded row length. The writer emits the three ints and then each padded row; the
 * reader checks the stored width and bits per pixel against the caller's before copying rows back.
 */
#include "WYNBitmapClipboard.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Bitmaps larger than this are refused rather than sent through memory.
constexpr int64_t kMaxBitmapBytes = int64_t(1) << 30;

}  // namespace

WYNBitmapClipboardFormat WYNBitmapClipboard::cfBitmap;

WYNBitmapClipboard::WYNBitmapClipboard() : WYNClipboard(&cfBitmap) {}

int64_t WYNBitmapClipboard::RowBytes(int width, int height, int bitsPerPixel)
{
    if (width <= 0 || height <= 0 || bitsPerPixel <= 0 || bitsPerPixel > 32)
        return 0;
    // Rounds a row's bits up to whole 32-bit words: width 10 at 8 bits gives (80 + 31) / 32 * 4 =
    // 12 bytes, and at 1 bit (10 + 31) / 32 * 4 = 4.
    int64_t row = (int64_t(width) * bitsPerPixel + 31) / 32 * 4;
    // The whole image, not just one row, must fit under kMaxBitmapBytes.
    return row * height <= kMaxBitmapBytes ? row : 0;
}

bool WYNBitmapClipboard::SetGrayScaleData(int width, int height, const BYTE* pixels,
                                          int bitsPerPixel)
{
    int64_t rowBytes = RowBytes(width, height, bitsPerPixel);
    if (!pixels || rowBytes == 0)
        return false;
    // A big-endian memory write stream, the same kind the private clipboard uses.
    WYNStream stream(eStreamMemoryWrite, nullptr, 0, 1);
    if (!stream.WriteInt(width) || !stream.WriteInt(height) || !stream.WriteInt(bitsPerPixel))
        return false;
    // The source rows are width bytes apart: only those are copied, the rest is padding.
    std::vector<BYTE> row(size_t(rowBytes), 0);
    // Only this many bytes are taken from each source row, so the zero tail of row stays as the
    // padding.
    size_t copied = std::min<size_t>(size_t(width), row.size());
    for (int y = 0; y < height; ++y) {
        std::memcpy(row.data(), pixels + int64_t(y) * width, copied);
        if (stream.Write(row.data(), row.size()) != row.size())
            return false;
    }
    return SetData(stream);
}

bool WYNBitmapClipboard::GetGrayScaleData(int width, int height, BYTE* pixels,
                                          int bitsPerPixel)
{
    int64_t rowBytes = RowBytes(width, height, bitsPerPixel);
    if (!pixels || rowBytes == 0 || !IsDataAvailable())
        return false;
    std::unique_ptr<WYNStream> data = GetData();
    int32_t storedWidth = 0, storedHeight = 0, storedBits = 0;
    if (!data->ReadInt(storedWidth) || !data->ReadInt(storedHeight) ||
        !data->ReadInt(storedBits) || storedWidth != width || storedBits != bitsPerPixel)
        return false;
    // Checked up front, so a short stream fails before any pixel is overwritten.
    if (data->BytesLeft() < rowBytes * height)
        return false;
    std::vector<BYTE> row(static_cast<size_t>(rowBytes));
    size_t kept = std::min<size_t>(size_t(width), row.size());
    for (int y = 0; y < height; ++y) {
        data->Read(row.data(), row.size());
        std::memcpy(pixels + int64_t(y) * width, row.data(), kept);
    }
    return true;
}

bool WYNBitmapClipboard::GetBitmapInfo(int&, int&, int&)
{
    return false;
}
