// CopyBits between 32-bit pixel maps.
#include "QuickDraw.h"

#include "QuickDrawPort.h"

#include <cstring>

using macsim::qd::Area;
using macsim::qd::Guard;

namespace {

// A map needs pixels, 32-bit depth, a non-empty area and rows wide enough for its width; a fresh
// NewPixMap map fails for lack of baseAddr.
bool Usable(const PixMap& map)
{
    const int width = map.bounds.right - map.bounds.left;
    return map.baseAddr && map.pixelSize == 32 && width > 0 && map.bounds.bottom > map.bounds.top &&
           map.rowBytes >= width * 4;
}

// A read-only view of source pixels: the map itself, or a snapshot of it when the copy
// would otherwise read pixels it has already overwritten.
struct Source {
    const UInt8* base;
    size_t rowBytes;
    Area bounds;

    // No bounds check; callers only pass points inside bounds.
    const UInt8* At(int h, int v) const
    {
        return base + size_t(v - bounds.top) * rowBytes + size_t(h - bounds.left) * 4;
    }
};

// True when the two byte ranges intersect, which includes copying a map onto itself.
bool Overlaps(const PixMap& a, const PixMap& b)
{
    const UInt8* a0 = static_cast<const UInt8*>(a.baseAddr);
    const UInt8* b0 = static_cast<const UInt8*>(b.baseAddr);
    const UInt8* a1 = a0 + size_t(a.rowBytes) * size_t(a.bounds.bottom - a.bounds.top);
    const UInt8* b1 = b0 + size_t(b.rowBytes) * size_t(b.bounds.bottom - b.bounds.top);
    return a0 < b1 && b0 < a1;
}

void Combine(UInt8* d, const UInt8* s, int op, bool invert)
{
    // Byte 0 is alpha and bytes 1 to 3 are colour; the not- modes invert only the colour.
    UInt8 c[3] = {s[1], s[2], s[3]};
    if (invert) for (UInt8& x : c) x = UInt8(~x);
    switch (op) {
    // Only the plain copy takes the source's alpha; or, xor and bic keep the destination's.
    case 0: d[0] = s[0]; d[1] = c[0]; d[2] = c[1]; d[3] = c[2]; break;
    case 1: d[1] |= c[0]; d[2] |= c[1]; d[3] |= c[2]; break;
    case 2: d[1] ^= c[0]; d[2] ^= c[1]; d[3] ^= c[2]; break;
    case 3: d[1] &= UInt8(~c[0]); d[2] &= UInt8(~c[1]); d[3] &= UInt8(~c[2]); break;
    }
}

}  // namespace

void CopyBits(const BitMap* src, const BitMap* dst, const Rect* srcRect, const Rect* dstRect,
              SInt16 mode, RgnHandle maskRgn)
{
    Guard guard;
    if (!src || !dst || !srcRect || !dstRect || !Usable(*src) || !Usable(*dst)) return;
    const Area sr = Area::Of(*srcRect), dr = Area::Of(*dstRect);
    if (sr.Empty() || dr.Empty()) return;
    const int sw = sr.right - sr.left, sh = sr.bottom - sr.top;
    const int dw = dr.right - dr.left, dh = dr.bottom - dr.top;
    const bool scaled = sw != dw || sh != dh;

    // Pattern modes copy as their source counterparts; arithmetic modes as the plain copy.
    int m = mode & ~ditherCopy;
    // patXor (10) becomes srcXor (2), notPatXor (14) becomes 6 (xor with inverted colour), and
    // mode 32 falls back to srcCopy.
    m = (m >= 0 && m < 16) ? (m & 7) : srcCopy;
    const int op = m & 3;
    const bool invert = (m & 4) != 0;

    // Where the copy may write: inside the destination rectangle and map, and (unscaled)
    // where the source pixel exists.
    Area target = dr.Intersect(Area::Of(dst->bounds));
    const Area srcBounds = Area::Of(src->bounds);
    // Unscaled, the source map's bounds, shifted into destination coordinates, bound the target;
    // scaled copies test each source pixel in the loop.
    if (!scaled) {
        const int ox = dr.left - sr.left, oy = dr.top - sr.top;
        target = target.Intersect(Area{srcBounds.left + ox, srcBounds.top + oy,
                                       srcBounds.right + ox, srcBounds.bottom + oy});
    }
    if (target.Empty()) return;
    std::vector<Area> pieces;
    if (maskRgn) {
        for (const Rect& r : macsim::RegionRects(maskRgn)) {
            const Area a = Area::Of(r).Intersect(target);
            if (!a.Empty()) pieces.push_back(a);
        }
    } else {
        pieces.push_back(target);
    }
    // A window being updated takes only what lies in its update area.
    const OpaqueGrafPtr* dstPort = macsim::qd::PortOfMap(dst);
    if (dstPort && dstPort->clipped) {
        std::vector<Area> inside;
        for (const Area& piece : pieces)
            for (const Rect& r : dstPort->clip) {
                const Area a = Area::Of(r).Intersect(piece);
                if (!a.Empty()) inside.push_back(a);
            }
        pieces.swap(inside);
    }

    Source source{static_cast<const UInt8*>(src->baseAddr), size_t(src->rowBytes), srcBounds};
    std::vector<UInt8> snapshot;
    // The whole source buffer is snapshotted, so every read sees pixels as they were before the
    // copy began.
    if (Overlaps(*src, *dst)) {
        const size_t bytes = size_t(src->rowBytes) * size_t(srcBounds.bottom - srcBounds.top);
        snapshot.assign(source.base, source.base + bytes);
        source.base = snapshot.data();
    }

    UInt8* dstBase = static_cast<UInt8*>(dst->baseAddr);
    auto dstAt = [&](int h, int v) {
        return dstBase + size_t(v - dst->bounds.top) * size_t(dst->rowBytes) +
               size_t(h - dst->bounds.left) * 4;
    };
    Area changed;
    for (const Area& a : pieces) {
        for (int v = a.top; v < a.bottom; ++v) {
            if (!scaled) {
                const int sv = v - dr.top + sr.top;
                const UInt8* s = source.At(a.left - dr.left + sr.left, sv);
                UInt8* d = dstAt(a.left, v);
                // Plain srcCopy copies each row span in one block.
                if (op == 0 && !invert) {
                    std::memcpy(d, s, size_t(a.right - a.left) * 4);
                } else {
                    for (int h = a.left; h < a.right; ++h, s += 4, d += 4) Combine(d, s, op, invert);
                }
                continue;
            }
            // Nearest pixel: source height 10 into destination height 20 maps row offset 5 to 5 *
            // 10 / 20 = 2; the 64-bit product cannot overflow.
            const int sv = sr.top + int(SInt64(v - dr.top) * sh / dh);
            if (sv < srcBounds.top || sv >= srcBounds.bottom) continue;
            for (int h = a.left; h < a.right; ++h) {
                const int shh = sr.left + int(SInt64(h - dr.left) * sw / dw);
                if (shh < srcBounds.left || shh >= srcBounds.right) continue;
                Combine(dstAt(h, v), source.At(shh, sv), op, invert);
            }
        }
        changed = changed.Union(a);
    }
    // Only a destination map belonging to a live port reaches the change hook.
    guard.Changed(macsim::qd::PortOfMap(dst), changed);
}
