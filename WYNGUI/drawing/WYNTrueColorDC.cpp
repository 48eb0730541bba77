// Construction, fills and the shared helpers of the drawing surface. Pictures, text, lines
// and blits live in the WYNTrueColorDC_*.cpp files beside this one.
#include "WYNTrueColorDC.h"

#include "PixelTransfer.h"
#include "WYNDeviceLock.h"

#include <algorithm>
#include <cstring>

using namespace wyndraw;

// Names the same lock object that WYNDeviceLock returns.
CCriticalSection& WYNTrueColorDC::csSetToDevice = WYNDeviceLock();

namespace {
WYNTrueColorDC::DialogBufferHook gDialogBufferHook = nullptr;
}

void WYNTrueColorDC::SetDialogBufferHook(DialogBufferHook hook) { gDialogBufferHook = hook; }

// Every constructor goes through here. Rows are 4 × w bytes with no padding, and owns records
// whether the destructor may free the buffer.
void WYNTrueColorDC::Adopt(BYTE* pixels, int32_t w, int32_t h, bool own, int32_t f)
{
    if (w <= 0 || h <= 0 || pixels == nullptr) {
        // Nothing to draw on: every operation clips to an empty surface.
        if (own)
            delete[] pixels;
        pixels = nullptr;
        w = h = 0;
        own = false;
    }
    Reset(pixels, w, h, 4 * w, f);
    buffer = pixels;
    owns = own ? 1 : 0;
}

WYNTrueColorDC::WYNTrueColorDC(WYNDialog* dialog)
{
    DialogBuffer b;
    // With no hook or no dialog, the default DialogBuffer is adopted; the buffer is borrowed and
    // never freed here.
    if (gDialogBufferHook && dialog)
        b = gDialogBufferHook(dialog);
    Adopt(b.pixels, b.width, b.height, false, 0);
}

WYNTrueColorDC::WYNTrueColorDC(const WYNRect* rect, bool transparency)
{
    const int32_t w = rect ? rect->Width() : 0, h = rect ? rect->Height() : 0;
    // The trailing () zero-fills, so a new surface starts black with a fourth byte of 0.
    BYTE* pixels = w > 0 && h > 0 ? new BYTE[size_t(w) * size_t(h) * 4]() : nullptr;
    Adopt(pixels, w, h, true, transparency ? kTransparency : 0);
}

WYNTrueColorDC::WYNTrueColorDC(BYTE* pixels, int32_t w, int32_t h) { Adopt(pixels, w, h, false, 0); }

WYNTrueColorDC::~WYNTrueColorDC()
{
    // The picture's destructor frees its bits: a borrowed buffer must not be among them.
    if (!owns)
        Reset(nullptr, 0, 0, 0, 0);
}

// Assignment copies pixel bytes only, as many as the smaller surface holds; sizes and ownership
// stay. memmove allows the two blocks to overlap.
WYNTrueColorDC& WYNTrueColorDC::operator=(const WYNTrueColorDC& other)
{
    if (this != &other && bits && other.bits)
        std::memmove(bits, other.bits, std::min(ByteCount(), other.ByteCount()));
    return *this;
}

WYNRect WYNTrueColorDC::ClipToSurface(const WYNRect& r) const
{
    return WYNRect::Intersection(r, Bounds());
}

// Fills compute one row and copy it to the others.
void WYNTrueColorDC::ReplicateFirstRow(const WYNRect& r)
{
    // The caller passes a rectangle already clipped to the surface and fills its top row first.
    const size_t n = size_t(r.Width()) * 4;
    const BYTE* first = Pixel(r.left, r.top);
    for (int y = r.top + 1; y < r.bottom; ++y)
        std::memcpy(Pixel(r.left, y), first, n);
}

void WYNTrueColorDC::FillRect(const WYNRect* rect, const CLR& colour)
{
    if (!rect || rect->IsEmpty())
        return;
    const WYNRect r = ClipToSurface(*rect);
    if (r.IsEmpty())
        return;
    BYTE* row = Pixel(r.left, r.top);
    for (int x = 0; x < r.Width(); ++x) {
        row[4 * x] = colour.b;
        row[4 * x + 1] = colour.g;
        row[4 * x + 2] = colour.r;
        // A fourth byte of 0 marks the pixel opaque when kTransparency is set.
        row[4 * x + 3] = 0;
    }
    ReplicateFirstRow(r);
}

template <class Transfer>
void WYNTrueColorDC::FillRectHelper(const WYNRect* rect, const CLR& colour, const Transfer& t)
{
    if (!rect || rect->IsEmpty())
        return;
    const WYNRect r = ClipToSurface(*rect);
    if (r.IsEmpty())
        return;
    // Unlike FillRect, the fourth byte comes from colour.x and goes to the transfer.
    const BYTE s[4] = {colour.b, colour.g, colour.r, colour.x};
    for (int y = r.top; y < r.bottom; ++y) {
        BYTE* d = Pixel(r.left, y);
        for (int x = r.left; x < r.right; ++x, d += 4)
            t(d, s);
    }
}

void WYNTrueColorDC::FillRectAlpha(const WYNRect* rect, const CLR& colour, float opacity)
{
    FillRectHelper(rect, colour, MakeOpacity(PixelCopy{}, opacity));
}

void WYNTrueColorDC::FillRectRelative(const WYNRect* rect, const CLR& offsets)
{
    FillRectHelper(rect, offsets, PixelCopyRelative{});
}

void WYNTrueColorDC::FillRectRelativeAlpha(const WYNRect* rect, const CLR& offsets, float alpha)
{
    // The transfer receives 1 - alpha, the complement of what the caller passed.
    FillRectHelper(rect, offsets, PixelCopyRelativeOpacity{1.0f - alpha});
}

void WYNTrueColorDC::FillRectWithTexture(const WYNPicture& texture, const WYNRect& rect, const WYNPoint& origin)
{
    const int w = texture.width, h = texture.height;
    if (w <= 0 || h <= 0)
        return;
    // Tile starts line up with origin modulo the tile size and sit at or before rect.left.
    // Example: w 10, origin.x 3 and rect.left -25 give -25 / 10 = -2 and x0 = -17. That lies past
    // -25, so x0 becomes -27, and the skip below then adds 20, starting at -7.
    int x0 = w * (rect.left / w) + origin.x % w;
    if (x0 > rect.left)
        x0 -= w;
    int y0 = h * (rect.top / h) + origin.y % h;
    if (y0 > rect.top)
        y0 -= h;
    // Tiles wholly off the surface draw nothing: skip them, so a huge rectangle costs only
    // the tiles that show.
    if (x0 + w <= 0)
        x0 += (-x0 / w) * w;
    if (y0 + h <= 0)
        y0 += (-y0 / h) * h;
    // Tiling stops at the surface edge as well as at rect's.
    const int right = std::min(rect.right, width), bottom = std::min(rect.bottom, height);
    const WYNRect whole(0, 0, w, h);
    int y = y0;
    // As a do-while, at least one tile is drawn, even when the start already lies past right or
    // bottom.
    do {
        int x = x0;
        do {
            DrawPicture(texture, WYNRect(x, y, x + w, y + h), whole, rect, kNormal, 1.0f);
            x += w;
        } while (x < right);
        y += h;
    } while (y < bottom);
}
