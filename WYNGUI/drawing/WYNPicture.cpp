/*
 * Gives pictures value semantics on top of the WYNPictureBits descriptor. Every constructor and
 * assignment goes through Allocate, which installs a fresh heap block and frees the old one, so
 * each picture owns exactly one block. Resource pictures are copied out of WYNPictureCache while
 * ccResource is held, from the path last given to SetResourceFile, and fall back to a transparent
 * 1×1 placeholder. Rotate and Resize build their result in a scratch buffer and only then write it
 * into, or swap it for, the picture's bits.
 */
#include "WYNPicture.h"

#include "CSingleLock.h"
#include "WYNPictureCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

CCriticalSection WYNPicture::ccResource;

namespace {
std::string gPictureFile;  // under ccResource
}

void WYNPicture::SetResourceFile(const std::string& macPath)
{
    // The lock makes the clear and the path switch one step for any Fetch running on another
    // thread.
    CSingleLock lock(&ccResource);
    lock.Lock();
    // Pictures of the previous file must not outlive the switch to another language.
    WYNPictureCache::Clear();
    gPictureFile = macPath;
}

void WYNPicture::Allocate(int32_t w, int32_t h, int32_t rb, int32_t f)
{
    // The new block is made before the old one is freed, so a failed allocation leaves the picture
    // as it was. With rb or h not positive, the picture takes the given sizes but has no bits.
    BYTE* block = nullptr;
    if (rb > 0 && h > 0)
        block = new BYTE[size_t(rb) * size_t(h)];
    delete[] bits;
    Reset(block, w, h, rb, f);
}

// The base starts empty, so Allocate's delete[] sees a null pointer.
WYNPicture::WYNPicture(const WYNPicture& other) : WYNPictureBits(), firstWord(other.firstWord)
{
    Allocate(other.width, other.height, other.rowBytes, other.flags);
    if (bits)
        std::memcpy(bits, other.bits, ByteCount());
}

WYNPicture::WYNPicture(const BYTE* pixels, int32_t w, int32_t h, int32_t f, int32_t first)
    : firstWord(first)
{
    // The caller's buffer must hold at least CalcLargeurLigne(w, f) × h bytes; that many are
    // copied.
    Allocate(w, h, CalcLargeurLigne(w, f), f);
    if (bits)
        std::memcpy(bits, pixels, ByteCount());
}

WYNPicture::WYNPicture(const WYNSize& size, int32_t f, int32_t first) : firstWord(first)
{
    Allocate(size.cx, size.cy, CalcLargeurLigne(size.cx, f), f);
}

WYNPicture::WYNPicture(unsigned id, unsigned part)
{
    CSingleLock lock(&ccResource);
    lock.Lock();
    // Fetch leaves *this untouched on failure, so the placeholder starts from the default empty
    // picture.
    if (!WYNPictureCache::Fetch(gPictureFile, id, part, *this))
        MakePlaceholder();
}

void WYNPicture::MakePlaceholder()
{
    Allocate(1, 1, 4, kTransparency);
    // Under kTransparency a fourth byte of 255 means invisible, so the placeholder draws nothing.
    const BYTE invisible[4] = {0, 0, 0, 255};
    std::memcpy(bits, invisible, 4);
    firstWord = 1;
}

WYNPicture::~WYNPicture() { delete[] bits; }

WYNPicture& WYNPicture::operator=(const WYNPicture& other)
{
    if (this != &other) {
        // Copy then swap: if the copy's allocation throws, this picture is unchanged, and the old
        // bits leave with the copy's destructor.
        WYNPicture copy(other);
        Swap(copy);
    }
    return *this;
}

void WYNPicture::Swap(WYNPicture& other)
{
    WYNPictureBits::Swap(other);
    std::swap(firstWord, other.firstWord);
}

void WYNPicture::ClipRectToPictureSize(WYNRect& rect, int which) const
{
    // Example: a rect 500 wide on a picture 300 wide keeps its left and gets right = left + 300; a
    // narrower rect is unchanged.
    if (which & 1)
        rect.right = rect.left + std::min(width, rect.right - rect.left);
    if (which & 2)
        rect.bottom = rect.top + std::min(height, rect.bottom - rect.top);
}

void WYNPicture::BlendWithPicture(const WYNPicture& other, float weight)
{
    if (weight <= 0.0f)
        return;
    // Pictures of different sizes mix only the bytes both have.
    const size_t n = std::min(ByteCount(), other.ByteCount());
    // From 0.996 on, k would be at least 254, so the other picture's bytes are copied outright.
    if (weight >= 0.996f) {
        std::memcpy(bits, other.bits, n);
        return;
    }
    // Example: weight 0.5 gives k = 128, and each byte becomes (128·a + 128·b) >> 8, the mean of
    // the two.
    const int k = int(weight * 256.0f);
    for (size_t i = 0; i < n; ++i)
        bits[i] = BYTE(((256 - k) * bits[i] + k * other.bits[i]) >> 8);
}

void WYNPicture::Rotate(float degrees)
{
    // Only four-byte pictures without row padding turn; one-byte, padded or empty pictures are
    // left as they are.
    if ((flags & kOneByte) || rowBytes != 4 * width || ByteCount() == 0)
        return;
    const float f = 1.0f / 180.0f;
    const float radians = float(float(degrees * f) * 3.14159265359);
    const double a = -double(radians);
    const double ca = std::cos(a), sa = std::sin(a);
    const int cx = width / 2, cy = height / 2;

    // Scratch starts at 255 everywhere, so output pixels whose source falls outside stay white
    // with a fourth byte of 255.
    std::vector<BYTE> scratch(ByteCount(), 255);
    for (int r = 0; r < height; ++r) {
        for (int x = 0; x < width; ++x) {
            const double dx = x - cx, dy = r - cy;
            const int sx = int(dx * ca - dy * sa + cx);
            const int sr = int(dx * sa + dy * ca + cy);
            if (sx < 0 || sx >= width || sr < 0 || sr >= height)
                continue;
            const BYTE* s = bits + ptrdiff_t(sr) * rowBytes + 4 * sx;
            BYTE* d = scratch.data() + ptrdiff_t(r) * rowBytes + 4 * x;
            // Each scratch pixel is written at most once, so d[3] is still 255 here. An opaque
            // source (s[3] = 0) gives sum 255 and copies its colour exactly.
            int sum = s[3] + d[3];
            const double n = sum == 0 ? 1.0 : double(sum);
            for (int c = 0; c < 3; ++c)
                d[c] = BYTE(int((s[c] * (255 - s[3]) + d[c] * (255 - d[3])) / n));
            d[3] = s[3];
        }
    }
    std::memcpy(bits, scratch.data(), scratch.size());
}

WYNPoint RotatePoint(const WYNPoint& p, const WYNPoint& centre, double angle)
{
    const double dx = p.x - centre.x, dy = p.y - centre.y;
    return WYNPoint(int(dx * std::cos(angle) - dy * std::sin(angle) + centre.x),
                    int(dx * std::sin(angle) + dy * std::cos(angle) + centre.y));
}

void WYNPicture::Crop(const WYNRect& rect)
{
    Resize(rect.Width(), rect.Height(), rect, kNoScale);
}

void WYNPicture::Crop(int32_t w, int32_t h, ECropPosition position)
{
    int dx = 0, dy = 0;
    const int p = int(position);
    if (p >= 0 && p <= 8) {
        // Positions 0 to 8 read as a 3×3 grid, column p % 3 and row p / 3. Example: width 100, w
        // 40 and kCentre (4) give column 1 and dx = 30; kRight (5) gives dx = 60. Other values
        // crop at the top-left.
        const int col = p % 3, row = p / 3;
        dx = col == 0 ? 0 : (col == 1 ? (width - w) / 2 : width - w);
        dy = row == 0 ? 0 : (row == 1 ? (height - h) / 2 : height - h);
    }
    Resize(w, h, WYNRect(dx, dy, dx + w, dy + h), kNoScale);
}

void WYNPicture::ResizeToWidth(int32_t newWidth, EResizeMethod method)
{
    if (width <= 0)
        return;
    // The 0.9 added to the height lifts near-integers: width 3, height 2 and new width 4 give 4 ×
    // 2.9 / 3 = 3.87, so the new height is 3.
    Resize(newWidth, int32_t(float(newWidth) * (float(height) + 0.9f) / float(width)), method);
}

void WYNPicture::ResizeToHeight(int32_t newHeight, EResizeMethod method)
{
    if (height <= 0)
        return;
    Resize(int32_t(float(newHeight) * (float(width) + 0.9f) / float(height)), newHeight, method);
}

void WYNPicture::Resize(int32_t w, int32_t h, EResizeMethod method)
{
    Resize(w, h, WYNRect(0, 0, width, height), method);
}

void WYNPicture::Resize(int32_t w, int32_t h, const WYNRect& src, int method)
{
    // The same size returns at once, whatever the source rectangle, so a crop to the picture's own
    // size changes nothing.
    if (w == width && h == height)
        return;
    if ((flags & kOneByte) || w <= 0 || h <= 0 || width <= 0 || height <= 0)
        return;
    const int32_t newRowBytes = CalcLargeurLigne(w, flags);
    // Output pixels that no source pixel reaches stay zero.
    std::vector<BYTE> out(size_t(newRowBytes) * size_t(h), 0);
    // Output rows are stored bottom-up like every picture, so y counts from the top.
    auto outPixel = [&](int x, int y) { return out.data() + ptrdiff_t(h - 1 - y) * newRowBytes + 4 * x; };

    // kAreaAverage2 takes the same path; any other method value copies unscaled.
    if (method == kAreaAverage || method == kAreaAverage2) {
        // Example: width 200 to w 100 gives scaleX 2. Output column 3 starts at fx 6 and sums
        // source columns 6 and 7 at weight 1, while column 8 gets weight 0 because its offset plus
        // the scale is 0.
        const float scaleX = float(width) / float(w), scaleY = float(height) / float(h);
        const int cols = std::min(w, int(float(src.right - src.left) / scaleX + 0.1f));
        const int rows = std::min(h, int(float(src.bottom - src.top) / scaleY + 0.1f));
        const int right = std::min(src.right, width), bottom = std::min(src.bottom, height);
        for (int j = 0; j < rows; ++j) {
            const float fy = float(src.top) + scaleY * float(j);
            for (int i = 0; i < cols; ++i) {
                const float fx = float(src.left) + scaleX * float(i);
                int sum[4] = {0, 0, 0, 0};
                float total = 0.0f;
                for (int sy = std::max(0, int(fy)); float(sy) <= fy + scaleY && sy < bottom; ++sy) {
                    const float oy = fy - float(sy);
                    float wy = 1.0f;
                    if (oy > 0.0f) wy *= 1.0f - oy;
                    if (oy + scaleY < 1.0f) wy *= oy + scaleY;
                    for (int sx = std::max(0, int(fx)); float(sx) <= fx + scaleX && sx < right; ++sx) {
                        const float ox = fx - float(sx);
                        float weight = wy;
                        if (ox > 0.0f) weight *= 1.0f - ox;
                        if (ox + scaleX < 1.0f) weight *= ox + scaleX;
                        const BYTE* s = Pixel(sx, sy);
                        for (int c = 0; c < 4; ++c)
                            sum[c] += int(weight * float(s[c]));
                        total += weight;
                    }
                }
                BYTE* d = outPixel(i, j);
                // Dividing by the total weight turns the sums into a weighted mean; with no weight
                // at all, the sums are kept as they are.
                const float scale = total == 0.0f ? 1.0f : 1.0f / total;
                for (int c = 0; c < 4; ++c)
                    d[c] = BYTE(std::min(255, int(float(sum[c]) * scale)));
            }
        }
    } else {
        // Unscaled: the source rectangle's pixels that lie inside the picture.
        const int x0 = std::max(src.left, 0), x1 = std::min({src.right, width, src.left + w});
        // Each copied row lands at its offset from the source rectangle's corner, so a source
        // partly outside the picture leaves the matching output bytes zero.
        for (int y = std::max(src.top, 0); y < std::min({src.bottom, height, src.top + h}); ++y)
            if (x1 > x0)
                std::memcpy(outPixel(x0 - src.left, y - src.top), Pixel(x0, y), size_t(x1 - x0) * 4);
    }
    // rowBytes changes with the width, so the result moves into a fresh block.
    BYTE* block = new BYTE[out.size()];
    std::memcpy(block, out.data(), out.size());
    delete[] bits;
    Reset(block, w, h, newRowBytes, flags);
}
