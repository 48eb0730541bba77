/*
 * Builds region set operations on one sweep. Combine cuts the plane into horizontal slices at
 * every band top and bottom of both inputs, and CombineSpans does the same for x inside each
 * slice. Keep decides for each piece between adjacent edges whether it stays, by the operation.
 * AppendBand drops empty bands and merges equal neighbours, so a given area always ends up as the
 * same band list; EqualRgn's plain comparison depends on that. Offset, Grow and InsetRgn are built
 * from these helpers, and every public call replaces a handle's band vector with a freshly built
 * one.
 */
#include "Regions.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

// A horizontal run [x0, x1).
struct Span {
    int x0;
    int x1;
    bool operator==(const Span& o) const { return x0 == o.x0 && x1 == o.x1; }
};

// A band of rows [top, bottom) covered by the same sorted, disjoint, non-touching spans.
struct Band {
    // Bands are kept sorted by top and never overlap; Combine and PtInRgn both rely on that order.
    int top;
    int bottom;
    std::vector<Span> spans;
};

constexpr int kMin = -32768;
constexpr int kMax = 32767;

int Clamp16(int v) { return std::min(kMax, std::max(kMin, v)); }

enum class Op { sect, unite, diff, exclusive };

// Decides one elementary piece from whether it lies in each input.
bool Keep(Op op, bool inA, bool inB)
{
    switch (op) {
    case Op::sect: return inA && inB;
    case Op::unite: return inA || inB;
    case Op::diff: return inA && !inB;
    case Op::exclusive: return inA != inB;
    }
    return false;
}

// Combines two span lists of one band, merging runs that touch.
std::vector<Span> CombineSpans(const std::vector<Span>& a, const std::vector<Span>& b, Op op)
{
    std::vector<int> xs;
    xs.reserve(2 * (a.size() + b.size()));
    for (const Span& s : a) { xs.push_back(s.x0); xs.push_back(s.x1); }
    for (const Span& s : b) { xs.push_back(s.x0); xs.push_back(s.x1); }
    std::sort(xs.begin(), xs.end());
    // Between two adjacent distinct edges, membership in a and in b cannot change, so each piece
    // needs one test.
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());

    std::vector<Span> out;
    size_t ia = 0, ib = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        const int x = xs[i];
        while (ia < a.size() && a[ia].x1 <= x) ++ia;
        while (ib < b.size() && b[ib].x1 <= x) ++ib;
        const bool inA = ia < a.size() && a[ia].x0 <= x;
        const bool inB = ib < b.size() && b[ib].x0 <= x;
        if (!Keep(op, inA, inB)) continue;
        // A piece starting where the last kept one ended extends it, so touching runs never stay
        // split.
        if (!out.empty() && out.back().x1 == x)
            out.back().x1 = xs[i + 1];
        else
            out.push_back({x, xs[i + 1]});
    }
    return out;
}

// Appends a band, joining it to the last one when they touch and hold the same spans.
void AppendBand(std::vector<Band>& bands, int top, int bottom, std::vector<Span> spans)
{
    // Empty bands are dropped, so an empty region always has no bands at all.
    if (top >= bottom || spans.empty()) return;
    if (!bands.empty() && bands.back().bottom == top && bands.back().spans == spans) {
        bands.back().bottom = bottom;
        return;
    }
    bands.push_back({top, bottom, std::move(spans)});
}

std::vector<Band> Combine(const std::vector<Band>& a, const std::vector<Band>& b, Op op)
{
    std::vector<int> ys;
    ys.reserve(2 * (a.size() + b.size()));
    for (const Band& band : a) { ys.push_back(band.top); ys.push_back(band.bottom); }
    for (const Band& band : b) { ys.push_back(band.top); ys.push_back(band.bottom); }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    // Stands in for a slice that lies in no band of that input.
    static const std::vector<Span> kNone;
    std::vector<Band> out;
    size_t ia = 0, ib = 0;
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        const int y = ys[i];
        while (ia < a.size() && a[ia].bottom <= y) ++ia;
        while (ib < b.size() && b[ib].bottom <= y) ++ib;
        const std::vector<Span>& sa = (ia < a.size() && a[ia].top <= y) ? a[ia].spans : kNone;
        const std::vector<Span>& sb = (ib < b.size() && b[ib].top <= y) ? b[ib].spans : kNone;
        AppendBand(out, y, ys[i + 1], CombineSpans(sa, sb, op));
    }
    return out;
}

std::vector<Band> RectBands(int left, int top, int right, int bottom)
{
    std::vector<Band> bands;
    // An empty or inverted rectangle yields no bands, i.e. the empty region.
    if (left < right && top < bottom) bands.push_back({top, bottom, {{left, right}}});
    return bands;
}

}  // namespace

struct OpaqueRgnHandle {
    std::vector<Band> bands;
};

namespace {

// Moves every coordinate, clamping to 16 bits; bands or spans squeezed to nothing vanish.
std::vector<Band> Offset(const std::vector<Band>& in, int dh, int dv)
{
    std::vector<Band> out;
    for (const Band& band : in) {
        std::vector<Span> spans;
        for (const Span& s : band.spans) {
            // Clamping can squeeze a span to nothing: [32760, 32767) moved by 10 becomes [32767,
            // 32767) and is dropped, as AppendBand drops a band squeezed the same way.
            const int x0 = Clamp16(s.x0 + dh), x1 = Clamp16(s.x1 + dh);
            if (x0 < x1) spans.push_back({x0, x1});
        }
        AppendBand(out, Clamp16(band.top + dv), Clamp16(band.bottom + dv), std::move(spans));
    }
    return out;
}

// The union of every rectangle of the region grown by (dh, dv) on each side (dh, dv >= 0).
std::vector<Band> Grow(const std::vector<Band>& in, int dh, int dv)
{
    std::vector<Band> out;
    for (const Band& band : in)
        for (const Span& s : band.spans)
            out = Combine(out,
                          RectBands(Clamp16(s.x0 - dh), Clamp16(band.top - dv),
                                    Clamp16(s.x1 + dh), Clamp16(band.bottom + dv)),
                          Op::unite);
    return out;
}

Rect Bounds(const std::vector<Band>& bands)
{
    if (bands.empty()) return Rect{0, 0, 0, 0};
    int left = kMax, right = kMin;
    for (const Band& band : bands) {
        // Spans are sorted, so each band's extent is its first span's left and its last span's
        // right; the top and bottom come from the first and last band.
        left = std::min(left, band.spans.front().x0);
        right = std::max(right, band.spans.back().x1);
    }
    return Rect{SInt16(bands.front().top), SInt16(left), SInt16(bands.back().bottom),
                SInt16(right)};
}

}  // namespace

RgnHandle NewRgn()
{
    return new (std::nothrow) OpaqueRgnHandle;
}

void DisposeRgn(RgnHandle rgn)
{
    delete rgn;
}

void SetEmptyRgn(RgnHandle rgn)
{
    if (rgn) rgn->bands.clear();
}

void SetRectRgn(RgnHandle rgn, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom)
{
    if (rgn) rgn->bands = RectBands(left, top, right, bottom);
}

void RectRgn(RgnHandle rgn, const Rect* r)
{
    if (r) SetRectRgn(rgn, r->left, r->top, r->right, r->bottom);
}

void CopyRgn(RgnHandle src, RgnHandle dst)
{
    // Copying a handle onto itself is skipped.
    if (src && dst && src != dst) dst->bands = src->bands;
}

static void Apply(RgnHandle a, RgnHandle b, RgnHandle dst, Op op)
{
    if (!a || !b || !dst) return;
    // Combine reads both inputs before the result is assigned, so dst may be a or b.
    dst->bands = Combine(a->bands, b->bands, op);
}

void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { Apply(a, b, dst, Op::sect); }
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { Apply(a, b, dst, Op::unite); }
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { Apply(a, b, dst, Op::diff); }
void XorRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { Apply(a, b, dst, Op::exclusive); }

void OffsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv)
{
    if (rgn) rgn->bands = Offset(rgn->bands, dh, dv);
}

void InsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv)
{
    if (!rgn || rgn->bands.empty()) return;
    // Growing one axis and shrinking the other are done one after the other.
    if (dh < 0 || dv < 0) {
        // Negative amounts are handled first: dh = -2, dv = 3 grows the region 2 sideways, then
        // the rest below shrinks it 3 vertically.
        rgn->bands = Grow(rgn->bands, dh < 0 ? -dh : 0, dv < 0 ? -dv : 0);
    }
    const int sh = dh > 0 ? dh : 0, sv = dv > 0 ? dv : 0;
    if (sh == 0 && sv == 0) return;
    // Shrinking is what is left after removing the grown outside: the complement within a
    // frame one step wider than the reach, grown, then taken away.
    const Rect b = Bounds(rgn->bands);
    // Example: the region [0,10) by [0,10) with sh = 2, sv = 0 gets the frame [-3,13) by [-1,11);
    // the outside grown by 2 sideways covers columns below 2 and from 8, leaving [2,8) by [0,10).
    const std::vector<Band> frame = RectBands(b.left - sh - 1, b.top - sv - 1,
                                              b.right + sh + 1, b.bottom + sv + 1);
    const std::vector<Band> outside = Combine(frame, rgn->bands, Op::diff);
    rgn->bands = Combine(rgn->bands, Grow(outside, sh, sv), Op::diff);
}

Boolean EmptyRgn(RgnHandle rgn)
{
    return !rgn || rgn->bands.empty();
}

Boolean EqualRgn(RgnHandle a, RgnHandle b)
{
    // Two null handles compare equal, a null and a live one do not.
    if (!a || !b) return a == b;
    if (a->bands.size() != b->bands.size()) return false;
    for (size_t i = 0; i < a->bands.size(); ++i) {
        const Band &x = a->bands[i], &y = b->bands[i];
        // Band lists are canonical, so equal areas have equal lists and a field-by-field
        // comparison suffices.
        if (x.top != y.top || x.bottom != y.bottom || !(x.spans == y.spans)) return false;
    }
    return true;
}

Boolean PtInRgn(Point pt, RgnHandle rgn)
{
    if (!rgn) return false;
    for (const Band& band : rgn->bands) {
        // Bands are sorted by top, so once one starts below the point no later band can hold it.
        if (pt.v < band.top) return false;
        if (pt.v >= band.bottom) continue;
        for (const Span& s : band.spans)
            if (pt.h >= s.x0 && pt.h < s.x1) return true;
        return false;
    }
    return false;
}

Boolean RectInRgn(const Rect* r, RgnHandle rgn)
{
    if (!r || !rgn) return false;
    // An empty rectangle has no bands, so it is never reported as lying in the region.
    return !Combine(rgn->bands, RectBands(r->left, r->top, r->right, r->bottom), Op::sect).empty();
}

Boolean IsRegionRectangular(RgnHandle rgn)
{
    // The empty region has no bands and so is not rectangular.
    return rgn && rgn->bands.size() == 1 && rgn->bands[0].spans.size() == 1;
}

Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds)
{
    if (bounds) *bounds = rgn ? Bounds(rgn->bands) : Rect{0, 0, 0, 0};
    return bounds;
}

namespace macsim {

std::vector<Rect> RegionRects(RgnHandle rgn)
{
    std::vector<Rect> rects;
    if (!rgn) return rects;
    for (const Band& band : rgn->bands)
        for (const Span& s : band.spans)
            rects.push_back(Rect{SInt16(band.top), SInt16(s.x0), SInt16(band.bottom), SInt16(s.x1)});
    return rects;
}

}  // namespace macsim
