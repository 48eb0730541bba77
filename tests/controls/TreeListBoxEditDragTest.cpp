// The tree list's drag and drop of its selection, with the insertion line above or below
// the line under the pointer, and its delayed label editor, committed and cancelled.
#include "TreeLabelEditor.h"
#include "TreeListBoxTestSupport.h"

#include "WYNApplication.h"
#include "WYNEditCtrl.h"

namespace {

using namespace treetest;
using ctltest::RecordingDialog;

const uint32_t kInsertionLine = 0xB6BBCF;

// Timers of the dialog running for the control id.
int TimersOf(WYNDialog* dialog, int id)
{
    int n = 0;
    for (const auto* t : pWYNApplication->m_aTimers)
        n += t->window == dialog && t->id == id;
    return n;
}

TEST_F(TreeTest, DraggingTheSelectionDropsItAboveOrBelowTheLineUnderThePointer)
{
    enum { kUpper, kLower };
    struct Case {
        const char* name;
        int onto;  // displayed index of the target
        int half;
        UInt32 modifiers;
        bool accepts;
        const char* shown;
        int drops;
        bool line;  // the insertion line shows
    } cases[] = {
        {"above a line of another branch", 1, kUpper, 0, true, "A C A1 A2 A2a A2b A3 B ", 1, true},
        {"below it", 1, kLower, 0, true, "A A1 C A2 A2a A2b A3 B ", 1, true},
        {"above a top-level line", 0, kUpper, 0, true, "C A A1 A2 A2a A2b A3 B ", 1, true},
        {"a copy drag draws no line", 6, kUpper, cmdKey, true, "A A1 A2 A2a A2b A3 C B ", 1, false},
        {"onto the selected line itself", 7, kUpper, 0, true, "A A1 A2 A2a A2b A3 B C ", 0, true},
        {"onto a line that refuses", 1, kUpper, 0, false, "A A1 A2 A2a A2b A3 B C ", 0, true},
    };
    for (const Case& c : cases) {
        TreeFixture f(app.get());
        f.tree->EnableDragNDrop(5, 0, 0);
        auto* target = static_cast<TextLine*>(f.tree->GetItem(c.onto));
        target->accepts = c.accepts;
        const WYNPoint from = f.Centre(7);  // C
        const WYNRect list = f.tree->GetListRect();
        const int top = list.top + c.onto * f.ih;
        const WYNPoint to(from.x, c.half == kUpper ? top + 2 : top + f.ih - 2);
        f.d.Down(from.x, from.y, c.modifiers);
        EXPECT_TRUE(f.C->Selected()) << c.name;
        f.d.Move(to.x, to.y - 1, c.modifiers);
        f.d.Move(to.x, to.y, c.modifiers);
        ASSERT_TRUE(f.tree->IsDragging()) << c.name;
        f.d.UpdateWindow();
        const int lineY = top + (c.half == kUpper ? 0 : f.ih);
        const int x = f.tree->GetControlRect().left + target->Indentation() + 10;
        // Two rows, each only strictly inside the list.
        EXPECT_EQ(f.d.Rgb(x, lineY) == kInsertionLine, c.line && lineY > list.top) << c.name;
        EXPECT_EQ(f.d.Rgb(x, lineY + 1) == kInsertionLine, c.line) << c.name;
        // A still pointer asks for no more paints.
        EXPECT_EQ(f.tree->GetRedrawStatus(), kRedrawClean) << c.name;
        f.d.blits.clear();
        f.d.UpdateWindow();
        EXPECT_TRUE(f.d.blits.empty()) << c.name;

        f.d.Up(to.x, to.y, c.modifiers);
        EXPECT_FALSE(f.tree->IsDragging());
        f.d.UpdateWindow();
        EXPECT_EQ(f.Shown(), c.shown) << c.name;
        EXPECT_EQ(target->drops, c.drops) << c.name;
        EXPECT_EQ(target->lastCopy, c.modifiers != 0) << c.name;
        EXPECT_NE(f.d.Rgb(x, lineY), kInsertionLine) << c.name;  // the line goes with the drag
    }
}

TEST_F(TreeTest, DragAndDropIsSwitchedByTheMoveCursor)
{
    TreeFixture f(app.get());
    f.tree->EnableDragNDrop(5, 0, 0);
    EXPECT_EQ(f.tree->CopyCursor(), 5);
    EXPECT_EQ(f.tree->NoDropCursor(), 13);
    f.tree->EnableDragNDrop(0, 6, 7);
    EXPECT_FALSE(f.tree->DragNDropEnabled());
    f.d.Down(f.Centre(7).x, f.Centre(7).y);
    f.d.Move(f.Centre(1).x, f.Centre(1).y);
    EXPECT_FALSE(f.tree->IsDragging());
    f.d.Up(f.Centre(1).x, f.Centre(1).y);
    EXPECT_EQ(f.Shown(), "A A1 A2 A2a A2b A3 B C ");
}

class LabelEditTest : public TreeTest {
protected:
    // Presses twice on line C: the second press on the selected line asks for the editor.
    void AskForEditor(TreeFixture& f, int pause = 0)
    {
        f.Click(f.Centre(7));
        RecordingDialog::Wait(pause);
        f.Click(f.Centre(7));
    }
};

TEST_F(LabelEditTest, ThePressOnASelectedLabelOpensTheEditorAfterItsDelay)
{
    ASSERT_TRUE(app->InitMacApplication());
    TreeFixture f(app.get());
    AskForEditor(f);
    RecordingDialog::Wait(0.25);
    EXPECT_EQ(f.C->GetLabelEditor(), nullptr);
    EXPECT_EQ(TimersOf(&f.d, f.tree->GetControlID()), 1);
    RecordingDialog::Wait(0.1);
    WYNLabelEditor* editor = f.C->GetLabelEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(TimersOf(&f.d, f.tree->GetControlID()), 0);  // the tree's timer is stopped
    EXPECT_EQ(editor->GetEdit()->GetText(), u"C");
    EXPECT_EQ(editor->GetEdit()->GetSelLength(), 1);
    // Over the label, a little to its left.
    const WYNPoint label = f.d.PointToScreen(WYNPoint(f.tree->GetListRect().left + f.C->Indentation() - 6, 0));
    WYNRect placed;
    editor->GetWindowRect(&placed);
    EXPECT_EQ(placed.left, label.x);

    // Typing replaces the label; Return commits the whole text, however long.
    const std::string longer = "Cherry" + std::string(120, 'x');
    macsim::TestApi::Type(longer);
    macsim::TestApi::PressKey("Return");
    macsim::TestApi::DispatchPending();
    EXPECT_EQ(f.C->label, std::u16string(longer.begin(), longer.end()));
    EXPECT_EQ(editor->GetResult(), eCmdOK);
}

TEST_F(LabelEditTest, EscapeALostFocusOrADoubleClickLeaveTheLabel)
{
    ASSERT_TRUE(app->InitMacApplication());
    {
        TreeFixture f(app.get());
        AskForEditor(f);
        RecordingDialog::Wait(0.35);
        ASSERT_NE(f.C->GetLabelEditor(), nullptr);
        macsim::TestApi::Type("Plum");
        macsim::TestApi::PressKey("Escape");
        macsim::TestApi::DispatchPending();
        EXPECT_EQ(f.C->label, u"C");
        EXPECT_EQ(f.C->GetLabelEditor()->GetResult(), eCmdCancel);
    }
    {
        TreeFixture f(app.get());
        AskForEditor(f);
        RecordingDialog::Wait(0.35);
        ASSERT_NE(f.C->GetLabelEditor(), nullptr);
        macsim::TestApi::Type("Plum");
        f.d.SetFocus();  // a click back in the tree's window
        macsim::TestApi::DispatchPending();
        EXPECT_EQ(f.C->label, u"C");
        EXPECT_EQ(f.C->GetLabelEditor()->GetResult(), eCmdCancel);
    }
    {
        TreeFixture f(app.get());
        AskForEditor(f);
        f.d.OnWYNLButtonDblClk(0, f.Centre(7));
        RecordingDialog::Wait(0.5);
        EXPECT_EQ(f.C->GetLabelEditor(), nullptr);
    }
    {
        // A label that is not editable opens nothing.
        TreeFixture f(app.get());
        f.C->editable = false;
        AskForEditor(f);
        RecordingDialog::Wait(0.5);
        EXPECT_EQ(f.C->GetLabelEditor(), nullptr);
    }
}

TEST_F(LabelEditTest, WithDragAndDropTheReleaseReducesTheSelectionUnlessADragStarts)
{
    ASSERT_TRUE(app->InitMacApplication());
    TreeFixture f(app.get());
    f.tree->EnableDragNDrop(5, 0, 0);
    f.Click(f.Centre(0));  // A and its subtree
    f.d.Take();
    // The press keeps the whole selection for a drag; the release keeps only the line.
    const WYNPoint a1 = f.Centre(1);
    f.d.Down(a1.x, a1.y);
    EXPECT_EQ(f.States(), "ssssss....");
    f.d.Up(a1.x, a1.y);
    EXPECT_EQ(f.States(), "ps........");
    EXPECT_EQ(f.Notes(eMsgSelChanged), 1);
    // A drag started from the selection drops the pending edit.
    f.d.Down(a1.x, a1.y);
    const int lowerC = f.Centre(7).y + 2;
    f.d.Move(a1.x, lowerC);
    EXPECT_TRUE(f.tree->IsDragging());
    EXPECT_EQ(f.tree->CallMeLaterLine(), nullptr);
    f.d.Up(a1.x, lowerC);
    RecordingDialog::Wait(0.5);
    EXPECT_EQ(f.A1->GetLabelEditor(), nullptr);
    EXPECT_EQ(f.Shown(), "A A2 A2a A2b A3 B C A1 ");
}

}  // namespace
