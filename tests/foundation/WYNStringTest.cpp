/*
 * Exercises WYNString, a UTF-16 string whose copies share one counted block until one of them is
 * written, and whose empty strings all share a single block. Sharing is checked by comparing
 * GetData pointers and reading the count through Refs, where a locked block reads as -1. The tests
 * go on through UTF-8 construction and conversion, GetBuffer and LockBuffer, search, editing,
 * extraction, comparison, formatting and loading through a registered resource loader. That loader
 * is process-wide state: the test that registers it clears it again before returning.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "WYNArray.h"
#include "WYNString.h"

// Failure messages show strings as their UTF-8 text and length.
void PrintTo(const WYNString& s, std::ostream* os)
{
    *os << '"' << s.ToString() << "\" (" << s.GetLength() << " units)";
}

namespace {

// Reads the atomic count of the string's current block: a block held by three strings reads 3, a
// locked block -1.
int Refs(const WYNString& s)
{
    return s.GetData()->refs.load();
}

// ---- Sharing, copy on write and the empty block ----

TEST(WYNString, CopiesShareUntilOneIsWritten)
{
    WYNString a(u"hello");
    WYNString b(a);
    WYNString c;
    c = b;
    EXPECT_EQ(a.GetData(), b.GetData());
    EXPECT_EQ(a.GetData(), c.GetData());
    EXPECT_EQ(Refs(a), 3);

    // SetAt gives b a block of its own before writing, so a keeps hello and the shared count falls
    // from 3 to 2.
    b.SetAt(0, u'J');
    EXPECT_EQ(a, u"hello");
    EXPECT_EQ(b, u"Jello");
    EXPECT_NE(a.GetData(), b.GetData());
    EXPECT_EQ(Refs(a), 2);

    // An append separates c the same way, leaving a as the only holder, count 1.
    c += u"!";
    EXPECT_EQ(a, u"hello");
    EXPECT_EQ(c, u"hello!");
    EXPECT_EQ(Refs(a), 1);
}

TEST(WYNString, EveryEmptyStringSharesOneBlockThatIsNeverWritten)
{
    // d comes from invalid UTF-8 and, like the null and empty sources, ends up on the shared empty
    // block.
    WYNString a, b(u""), c(static_cast<const WCHAR*>(nullptr)), d("\xff");
    WYNString e(u"x");
    e.Empty();
    for (const WYNString* s : {&b, &c, &d, &e})
        EXPECT_EQ(s->GetData(), a.GetData());
    EXPECT_EQ(a.GetData()->length, 0);
    EXPECT_EQ(a.GetData()->alloc, 0);

    // Writers that produce nothing leave the shared block alone.
    a.MakeUpper();
    a.TrimLeft();
    // With an alloc of 0, the requested length 5 is held to the block, so the string stays empty
    // and on the shared block.
    a.ReleaseBuffer(5);
    a.Delete(0, 3);
    EXPECT_EQ(a.GetData(), b.GetData());
    EXPECT_EQ(static_cast<const WCHAR*>(a)[0], 0);
}

TEST(WYNString, CopiesLiveAndDieOnManyThreads)
{
    // Eight threads copy and release shared 2000 times each; its count returns to 1 only if every
    // increment and decrement lands. The empty block is compared with its count before the threads
    // rather than a fixed number, since empty itself and other empty strings hold it.
    const WYNString shared(u"shared text that every thread copies");
    const WYNString empty;
    const int emptyRefs = Refs(empty);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&shared, t] {
            WYNArray<WYNString> copies;
            for (int i = 0; i < 2000; ++i) {
                copies.Add(shared);
                WYNString e;  // the empty block is counted from every thread too
                if (i % 100 == 0) {
                    // copies[i] is the copy just added, since each iteration makes exactly one
                    // Add.
                    copies[i] += WCHAR(u'a' + t);  // a write makes the copy its own
                    EXPECT_EQ(copies[i].Right(1), WYNString(WCHAR(u'a' + t), 1));
                }
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(Refs(shared), 1);
    EXPECT_EQ(Refs(empty), emptyRefs);
    EXPECT_EQ(shared, u"shared text that every thread copies");
}

// ---- Construction and conversion ----

TEST(WYNString, Constructors)
{
    const WCHAR withZero[] = {u'a', 0, u'b'};
    struct Case {
        const char* name;
        WYNString s;
        std::u16string expected;
    };
    // The UTF-8 count is in UTF-16 units of the result, not bytes: 2 takes h and the two-byte
    // e-acute, while after a the surrogate pair would need two more units and is left out whole.
    // Invalid UTF-8 gives the empty string.
    const Case cases[] = {
        {"counted units keep zeros", WYNString(withZero, 3), std::u16string(withZero, 3)},
        {"count 0", WYNString(u"abc", 0), u""},
        {"repeated unit", WYNString(u'z', 3), u"zzz"},
        {"repeated unit, negative count", WYNString(u'z', -2), u""},
        {"UTF-8", WYNString("h\xc3\xa9llo \xe3\x81\x82"), u"h\u00e9llo \u3042"},
        {"UTF-8, unsigned", WYNString(reinterpret_cast<const unsigned char*>("ok")), u"ok"},
        {"invalid UTF-8", WYNString("ab\xc3"), u""},
        {"UTF-8 cut to a count", WYNString("h\xc3\xa9llo", 2), u"h\u00e9"},
        {"UTF-8 count beyond the text", WYNString("abc", 10), u"abc"},
        {"UTF-8 cut never splits a pair", WYNString("a\xf0\x9f\x98\x80", 2), u"a"},
        {"UTF-8 null", WYNString(static_cast<const char*>(nullptr)), u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::u16string(c.s, size_t(c.s.GetLength())), c.expected) << c.name;
        EXPECT_EQ(static_cast<const WCHAR*>(c.s)[c.s.GetLength()], 0) << c.name;
    }
}

TEST(WYNString, AssignmentFromEveryKindOfText)
{
    WYNString s(u"start");
    s = u"units";
    EXPECT_EQ(s, u"units");
    s = "caf\xc3\xa9";
    EXPECT_EQ(s, u"caf\u00e9");
    s = static_cast<const WCHAR*>(nullptr);
    EXPECT_TRUE(s.IsEmpty());
    s = u'\u3042';
    EXPECT_EQ(s, u"\u3042");
    s = '\xe9';  // an 8-bit character is the unit of the same code
    EXPECT_EQ(s, u"\u00e9");

    s = u"abcdef";
    // The source points two units into s's own block; the assignment has to copy it before that
    // block is released.
    s = static_cast<const WCHAR*>(s) + 2;  // text from the string's own block
    EXPECT_EQ(s, u"cdef");
    s = s;
    EXPECT_EQ(s, u"cdef");
}

TEST(WYNString, SetFromSBCSTellsInvalidFromEmpty)
{
    WYNString s(u"old");
    // Unlike the constructor, SetFromSBCS reports invalid input by returning false, though both
    // leave the string empty; null counts as valid.
    EXPECT_FALSE(s.SetFromSBCS("bad \xff"));
    EXPECT_TRUE(s.IsEmpty());
    s = u"old";
    EXPECT_TRUE(s.SetFromSBCS(""));
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_TRUE(s.SetFromSBCS(nullptr));
    EXPECT_TRUE(s.SetFromSBCS("\xc3\xa9t\xc3\xa9"));
    EXPECT_EQ(s, u"\u00e9t\u00e9");
}

TEST(WYNString, EightBitForms)
{
    const WYNString accented(u"d\u00e9j\u00e0 \u3042\U0001F600");
    const std::string utf8 = "d\xc3\xa9j\xc3\xa0 \xe3\x81\x82\xf0\x9f\x98\x80";
    EXPECT_EQ(accented.ToString(), utf8);

    char buffer[64];
    EXPECT_TRUE(accented.ToSBCS(buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer), utf8);
    // Cut between whole characters: "d" + two bytes of e-acute fit in 4 bytes, "j" too.
    EXPECT_TRUE(accented.ToSBCS(buffer, 5));
    EXPECT_EQ(std::string(buffer), "d\xc3\xa9j");
    // Room 3 holds d and the terminator but not the two bytes of e-acute, so the cut falls right
    // after d.
    EXPECT_TRUE(accented.ToSBCS(buffer, 3));
    EXPECT_EQ(std::string(buffer), "d");

    const WCHAR lone[] = {u'a', 0xD800, u'b', 0};
    const WYNString invalid(lone);
    std::string out = "x";
    // A lone high surrogate makes the whole string unconvertible: ToString returns false and
    // empties out, and ToSBCS writes only a terminator.
    EXPECT_FALSE(invalid.ToString(out));
    EXPECT_EQ(out, "");
    std::strcpy(buffer, "junk");
    EXPECT_FALSE(invalid.ToSBCS(buffer, sizeof buffer));
    EXPECT_EQ(buffer[0], '\0');

    std::string empty = "x";
    EXPECT_TRUE(WYNString().ToString(empty));
    EXPECT_EQ(empty, "");
}

// ---- Buffers and locking ----

TEST(WYNString, GetBufferAndReleaseBuffer)
{
    WYNString a(u"abc");
    WYNString shared(a);
    // a shares its block with shared, so GetBuffer gives a a private block of at least 10 units
    // before handing out p.
    WCHAR* p = a.GetBuffer(10);
    EXPECT_GE(a.GetAllocLength(), 10);
    EXPECT_EQ(std::u16string(p), u"abc");
    p[3] = u'd';
    p[4] = 0;
    // With no argument the length is found from the terminator written at p[4].
    a.ReleaseBuffer();
    EXPECT_EQ(a, u"abcd");
    EXPECT_EQ(shared, u"abc");  // the copy was not written through

    // A writer that leaves no terminator is bounded by the block.
    p = a.GetBuffer(6);
    const int alloc = a.GetAllocLength();
    // Writes alloc + 1 units with no zero among them, so ReleaseBuffer finds no terminator and
    // stops at the block's length, alloc.
    for (int i = 0; i <= alloc; ++i)
        p[i] = u'x';
    a.ReleaseBuffer();
    EXPECT_EQ(a.GetLength(), alloc);
    a.ReleaseBuffer(alloc + 50);  // an over-long length is held to the block
    EXPECT_EQ(a.GetLength(), alloc);
    a.ReleaseBuffer(2);
    EXPECT_EQ(a, u"xx");

    // The length is set to 4 at once, so units written through q show without a ReleaseBuffer; the
    // first two are still x.
    WCHAR* q = a.GetBufferSetLength(4);
    EXPECT_EQ(a.GetLength(), 4);
    q[2] = u'y';
    q[3] = u'z';
    EXPECT_EQ(a, u"xxyz");
    // FreeExtra shrinks the block to the length, 4 units.
    a.FreeExtra();
    EXPECT_EQ(a.GetAllocLength(), 4);
    EXPECT_EQ(a, u"xxyz");
}

TEST(WYNString, ConcatenationAppendsInPlaceWhenItOwnsRoom)
{
    WYNString s(u"ab");
    // Leaves length 2 in a block of at least 32 units that s alone holds, so every append below
    // fits and the block pointer stays the same.
    s.GetBuffer(32);
    s.ReleaseBuffer();
    const WCHAR* block = s;
    s += u"cd";
    s += u'e';
    s += 'f';
    s += WYNString(u"g");
    EXPECT_EQ(s, u"abcdefg");
    EXPECT_EQ(static_cast<const WCHAR*>(s), block);

    // Doubling 7 units to 14 still fits the room of 32, so s appends its own units without moving.
    s += s;  // its own units, in place
    EXPECT_EQ(s, u"abcdefgabcdefg");
    WYNString t(u"xy");
    // Doubling t lands in a new block of exactly 4 units, while the units being appended are read
    // from t's previous block.
    t += t;  // its own units, into a new block
    EXPECT_EQ(t, u"xyxy");
    EXPECT_EQ(t.GetAllocLength(), 4);
    t += static_cast<const WCHAR*>(nullptr);
    EXPECT_EQ(t, u"xyxy");

    const WYNString x(u"x");
    EXPECT_EQ(x + WYNString(u"y"), u"xy");
    EXPECT_EQ(x + u"yz", u"xyz");
    EXPECT_EQ(u"wv" + x, u"wvx");
    EXPECT_EQ(x + u'\u3042', u"x\u3042");
    EXPECT_EQ(u'\u3042' + x, u"\u3042x");
    EXPECT_EQ(x + 'b', u"xb");
    EXPECT_EQ('b' + x, u"bx");
    EXPECT_EQ(x + static_cast<const WCHAR*>(nullptr), u"x");
    // A concatenation result is allocated to its exact length, 3 units.
    EXPECT_EQ((x + u"yz").GetAllocLength(), 3);
}

TEST(WYNString, LockedBlockIsNeverShared)
{
    WYNString a(u"locked");
    // Locking marks the count -1, which is what Refs reads next.
    WCHAR* p = a.LockBuffer();
    EXPECT_EQ(Refs(a), -1);

    // Copy construction and assignment from a locked string both take new blocks, so the write
    // through p reaches neither.
    WYNString copy(a);
    WYNString assigned;
    assigned = a;
    EXPECT_NE(copy.GetData(), a.GetData());
    EXPECT_NE(assigned.GetData(), a.GetData());
    p[0] = u'L';
    EXPECT_EQ(copy, u"locked");

    // Assignment into a locked string keeps its block while the text fits.
    a = WYNString(u"abc");
    // abc fits the block that held locked, so a keeps p and stays locked; Empty likewise keeps
    // that block rather than moving to the shared empty one.
    EXPECT_EQ(static_cast<const WCHAR*>(a), p);
    EXPECT_EQ(Refs(a), -1);
    a.Empty();
    EXPECT_EQ(static_cast<const WCHAR*>(a), p);
    EXPECT_TRUE(a.IsEmpty());
    // A text that does not fit takes a new block with a count of 1, so a is no longer locked.
    a = u"a text longer than the locked block";
    EXPECT_EQ(Refs(a), 1);

    WYNString b(u"again");
    b.LockBuffer();
    b.UnlockBuffer();
    // After UnlockBuffer, copying shares the block again.
    WYNString shares(b);
    EXPECT_EQ(shares.GetData(), b.GetData());
    WYNString stillLocked(u"freed while locked");
    stillLocked.LockBuffer();  // released with its lock on: the leak checker watches
}

TEST(WYNString, LockingAnEmptyStringLeavesTheSharedEmptyBlockAlone)
{
    WYNString other;
    WYNString a;
    // Locking an empty string gives it a private block, so the shared empty block keeps a positive
    // count.
    WCHAR* p = a.LockBuffer();
    EXPECT_NE(a.GetData(), other.GetData());
    EXPECT_GT(Refs(other), 0);
    EXPECT_EQ(p[0], 0);
    a.UnlockBuffer();
    a.UnlockBuffer();  // unlocking an unlocked string changes no count
    EXPECT_EQ(Refs(a), 1);
}

// ---- Search ----

TEST(WYNString, Find)
{
    const WYNString s(u"abc\u3042abc\u0142");
    struct Case {
        const char* name;
        int result;
        int expected;
    };
    // In s the units are a b c U+3042 a b c U+0142 at indices 0 to 7. Starts below 0 act as 0; a
    // start at or past the length finds nothing, even for the empty text. U+0042 and U+0161 share
    // only a low byte with units present and are not found, so units are compared whole. Empty and
    // null texts match at the start index, while an empty or null set for FindOneOf matches
    // nothing.
    const Case cases[] = {
        {"unit", s.Find(u'b'), 1},
        {"unit from start", s.Find(u'b', 2), 5},
        {"unit, start at length", s.Find(u'\u0142', s.GetLength()), -1},
        {"unit, start past length", s.Find(u'a', 99), -1},
        {"unit, negative start", s.Find(u'a', -3), 0},
        {"unit above 255", s.Find(u'\u3042'), 3},
        {"same low byte only", s.Find(u'\u0042'), -1},
        {"same low byte, above 255", s.Find(u'\u0161'), -1},
        {"reverse", s.ReverseFind(u'a'), 4},
        {"reverse above 255", s.ReverseFind(u'\u0142'), 7},
        {"reverse, same low byte only", s.ReverseFind(u'\u3042' & 0xFF), -1},
        {"reverse missing", s.ReverseFind(u'z'), -1},
        {"text", s.Find(u"bc"), 1},
        {"text from start", s.Find(u"bc", 2), 5},
        {"text, start at length", s.Find(u"", s.GetLength()), -1},
        {"text, start past length", s.Find(u"a", 20), -1},
        {"empty text", s.Find(u"", 2), 2},
        {"null text", s.Find(static_cast<const WCHAR*>(nullptr), 1), 1},
        {"text missing", s.Find(u"ca"), -1},
        {"one of", s.FindOneOf(u"\u3042c"), 2},
        {"one of, none", s.FindOneOf(u"xyz"), -1},
        {"one of, empty set", s.FindOneOf(u""), -1},
        {"one of, null set", s.FindOneOf(nullptr), -1},
        {"in the empty string", WYNString().Find(u""), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;
}

// ---- Editing ----

TEST(WYNString, Delete)
{
    struct Case {
        int index, count;
        const char16_t* expected;
    };
    // On abcde: a negative index acts as 0, so -3 with 2 removes ab; an index at or past the end,
    // or a count of 0 or less, removes nothing; a count past the end removes to the end. The
    // untouched copy shows each delete writes a private block.
    const Case cases[] = {
        {2, 100, u"ab"}, {0, 1, u"bcde"}, {-3, 2, u"cde"}, {4, 1, u"abcd"},
        {5, 1, u"abcde"}, {1, 0, u"abcde"}, {1, -1, u"abcde"}, {0, 5, u""},
    };
    for (const Case& c : cases) {
        WYNString s(u"abcde");
        WYNString copy(s);
        EXPECT_EQ(s.Delete(c.index, c.count), 5) << c.index << "," << c.count;
        EXPECT_EQ(s, c.expected) << c.index << "," << c.count;
        EXPECT_EQ(copy, u"abcde");
    }
}

TEST(WYNString, Insert)
{
    struct Case {
        int index;
        const char16_t* text;
        const char16_t* expected;
        int result;
    };
    // Insert returns the new length; an index past the end appends, a negative one inserts at 0,
    // and an empty or null text inserts nothing.
    const Case cases[] = {
        {0, u"xy", u"xyabc", 5}, {1, u"xy", u"axybc", 5}, {3, u"xy", u"abcxy", 5},
        {9, u"xy", u"abcxy", 5}, {-4, u"xy", u"xyabc", 5}, {1, u"", u"abc", 3},
        {1, nullptr, u"abc", 3},
    };
    for (const Case& c : cases) {
        WYNString s(u"abc");
        WYNString copy(s);
        EXPECT_EQ(s.Insert(c.index, c.text), c.result) << c.index;
        EXPECT_EQ(s, c.expected) << c.index;
        EXPECT_EQ(copy, u"abc");
    }

    WYNString s(u"abc");
    EXPECT_EQ(s.Insert(1, u'\u3042'), 4);
    EXPECT_EQ(s, u"a\u3042bc");
    EXPECT_EQ(s.GetAllocLength(), 4);  // a full block grows to exactly one more
    EXPECT_EQ(s.Insert(99, u'z'), 5);
    EXPECT_EQ(s, u"a\u3042bcz");

    WYNString self(u"abc");
    // The room of at least 20 lets the insert happen in the same block, where the source abc
    // overlaps the units being moved: a, then abc, then the old bc.
    self.GetBuffer(20);
    self.ReleaseBuffer();
    self.Insert(1, static_cast<const WCHAR*>(self));  // its own units, moved in place
    EXPECT_EQ(self, u"aabcbc");
}

TEST(WYNString, Replace)
{
    struct Case {
        const char16_t* text;
        const char16_t* from;
        const char16_t* to;
        const char16_t* expected;
        int count;
    };
    // The count is the number of matches replaced. An empty or null search text replaces nothing,
    // a null replacement acts as empty, and scanning resumes after each replaced match: aaaa with
    // aa to a matches at 0 and 2 only, giving aa.
    const Case cases[] = {
        {u"abcab", u"ab", u"", u"c", 2},
        {u"abcab", u"", u"x", u"abcab", 0},
        {u"abcab", nullptr, u"x", u"abcab", 0},
        {u"abcab", u"ab", nullptr, u"c", 2},
        {u"aaaa", u"aa", u"a", u"aa", 2},       // no re-scan of replaced text
        {u"aaa", u"a", u"aa", u"aaaaaa", 3},
        {u"xyz", u"q", u"r", u"xyz", 0},
        {u"a.b.c", u".", u"\\\\", u"a\\\\b\\\\c", 2},
        {u"abc", u"abc", u"", u"", 1},
    };
    for (const Case& c : cases) {
        WYNString s(c.text);
        WYNString copy(s);
        EXPECT_EQ(s.Replace(c.from, c.to), c.count) << c.text;
        EXPECT_EQ(s, c.expected) << c.text;
        EXPECT_EQ(copy, c.text);
    }

    WYNString units(u"a\u3042a\u3142");
    const WYNStringData* before = units.GetData();
    // Replacing a unit with itself or replacing an absent unit counts 0 and leaves the block as it
    // was, shown by the unchanged GetData pointer; U+3142 is kept when U+3042 is replaced.
    EXPECT_EQ(units.Replace(u'a', u'a'), 0);
    EXPECT_EQ(units.Replace(u'z', u'y'), 0);
    EXPECT_EQ(units.GetData(), before);
    EXPECT_EQ(units.Replace(u'\u3042', u'b'), 1);
    EXPECT_EQ(units, u"aba\u3142");

    WYNString self(u"abab");
    // The search text is ab, read from self's own block at offset 2; both occurrences become x
    // even though the pattern lives in the text being rewritten.
    EXPECT_EQ(self.Replace(static_cast<const WCHAR*>(self) + 2, u"x"), 2);
    EXPECT_EQ(self, u"xx");
}

TEST(WYNString, RemoveAndCase)
{
    WYNString s(u"banana");
    WYNString copy(s);
    EXPECT_EQ(s.Remove(u'a'), 3);
    EXPECT_EQ(s, u"bnn");
    EXPECT_EQ(s.Remove(u'z'), 0);
    EXPECT_EQ(copy, u"banana");

    WYNString mixed(u"Mixed Case \u00e9");
    // Only the ASCII letters change case here; e-acute stays as it is in both directions.
    mixed.MakeUpper();
    EXPECT_EQ(mixed, u"MIXED CASE \u00e9");
    mixed.MakeLower();
    EXPECT_EQ(mixed, u"mixed case \u00e9");
    mixed.MakeReverse();
    EXPECT_EQ(mixed, u"\u00e9 esac dexim");
    EXPECT_EQ(copy, u"banana");
}

TEST(WYNString, Trim)
{
    struct Case {
        const char* name;
        void (*trim)(WYNString&);
        const char16_t* text;
        const char16_t* expected;
    };
    // The default blanks include space, tab, CR, LF, vertical tab and form feed. A set trims any
    // run of its units from that end: TrimLeft with ab strips a, b, b, a and stops at c. An empty
    // or null set trims nothing.
    const Case cases[] = {
        {"right blanks", [](WYNString& s) { s.TrimRight(); }, u"a b \t\r\n", u"a b"},
        {"right, vertical tab and form feed", [](WYNString& s) { s.TrimRight(); }, u"x\v\f", u"x"},
        {"left blanks", [](WYNString& s) { s.TrimLeft(); }, u" \t\na b ", u"a b "},
        {"all blank", [](WYNString& s) { s.TrimLeft(); }, u" \t ", u""},
        {"right unit", [](WYNString& s) { s.TrimRight(u'x'); }, u"axbxx", u"axb"},
        {"left unit", [](WYNString& s) { s.TrimLeft(u'x'); }, u"xxaxb", u"axb"},
        {"right set", [](WYNString& s) { s.TrimRight(u"\\/"); }, u"a/b\\/\\", u"a/b"},
        {"left set", [](WYNString& s) { s.TrimLeft(u"ab"); }, u"abbacab", u"cab"},
        {"left empty set", [](WYNString& s) { s.TrimLeft(u""); }, u"abc", u"abc"},
        {"left null set", [](WYNString& s) { s.TrimLeft(static_cast<const WCHAR*>(nullptr)); },
         u"abc", u"abc"},
        {"right null set",
         [](WYNString& s) { s.TrimRight(static_cast<const WCHAR*>(nullptr)); }, u"abc", u"abc"},
    };
    for (const Case& c : cases) {
        WYNString s(c.text);
        WYNString copy(s);
        c.trim(s);
        EXPECT_EQ(s, c.expected) << c.name;
        EXPECT_EQ(copy, c.text) << c.name;
    }
}

// ---- Extraction ----

TEST(WYNString, Extraction)
{
    const WYNString s(u"abcde");
    struct Case {
        const char* name;
        WYNString result;
        const char16_t* expected;
    };
    // Starts below 0 act as 0 and counts below 0 give the empty string; counts past the end stop
    // at the end. SpanIncluding keeps the leading run of units in the set, SpanExcluding the run
    // before the first unit in it: d and c stop at index 2, giving ab.
    const Case cases[] = {
        {"mid to end", s.Mid(3), u"de"},
        {"mid beyond", s.Mid(7), u""},
        {"mid at end", s.Mid(5), u""},
        {"mid negative", s.Mid(-2), u"abcde"},
        {"mid counted", s.Mid(1, 2), u"bc"},
        {"mid cut", s.Mid(3, 10), u"de"},
        {"mid negative count", s.Mid(1, -1), u""},
        {"left", s.Left(2), u"ab"},
        {"left negative", s.Left(-1), u""},
        {"left whole", s.Left(5), u"abcde"},
        {"right", s.Right(2), u"de"},
        {"right beyond", s.Right(9), u"abcde"},
        {"right negative", s.Right(-1), u""},
        {"span including", s.SpanIncluding(u"bac"), u"abc"},
        {"span including none", s.SpanIncluding(u"x"), u""},
        {"span excluding", s.SpanExcluding(u"dc"), u"ab"},
        {"span excluding all", s.SpanExcluding(u""), u"abcde"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;

    // A result equal to the whole string shares its block.
    EXPECT_EQ(s.Left(5).GetData(), s.GetData());
    EXPECT_EQ(s.Mid(0).GetData(), s.GetData());
    EXPECT_EQ(s.Right(10).GetData(), s.GetData());
    // A part smaller than the whole is allocated to its exact length, 2 units.
    EXPECT_EQ(s.Mid(1, 2).GetAllocLength(), 2);
}

// ---- Comparison ----

TEST(WYNString, Comparison)
{
    const WYNString abc(u"abc");
    EXPECT_EQ(abc.Compare(u"abc"), 0);
    EXPECT_LT(abc.Compare(u"abd"), 0);
    EXPECT_GT(abc.Compare(u"ab"), 0);
    // Null compares as the empty text: a non-empty string is greater, an empty one equal.
    EXPECT_GT(abc.Compare(nullptr), 0);
    EXPECT_EQ(WYNString().Compare(nullptr), 0);
    // Whole 16-bit units are compared, and the result for U+3042 against U+3041 is exactly 1.
    EXPECT_EQ(WYNString(u"\u3042").Compare(u"\u3041"), 1);  // whole units, not bytes
    EXPECT_EQ(abc.CompareNoCase(u"ABC"), 0);
    EXPECT_NE(abc.Compare(u"ABC"), 0);
    EXPECT_EQ(abc.CollateNoCase(u"AbC"), 0);
    EXPECT_LT(abc.Collate(u"b"), 0);

    const WYNString abd(u"abd");
    EXPECT_TRUE(abc == WYNString(u"abc"));
    EXPECT_TRUE(abc != abd);
    EXPECT_TRUE(abc < abd && abc <= abd && abd > abc && abd >= abc);
    EXPECT_TRUE(abc == u"abc" && u"abc" == abc);
    EXPECT_TRUE(abc < u"abd" && u"abd" > abc);
    EXPECT_TRUE(u"abb" < abc && u"abb" <= abc && abc >= u"abb" && abc != u"abb");
    EXPECT_FALSE(abc > u"abc" || u"abc" < abc);
}

// ---- Formatting and resources ----

TEST(WYNString, FormatMeasuresWithTheFormatterItself)
{
    const std::u16string longText(3000, u'w');
    struct Case {
        const char* name;
        WYNString result;
        std::u16string expected;
    };
    // %S and %C are printed as the letters S and C and take no argument, so 7 goes to %d; %hs
    // takes a WCHAR text here; %I64 reads a 64-bit integer. The 3000-unit case shows the result is
    // not held to a fixed-size buffer, and a lone % at the end of the format is dropped.
    const Case cases[] = {
        {"text and number", StringFormat(u"%s=%d", u"key", 5), u"key=5"},
        {"letters the formatter does not convert",
         StringFormat(u"%S|%C|%d|%s", 7, u"after"), u"S|C|7|after"},
        {"h before s", StringFormat(u"%hs-%d", u"abc", 4), u"abc-4"},
        {"upper-case exponent", StringFormat(u"%E %d", 1.5, 3), u"1.500000E+00 3"},
        {"64-bit integers",
         StringFormat(u"%I64d %d %I64x", (LONGLONG(1) << 40), 9, ~ULONGLONG(0)),
         u"1099511627776 9 ffffffffffffffff"},
        {"long text", StringFormat(u"<%s>", longText.c_str()), u"<" + longText + u">"},
        {"long text, cut", StringFormat(u"%.3s", longText.c_str()), u"www"},
        {"star width", StringFormat(u"%*d|%-4c|", 5, 42, u'x'), u"   42|x   |"},
        {"percent", StringFormat(u"100%%"), u"100%"},
        {"empty format", StringFormat(u""), u""},
        {"null format", StringFormat(nullptr), u""},
        {"directive cut off", StringFormat(u"ab%"), u"ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::u16string(c.result, size_t(c.result.GetLength())), c.expected) << c.name;

    WYNString wide;
    wide.Format(u"%400f", 1.0);
    EXPECT_EQ(wide.GetLength(), 400);
    EXPECT_EQ(wide.Right(8), u"1.000000");
    wide.Format(u"%f|%g", 1e300, 0.25);
    // 1e300 in %f is 301 digits, then .000000 (7 units), then |0.25 (5 units).
    EXPECT_EQ(wide.GetLength(), 301 + 7 + 5);
    EXPECT_EQ(wide.Right(12), u".000000|0.25");
}

TEST(WYNString, FormatMayReadItsOwnText)
{
    WYNString s(u"abc");
    // Both arguments point into s's block, which the result replaces; the text must be read before
    // that block goes.
    s.Format(u"%s-%s", static_cast<const WCHAR*>(s), static_cast<const WCHAR*>(s));
    EXPECT_EQ(s, u"abc-abc");

    WYNString f(u"[%d]");
    // The format itself is f's own text.
    f.Format(f, 12);
    EXPECT_EQ(f, u"[12]");

    WYNString locked(u"0123456789");
    WCHAR* p = locked.LockBuffer();
    // 77 fits the 10-unit locked block, so Format writes into it and the lock stays until
    // UnlockBuffer.
    locked.Format(u"%d", 77);
    EXPECT_EQ(locked, u"77");
    EXPECT_EQ(static_cast<const WCHAR*>(locked), p);  // fits: the locked block is kept
    locked.UnlockBuffer();
}

// A format from outside is read against the arguments passed (a text, then an int): one
// that asks for more or for other kinds, or writes through one, is shown as it stands.
TEST(WYNString, FormatCheckedTakesOnlyWhatTheCallPasses)
{
    // FormatChecked is always passed the text box and the int 3. A format that asks for a third
    // argument, takes them in the other order, or wants a 64-bit integer, a double, a star width,
    // a %n or %hn write, or a pointer comes out as the format unchanged.
    const struct {
        const char16_t* format;
        const char16_t* want;
    } cases[] = {
        {u"%s has %d items", u"box has 3 items"},
        {u"%s", u"box"},  // an argument left over is harmless
        {u"%-5s|%03x %% %S", u"box  |003 % S"},
        {u"%s has %d items of %s", nullptr},
        {u"%d %s", nullptr},
        {u"%s %lld", nullptr},
        {u"%s %f", nullptr},
        {u"%*d", nullptr},
        {u"%s%n", nullptr},
        {u"%s %c%hn", nullptr},
        {u"%p", nullptr},  // the text's address is not shown
        {u"%s %p", nullptr},
    };
    for (const auto& c : cases) {
        WYNString s;
        s.FormatChecked(c.format, u"box", 3);
        EXPECT_EQ(s, c.want ? c.want : c.format) << WYNString(c.format).ToString();
    }
    // StringFormatChecked checks the format against its own arguments, so a double, a long long,
    // star width and precision, and a pointer are all accepted there; %p prints the address in hex
    // without a prefix.
    EXPECT_EQ(StringFormatChecked(u"%.1f%% %lld", 50.0, 7LL), u"50.0% 7");
    EXPECT_EQ(StringFormatChecked(u"%*d|%.*s", 4, 7, 2, u"abc"), u"   7|ab");
    EXPECT_EQ(StringFormatChecked(u"at %p", reinterpret_cast<void*>(uintptr_t(0x1234))), u"at 1234");
}

WYNString TestResources(UINT id)
{
    // Stands in for a resource table: ids 7 and 8 give texts, any other id the empty string, which
    // LoadString treats as failure.
    switch (id) {
    case 7:
        return WYNString(u"seven");
    case 8:
        return WYNString(u"%s has %d items");
    default:
        return WYNString();
    }
}

TEST(WYNString, LoadStringGoesThroughTheRegisteredLoader)
{
    WYNString s(u"old");
    // With no loader registered, LoadString fails and also empties the string.
    EXPECT_FALSE(s.LoadString(7));  // nothing registered yet
    EXPECT_TRUE(s.IsEmpty());

    WYNString::SetResourceLoader(TestResources);
    EXPECT_TRUE(s.LoadString(7));
    EXPECT_EQ(s, u"seven");
    EXPECT_FALSE(s.LoadString(99));
    EXPECT_TRUE(s.IsEmpty());
    // The UINT overload loads the format through id 8, then formats it with box and 3.
    s.Format(8U, u"box", 3);
    EXPECT_EQ(s, u"box has 3 items");

    s.FormatMessage(u"%1", 5);
    EXPECT_EQ(s, u"box has 3 items");
    // Clears the process-wide loader so later tests again see none registered.
    WYNString::SetResourceLoader(nullptr);
}

}  // namespace
