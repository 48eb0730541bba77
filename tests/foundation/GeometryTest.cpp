/*
 * Checks WYNRect, built from left, top, right and bottom, as a half-open rectangle. Right and
 * bottom lie outside it, so width is right minus left and edges that only touch do not overlap.
 * Emptiness, intersection, offsets and building from a point and a size follow the same rule.
 */
#include <gtest/gtest.h>

#include "WYNRect.h"

namespace {

TEST(WYNRect, IsHalfOpen)
{
    const WYNRect r(10, 20, 30, 50);
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 30);
    EXPECT_EQ(r.Size(), WYNSize(20, 30));

    struct Case {
        WYNPoint p;
        bool inside;
    };
    const Case cases[] = {
        {{10, 20}, true},  {{29, 49}, true},  {{30, 20}, false}, {{10, 50}, false},
        {{9, 20}, false},  {{10, 19}, false}, {{20, 35}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.PtInRect(c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(WYNRect, EmptinessAndIntersection)
{
    // A zero width or a negative height (bottom 4 above top 5) counts as empty.
    EXPECT_TRUE(WYNRect(5, 5, 5, 10).IsEmpty());
    EXPECT_TRUE(WYNRect(5, 5, 10, 4).IsEmpty());
    EXPECT_FALSE(WYNRect(5, 5, 6, 6).IsEmpty());

    const WYNRect a(0, 0, 10, 10);
    // The intersection clips to both rectangles: left 5 from the second, top 0 from the first, and
    // so on.
    EXPECT_EQ(WYNRect::Intersection(a, WYNRect(5, -5, 20, 5)), WYNRect(5, 0, 10, 5));
    // Touching edges share no pixel.
    EXPECT_FALSE(a.Overlaps(WYNRect(10, 0, 20, 10)));
    EXPECT_TRUE(a.Overlaps(WYNRect(9, 9, 20, 20)));
    // Rectangles without a common pixel intersect to the default WYNRect.
    EXPECT_EQ(WYNRect::Intersection(a, WYNRect(10, 0, 20, 10)), WYNRect());

    WYNRect moved = a;
    moved.Offset(3, -2);
    EXPECT_EQ(moved, WYNRect(3, -2, 13, 8));
    // A size of 5x6 at (3,4) ends at right 8 and bottom 10.
    EXPECT_EQ(WYNRect(WYNPoint(3, 4), WYNSize(5, 6)), WYNRect(3, 4, 8, 10));
}

TEST(WYNSize, FromPoint)
{
    EXPECT_EQ(WYNSize(WYNPoint(-3, 7)), WYNSize(-3, 7));
}

}  // namespace
