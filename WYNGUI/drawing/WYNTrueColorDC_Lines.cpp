// Pixels, lines, outlines, gradients, curves and the drop shadow. Start points outside the
// surface are moved onto its nearest edge; every write is clipped to the surface.
#include "WYNTrueColorDC.h"

#include "PixelTransfer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace wyndraw;

namespace {

// Takes its arguments blue first; a negative offset wraps into the byte, so -8 is stored as 248
// and AddOffsets reads it back as -8 through int8_t.
CLR Offsets(int blue, int green, int red) { return CLR(BYTE(red), BYTE(green), BYTE(blue)); }

inline void SetColour(BYTE* d, const CLR& c)
{
    d[0] = c.b;
    d[1] = c.g;
    d[2] = c.r;
}

// Blue, green and red each get their offset as a signed byte, with the sum passed through
// ClampByte; the fourth byte is left as is.
inline void AddOffsets(BYTE* d, const CLR& o)
{
    d[0] = ClampByte(d[0] + int8_t(o.b));
    d[1] = ClampByte(d[1] + int8_t(o.g));
    d[2] = ClampByte(d[2] + int8_t(o.r));
}

// The gradient colour at f, f·c2 first, then fused with (1 − f)·c1; out-of-range values
// (a fill reaching past its reference) are held at 0..255.
inline void GradientPixel(BYTE* d, float f, const CLR& c1, const CLR& c2)
{
    // For f = 0.25, a = 0 and b = 200 this gives 50, truncated; f = 2 with a = 200 and b = 0 gives
    // -200, stored as 0.
    auto channel = [f](BYTE a, BYTE b) {
        const float v = std::fmaf(1.0f - f, float(a), f * float(b));
        return BYTE(v <= 0.0f ? 0 : (v >= 255.0f ? 255 : int(v)));
    };
    d[0] = channel(c1.b, c2.b);
    d[1] = channel(c1.g, c2.g);
    d[2] = channel(c1.r, c2.r);
    d[3] = 0;
}

}  // namespace

// For example, (-5, 3) sets (0, 3); the fourth byte is untouched.
void WYNTrueColorDC::DrawPixel(const WYNPoint& p, const CLR& colour)
{
    if (width <= 0 || height <= 0)
        return;
    SetColour(Pixel(std::clamp(p.x, 0, width - 1), std::clamp(p.y, 0, height - 1)), colour);
}

// Only a point below the bottom row is dropped; x and a negative y are moved onto the surface.
void WYNTrueColorDC::DrawPixelRelative(const WYNPoint& p, const CLR& offsets)
{
    if (width <= 0 || height <= 0 || p.y >= height)
        return;
    AddOffsets(Pixel(std::clamp(p.x, 0, width - 1), std::max(p.y, 0)), offsets);
}

// n pixels from (x, y): forward for n > 0, backward for n < 0; only those on the surface.
// Each pixel is written once, so the run is clipped first and walked forward.
void WYNTrueColorDC::DrawLineRun(int x, int y, int n, bool vertical, const CLR& colour, bool relative)
{
    if (n == 0 || (vertical ? x < 0 || x >= width : y < 0 || y >= height))
        return;
    const int64_t along = vertical ? y : x, size = vertical ? height : width;
    // Kept in 64 bits so along + n cannot overflow; for x = 5 and n = -3, first is 3 and last is
    // 6, the same pixels 3..5 a backward walk covers.
    const int64_t first = std::max<int64_t>(n > 0 ? along : along + n + 1, 0);
    const int64_t last = std::min<int64_t>(n > 0 ? along + n : along + 1, size);
    if (first >= last)
        return;
    BYTE* d = vertical ? Pixel(x, int(first)) : Pixel(int(first), y);
    // Rows are stored bottom-up, so one row down the surface is rowBytes bytes back in memory.
    const ptrdiff_t step = vertical ? -ptrdiff_t(rowBytes) : 4;
    if (relative)
        AddOffsetsRun(d, step, int(last - first), colour);
    else
        for (int64_t i = first; i < last; ++i, d += step)
            SetColour(d, colour);
}

void WYNTrueColorDC::DrawHorizontalLine(const WYNPoint& p, int n, const CLR& colour)
{
    int x = std::max(p.x, 0);
    if (x + n < 0)
        n = -x;
    int y = std::max(p.y, 0);
    // The start is moved without shortening the run, so p.x = -5 with n = 3 draws columns 0..2; a
    // run past the right edge is cut at width.
    x = std::min(x, width - 1);
    if (x + n > width)
        n = width - x;
    y = std::min(y, height - 1);
    DrawLineRun(x, y, n, false, colour, false);
}

void WYNTrueColorDC::DrawVerticalLine(const WYNPoint& p, int n, const CLR& colour)
{
    int y = std::max(p.y, 0);
    if (y + n < 0)
        y = -n;
    int x = std::max(p.x, 0);
    y = std::min(y, height - 1);
    if (y + n > height)
        n = height - y;
    x = std::min(x, width - 1);
    DrawLineRun(x, y, n, true, colour, false);
}

void WYNTrueColorDC::DrawHorizontalLineRelative(const WYNPoint& p, int n, const CLR& offsets)
{
    // Bounding n by the width keeps width - n from overflowing; a forward run past the right edge
    // moves its start left instead of shortening, so on a 100-wide surface x = 90 with n = 20
    // changes columns 80..99.
    n = std::clamp(n, -width, width);
    int x = std::max(p.x, 0);
    if (x + n < 0)
        x = -n;
    int y = std::max(p.y, 0);
    x = std::min(x, width - 1);
    if (x + n > width)
        x = width - n;
    y = std::min(y, height - 1);
    DrawLineRun(x, y, n, false, offsets, true);
}

void WYNTrueColorDC::DrawVerticalLineRelative(const WYNPoint& p, int n, const CLR& offsets)
{
    int y = std::max(p.y, 0);
    y = std::min(y, height - 1);
    if (y + n < 0)
        y = -n;
    int x = std::max(p.x, 0);
    x = std::min(x, width - 1);
    if (y + n > height)
        n = height - y;
    DrawLineRun(x, y, n, true, offsets, true);
}

void WYNTrueColorDC::DrawColumnsRelative(const WYNPoint& p, int n, const CLR* offsets, int count)
{
    // Worked in 64 bits; for p.x = -2 and count = 5 on a 10-wide surface, from = 2 and to = 5, so
    // columns 0..2 take offsets[2..4]; with n ≤ 0, bottom ≤ top and nothing changes.
    const int from = std::max(0, -p.x), to = int(std::min<int64_t>(count, int64_t(width) - p.x));
    const int top = std::max(p.y, 0), bottom = int(std::min<int64_t>(int64_t(p.y) + n, height));
    if (!offsets || from >= to)
        return;
    for (int y = top; y < bottom; ++y) {
        BYTE* d = Pixel(p.x + from, y);
        for (int i = from; i < to; ++i, d += 4)
            AddOffsets(d, offsets[i]);
    }
}

void WYNTrueColorDC::DrawRect(const WYNRect& r, const CLR& colour)
{
    // The corners are written twice with the same colour, so the overlap leaves the result
    // unchanged.
    DrawHorizontalLine(WYNPoint(r.left, r.top), r.right - r.left, colour);
    DrawHorizontalLine(WYNPoint(r.left, r.bottom - 1), r.right - r.left, colour);
    DrawVerticalLine(WYNPoint(r.left, r.top), r.bottom - r.top, colour);
    DrawVerticalLine(WYNPoint(r.right - 1, r.top), r.bottom - r.top, colour);
}

void WYNTrueColorDC::DrawRecessedFrame(const WYNRect& r)
{
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Offsets are given blue, green, red: the two top rows and two left columns are darkened, and
    // the bottom row and right column are lightened, each run stopping short of the corners.
    DrawHorizontalLineRelative(WYNPoint(r.left + 1, r.top), w - 3, Offsets(-8, -11, -10));
    DrawHorizontalLineRelative(WYNPoint(r.left + 2, r.top + 1), w - 3, Offsets(-25, -35, -35));
    DrawHorizontalLineRelative(WYNPoint(r.left + 2, r.bottom - 1), w - 3, Offsets(15, 27, 29));
    DrawVerticalLineRelative(WYNPoint(r.left, r.top + 1), h - 3, Offsets(-8, -11, -10));
    DrawPixelRelative(WYNPoint(r.left + 1, r.top + 1), Offsets(-13, -18, -17));
    DrawVerticalLineRelative(WYNPoint(r.left + 1, r.top + 2), h - 3, Offsets(-26, -35, -35));
    DrawVerticalLineRelative(WYNPoint(r.right - 1, r.top + 2), h - 2, Offsets(15, 26, 29));
}

void WYNTrueColorDC::DrawLine(const WYNPoint& a, const WYNPoint& b, const CLR& colour)
{
    if (a == b) {
        DrawPixel(a, colour);
        return;
    }
    if (width <= 0 || height <= 0)
        return;
    // Both ends are held on the surface, so a line leaving it runs along the edge; if the held
    // ends meet, one pixel is drawn.
    const WYNPoint p(std::clamp(a.x, 0, width - 1), std::clamp(a.y, 0, height - 1));
    const WYNPoint q(std::clamp(b.x, 0, width - 1), std::clamp(b.y, 0, height - 1));
    const int dx = q.x - p.x, dy = q.y - p.y;
    if (dx == 0 && dy == 0) {
        DrawPixel(p, colour);
        return;
    }
    const bool alongX = std::abs(dx) > std::abs(dy);
    const int major = alongX ? dx : dy, minor = alongX ? dy : dx;
    // The minor change per major pixel in 1/255 units: for dx = 4 and dy = 1 it is 63.
    const int step = std::abs(int(float(minor) * 255.0f / float(major)));
    const int majorStep = major > 0 ? 1 : -1, minorStep = minor > 0 ? 1 : (minor < 0 ? -1 : 0);
    const int k[3] = {colour.b, colour.g, colour.r};
    auto at = [&](int x, int y) -> BYTE* {
        return x >= 0 && x < width && y >= 0 && y < height ? Pixel(x, y) : nullptr;
    };
    int x = p.x, y = p.y, e = 0;
    // Covers |major| pixels from p, so q itself is left out; each pixel takes the colour at weight
    // 255 - e and its neighbour one minor step over at weight e, and with step 63, e runs 0, 63,
    // 126, 189 as the neighbour fades in.
    for (int i = 0; i < std::abs(major); ++i) {
        const int qx = alongX ? x : x + minorStep, qy = alongX ? y + minorStep : y;
        if (BYTE* d = at(x, y))
            for (int c = 0; c < 3; ++c)
                d[c] = BYTE((e * d[c] + (255 - e) * k[c]) >> 8);
        if (minorStep != 0)
            if (BYTE* d = at(qx, qy))
                for (int c = 0; c < 3; ++c)
                    d[c] = BYTE(((255 - e) * d[c] + e * k[c]) >> 8);
        e += step;
        // Passing 255 moves the main pixel onto the neighbour's line and keeps the remainder.
        if (e > 255) {
            e -= 256;
            x = qx, y = qy;
        }
        if (alongX)
            x += majorStep;
        else
            y += majorStep;
    }
}

void WYNTrueColorDC::FillRectHorizontalGradation(const WYNRect* fill, const WYNRect* reference, const CLR& c1,
                                                  const CLR& c2)
{
    if (!fill || !reference)
        return;
    const WYNRect r = ClipToSurface(*fill);
    if (r.IsEmpty())
        return;
    // A reference without width has no direction: it paints the first colour.
    const int span = reference->right - reference->left;
    // Only the first row of r is computed here, and the rest is left to ReplicateFirstRow; with
    // reference left 0 and width 100, x = 25 gives f = 0.25.
    BYTE* row = Pixel(r.left, r.top);
    for (int x = r.left; x < r.right; ++x) {
        const float f = span == 0 ? 0.0f : float(x - reference->left) / float(span);
        GradientPixel(row + 4 * (x - r.left), f, c1, c2);
    }
    ReplicateFirstRow(r);
}

void WYNTrueColorDC::FillRectTopLeftToBottomRightGradation(const WYNRect* reference, const WYNRect* fill,
                                                            const CLR& c1, const CLR& c2)
{
    if (!reference || !fill || reference->bottom == reference->top)
        return;
    const WYNRect r = ClipToSurface(*fill);
    if (r.IsEmpty())
        return;
    const int rw = reference->right - reference->left, rh = reference->bottom - reference->top;
    auto colourAt = [&](int x, int y, BYTE* d) {
        // f runs from 0 at the reference's top-left to 1 at its bottom-right, half from x and half
        // from y; a reference without width keeps only the y half.
        const float fx = rw == 0 ? 0.0f : 0.5f * float(x - reference->left) / float(rw);
        GradientPixel(d, fx + 0.5f * float(y - reference->top) / float(rh), c1, c2);
    };
    const int w = r.Width();
    for (int x = r.left; x < r.right; ++x)
        colourAt(x, r.top, Pixel(x, r.top));
    // How far, in whole pixels, the equal-colour line has shifted by row y: with rw = 200 and rh =
    // 100 it grows by 2 a row, so each row copies the one above from 2 pixels in and computes its
    // last 2.
    auto t = [&](int y) { return int(float(y - reference->top) * float(rw) / float(rh)); };
    for (int y = r.top + 1; y < r.bottom; ++y) {
        // The colour is constant along lines of slope rh / rw: each row is the one above
        // moved left by whole pixels, with the uncovered end computed.
        int k = rw == 0 ? w : std::clamp(t(y) - t(y - 1), 0, w - 1);
        // A reference without width sets k to w, so nothing is copied and every pixel is computed.
        std::memcpy(Pixel(r.left, y), Pixel(r.left + k, y - 1), size_t(w - k) * 4);
        for (int x = r.right - k; x < r.right; ++x)
            colourAt(x, y, Pixel(x, y));
    }
}

void WYNTrueColorDC::TraceCurvefX(int x0, const WYNArray<double>& v, const CLR& colour)
{
    // Samples are rows counted from the surface's bottom; a pixel is blended by coverage.
    auto blend = [&](int x, int row, double coverage) {
        const int y = height - 1 - row;
        if (x < 0 || x >= width || y < 0 || y >= height || coverage <= 0.0)
            return;
        const int a = std::min(255, int(coverage * 255.0));
        BYTE* d = Pixel(x, y);
        const int k[3] = {colour.b, colour.g, colour.r};
        for (int c = 0; c < 3; ++c)
            d[c] = BYTE((a * k[c] + (255 - a) * d[c]) >> 8);
    };
    for (int i = v.GetSize() - 1; i >= 0; --i) {
        const int x = x0 + i;
        if (x < 0 || x >= width)
            continue;
        const double here = v[i], before = i > 0 ? v[i - 1] : v[i];
        // The 0.001 lets a value just under a whole number, such as 2.9995, count as that row.
        const int rowHere = int(here + 0.001), rowBefore = int(before + 0.001);
        // Column x joins sample i - 1 to sample i; on one row the fraction of their mean splits
        // the colour, so 3.2 and 3.6 give mid 3.4, row 3 coverage 0.6 and row 4 coverage 0.4.
        if (rowHere == rowBefore) {
            const double mid = (here + before) / 2.0, frac = mid - std::floor(mid);
            blend(x, rowHere, 1.0 - frac);
            blend(x, rowHere + 1, frac);
            continue;
        }
        // Across rows the span is filled: lo = 2.3 and hi = 5.7 give row 2 coverage 0.7, rows 3
        // and 4 full, and row 5 coverage 0.7; a whole-number top counts in full.
        const double lo = std::min(here, before), hi = std::max(here, before);
        const int rowLo = std::min(rowHere, rowBefore), rowHi = std::max(rowHere, rowBefore);
        blend(x, rowLo, 1.0 - (lo - std::floor(lo)));
        for (int row = rowLo + 1; row < rowHi; ++row)
            blend(x, row, 1.0);
        blend(x, rowHi, hi - std::floor(hi) > 0.00001 ? hi - std::floor(hi) : 1.0);
    }
}

void WYNTrueColorDC::FillBackGroundfX(int x0, const WYNArray<double>& v, const WYNPoint& /*point*/,
                                      const CLR& above, const CLR& below, const CLR& outside)
{
    // Every pixel is overwritten: unsampled columns take outside, and in sampled columns rows
    // above the curve's row take above and the rest take below, with the fourth byte cleared.
    for (int x = 0; x < width; ++x) {
        const int i = x - x0;
        const bool sampled = i >= 0 && i < v.GetSize();
        const int curveRow = sampled ? int(v[i] + 0.001) : 0;
        for (int y = 0; y < height; ++y) {
            const int row = height - 1 - y;
            SetColour(Pixel(x, y), !sampled ? outside : (row > curveRow ? above : below));
            Pixel(x, y)[3] = 0;
        }
    }
}

void WYNTrueColorDC::DrawShadow(const WYNRect* rect, const WYNRect* clip, int size, float strength)
{
    if (!rect || size <= 0)
        return;
    const WYNRect R = *rect;
    const WYNRect limit = clip ? WYNRect::Intersection(*clip, Bounds()) : Bounds();
    auto darken = [&](int x, int y, float d) {
        if (!limit.PtInRect(WYNPoint(x, y)))
            return;
        // The multiplier in 1/256: with strength 0.5 and size 4, distance 0 gives 128, distance 2
        // gives 192, and distance 4 or more gives 256, which is skipped; a strength above 1 can
        // make m negative, held at 0.
        const int m = int((1.0f - strength * std::max(0.0f, 1.0f - d / float(size))) * 256.0f);
        if (m > 255)
            return;
        BYTE* p = Pixel(x, y);
        for (int c = 0; c < 3; ++c)
            p[c] = BYTE((p[c] * std::max(m, 0)) >> 8);
    };
    auto dist = [](int a, int b) { return std::sqrt(float(a * a + b * b)); };
    // The right band fades in near its top by distance from (R.right, R.top + size) and below that
    // point by j alone; the bottom band does the same from (R.left + size, R.bottom), and the
    // corner square uses distance from (R.right, R.bottom).
    for (int j = 0; j < size; ++j) {
        for (int y = R.top; y < R.bottom; ++y) {
            const int rise = R.top + size - y;
            darken(R.right + j, y, rise >= 0 ? dist(j, rise) : float(j));
        }
    }
    for (int i = 0; i < size; ++i) {
        for (int x = R.left; x < R.right; ++x) {
            const int run = R.left + size - x;
            darken(x, R.bottom + i, run >= 0 ? dist(i, run) : float(i));
        }
        for (int j = 0; j < size; ++j)
            darken(R.right + j, R.bottom + i, dist(i, j));
    }
}
