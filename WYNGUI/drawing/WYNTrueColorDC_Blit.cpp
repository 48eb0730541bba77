// Moving pixels inside a surface and between surfaces.
#include "WYNTrueColorDC.h"

#include "PixelTransfer.h"

#include <algorithm>
#include <cstring>

using namespace wyndraw;

// Narrows the clipped area to destination pixels whose source, delta away, also lies inside it, so
// nothing outside area is read or written; with delta (3, 0) on area 0..10, columns 0..6 receive
// columns 3..9 and columns 7..9 keep their pixels.
void WYNTrueColorDC::ScrollArea(const WYNPoint& delta, const WYNRect& area)
{
    WYNRect a = ClipToSurface(area);
    if (delta.x <= 0)
        a.left -= delta.x;
    else
        a.right -= delta.x;
    if (delta.y <= 0)
        a.top -= delta.y;
    else
        a.bottom -= delta.y;
    if (a.IsEmpty())
        return;
    const size_t n = size_t(a.Width()) * 4;
    // When delta.y ≤ 0 each row takes its content from a row above it, so rows are walked bottom
    // to top and every source row is read before it is overwritten; the other branch walks top to
    // bottom for the same reason.
    if (delta.y <= 0) {
        for (int y = a.bottom - 1; y >= a.top; --y)
            std::memmove(Pixel(a.left, y), Pixel(a.left + delta.x, y + delta.y), n);
    } else {
        for (int y = a.top; y < a.bottom; ++y)
            std::memmove(Pixel(a.left, y), Pixel(a.left + delta.x, y + delta.y), n);
    }
}

void WYNTrueColorDC::ScrollArea(const WYNPoint& delta) { ScrollArea(delta, Bounds()); }

void WYNTrueColorDC::BlitToTrueColor(WYNTrueColorDC* target, const WYNRect* dst, const WYNRect* src, int copyType)
{
    // An out-of-range copy type or a missing buffer leaves the target untouched.
    if (!target || !dst || !bits || !target->bits || copyType < kNormal || copyType > kDisabled)
        return;
    const WYNRect s = src ? *src : Bounds();
    WYNRect d = *dst;
    int w = std::min(s.Width(), d.Width()), h = std::min(s.Height(), d.Height());
    if (d.left < 0) {
        w += d.left;
        d.left = 0;
    }
    if (d.top < 0) {
        h += d.top;
        d.top = 0;
    }
    d.right = std::min(d.right, target->width);
    d.bottom = std::min(d.bottom, target->height);
    w = std::min(w, d.right - d.left);
    h = std::min(h, d.bottom - d.top);

    // Columns pair from the left edges and rows from the bottom edges; only pixels that
    // lie on both surfaces move.
    const int j0 = std::max(0, -s.left), j1 = std::min(w, width - s.left);
    if (j1 <= j0)
        return;
    const PixelCopyHighlight highlightCopy;
    const PixelCopyDisabled disabledCopy;
    for (int i = 0; i < h; ++i) {
        // Rows pair from the bottom edges of s and d, so when the heights differ, the top rows of
        // the taller one are left out.
        const int sy = s.bottom - 1 - i, dy = d.bottom - 1 - i;
        if (sy < 0 || sy >= height || dy < 0 || dy >= target->height)
            continue;
        const BYTE* from = Pixel(s.left + j0, sy);
        BYTE* to = target->Pixel(d.left + j0, dy);
        const int n = j1 - j0;
        if (copyType == kNormal)
            std::memmove(to, from, size_t(n) * 4);
        else if (copyType == kHighlight)
            TransferRow(highlightCopy, to, from, n);
        else
            TransferRow(disabledCopy, to, from, n);
    }
}
