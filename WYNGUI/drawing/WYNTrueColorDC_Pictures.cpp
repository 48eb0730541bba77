// Picture drawing: the general DrawPicture with its shorter forms, copies, extrusions,
// enlarged pictures and mask painting.
#include "WYNTrueColorDC.h"

#include "PixelTransfer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace wyndraw;

namespace {

// Intersection that keeps zero-width results; only a crossed result becomes all zero.
WYNRect Intersect(const WYNRect& a, const WYNRect& b)
{
    // Each edge takes the tighter of the two, so rectangles that only touch keep their shared
    // edge: (0,0,10,10) and (10,0,20,10) give (10,0,10,10), a zero-width result rather than an
    // empty one.
    WYNRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom));
    // Only a crossed result, where right falls left of left or bottom above top, is replaced by
    // the default rectangle.
    if (r.right < r.left || r.bottom < r.top)
        return WYNRect();
    return r;
}

// The source coordinate of destination coordinate v along one axis (inclusive spans).
int SourceOf(int v, int tStart, int sStart, int dSpan, int sSpan)
{
    // A zero span means a single destination coordinate or a single source row or column, so every
    // destination coordinate maps to the source start.
    if (dSpan == 0 || sSpan == 0)
        return sStart;
    // Scales the offset from the destination start by sSpan/dSpan in 64 bits so the product cannot
    // overflow, and the division truncates toward zero. With tStart 0, sStart 0, dSpan 9 and sSpan
    // 4 (ten destination pixels from five source pixels), v = 5 gives 20/9 = 2 and v = 9 gives 4.
    const int64_t s = sStart + (int64_t(v) - tStart) * sSpan / dSpan;
    // Pins the result to the int range before narrowing, so the conversion stays defined for
    // extreme inputs.
    return int(std::clamp<int64_t>(s, INT32_MIN, INT32_MAX));
}

// Limits [lo, hi] of destination coordinates to those whose source lies in 0..size-1.
void LimitAxis(int& lo, int& hi, int tStart, int sStart, int dSpan, int sSpan, int size)
{
    // Works in 64 bits because the products of coordinates and spans below can exceed int.
    int64_t first = lo, last = hi;
    // For a forward source, solving the mapping for source 0 gives the first allowed destination,
    // and solving it for source size gives one past the last. With tStart 10, sStart -2 and both
    // spans 4, first becomes 12, which maps to source 0.
    if (sSpan > 0) {
        first = std::max<int64_t>(first, -int64_t(sStart) * dSpan / sSpan + tStart);
        last = std::min<int64_t>(last, (int64_t(size) - sStart) * dSpan / sSpan + tStart - 1);
    } else if (sSpan < 0) {
        // A reversed source runs from high to low, so the size bound limits the first destination
        // coordinate and the zero bound limits the last. With sSpan 0 neither bound applies, and
        // only the checks below limit the range.
        first = std::max<int64_t>(first, (int64_t(size) - sStart) * dSpan / sSpan + tStart + 1);
        last = std::min<int64_t>(last, -int64_t(sStart) * dSpan / sSpan + tStart);
    }
    if (first > last) {
        // Leaves lo above hi, which is the empty range the caller tests for.
        lo = 1, hi = 0;
        return;
    }
    lo = int(first), hi = int(last);
    // The divisions above truncate toward zero and a single source row or column is not
    // limited by them: make sure no end of the range reads outside the picture.
    auto outside = [&](int v) {
        const int s = SourceOf(v, tStart, sStart, dSpan, sSpan);
        return s < 0 || s >= size;
    };
    // SourceOf is monotonic in v, because its truncating division keeps order. The coordinates
    // that map inside therefore form one run, and trimming each end until a coordinate maps inside
    // leaves every coordinate between them inside.
    while (lo <= hi && outside(lo))
        ++lo;
    while (lo <= hi && outside(hi))
        --hi;
}

}  // namespace

// Draws the inclusive destination range d of target t from source s, passing each row's pixels
// through transfer. d must already be limited so that every pixel it reads lies in the picture.
template <class Transfer>
void WYNTrueColorDC::DrawPictureHelper(const WYNPictureBits& p, const WYNRect& t, const WYNRect& s,
                                       const WYNRect& d, const Transfer& transfer)
{
    // These are spans of inclusive rectangles, one less than the pixel counts, as SourceOf
    // expects; n is the number of pixels in each clipped destination row.
    const int dW = t.right - t.left, dH = t.bottom - t.top;
    const int sW = s.right - s.left, sH = s.bottom - s.top;
    const int n = d.right - d.left + 1;
    // Equal spans mean one source pixel for each destination pixel, so each row is a straight run
    // read at the same offset from s as the destination has from t.
    if (sW == dW && sH == dH) {
        for (int y = d.bottom; y >= d.top; --y) {
            const BYTE* src = p.Pixel(d.left - t.left + s.left, y - t.top + s.top);
            TransferRow(transfer, Pixel(d.left, y), src, n);
        }
        return;
    }
    // Scaled: each source row's pixels are first laid side by side as the destination row
    // takes them, so the row goes through the same (vector) transfer as an unscaled one;
    // rows repeated by a vertical stretch are laid once.
    std::vector<int> columns(static_cast<size_t>(n));
    // Byte offsets into a source row at four bytes per pixel. They are computed once because every
    // row uses the same columns.
    for (int i = 0; i < n; ++i)
        columns[size_t(i)] = 4 * SourceOf(d.left + i, t.left, s.left, dW, sW);
    std::vector<BYTE> laid(4 * static_cast<size_t>(n));
    // Null matches no row, so the first row is always laid.
    const BYTE* laidFrom = nullptr;
    for (int y = d.bottom; y >= d.top; --y) {
        const BYTE* srcRow = p.Row(SourceOf(y, t.top, s.top, dH, sH));
        // A vertical stretch maps neighbouring destination rows to the same source row, so the row
        // pointer repeats and the laid buffer is reused unchanged.
        if (srcRow != laidFrom) {
            // Every entry of columns is equal here, so the pixel is read once and copied n times.
            if (sW == 0) {  // one source column, stretched: the whole row is one pixel
                uint32_t pixel;
                std::memcpy(&pixel, srcRow + columns[0], 4);
                for (int i = 0; i < n; ++i)
                    std::memcpy(&laid[4 * size_t(i)], &pixel, 4);
            } else {
                for (int i = 0; i < n; ++i)
                    std::memcpy(&laid[4 * size_t(i)], srcRow + columns[size_t(i)], 4);
            }
            laidFrom = srcRow;
        }
        // Every row is transferred into the destination, whether it was laid anew or not.
        TransferRow(transfer, Pixel(d.left, y), laid.data(), n);
    }
}

// Wraps colour in the transfer that matches the picture's transparency and the opacity, so each of
// the four combinations becomes its own instantiation of DrawPictureHelper. An opacity of exactly
// 1 picks the forms without an opacity step.
template <class Colour>
void WYNTrueColorDC::DrawPictureWith(const WYNPictureBits& p, const WYNRect& t, const WYNRect& s,
                                     const WYNRect& d, Colour colour, bool alpha, float opacity)
{
    if (alpha && opacity == 1.0f)
        DrawPictureHelper(p, t, s, d, MakeAlpha(colour));
    else if (alpha)
        DrawPictureHelper(p, t, s, d, MakeAlphaOpacity(colour, opacity));
    else if (opacity == 1.0f)
        DrawPictureHelper(p, t, s, d, colour);
    else
        DrawPictureHelper(p, t, s, d, MakeOpacity(colour, opacity));
}

// t is the target and s the source read into it, both half-open. The picture is scaled whenever
// their sizes differ and is read backwards along any axis where s is reversed; clip and the
// surface bounds limit what is written.
void WYNTrueColorDC::DrawPicture(const WYNPictureBits& p, WYNRect t, WYNRect s, WYNRect clip, int copyType,
                                 float opacity)
{
    const bool relative = p.flags & kRelative;
    // Nothing is drawn without surface bits or picture bits, for a one-byte picture, or for a
    // picture with no width or height.
    if (!bits || !p.bits || (p.flags & kOneByte) || p.width <= 0 || p.height <= 0)
        return;
    // A relative picture ignores copyType, so only other pictures need a copy type in the known
    // range.
    if (!relative && (copyType < kNormal || copyType > kDisabled))
        return;

    // The area to write, still half-open: the target cut to clip and to the surface bounds.
    WYNRect d = Intersect(Intersect(t, clip), Bounds());

    // Inclusive source; a reversed source reads backwards.
    if (s.top < s.bottom) --s.bottom; else --s.top;
    if (s.left < s.right) --s.right; else --s.left;
    // The target and the written area become inclusive too, so their spans and pixel ranges match
    // SourceOf's inclusive arithmetic.
    --t.right, --t.bottom, --d.right, --d.bottom;

    // Shrinks the written area to the rows and columns whose source pixels exist, so
    // DrawPictureHelper needs no bounds checks.
    LimitAxis(d.top, d.bottom, t.top, s.top, t.bottom - t.top, s.bottom - s.top, p.height);
    LimitAxis(d.left, d.right, t.left, s.left, t.right - t.left, s.right - s.left, p.width);
    if (d.left > d.right || d.top > d.bottom)
        return;

    if (relative) {
        // The relative opacity transfer takes the complement of opacity.
        if (opacity == 1.0f)
            DrawPictureHelper(p, t, s, d, PixelCopyRelative{});
        else
            DrawPictureHelper(p, t, s, d, PixelCopyRelativeOpacity{1.0f - opacity});
        return;
    }
    // The picture's transparency flag selects the alpha form of each copy.
    const bool alpha = p.flags & kTransparency;
    // Each copy type picks its own pixel transfer.
    switch (copyType) {
    case kNormal: DrawPictureWith(p, t, s, d, PixelCopy{}, alpha, opacity); break;
    case kHighlight: DrawPictureWith(p, t, s, d, PixelCopyHighlight{}, alpha, opacity); break;
    case kDisabled: DrawPictureWith(p, t, s, d, PixelCopyDisabled{}, alpha, opacity); break;
    }
}

// Reads a source the same size as dst starting at from, so nothing is scaled.
void WYNTrueColorDC::DrawPicture(const WYNPictureBits& p, const WYNRect& dst, const WYNPoint& from,
                                 const WYNRect& clip, int copyType, float opacity)
{
    DrawPicture(p, dst, WYNRect(from.x, from.y, from.x + dst.Width(), from.y + dst.Height()), clip, copyType,
                opacity);
}

// Places src unscaled with its corner at at.
void WYNTrueColorDC::DrawPicture(const WYNPictureBits& p, const WYNPoint& at, const WYNRect& src,
                                 const WYNRect& clip, int copyType, float opacity)
{
    DrawPicture(p, WYNRect(at.x, at.y, at.x + src.Width(), at.y + src.Height()), src, clip, copyType, opacity);
}

// The forms without a clip rectangle clip to the destination itself.
void WYNTrueColorDC::DrawPicture(const WYNPictureBits& p, const WYNRect& dst, const WYNRect& src, int copyType,
                                 float opacity)
{
    DrawPicture(p, dst, src, dst, copyType, opacity);
}

void WYNTrueColorDC::DrawPicture(const WYNPictureBits& p, const WYNRect& dst, const WYNPoint& from, int copyType,
                                 float opacity)
{
    DrawPicture(p, dst, from, dst, copyType, opacity);
}

void WYNTrueColorDC::DrawPicture(const WYNPictureBits& p, const WYNPoint& at, const WYNRect& src, int copyType,
                                 float opacity)
{
    const WYNRect dst(at.x, at.y, at.x + src.Width(), at.y + src.Height());
    DrawPicture(p, dst, src, dst, copyType, opacity);
}

// Scales the whole picture to dst.
void WYNTrueColorDC::DrawPicture(const WYNPictureBits& p, const WYNRect& dst, int copyType, float opacity)
{
    DrawPicture(p, dst, WYNRect(0, 0, p.width, p.height), dst, copyType, opacity);
}

// Draws the whole picture unscaled with its corner at at.
void WYNTrueColorDC::DrawPicture(const WYNPictureBits& p, const WYNPoint& at, int copyType, float opacity)
{
    const WYNRect dst(at.x, at.y, at.x + p.width, at.y + p.height);
    DrawPicture(p, dst, WYNRect(0, 0, p.width, p.height), dst, copyType, opacity);
}

// Draws the whole picture unscaled at the surface origin.
void WYNTrueColorDC::DrawPicture(const WYNPictureBits& p, int copyType, float opacity)
{
    const WYNRect whole(0, 0, p.width, p.height);
    DrawPicture(p, whole, whole, whole, copyType, opacity);
}

// ---- Copies and extrusions ----

void WYNTrueColorDC::CopyPictureAlpha(const WYNPicture* p, const WYNRect* dst, float opacity, int copyType,
                                      const WYNPoint* offset)
{
    // A null picture or destination draws nothing.
    if (!p || !dst)
        return;
    WYNRect t = *dst;
    // Without an offset, the picture's corner sits at dst's corner and nothing is scaled.
    WYNRect s(0, 0, t.Width(), t.Height());
    // The offset moves dst's left and top edges but not its right and bottom, and the source
    // starts at the same offset with the reduced size. The picture therefore stays anchored at
    // dst's corner, and only its first offset columns and rows go undrawn. With dst (0,0,10,10)
    // and offset (2,3), target (2,3,10,10) reads source (2,3,10,10).
    if (offset) {
        t.left += offset->x;
        t.top += offset->y;
        s = WYNRect(offset->x, offset->y, offset->x + t.Width(), offset->y + t.Height());
    }
    DrawPicture(*p, t, s, t, copyType, opacity);
}

void WYNTrueColorDC::CopyPicture(const WYNPicture* p, const WYNRect* dst, int copyType, const WYNPoint* offset)
{
    CopyPictureAlpha(p, dst, 1.0f, copyType, offset);
}

void WYNTrueColorDC::ExtrudePictureHorizontallyAlpha(const WYNPicture* p, const WYNRect* dst, float opacity,
                                                     int copyType, const WYNPoint* offset)
{
    if (!p || !dst)
        return;
    WYNRect t = *dst;
    // The source is one column, so its span becomes 0 once made inclusive. Picture column 0 is
    // repeated across dst's width while rows map one to one.
    WYNRect s(0, 0, 1, dst->Height());
    if (offset) {
        t.left += offset->x;
        t.top += offset->y;
        // Target and source both lose offset.y rows, so the column's first offset.y rows are
        // skipped and there is still no vertical scaling.
        s = WYNRect(0, offset->y, 1, dst->Height());
    }
    DrawPicture(*p, t, s, t, copyType, opacity);
}

void WYNTrueColorDC::ExtrudePictureHorizontally(const WYNPicture* p, const WYNRect* dst, int copyType,
                                                const WYNPoint* offset)
{
    ExtrudePictureHorizontallyAlpha(p, dst, 1.0f, copyType, offset);
}

void WYNTrueColorDC::ExtrudePictureVerticallyAlpha(const WYNPicture* p, const WYNRect* dst, float opacity,
                                                   int copyType, const WYNPoint* offset)
{
    if (!p || !dst)
        return;
    WYNRect t = *dst;
    // The source is one picture row, repeated down dst's height while columns map one to one.
    WYNRect s(0, 0, dst->Width(), 1);
    if (offset) {
        t.left += offset->x;
        t.top += offset->y;
        // Target and source both lose offset.x columns, so the row's first offset.x columns are
        // skipped without any scaling.
        s = WYNRect(offset->x, 0, dst->Width(), 1);
    }
    DrawPicture(*p, t, s, t, copyType, opacity);
}

void WYNTrueColorDC::ExtrudePictureVertically(const WYNPicture* p, const WYNRect* dst, int copyType,
                                              const WYNPoint* offset)
{
    ExtrudePictureVerticallyAlpha(p, dst, 1.0f, copyType, offset);
}

// ---- Enlarged pictures ----

void WYNTrueColorDC::DrawEnlarged(const WYNPicture& p, WYNRect t, WYNPoint origin, const WYNRect& clip,
                                  const int* cuts, int count, bool vertical)
{
    // Written for the horizontal case; the vertical one swaps the roles of the axes.
    const int pictureSpan = vertical ? p.height : p.width;
    // The length to fill along the enlarged axis.
    const int span = vertical ? t.Height() : t.Width();
    // A picture at least as long as the area, or a call with no cuts, is drawn unscaled from
    // origin and clipped to what the picture holds.
    if (pictureSpan >= span || count <= 0 || !cuts) {
        DrawPicture(p, t, origin, clip, kNormal, 1.0f);
        return;
    }
    auto band = [&](int from, int to) {
        return vertical ? WYNRect(t.left, from, t.right, to) : WYNRect(from, t.top, to, t.bottom);
    };
    // A reference to the origin coordinate on the enlarged axis, so advancing it moves where the
    // next unscaled pieces read.
    int& o = vertical ? origin.y : origin.x;
    // The pixels by which the area is longer than the picture, handed out among the cuts.
    int extra = span - pictureSpan;
    int pos = vertical ? t.top : t.left;
    for (int i = 0; i < count; ++i) {
        // cuts are picture coordinates in increasing order. Each piece runs from the previous cut
        // to this one and is drawn unscaled.
        const int end = pos + (i == 0 ? cuts[0] : cuts[i] - cuts[i - 1]);
        DrawPicture(p, band(pos, end), origin, clip, kNormal, 1.0f);
        // Dividing what is left by the cuts still to come spreads it evenly, with the remainder
        // going to later cuts: an extra of 10 over three cuts gives 3, 3, then 4.
        const int share = extra / (count - i);
        extra -= share;
        // The one picture column or row at the cut, stretched over its share.
        const WYNRect src = vertical ? WYNRect(origin.x, cuts[i], origin.x + t.Width(), cuts[i] + 1)
                                     : WYNRect(cuts[i], origin.y, cuts[i] + 1, origin.y + t.Height());
        DrawPicture(p, band(end, end + share), src, clip, kNormal, 1.0f);
        // The next piece starts reading at the cut, so the stretched column is also drawn once at
        // its own width. For a picture 20 wide, an area 30 wide and one cut at 8, columns 0..7
        // fill 8 pixels, column 8 fills the next 10, and columns 8..19 fill the last 12.
        o += end - pos;
        pos = end + share;
    }
    // The rest of the picture, from the last cut to the area's far edge.
    DrawPicture(p, band(pos, vertical ? t.bottom : t.right), origin, clip, kNormal, 1.0f);
}

void WYNTrueColorDC::DrawHEnlargedPicture(const WYNPicture& p, WYNRect dst, WYNPoint origin, const WYNRect& clip,
                                          const int* cuts, int count)
{
    DrawEnlarged(p, dst, origin, clip, cuts, count, false);
}

void WYNTrueColorDC::DrawHEnlargedPicture(const WYNPicture& p, const WYNRect& dst, const WYNRect& clip,
                                          const int* cuts, int count)
{
    DrawEnlarged(p, dst, WYNPoint(), clip, cuts, count, false);
}

void WYNTrueColorDC::DrawHEnlargedPicture(const WYNPicture& p, const WYNRect& dst, const int* cuts, int count)
{
    DrawEnlarged(p, dst, WYNPoint(), dst, cuts, count, false);
}

void WYNTrueColorDC::DrawHEnlargedPicture(const WYNPicture& p, const WYNRect& dst, int cut)
{
    DrawEnlarged(p, dst, WYNPoint(), dst, &cut, 1, false);
}

void WYNTrueColorDC::DrawVEnlargedPicture(const WYNPicture& p, WYNRect dst, WYNPoint origin, const WYNRect& clip,
                                          const int* cuts, int count)
{
    DrawEnlarged(p, dst, origin, clip, cuts, count, true);
}

void WYNTrueColorDC::DrawVEnlargedPicture(const WYNPicture& p, const WYNRect& dst, const WYNRect& clip,
                                          const int* cuts, int count)
{
    DrawEnlarged(p, dst, WYNPoint(), clip, cuts, count, true);
}

void WYNTrueColorDC::DrawVEnlargedPicture(const WYNPicture& p, const WYNRect& dst, const int* cuts, int count)
{
    DrawEnlarged(p, dst, WYNPoint(), dst, cuts, count, true);
}

void WYNTrueColorDC::DrawVEnlargedPicture(const WYNPicture& p, const WYNRect& dst, int cut)
{
    DrawEnlarged(p, dst, WYNPoint(), dst, &cut, 1, true);
}

// ---- Masks ----

void WYNTrueColorDC::CopyAlphaOnlyColors(const WYNPicture* mask, const WYNRect* dst, const CLR& colour,
                                         const WYNPoint* offset)
{
    if (!mask || !dst || !bits || !mask->bits)
        return;
    // A one-byte mask holds transparencies; a four-byte picture lends its fourth bytes.
    const bool oneByte = mask->flags & kOneByte;
    // Reads every stride-th byte starting at channel: a one-byte mask's own bytes, or a four-byte
    // picture's fourth bytes.
    const int stride = oneByte ? 1 : 4, channel = oneByte ? 0 : 3;
    // An offset skips the mask's first offset.x columns and offset.y rows.
    const int ox = offset ? std::max(0, offset->x) : 0, oy = offset ? std::max(0, offset->y) : 0;
    // The mask size left once the offset columns and rows are taken away; a mask with nothing left
    // draws nothing.
    const int mw = mask->width - ox, mh = mask->height - oy;
    if (mw <= 0 || mh <= 0)
        return;
    // Clamps the area to the surface.
    int left = std::max(dst->left, 0), top = std::max(dst->top, 0);
    int right = std::min(dst->right, width), bottom = std::min(dst->bottom, height);
    // An area wholly to the right of the surface collapses to zero width, so the width below is
    // never negative; a top past the bottom simply leaves the row loop empty.
    if (left > right)
        left = right;
    // The area is never larger than the part of the mask left after the offset.
    right = left + std::min(mw, right - left);
    bottom = top + std::min(mh, bottom - top);
    // The mask's bottom row pairs with the area's bottom row, so a short area shows the
    // mask's bottom rows.
    for (int i = 0; i < bottom - top; ++i) {
        const BYTE* m = mask->bits + ptrdiff_t(i) * mask->rowBytes + ptrdiff_t(ox) * stride + channel;
        BYTE* d = Pixel(left, bottom - 1 - i);
        for (int j = 0; j < right - left; ++j, d += 4) {
            const int a = m[j * stride];
            // A zero mask byte writes the colour outright and clears the fourth byte, while 255
            // leaves the pixel alone.
            if (a == 0) {
                d[0] = colour.b, d[1] = colour.g, d[2] = colour.r, d[3] = 0;
            } else if (a != 255) {
                // Any other mask byte weighs the existing pixel against the colour and divides by
                // 256. Mask 128 over a blue of 0, with a colour blue of 200, gives (127*200)>>8 =
                // 99.
                d[0] = BYTE(((255 - a) * colour.b + a * d[0]) >> 8);
                d[1] = BYTE(((255 - a) * colour.g + a * d[1]) >> 8);
                d[2] = BYTE(((255 - a) * colour.r + a * d[2]) >> 8);
            }
        }
    }
}
