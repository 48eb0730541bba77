// Drawing on the current port: rectangles, regions, lines, polygons, single pixels, and
// CopyBits between pixel maps. Every write goes through Visible(), so nothing lands
// outside the port's pixel map or its bounds.
#include "QuickDraw.h"

#include "QuickDrawPort.h"

#include <cstring>
#include <new>

using macsim::qd::Area;
using macsim::qd::Guard;

namespace {

// How a drawing call colours the pixels it touches.
struct Ink {
    int op;       // 0 copy, 1 or, 2 xor, 3 bic
    bool invert;  // the pattern's bits are inverted first
    Pattern pat;
    UInt8 fore[3];
    UInt8 back[3];
};

// Keeps only the high byte of each 16-bit component, e.g. red 0x80FF becomes 0x80.
void ToBytes(const RGBColor& c, UInt8 out[3])
{
    out[0] = UInt8(c.red >> 8);
    out[1] = UInt8(c.green >> 8);
    out[2] = UInt8(c.blue >> 8);
}

// The fore and back colours are read from the port at the time of the call, so later
// RGBForeColor-style changes do not affect an ink already made.
Ink MakeInk(const OpaqueGrafPtr& port, SInt16 mode, const Pattern& pat)
{
    Ink ink{};
    // Source modes draw as their pattern counterparts; arithmetic modes as the plain copy.
    const int m = (mode >= 0 && mode < 16) ? (mode & 7) : 0;
    // Worked case: mode 14 gives m = 6, so op 2 (xor) with invert set; mode 9 gives m = 1, op 1
    // (or) without invert; mode 40 is out of range and becomes a plain copy.
    ink.op = m & 3;
    ink.invert = (m & 4) != 0;
    ink.pat = pat;
    ToBytes(port.fore, ink.fore);
    ToBytes(port.back, ink.back);
    return ink;
}

Ink PenInk(const OpaqueGrafPtr& port) { return MakeInk(port, port.pen.pnMode, port.pen.pnPat); }

Pattern Solid(UInt8 bits)
{
    Pattern p;
    std::memset(p.pat, bits, sizeof p.pat);
    return p;
}

// The part of the port that may be written: its bounds within its pixel map.
Area Visible(const OpaqueGrafPtr& port)
{
    Area visible = Area::Of(port.portRect).Intersect(Area::Of(port.pixMap.bounds));
    // Area::Union returns a bounding box, so with several clip rectangles the writable area is the
    // rectangle around all of them.
    if (port.clipped) {
        Area updated;
        for (const Rect& r : port.clip)
            updated = updated.Union(Area::Of(r));
        visible = visible.Intersect(updated);
    }
    return visible;
}

// Four bytes per pixel, counted from the map's top-left corner: with bounds left 10, top 20 and
// rowBytes 400, pixel (12, 21) sits at byte 1 * 400 + 2 * 4 = 408. Callers must keep (h, v) inside
// the bounds.
UInt8* PixelAt(const PixMap& map, int h, int v)
{
    return static_cast<UInt8*>(map.baseAddr) + size_t(v - map.bounds.top) * size_t(map.rowBytes) +
           size_t(h - map.bounds.left) * 4;
}

// Byte 0 is alpha and is always set opaque, then red, green and blue follow.
void Put(UInt8* p, const UInt8 rgb[3])
{
    p[0] = 0xFF;
    p[1] = rgb[0];
    p[2] = rgb[1];
    p[3] = rgb[2];
}

// For xor only the three colour bytes are flipped, so alpha stays as it was; bic paints the
// background colour where the pattern bit is set.
void Apply(UInt8* p, bool bit, const Ink& ink)
{
    if (ink.invert) bit = !bit;
    switch (ink.op) {
    case 0: Put(p, bit ? ink.fore : ink.back); break;
    case 1: if (bit) Put(p, ink.fore); break;
    case 2: if (bit) { p[1] ^= 0xFF; p[2] ^= 0xFF; p[3] ^= 0xFF; } break;
    case 3: if (bit) Put(p, ink.back); break;
    }
}

// Paints [h0, h1) of row v, already clipped to the visible area.
void PaintSpan(OpaqueGrafPtr& port, int v, int h0, int h1, const Ink& ink)
{
    // The pattern tiles from coordinate 0: row v & 7 chooses the byte and column h picks bit 7 -
    // (h & 7), e.g. h = 10 reads bit 5.
    const UInt8 row = ink.pat.pat[v & 7];
    UInt8* p = PixelAt(port.pixMap, h0, v);
    for (int h = h0; h < h1; ++h, p += 4) Apply(p, (row >> (7 - (h & 7))) & 1, ink);
}

void PaintArea(OpaqueGrafPtr& port, const Area& area, const Ink& ink, Guard& guard)
{
    // Clipping first means the guard is told only about pixels that were really written.
    const Area a = area.Intersect(Visible(port));
    if (a.Empty()) return;
    for (int v = a.top; v < a.bottom; ++v) PaintSpan(port, v, a.left, a.right, ink);
    guard.Changed(&port, a);
}

void PaintRegion(RgnHandle rgn, SInt16 mode, const Pattern& pat)
{
    // The guard is built before CurrentPort is called because CurrentPort expects PixelMutex to be
    // held.
    Guard guard;
    OpaqueGrafPtr& port = *macsim::qd::CurrentPort();
    const Ink ink = MakeInk(port, mode, pat);
    // A region's rectangles are disjoint, so painting each one separately still touches every
    // pixel once, even under xor.
    for (const Rect& r : macsim::RegionRects(rgn)) PaintArea(port, Area::Of(r), ink, guard);
}

// A set of pixels, each drawn once, for shapes made of overlapping pieces (thick lines,
// polygon frames) so that an exclusive-or pen inverts every pixel exactly once.
class Mask {
public:
    // One byte per pixel of the area, row by row; Index turns (h, v) into an offset within it.
    explicit Mask(const Area& area) : area_(area)
    {
        if (!area_.Empty())
            bits_.assign(size_t(area_.right - area_.left) * size_t(area_.bottom - area_.top), 0);
    }

    void Mark(const Area& piece)
    {
        const Area a = piece.Intersect(area_);
        for (int v = a.top; v < a.bottom; ++v)
            std::memset(&bits_[Index(a.left, v)], 1, size_t(a.right - a.left));
    }

    // touched grows one pixel at a time into the bounding box of the marked pixels, which is what
    // the guard is then told.
    void Paint(OpaqueGrafPtr& port, const Ink& ink, Guard& guard) const
    {
        Area touched;
        for (int v = area_.top; v < area_.bottom; ++v) {
            const UInt8 row = ink.pat.pat[v & 7];
            for (int h = area_.left; h < area_.right; ++h) {
                if (!bits_[Index(h, v)]) continue;
                Apply(PixelAt(port.pixMap, h, v), (row >> (7 - (h & 7))) & 1, ink);
                touched = touched.Union(Area{h, v, h + 1, v + 1});
            }
        }
        guard.Changed(&port, touched);
    }

private:
    size_t Index(int h, int v) const
    {
        return size_t(v - area_.top) * size_t(area_.right - area_.left) + size_t(h - area_.left);
    }

    Area area_;
    std::vector<UInt8> bits_;
};

// Marks the pen rectangle at every point of the line from (h0, v0) to (h1, v1). The line is
// always walked from its upper end, so drawing it either way gives the same pixels.
void MarkLine(Mask& mask, int h0, int v0, int h1, int v1, Point pen)
{
    if (v0 > v1 || (v0 == v1 && h0 > h1)) {
        std::swap(h0, h1);
        std::swap(v0, v1);
    }
    // Bresenham's walk. From (0, 0) to (3, 1): dh = 3, dv = -1, err = 2, and the loop marks (0,
    // 0), (1, 0), (2, 1), (3, 1), stepping h on every pass and v once err allows.
    const int dh = std::abs(h1 - h0), dv = -std::abs(v1 - v0);
    const int sh = h0 < h1 ? 1 : -1, sv = v0 < v1 ? 1 : -1;
    int err = dh + dv;
    for (;;) {
        // The pen rectangle hangs right and down from each point by the pen size.
        mask.Mark(Area{h0, v0, h0 + pen.h, v0 + pen.v});
        if (h0 == h1 && v0 == v1) break;
        const int e2 = 2 * err;
        if (e2 >= dv) { err += dv; h0 += sh; }
        if (e2 <= dh) { err += dh; v0 += sv; }
    }
}

}  // namespace

struct OpaquePolyHandle {
    std::vector<Point> points;
};

namespace {

// The polygon being recorded by OpenPoly, null when none.
PolyHandle gRecording = nullptr;

// The box of both endpoints, widened on the right and bottom by the pen size, holds every pen
// rectangle MarkLine will mark.
Area LineArea(int h0, int v0, int h1, int v1, Point pen)
{
    return Area{std::min(h0, h1), std::min(v0, v1), std::max(h0, h1) + pen.h,
                std::max(v0, v1) + pen.v};
}

// A pen with zero or negative width or height draws nothing; the mask covers only the visible part
// of the line, so Mark clips each pen rectangle for free.
void DrawLine(OpaqueGrafPtr& port, int h0, int v0, int h1, int v1, Guard& guard)
{
    const Point pen = port.pen.pnSize;
    if (pen.h <= 0 || pen.v <= 0) return;
    Mask mask(LineArea(h0, v0, h1, v1, pen).Intersect(Visible(port)));
    MarkLine(mask, h0, v0, h1, v1, pen);
    mask.Paint(port, PenInk(port), guard);
}

// The first pixel column whose centre lies at or right of num / den (den > 0).
int FirstColumnFrom(SInt64 num, SInt64 den)
{
    // Column h qualifies when h + 1/2 >= num / den, that is h >= (2 num - den) / (2 den).
    const SInt64 a = 2 * num - den, b = 2 * den;
    // Ceiling division for either sign. For num/den = 5/2, a = 8 and b = 4, giving 2, whose centre
    // 2.5 qualifies; for -3/2, a = -8, giving -2, centre -1.5.
    return int(a >= 0 ? (a + b - 1) / b : -((-a) / b));
}

void FillPolygon(PolyHandle poly, SInt16 mode, const Pattern& pat)
{
    Guard guard;
    // Fewer than three points enclose no area, so nothing is drawn.
    if (!poly || poly->points.size() < 3) return;
    OpaqueGrafPtr& port = *macsim::qd::CurrentPort();
    const Ink ink = MakeInk(port, mode, pat);
    const std::vector<Point>& pts = poly->points;
    int top = pts[0].v, bottom = pts[0].v;
    for (const Point& p : pts) { top = std::min<int>(top, p.v); bottom = std::max<int>(bottom, p.v); }
    const Area visible = Visible(port);
    // Only rows inside the visible area are scanned, which also bounds the loop for far-off
    // polygons.
    top = std::max(top, visible.top);
    bottom = std::min(bottom, visible.bottom);
    Area touched;
    std::vector<int> xs;
    for (int v = top; v < bottom; ++v) {
        // Crossings of the row's centre line, v + 1/2, each edge taken half-open.
        xs.clear();
        for (size_t i = 0; i < pts.size(); ++i) {
            const Point& a = pts[i];
            const Point& b = pts[(i + 1) % pts.size()];
            // A vertex counts as above the centre line when its v is at most the row's v. Integer
            // vertices never lie on the half-integer line, so a vertex shared by two edges is
            // never counted twice.
            const bool aBelow = 2 * a.v <= 2 * v + 1, bBelow = 2 * b.v <= 2 * v + 1;
            if (aBelow == bBelow) continue;
            SInt64 den = 2 * SInt64(b.v - a.v);
            // num / den = a.h + (v + 1/2 - a.v) * (b.h - a.h) / (b.v - a.v), the crossing's h,
            // kept in integers by doubling.
            SInt64 num = SInt64(a.h) * den + SInt64(2 * v + 1 - 2 * a.v) * (b.h - a.h);
            // FirstColumnFrom needs a positive denominator, so both are negated together, which
            // leaves the value unchanged.
            if (den < 0) { den = -den; num = -num; }
            xs.push_back(FirstColumnFrom(num, den));
        }
        std::sort(xs.begin(), xs.end());
        // Even-odd fill: columns run from the first crossing up to the second, from the third up
        // to the fourth, and so on. For the triangle (0,0), (4,0), (0,4), row 0 crosses at 3.5 and
        // 0, so columns 0 to 2 are painted.
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            const int h0 = std::max(xs[i], visible.left), h1 = std::min(xs[i + 1], visible.right);
            if (h0 >= h1) continue;
            PaintSpan(port, v, h0, h1, ink);
            touched = touched.Union(Area{h0, v, h1, v + 1});
        }
    }
    guard.Changed(&port, touched);
}

}  // namespace

void MoveTo(SInt16 h, SInt16 v)
{
    Guard guard;
    // Point's fields are given vertical first, so this stores h and v in their own places.
    macsim::qd::CurrentPort()->pen.pnLoc = Point{v, h};
}

void Move(SInt16 dh, SInt16 dv)
{
    Guard guard;
    Point& loc = macsim::qd::CurrentPort()->pen.pnLoc;
    // The sum is cut to 16 bits, so moving past 32767 wraps around.
    MoveTo(SInt16(loc.h + dh), SInt16(loc.v + dv));
}

void LineTo(SInt16 h, SInt16 v)
{
    Guard guard;
    OpaqueGrafPtr& port = *macsim::qd::CurrentPort();
    const Point from = port.pen.pnLoc;
    // The pen moves to the end point whether or not a polygon is being recorded.
    port.pen.pnLoc = Point{v, h};
    if (gRecording) {
        // The first segment of a recording also stores its start, so the polygon begins where the
        // pen was.
        if (gRecording->points.empty()) gRecording->points.push_back(from);
        gRecording->points.push_back(Point{v, h});
        return;
    }
    DrawLine(port, from.h, from.v, h, v, guard);
}

void Line(SInt16 dh, SInt16 dv)
{
    Guard guard;
    const Point loc = macsim::qd::CurrentPort()->pen.pnLoc;
    LineTo(SInt16(loc.h + dh), SInt16(loc.v + dv));
}

void PaintRect(const Rect* r)
{
    Guard guard;
    if (!r) return;
    OpaqueGrafPtr& port = *macsim::qd::CurrentPort();
    PaintArea(port, Area::Of(*r), PenInk(port), guard);
}

void FrameRect(const Rect* r)
{
    Guard guard;
    if (!r) return;
    OpaqueGrafPtr& port = *macsim::qd::CurrentPort();
    const Area a = Area::Of(*r);
    const int pw = port.pen.pnSize.h, ph = port.pen.pnSize.v;
    if (a.Empty() || pw <= 0 || ph <= 0) return;
    const Ink ink = PenInk(port);
    // When the borders would meet or overlap, the whole rectangle is painted once instead, so an
    // xor pen does not flip shared pixels twice.
    if (a.right - a.left <= 2 * pw || a.bottom - a.top <= 2 * ph) {
        PaintArea(port, a, ink, guard);  // the border covers it all
        return;
    }
    // Top and bottom strips run the full width and the sides only between them, so the four pieces
    // never overlap.
    PaintArea(port, Area{a.left, a.top, a.right, a.top + ph}, ink, guard);
    PaintArea(port, Area{a.left, a.bottom - ph, a.right, a.bottom}, ink, guard);
    PaintArea(port, Area{a.left, a.top + ph, a.left + pw, a.bottom - ph}, ink, guard);
    PaintArea(port, Area{a.right - pw, a.top + ph, a.right, a.bottom - ph}, ink, guard);
}

void EraseRect(const Rect* r)
{
    Guard guard;
    if (!r) return;
    OpaqueGrafPtr& port = *macsim::qd::CurrentPort();
    // An all-zero pattern under copy paints every pixel in the background colour.
    PaintArea(port, Area::Of(*r), MakeInk(port, patCopy, Solid(0x00)), guard);
}

void InvertRect(const Rect* r)
{
    Guard guard;
    if (!r) return;
    OpaqueGrafPtr& port = *macsim::qd::CurrentPort();
    // An all-ones pattern under xor flips the colour of every pixel.
    PaintArea(port, Area::Of(*r), MakeInk(port, patXor, Solid(0xFF)), guard);
}

void FillRect(const Rect* r, const Pattern* pat)
{
    Guard guard;
    if (!r || !pat) return;
    OpaqueGrafPtr& port = *macsim::qd::CurrentPort();
    PaintArea(port, Area::Of(*r), MakeInk(port, patCopy, *pat), guard);
}

void PaintRgn(RgnHandle rgn)
{
    Guard guard;
    const PenState& pen = macsim::qd::CurrentPort()->pen;
    PaintRegion(rgn, pen.pnMode, pen.pnPat);
}

void EraseRgn(RgnHandle rgn) { PaintRegion(rgn, patCopy, Solid(0x00)); }
void InvertRgn(RgnHandle rgn) { PaintRegion(rgn, patXor, Solid(0xFF)); }

void FillRgn(RgnHandle rgn, const Pattern* pat)
{
    if (pat) PaintRegion(rgn, patCopy, *pat);
}

// Writes the colour directly, ignoring pen mode and pattern, and only when the pixel lies in the
// visible area.
void SetCPixel(SInt16 h, SInt16 v, const RGBColor* color)
{
    Guard guard;
    if (!color) return;
    OpaqueGrafPtr& port = *macsim::qd::CurrentPort();
    const Area pixel{h, v, h + 1, v + 1};
    if (pixel.Intersect(Visible(port)).Empty()) return;
    UInt8 rgb[3];
    ToBytes(*color, rgb);
    Put(PixelAt(port.pixMap, h, v), rgb);
    guard.Changed(&port, pixel);
}

void GetCPixel(SInt16 h, SInt16 v, RGBColor* color)
{
    Guard guard;
    if (!color) return;
    const OpaqueGrafPtr& port = *macsim::qd::CurrentPort();
    *color = RGBColor{0, 0, 0};
    // Checks only the pixel map's bounds, not portRect or the clip; outside them the result stays
    // black.
    if (Area{h, v, h + 1, v + 1}.Intersect(Area::Of(port.pixMap.bounds)).Empty()) return;
    const UInt8* p = PixelAt(port.pixMap, h, v);
    // Spreading a byte over both halves maps 0xFF to 0xFFFF.
    *color = RGBColor{UInt16(p[1] * 0x101), UInt16(p[2] * 0x101), UInt16(p[3] * 0x101)};
}

PolyHandle OpenPoly()
{
    Guard guard;
    // With nothrow new this may be null, in which case gRecording is null and later lines are
    // drawn rather than recorded.
    PolyHandle poly = new (std::nothrow) OpaquePolyHandle;
    gRecording = poly;
    return poly;
}

void ClosePoly()
{
    Guard guard;
    // Only stops recording; the polygon keeps its points until KillPoly.
    gRecording = nullptr;
}

void KillPoly(PolyHandle poly)
{
    Guard guard;
    // Clearing gRecording first keeps later LineTo calls from writing into the deleted polygon.
    if (gRecording == poly) gRecording = nullptr;
    delete poly;
}

void OffsetPoly(PolyHandle poly, SInt16 dh, SInt16 dv)
{
    if (!poly) return;
    for (Point& p : poly->points) {
        // Each coordinate wraps to 16 bits.
        p.h = SInt16(p.h + dh);
        p.v = SInt16(p.v + dv);
    }
}

void PaintPoly(PolyHandle poly)
{
    Guard guard;
    const PenState& pen = macsim::qd::CurrentPort()->pen;
    FillPolygon(poly, pen.pnMode, pen.pnPat);
}

void FillPoly(PolyHandle poly, const Pattern* pat)
{
    if (pat) FillPolygon(poly, patCopy, *pat);
}

void ErasePoly(PolyHandle poly) { FillPolygon(poly, patCopy, Solid(0x00)); }

// Segments join consecutive points only; all of them are marked into one mask so corners where pen
// rectangles overlap are painted once.
void FramePoly(PolyHandle poly)
{
    Guard guard;
    if (!poly || poly->points.empty()) return;
    OpaqueGrafPtr& port = *macsim::qd::CurrentPort();
    const Point pen = port.pen.pnSize;
    if (pen.h <= 0 || pen.v <= 0) return;
    const std::vector<Point>& pts = poly->points;
    Area all;
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        all = all.Union(LineArea(pts[i].h, pts[i].v, pts[i + 1].h, pts[i + 1].v, pen));
    // A single point has no segment, so its pen rectangle alone is drawn.
    if (pts.size() == 1) all = LineArea(pts[0].h, pts[0].v, pts[0].h, pts[0].v, pen);
    Mask mask(all.Intersect(Visible(port)));
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        MarkLine(mask, pts[i].h, pts[i].v, pts[i + 1].h, pts[i + 1].v, pen);
    if (pts.size() == 1) MarkLine(mask, pts[0].h, pts[0].v, pts[0].h, pts[0].v, pen);
    mask.Paint(port, PenInk(port), guard);
}
