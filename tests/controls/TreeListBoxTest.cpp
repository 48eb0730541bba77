// The tree list: lines inserted into branches, expanding and collapsing by the expander and
// by program, selection by clicks with its propagation up and down the tree and one
// notification per click, the caret kept across paints, the branch menu and the look.
#include "ReferenceImage.h"
#include "TreeListBoxTestSupport.h"

#include "Menus.h"

namespace {

using namespace treetest;

TEST_F(TreeTest, InsertedLinesShowThroughTheirExpandedBranches)
{
    TreeFixture f(app.get());
    EXPECT_EQ(f.Shown(), "A A1 A2 A2a A2b A3 B C ");
    // Parents, depths and last flags follow the insertions.
    EXPECT_EQ(f.A2b->Parent(), f.A2);
    EXPECT_EQ(f.A2b->Depth(), 2);
    EXPECT_TRUE(f.A3->Last() && f.A2b->Last() && f.C->Last());
    EXPECT_FALSE(f.A1->Last() || f.B->Last());
    EXPECT_EQ(f.A2a->Indentation(), 16 + 16 + 16);  // the plain look: 16 per level, cell 16

    // Inserting at an index, and removing a branch, keep them so.
    TextLine* first = new TextLine(f.tree, u"A0");
    f.tree->InsertLine(f.A, first, 0);
    EXPECT_EQ(f.Shown(), "A A0 A1 A2 A2a A2b A3 B C ");
    std::unique_ptr<WYNTreeListBoxLine> removed(f.tree->RemoveLine(f.A2));
    EXPECT_EQ(f.Shown(), "A A0 A1 A3 B C ");
    EXPECT_EQ(removed->Parent(), nullptr);
    EXPECT_EQ(removed->Depth(), 0);
    EXPECT_EQ(f.A2a->Depth(), 1);
    f.tree->InsertLine(f.C, removed.release());
    f.C->Expanded(true);
    EXPECT_EQ(f.Shown(), "A A0 A1 A3 B C A2 A2a A2b ");
    EXPECT_EQ(f.A2a->Depth(), 2);
    EXPECT_FALSE(f.B->Last());
}

TEST_F(TreeTest, TheExpanderCellTogglesItsBranchAtBothEnds)
{
    struct Case {
        int dx;  // into the cell of line B (displayed 6)
        bool toggles;
    } cases[] = {{0, true}, {16, true}, {8, true}, {-1, false}, {17, false}};
    for (const Case& c : cases) {
        TreeFixture f(app.get());
        const WYNPoint p = f.Expander(6, c.dx);
        f.Click(p);
        f.d.UpdateWindow();
        EXPECT_EQ(f.B->Expanded(), c.toggles) << c.dx;
        EXPECT_EQ(f.Shown(), c.toggles ? "A A1 A2 A2a A2b A3 B B1 B2 C " : "A A1 A2 A2a A2b A3 B C ") << c.dx;
        // A toggle selects nothing; a press beside the cell is a press on the line.
        EXPECT_EQ(f.B->Selected(), !c.toggles) << c.dx;
    }
    // A line without children does not react to its cell: the press selects it.
    TreeFixture f(app.get());
    f.Click(f.Expander(7));
    EXPECT_TRUE(f.C->Selected());
    EXPECT_EQ(f.Shown(), "A A1 A2 A2a A2b A3 B C ");
    // Collapsing a branch hides its whole subtree, expanded or not below.
    f.Click(f.Expander(0));
    f.d.UpdateWindow();
    EXPECT_EQ(f.Shown(), "A B C ");
    f.A->ExpandAll();
    f.B->ExpandAll();
    EXPECT_EQ(f.Shown(), "A A1 A2 A2a A2b A3 B B1 B2 C ");
    f.A->ContractAll();
    f.A->Expanded(true);
    EXPECT_EQ(f.Shown(), "A A1 A2 A3 B B1 B2 C ");
}

TEST_F(TreeTest, AnOpenedBranchComesIntoView)
{
    struct Case {
        int shown;  // lines in view
        int top;    // first line in view after B opens (B at 6, its block 3 lines)
    } cases[] = {{4, 5}, {2, 6}, {10, 0}};  // ends at the bottom; too tall: starts at the top
    for (const Case& c : cases) {
        TreeFixture f(app.get(), c.shown);
        f.B->Expanded(true);
        EXPECT_EQ(f.tree->Offset().y, c.top * f.ih) << c.shown;
    }
}

// States, in tree order: A A1 A2 A2a A2b A3 B B1 B2 C.
TEST_F(TreeTest, ClicksSelectAndTheStatesPropagateWithOneNotificationEach)
{
    enum { kPlain = 0, kShift = shiftKey, kCtrl = cmdKey };
    struct Step {
        int line;  // displayed index; -1 below the lines
        UInt32 modifiers;
        const char* states;
        int notes;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"a deep leaf makes its ancestors partial",
         {{3, kPlain, "p.ps......", 1}, {4, kCtrl, "p.sss.....", 1}}},
        {"the last child completes the parent, which climbs to the root",
         {{1, kPlain, "ps........", 1}, {3, kCtrl, "psps......", 1}, {4, kCtrl, "pssss.....", 1},
          {5, kCtrl, "ssssss....", 1}}},
        {"deselecting one child of a full parent makes it partial up the tree",
         {{0, kPlain, "ssssss....", 1}, {4, kCtrl, "psps.s....", 1}}},
        {"a plain click replaces the selection",
         {{0, kPlain, "ssssss....", 1}, {7, kPlain, ".........s", 1}}},
        {"a press below the lines clears it; with a modifier it does not",
         {{3, kPlain, "p.ps......", 1}, {-1, kShift, "p.ps......", 0}, {-1, kCtrl, "p.ps......", 0},
          {-1, kPlain, "..........", 1}}},
        {"a Shift range takes the leaves between, hidden ones too",
         {{5, kPlain, "p....s....", 1}, {7, kShift, "p....sssss", 1}}},
        {"a range backwards from its anchor",
         {{5, kPlain, "p....s....", 1}, {1, kShift, "ssssss....", 1}}},
    };
    for (const Case& c : cases) {
        TreeFixture f(app.get());
        for (const Step& s : c.steps) {
            const WYNPoint p = s.line >= 0 ? f.Centre(s.line) : f.Centre(9);
            f.Click(p, s.modifiers);
            EXPECT_EQ(f.States(), s.states) << c.name << " line " << s.line;
            EXPECT_EQ(f.Notes(eMsgSelChanged), s.notes) << c.name << " line " << s.line;
        }
    }
}

TEST_F(TreeTest, TheSelectionArrayHoldsOnlyDisplayedLines)
{
    TreeFixture f(app.get());
    f.B1->Selected(true, true, true);  // inside the collapsed branch
    EXPECT_EQ(f.States(), "......ps..");
    EXPECT_EQ(f.Notes(eMsgSelChanged), 1);
    std::vector<int> selection;
    EXPECT_EQ(f.tree->GetSelItems(selection), 0);
    f.B->Expanded(true);
    EXPECT_EQ(f.tree->GetSelItems(selection), 0);  // until the selection changes again
    f.B2->Selected(true, true, true);
    f.tree->GetSelItems(selection);
    EXPECT_EQ(selection, (std::vector<int>{6, 7, 8}));
    f.Notes(eMsgSelChanged);

    // Select all: one notification when anything changed, none when nothing did.
    f.tree->SelectAll(false);
    EXPECT_EQ(f.Notes(eMsgSelChanged), 1);
    EXPECT_EQ(f.States(), "ssssssssss");
    f.tree->SelectAll(false);
    EXPECT_EQ(f.Notes(eMsgSelChanged), 0);
    EXPECT_EQ(f.tree->CountSelectedLeaves(), 7);
    EXPECT_EQ(f.tree->CountSelectedItems(1), 5);
    f.tree->SelectNone(false, false);
    EXPECT_EQ(f.Notes(eMsgSelChanged), 0);
    EXPECT_EQ(f.States(), "..........");
}

TEST_F(TreeTest, TheSelectionLevelMovesClicksUpToItsDepth)
{
    TreeFixture f(app.get());
    f.A2a->Selected(true, false, true);
    EXPECT_EQ(f.States(), "p.ps......");
    f.tree->TreeSelectionLevel(1);  // the partial line at depth 1 becomes selected whole
    EXPECT_EQ(f.States(), "p.sss.....");
    f.Click(f.Centre(4));  // A2b: its ancestor at depth 1 is selected
    EXPECT_EQ(f.States(), "p.sss.....");
    f.tree->TreeSelectionLevel(0);
    f.Click(f.Centre(4));
    EXPECT_EQ(f.States(), "ssssss....");
}

TEST_F(TreeTest, TheCaretStaysOnItsLineAcrossPaints)
{
    TreeFixture f(app.get());
    const WYNPoint p = f.Centre(5);  // A3, moved over with the button held
    f.tree->OnMouseMove(1, p);
    EXPECT_EQ(f.tree->GetCaretIndex(), 5);
    f.d.UpdateWindow();
    f.d.UpdateWindow();
    EXPECT_EQ(f.tree->GetCaretIndex(), 5);
    f.A2->Expanded(false);  // two lines above it go
    f.d.UpdateWindow();
    EXPECT_EQ(f.tree->GetCaretIndex(), 3);
    EXPECT_EQ(f.tree->GetItem(3), f.A3);
}

TEST_F(TreeTest, ARightClickOnTheExpanderOffersExpandAndContractAll)
{
    TreeFixture f(app.get());
    macsim::TestApi::AnswerPopUp({"", 1});
    const WYNPoint p = f.Expander(6);
    EXPECT_EQ(f.d.OnWYNRButtonDown(0, p), 0);
    EXPECT_TRUE(f.B->Selected());  // selected first
    const auto shown = macsim::ShownPopUps();
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].items.size(), 2u);
    EXPECT_TRUE(f.B->Expanded());
    macsim::TestApi::AnswerPopUp({"", 2});
    f.d.OnWYNRButtonDown(0, f.Expander(0));
    EXPECT_FALSE(f.A->Expanded() || f.A2->Expanded());
    // Off the cell no menu shows.
    f.d.OnWYNRButtonDown(0, f.Centre(1));
    EXPECT_EQ(macsim::ShownPopUps().size(), 2u);
}

TEST_F(TreeTest, ATruncatedLabelShowsWholeInATooltip)
{
    ASSERT_TRUE(app->InitMacApplication());
    TreeFixture f(app.get());
    f.d.ShowWindow(5);  // a tooltip shows only over a window on screen
    const WYNTooltipClient* none = nullptr;
    f.d.Move(f.Centre(7).x, f.Centre(7).y);  // "C" fits
    EXPECT_EQ(app->m_Tooltip.Client(), none);
    f.C->label = std::u16string(60, u'x');
    f.d.Move(f.Centre(7).x + 1, f.Centre(7).y);
    EXPECT_EQ(app->m_Tooltip.Client(), static_cast<WYNTooltipClient*>(f.C));
    EXPECT_TRUE(app->m_Tooltip.IsWindowVisible());
    // Over a line that fits, the tooltip goes.
    f.d.Move(f.Centre(6).x, f.Centre(6).y);
    EXPECT_FALSE(app->m_Tooltip.IsWindowVisible());
}

TEST_F(TreeTest, ColumnSeparatorsAreFoundNearTheEdgeAndKeepAMinimumWidth)
{
    TreeFixture f(app.get());
    f.tree->Columns().AddColumn(u"Size", 60);
    f.tree->HasColumnTitleBar(true);
    const WYNRect r = f.tree->GetControlRect();
    const int edge = r.left + 180;
    struct Case {
        int x, y;
        bool found;
    } cases[] = {{edge, r.top + 3, true},       {edge - 5, r.top + 3, true}, {edge + 5, r.top + 3, true},
                 {edge + 6, r.top + 3, false},  {edge, r.top + 16, false},   {edge + 60, r.top + 15, true}};
    for (const Case& c : cases)
        EXPECT_EQ(f.tree->IsOnColumnSeparator(WYNPoint(c.x, c.y)), c.found) << c.x << "," << c.y;
    f.d.Down(edge, r.top + 3);
    f.d.Move(edge - 100, r.top + 3);
    EXPECT_EQ(f.tree->Columns().ColumnWidth(0), 80);
    f.d.Move(r.left + 10, r.top + 3);  // 10 pixels: refused
    EXPECT_EQ(f.tree->Columns().ColumnWidth(0), 80);
    f.d.Up(r.left + 10, r.top + 3);
    EXPECT_EQ(f.tree->GetListRect().top, r.top + 2 + 16);
}

TEST_F(TreeTest, ASmallTreeMatchesTheReferencePicture)
{
    TreeFixture f(app.get(), 9);
    f.tree->Look(std::make_unique<BoxLook>());
    f.A2a->Selected(true, true, true);  // A and A2 partial
    f.C->Selected(true, true, true);
    f.d.RedrawCompleteDialog();
    f.d.UpdateWindow();
    dlgtest::ExpectMatchesReference(f.d, f.tree->GetControlRect(), "treelist");
}

}  // namespace
