// QuickDraw regions: areas of the plane kept as lists of disjoint rectangles in y-x bands
// (rows of equal-height rectangles sorted by top, then by left, touching neighbours in a
// band merged). Every operation is exact; results never overflow the 16-bit coordinates,
// they are clamped to -32768..32767 first.
#pragma once

#include "MacTypes.h"

#include <vector>

struct OpaqueRgnHandle;
typedef OpaqueRgnHandle* RgnHandle;

// A new empty region; null when memory runs out.
RgnHandle NewRgn();
void DisposeRgn(RgnHandle rgn);

void SetEmptyRgn(RgnHandle rgn);
// The rectangle (empty when right <= left or bottom <= top).
void SetRectRgn(RgnHandle rgn, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
void RectRgn(RgnHandle rgn, const Rect* r);
void CopyRgn(RgnHandle src, RgnHandle dst);

// The set operations write into dst, which may be one of the sources.
void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void XorRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void OffsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv);
// Shrinks (positive) or grows (negative) the region on every side.
void InsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv);

Boolean EmptyRgn(RgnHandle rgn);
Boolean EqualRgn(RgnHandle a, RgnHandle b);
Boolean PtInRgn(Point pt, RgnHandle rgn);
// True when any part of the rectangle lies in the region.
Boolean RectInRgn(const Rect* r, RgnHandle rgn);
Boolean IsRegionRectangular(RgnHandle rgn);
// The smallest rectangle holding the region ({0, 0, 0, 0} when empty); returns bounds.
Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds);

namespace macsim {

// The region's rectangles in band order (top to bottom, then left to right).
std::vector<Rect> RegionRects(RgnHandle rgn);

}  // namespace macsim
