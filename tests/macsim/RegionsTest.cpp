/*
 * Tests region set operations, merging, queries, offsetting and insetting on the simulated
 * regions. Rgn owns a region and disposes of it through RgnDeleter. MakeRgn builds a region as the
 * union of rectangles, and Describe lists the region's rectangles band by band, top to bottom.
 * Rect is {top, left, bottom, right} and Point is {v, h}.
 */
#include "Regions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct RgnDeleter {
    void operator()(OpaqueRgnHandle* r) const { DisposeRgn(r); }
};
using Rgn = std::unique_ptr<OpaqueRgnHandle, RgnDeleter>;

Rgn MakeRgn(std::initializer_list<Rect> rects)
{
    // out starts empty and acts as both a source and the destination of each union, while piece is
    // refilled for each rectangle.
    Rgn out(NewRgn());
    Rgn piece(NewRgn());
    for (const Rect& r : rects) {
        RectRgn(piece.get(), &r);
        UnionRgn(out.get(), piece.get(), out.get());
    }
    return out;
}

// "top,left,bottom,right;" per rectangle, in band order.
std::string Describe(RgnHandle rgn)
{
    std::string s;
    for (const Rect& r : macsim::RegionRects(rgn))
        s += std::to_string(r.top) + "," + std::to_string(r.left) + "," +
             std::to_string(r.bottom) + "," + std::to_string(r.right) + ";";
    return s;
}

TEST(Regions, SetOperationsGiveCanonicalBands)
{
    // Two overlapping squares: a = {0,0,10,10}, b = {5,5,15,15} (top, left, bottom, right).
    struct Case {
        const char* name;
        void (*op)(RgnHandle, RgnHandle, RgnHandle);
        const char* expected;
    } cases[] = {
        {"union", UnionRgn, "0,0,5,10;5,0,10,15;10,5,15,15;"},
        {"sect", SectRgn, "5,5,10,10;"},
        {"diff", DiffRgn, "0,0,5,10;5,0,10,5;"},
        {"xor", XorRgn, "0,0,5,10;5,0,10,5;5,10,10,15;10,5,15,15;"},
    };
    for (const Case& c : cases) {
        // Built anew for each case because the in-place call below overwrites a.
        Rgn a = MakeRgn({{0, 0, 10, 10}});
        Rgn b = MakeRgn({{5, 5, 15, 15}});
        Rgn out(NewRgn());
        c.op(a.get(), b.get(), out.get());
        EXPECT_EQ(Describe(out.get()), c.expected) << c.name;
        // The destination may be a source.
        c.op(a.get(), b.get(), a.get());
        EXPECT_TRUE(EqualRgn(a.get(), out.get())) << c.name;
    }
}

TEST(Regions, TouchingPiecesMergeAndEmptyResultsAreEmpty)
{
    // The two halves of rows 0-10 join into columns 0-10, which then join the equal band below
    // into one rectangle.
    Rgn r = MakeRgn({{0, 0, 10, 5}, {0, 5, 10, 10}, {10, 0, 20, 10}});
    EXPECT_EQ(Describe(r.get()), "0,0,20,10;");
    EXPECT_TRUE(IsRegionRectangular(r.get()));

    Rgn same = MakeRgn({{0, 0, 20, 10}});
    DiffRgn(r.get(), same.get(), r.get());
    EXPECT_TRUE(EmptyRgn(r.get()));
    // Preset to non-zero values so that the test sees empty bounds written as all zeros.
    Rect bounds{1, 1, 1, 1};
    GetRegionBounds(r.get(), &bounds);
    EXPECT_EQ(bounds.top | bounds.left | bounds.bottom | bounds.right, 0);

    Rect inverted{10, 10, 0, 0};
    RectRgn(r.get(), &inverted);
    EXPECT_TRUE(EmptyRgn(r.get()));
}

TEST(Regions, QueriesOffsetAndInset)
{
    // Rows 0-10 in columns 0-4, plus rows 6-10 across columns 0-10.
    Rgn l = MakeRgn({{0, 0, 10, 4}, {6, 0, 10, 10}});  // an L shape
    EXPECT_TRUE(PtInRgn(Point{0, 0}, l.get()));
    EXPECT_TRUE(PtInRgn(Point{9, 9}, l.get()));
    // (v 5, h 5) lies in rows 0-6, where only columns 0-4 belong to the L.
    EXPECT_FALSE(PtInRgn(Point{5, 5}, l.get()));
    EXPECT_FALSE(PtInRgn(Point{10, 0}, l.get()));  // bottom edge is outside
    Rect inHole{0, 5, 5, 10}, touching{5, 5, 7, 7};
    EXPECT_FALSE(RectInRgn(&inHole, l.get()));
    // RectInRgn is true on any overlap: rows 6-7 and columns 5-7 are shared.
    EXPECT_TRUE(RectInRgn(&touching, l.get()));
    Rect b;
    GetRegionBounds(l.get(), &b);
    EXPECT_EQ(Describe(MakeRgn({b}).get()), "0,0,10,10;");

    OffsetRgn(l.get(), 100, 50);
    // OffsetRgn takes dh then dv, so (v 9, h 9) moves to (v 59, h 109).
    EXPECT_TRUE(PtInRgn(Point{59, 109}, l.get()));

    // Shrinking the L by 1 keeps only what is 1 pixel inside every edge.
    Rgn shape = MakeRgn({{0, 0, 10, 4}, {6, 0, 10, 10}});
    InsetRgn(shape.get(), 1, 1);
    EXPECT_EQ(Describe(shape.get()), "1,1,7,3;7,1,9,9;");
    InsetRgn(shape.get(), -1, -1);
    // Growing by 1 gives back the L.
    EXPECT_EQ(Describe(shape.get()), "0,0,6,4;6,0,10,10;");

    // Coordinates clamp at the 16-bit limits instead of wrapping.
    Rgn edge = MakeRgn({{0, 32000, 10, 32700}});
    OffsetRgn(edge.get(), 500, 0);
    // The right edge, 32700 + 500, would pass 32767 and stops there.
    EXPECT_EQ(Describe(edge.get()), "0,32500,10,32767;");
}

}  // namespace
