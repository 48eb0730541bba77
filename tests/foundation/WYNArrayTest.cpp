/*
 * Exercises WYNArray, a growable array whose block grows by a computed step, through arrays of
 * int, of Tracked, of arrays and of WYNString. Tracked counts its live instances so each test can
 * check that resizing, insertion and removal construct and destroy as many elements as they keep.
 * Values and Make convert to and from std::vector and initializer lists so whole contents fit in
 * one expectation. Several tests pass an element of the array back into the same array while its
 * block moves.
 */
#include <gtest/gtest.h>

#include <vector>

#include "WYNArray.h"
#include "WYNString.h"

namespace {

// An element that counts live instances, so leaks and double destruction show up.
struct Tracked {
    // Shared by every test in the file: each test that uses Tracked expects it to start at 0 and
    // ends with every instance destroyed, so a leak in one test would shift the counts checked in
    // the next.
    static int live;
    int value;
    Tracked() : value(0) { ++live; }
    Tracked(int v) : value(v) { ++live; }
    Tracked(const Tracked& o) : value(o.value) { ++live; }
    Tracked& operator=(const Tracked&) = default;
    ~Tracked() { --live; }
    bool operator==(const Tracked& o) const { return value == o.value; }
};
int Tracked::live = 0;

}  // namespace

WYN_DECLARE_RELOCATABLE(Tracked);

namespace {

std::vector<int> Values(const WYNArray<int>& a)
{
    return std::vector<int>(a.begin(), a.end());
}

// Adds one value at a time, so the block follows the growth rule rather than the count: {1, 2, 3,
// 4} allocates 1 on the first Add, grows to 5 on the second (see the growth table) and holds the
// rest in that block of 5.
WYNArray<int> Make(std::initializer_list<int> values)
{
    WYNArray<int> a;
    for (int v : values)
        a.Add(v);
    return a;
}

TEST(WYNArray, GrowthStepFollowsSizeAndGrowBy)
{
    struct Case {
        int initialSize;
        int growBy;
        int maxAfterOneAppend;
    };
    // maxAfterOneAppend is the block size after one Add to a block of exactly initialSize: 80
    // grows by 80 / 8 = 10 to 90, 16000 would grow by 2000 but is held to 1024, giving 17024, and
    // a growBy of 3 on 16 gives 19.
    const Case cases[] = {
        {0, 0, 1},            // first allocation is exact
        {1, 0, 5},            // small arrays grow by at least 4
        {80, 0, 90},          // one eighth of the size
        {16000, 0, 17024},    // at most 1024 a step
        {16, 3, 19},          // an explicit step wins
        {10, 1, 11},
    };
    for (const Case& c : cases) {
        WYNArray<int> a;
        a.SetSize(c.initialSize, c.growBy);
        EXPECT_EQ(a.GetAllocSize(), c.initialSize);
        EXPECT_EQ(a.Add(7), c.initialSize);
        EXPECT_EQ(a.GetAllocSize(), c.maxAfterOneAppend) << "from size " << c.initialSize;
        EXPECT_EQ(a[c.initialSize], 7);
    }
}

TEST(WYNArray, AppendingKeepsEveryElement)
{
    WYNArray<int> a;
    for (int i = 0; i < 5000; ++i)
        a.Add(i);
    ASSERT_EQ(a.GetSize(), 5000);
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(a[i], i);
}

TEST(WYNArray, SetSizeZeroFreesAndShrinkingKeepsTheBlock)
{
    WYNArray<Tracked> a;
    a.SetSize(6);
    EXPECT_EQ(Tracked::live, 6);

    a.SetSize(2);
    EXPECT_EQ(a.GetSize(), 2);
    EXPECT_EQ(a.GetAllocSize(), 6);
    EXPECT_EQ(Tracked::live, 2);

    a.SetSize(0);
    EXPECT_EQ(a.GetData(), nullptr);
    EXPECT_EQ(a.GetAllocSize(), 0);
    EXPECT_EQ(Tracked::live, 0);

    // The temporary Tracked(3) dies at the end of the statement; the freed array starts again with
    // a block of exactly 1, as on a first allocation.
    a.Add(Tracked(3));
    EXPECT_EQ(a.GetAllocSize(), 1);
    a.RemoveAll();
    EXPECT_EQ(Tracked::live, 0);
}

TEST(WYNArray, SetAtGrowFillsTheGapWithZeroElements)
{
    WYNArray<int> a;
    a.SetAtGrow(10, 42);
    ASSERT_EQ(a.GetSize(), 11);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(a[i], 0);
    EXPECT_EQ(a[10], 42);
}

TEST(WYNArray, InsertAt)
{
    struct Case {
        int index;
        int count;
        std::vector<int> expected;
    };
    // Each case inserts count copies of 9 into {1, 2}; an index past the end pads with zero
    // elements up to it, so 5 gives 1, 2, 0, 0, 0, 9, and a count of 0 changes nothing.
    const Case cases[] = {
        {0, 2, {9, 9, 1, 2}},
        {1, 1, {1, 9, 2}},
        {2, 1, {1, 2, 9}},
        {5, 1, {1, 2, 0, 0, 0, 9}},
        {0, 0, {1, 2}},
    };
    for (const Case& c : cases) {
        WYNArray<int> a = Make({1, 2});
        a.InsertAt(c.index, 9, c.count);
        EXPECT_EQ(Values(a), c.expected) << "insert at " << c.index << " x" << c.count;
    }
}

TEST(WYNArray, RemoveAtKeepsTheBlockAndDestroysOnlyTheRemoved)
{
    WYNArray<int> a = Make({1, 2, 3, 4});
    int max = a.GetAllocSize();
    a.RemoveAt(1);
    EXPECT_EQ(Values(a), (std::vector<int>{1, 3, 4}));
    a.RemoveAt(1, 2);
    EXPECT_EQ(Values(a), (std::vector<int>{1}));
    EXPECT_EQ(a.GetAllocSize(), max);

    {
        WYNArray<Tracked> t;
        for (int i = 0; i < 5; ++i)
            t.Add(Tracked(i));
        t.RemoveAt(0, 2);
        EXPECT_EQ(Tracked::live, 3);
        EXPECT_EQ(t[0].value, 2);
        t.InsertAt(1, Tracked(8), 3);
        EXPECT_EQ(Tracked::live, 6);
    }
    EXPECT_EQ(Tracked::live, 0);
}

TEST(WYNArray, ElementOfItsOwnArrayCanBeAddedOrInsertedWhileTheBlockMoves)
{
    WYNArray<Tracked> a;
    a.Add(Tracked(5));
    // a[0] refers into the block that Add replaces; the value 5 survives only if Add takes it
    // before the old block is released.
    a.Add(a[0]);     // grows 1 -> 5: the source moves
    a.InsertAt(0, a[1], 4);  // grows again
    ASSERT_EQ(a.GetSize(), 6);
    for (const Tracked& t : a)
        EXPECT_EQ(t.value, 5);
}

TEST(WYNArray, FindReturnsTheFirstMatchAndAcceptsDerivedPointers)
{
    WYNArray<int> a = Make({4, 7, 7, 1});
    EXPECT_EQ(a.Find(7), 1);
    EXPECT_EQ(a.Find(3), -1);
    EXPECT_TRUE(a == Make({4, 7, 7, 1}));
    EXPECT_FALSE(a == Make({4, 7, 7}));
    EXPECT_FALSE(a == Make({4, 7, 1, 7}));

    struct Base {
        virtual ~Base() = default;
    };
    struct Derived : Base {};
    Derived d1, d2;
    WYNArray<Base*> ptrs;
    ptrs.Add(&d1);
    ptrs.Add(&d2);
    Derived* wanted = &d2;
    EXPECT_EQ(ptrs.Find(wanted), 1);
}

TEST(WYNArray, NestedArraysCopyDeeply)
{
    WYNArray<WYNArray<int>> outer;
    WYNArray<int> inner = Make({1, 2, 3});
    outer.SetAtGrow(2, inner);
    outer.SetAtGrow(0, inner);
    inner[0] = 100;
    EXPECT_EQ(Values(outer[0]), (std::vector<int>{1, 2, 3}));
    // Make grew inner's block to 5 for three values, yet the copy's block is exactly 3.
    EXPECT_EQ(outer[2].GetAllocSize(), 3);
    EXPECT_TRUE(outer[1].IsEmpty());

    outer.SetAtGrow(0, outer[2]);  // self-assignment through an element
    // Size becomes 3 + 40 = 43, then 43 - 10 = 33; the array first stored at index 2 is pushed to
    // 42 and, with indices 3 to 12 removed, lands at 32.
    outer.InsertAt(0, outer[0], 40);  // moves the inner arrays as bytes
    outer.RemoveAt(3, 10);
    EXPECT_EQ(outer.GetSize(), 33);
    EXPECT_EQ(Values(outer[32]), (std::vector<int>{1, 2, 3}));

    WYNArray<WYNArray<int>> copy(outer);
    copy[0][0] = 5;
    EXPECT_EQ(outer[0][0], 1);
}

TEST(WYNArray, StringElementsAreReleasedAndMovedAsBytes)
{
    const WYNString text(u"kept");
    WYNArray<WYNString> a;
    a.SetAtGrow(3, text);
    EXPECT_TRUE(a[0].IsEmpty());
    EXPECT_EQ(text.GetData()->refs.load(), 2);

    for (int i = 0; i < 40; ++i)
        a.InsertAt(0, text);  // every growth moves the strings' pointers as bytes
    EXPECT_EQ(text.GetData()->refs.load(), 42);
    a.RemoveAt(0, 10);
    EXPECT_EQ(text.GetData()->refs.load(), 32);
    const int max = a.GetAllocSize();
    // Of the 34 elements left, the first 30 hold the text; keeping two drops 28 references,
    // leaving the original plus two, which is 3.
    a.SetSize(2);
    EXPECT_EQ(a.GetAllocSize(), max);
    EXPECT_EQ(text.GetData()->refs.load(), 3);
    EXPECT_EQ(a[1], u"kept");
    a.RemoveAll();
    EXPECT_EQ(text.GetData()->refs.load(), 1);
}

}  // namespace
