// The expansion state of tree lists: the vector form and the file that keeps it per
// dialog and control.
#include "DialogTestSupport.h"
#include "WYNApplication.h"
#include "WYNListState.h"
#include "WYNStream.h"

#include <memory>

namespace {

using namespace dlgtest;

struct Line;
// Holds its lines by unique_ptr, so a LineList can be moved but not copied; that is why Tree
// builds one locally and returns it by value.
struct LineList {
    std::vector<std::unique_ptr<Line>> lines;
    int CountLines() const { return int(lines.size()); }
    Line* LineAt(int i) const { return lines[size_t(i)].get(); }
};
// One line of the tree: its expanded flag and its own list of sub-lines, both readable and
// writable through Expanded and Lines.
struct Line {
    bool expanded = false;
    LineList children;
    bool Expanded() const { return expanded; }
    void Expanded(bool e) { expanded = e; }
    const LineList& Lines() const { return children; }
    LineList& Lines() { return children; }
};

// A tree from a shape: each number is a line's count of sub-lines, -1 closes a level.
LineList Tree(std::initializer_list<int> counts)
{
    // Each number adds one top line with that many childless sub-lines, so Tree({2, 0, 1}) gives
    // three top lines with two, none and one sub-line, and nothing goes deeper than one level.
    LineList root;
    for (int n : counts) {
        root.lines.push_back(std::make_unique<Line>());
        for (int i = 0; i < n; ++i)
            root.lines.back()->children.lines.push_back(std::make_unique<Line>());
    }
    return root;
}

TEST(ListState, VectorsDescribeTheTree)
{
    // An empty list is written as its count alone.
    LineList empty;
    std::vector<int> v;
    GetListState(empty, v);
    EXPECT_EQ(v, std::vector<int>{0});

    LineList tree = Tree({2, 0, 1});
    tree.LineAt(0)->Expanded(true);
    v.clear();
    GetListState(tree, v);
    EXPECT_EQ(v, (std::vector<int>{3, 1, 2, 0, 0, 0, 0}));

    struct Case {
        std::vector<int> state;
        bool fits;
        std::vector<bool> expanded;  // of the three top lines afterwards
    } cases[] = {
        {{3, 0, 0, 1, 1, 0}, true, {false, false, true}},
        {{3, 1, 2, 0, 1, 0, 0, 0}, true, {true, false, false}},
        {{3, 0, 0}, false, {true, false, false}},        // runs out
        {{2, 0, 0}, false, {true, false, false}},        // another shape
        {{3, 0, 1, 0, 0}, true, {false, true, false}},   // a line without sub-lines, expanded
        {{3, 1, 2, 1, 0, 0, 0}, false, {true, false, false}},  // one value short
        {{}, false, {true, false, false}},
    };
    for (const Case& k : cases) {
        LineList t = Tree({2, 0, 1});
        t.LineAt(0)->Expanded(true);
        // SetListState reads the vector from this position, which is passed by reference.
        size_t index = 0;
        EXPECT_EQ(SetListState(t, k.state, index), k.fits);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(t.LineAt(i)->Expanded(), k.expanded[size_t(i)]) << i;
    }
}

// A control with a tree of lines, as the tree list box will be.
class FakeTree : public ProbeCtrl {
public:
    // Two top lines, with one and two sub-lines, none of them expanded.
    FakeTree(WYNDialog* d, int id) : ProbeCtrl(d, id, WYNRect(), false), lines(Tree({1, 2})) {}
    // Both overrides hand the tree to the free functions and report true.
    bool GetListState(std::vector<int>& v) const override { return ::GetListState(lines, v), true; }
    bool SetListState(const std::vector<int>& v) override
    {
        size_t index = 0;
        return ::SetListState(lines, v, index), true;
    }
    LineList lines;
};

// A list file that already holds another dialog's entry must still hold it after this dialog saves
// its own when it is destroyed.
TEST_F(DialogTest, TreeStatesAreRememberedWithOtherDialogsEntriesKept)
{
    WriteListData({{WYNListID{u"Dialog77", 5}, {1, 0}}});
    {
        TestDialog d(-1);
        auto* t = new FakeTree(&d, 30);
        d.AddControl(t);
        t->lines.LineAt(1)->Expanded(true);
        d.OnWYNDestroyWindow();
    }
    const auto data = ReadListData();
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data.at(WYNListID{u"Dialog77", 5}), (std::vector<int>{1, 0}));
    EXPECT_EQ(data.at(WYNListID{u"Dialog-1", 30}), (std::vector<int>{2, 0, 1, 2, 0, 0}));

    // A new dialog with the same dialog and control ids gets that state back during InitialSetup.
    TestDialog again(-1);
    auto* t = new FakeTree(&again, 30);
    again.AddControl(t);
    again.InitialSetup();
    EXPECT_FALSE(t->lines.LineAt(0)->Expanded());
    EXPECT_TRUE(t->lines.LineAt(1)->Expanded());
}

TEST_F(DialogTest, DamagedListFileIsReadUpToTheDamage)
{
    WriteListData({{WYNListID{u"Dialog1", 1}, {1, 0}}, {WYNListID{u"Dialog2", 2}, {0}}});
    const WYNString path = app->GetModuleFolder() + ListStatesFileName;
    std::vector<uint8_t> bytes;
    {
        WYNStream in(eStreamFileRead, path, 1);
        uint8_t b;
        while (in.Read(&b, 1) == 1)
            bytes.push_back(b);
    }
    // The file must be long enough for the loop to damage it at several offsets.
    ASSERT_GT(bytes.size(), 8u);
    // Each pass writes four bytes of 0x7F over the file at one offset, from byte 1 on with byte 0
    // left as it was, and the reader must still return, with no more entries than were written.
    for (size_t at = 1; at + 4 <= bytes.size(); ++at) {
        auto bad = bytes;
        for (int k = 0; k < 4; ++k)
            bad[at + size_t(k)] = 0x7F;
        {
            WYNStream out(eStreamFileWrite, path, 1);
            out.Write(bad.data(), bad.size());
            out.CloseFile();
        }
        EXPECT_LE(ReadListData().size(), 2u) << at;
    }
}

}  // namespace
