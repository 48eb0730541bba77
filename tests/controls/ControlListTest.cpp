// The dialog's control list: indices of focus, capture and tooltips across removals and
// insertions, lookups by id, item access, mouse dispatch and the keyboard.
#include "DialogTestSupport.h"
#include "InputEvents.h"
#include "TestApi.h"
#include "WYNApplication.h"
#include "WYNLabelCtrl.h"

namespace {

using namespace dlgtest;

// The Shift key as the event loop has seen it.
void HoldShift(bool down)
{
    // DispatchPending lets the event loop take in the new modifier state before the dialog's Tab
    // handling reads it.
    macsim::InputEvents::Modifiers(down ? UInt32(shiftKey) : 0u);
    macsim::TestApi::DispatchPending();
}

struct ListDialog {
    // Probe i gets id 100+i and an 18-pixel square at x = 10+20i, y = 30; probe 2, for example, is
    // (50,30,68,48). The dialog is set up before any control is added.
    explicit ListDialog(int count, bool focusable = true) : dialog(-1)
    {
        dialog.InitialSetup();
        for (int i = 0; i < count; ++i) {
            probes.push_back(new ProbeCtrl(&dialog, 100 + i, WYNRect(10 + 20 * i, 30, 28 + 20 * i, 48), focusable));
            dialog.AddControl(probes.back());
        }
    }
    // Declared before probes, so it is constructed first; the probes point into it.
    TestDialog dialog;
    std::vector<ProbeCtrl*> probes;
};

TEST_F(DialogTest, RemovingControlsKeepsFocusAndCaptureRight)
{
    ListDialog d(4);
    d.dialog.SetFocusControlID(102);
    ASSERT_EQ(d.dialog.GetFocusControl(), d.probes[2]);
    d.dialog.SetCapture(103);

    d.dialog.RemoveControl(d.probes[0]);  // before the focus: the same control keeps it
    EXPECT_EQ(d.dialog.GetFocusControl(), d.probes[2]);
    // The focus index counts positions in the list, so removing probe 0 moves the focused probe 2
    // from index 2 to 1.
    EXPECT_EQ(d.dialog.GetFocusIndex(), 1);
    d.dialog.RemoveControl(d.probes[3]);  // the capture holder gives it up
    EXPECT_EQ(d.dialog.GetCapture(), -1);
    EXPECT_EQ(app->m_pCaptureWnd, nullptr);
    d.dialog.RemoveControl(d.probes[2]);  // the focus control: no focus is left
    EXPECT_EQ(d.dialog.GetFocusControl(), nullptr);
    EXPECT_EQ(d.dialog.GetControlCount(), 1);
    d.dialog.RemoveControl(d.probes[2]);  // not in the list any more: nothing happens
    EXPECT_EQ(d.dialog.GetControlCount(), 1);
    // RemoveControl deleted none of these, so the test frees the three it removed; probe 1 stays
    // in the dialog.
    for (int i : {0, 2, 3})
        delete d.probes[size_t(i)];
}

TEST_F(DialogTest, InsertingShiftsTheRowAndTheIndices)
{
    ListDialog d(3);
    d.dialog.SetFocusControlID(101);
    auto* wide = new ProbeCtrl(&d.dialog, 200, WYNRect(0, 0, 30, 18));
    // The inserted control takes the left and top of the control it displaces (30,30) and keeps
    // its own 30x18 size. Each later control shifts right by 30, so probe 1 goes from left 30 to
    // 60 and probe 2 from 50 to 80.
    d.dialog.InsertControlAt(wide, 1);
    EXPECT_EQ(d.dialog.GetControlAt(1), wide);
    EXPECT_EQ(wide->GetControlRect(), WYNRect(30, 30, 60, 48));
    EXPECT_EQ(d.probes[1]->GetControlRect(), WYNRect(60, 30, 78, 48));
    EXPECT_EQ(d.probes[2]->GetControlRect(), WYNRect(80, 30, 98, 48));
    // The focus follows the control: probe 1, now at index 2.
    EXPECT_EQ(d.dialog.GetFocusControl(), d.probes[1]);
    auto* last = new ProbeCtrl(&d.dialog, 201, WYNRect(0, 0, 5, 18));
    // Inserting at the count appends: the control starts at the last control's right edge, 98, and
    // keeps its width of 5.
    d.dialog.InsertControlAt(last, d.dialog.GetControlCount());
    EXPECT_EQ(last->GetControlRect(), WYNRect(98, 30, 103, 48));
}

TEST_F(DialogTest, UnknownIDsReachNoControl)
{
    ListDialog d(2);
    EXPECT_EQ(d.dialog.GetControlFromID(999), nullptr);
    d.dialog.SetDlgItemText(999, u"lost");
    d.dialog.ShowDlgItem(999, false);
    d.dialog.EnableDlgItem(999, false);
    for (ProbeCtrl* p : d.probes) {
        EXPECT_TRUE(std::u16string(p->GetText()).empty());
        EXPECT_TRUE(p->IsVisible());
        EXPECT_TRUE(p->IsEnabled());
    }
    WCHAR buffer[4] = {u'x', u'x', u'x', 0};
    // An unknown id still writes the terminator into the buffer, leaving an empty string.
    d.dialog.GetDlgItemText(999, buffer, 4);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_FALSE(d.dialog.IsDlgItemVisible(999));
    EXPECT_EQ(d.dialog.GetDlgItemRect(999), WYNRect());
    // A probe is not a toggle, so the query gives 0 even for an id that exists.
    EXPECT_EQ(d.dialog.IsDlgButtonChecked(100), 0);  // not a toggle
    d.dialog.SetDlgItemText(101, u"found");
    EXPECT_EQ(std::u16string(d.dialog.GetDlgItemText(101)), u"found");
}

TEST_F(DialogTest, FreeIDsAndNeighbours)
{
    ListDialog d(3);
    d.probes[0]->SetFlags(0);
    TestDialog empty(-1);
    // An empty dialog starts handing out ids at 10000; with 10000 and 10001 taken, the next one
    // given is 10002.
    EXPECT_EQ(empty.GetNextFreeControlID(), 10000);
    EXPECT_EQ(empty.GetNextControl(nullptr), nullptr);
    auto* a = new ProbeCtrl(&empty, 10000, WYNRect());
    auto* b = new ProbeCtrl(&empty, 10001, WYNRect());
    empty.AddControl(a);
    empty.AddControl(b);
    EXPECT_EQ(empty.GetNextFreeControlID(), 10002);
    // The neighbours wrap around: after the last control comes the first, and before the first
    // comes the last.
    EXPECT_EQ(d.dialog.GetNextControl(d.probes[2]), d.probes[0]);
    EXPECT_EQ(d.dialog.GetPreviousControl(d.probes[0]), d.probes[2]);
}

TEST_F(DialogTest, ReplacingKeepsThePlaceAndTheBackgroundList)
{
    TestDialog dialog(101);
    ASSERT_TRUE(dialog.LoadDialogResources());
    WYNControl* picture = dialog.GetControlFromID(105);
    const int index = dialog.GetControlIndex(picture);
    // The label takes over the picture's index, its id 105 and its single entry in the background
    // list.
    auto* label = new WYNLabelCtrl(picture);  // the template is destroyed and deleted
    EXPECT_EQ(dialog.GetControlIndex(label), index);
    EXPECT_EQ(dialog.GetControlFromID(105), label);
    EXPECT_EQ(std::count(dialog.BackgroundControls().begin(), dialog.BackgroundControls().end(), label), 1);
}

TEST_F(DialogTest, UpperControlsSeeAPressFirst)
{
    ListDialog d(2);
    // Moves probe 1 exactly over probe 0, to (10,30) with size 18x18; probe 1 is later in the
    // list, so it is tried first.
    d.probes[1]->SetControlPos(10, 30, 18, 18, 0);  // over probe 0
    // The result is 1 when every control let the press through and 0 once one used it.
    EXPECT_EQ(d.dialog.OnWYNLButtonDown(1, WYNPoint(15, 35)), 1);
    EXPECT_EQ(d.probes[1]->log, "down ");
    EXPECT_EQ(d.probes[0]->log, "down ");
    d.probes[1]->consume = true;
    EXPECT_EQ(d.dialog.OnWYNLButtonDown(1, WYNPoint(15, 35)), 0);
    EXPECT_EQ(d.probes[0]->log, "down ");  // the upper one used it
    // A disabled upper control is skipped, so the press reaches probe 0 again.
    d.probes[1]->Enable(false);
    d.dialog.OnWYNLButtonDown(1, WYNPoint(15, 35));
    EXPECT_EQ(d.probes[1]->log, "down down ");  // a disabled control gets nothing
    EXPECT_EQ(d.probes[0]->log, "down down ");
    // The capture holder gets every event first, wherever it is.
    d.dialog.SetCapture(100);
    d.probes[0]->log.clear();
    // Id 100 is probe 0. The point lies outside every control, yet the capture holder still gets
    // the press, and the call returns 0.
    EXPECT_EQ(d.dialog.OnWYNLButtonDown(1, WYNPoint(300, 300)), 0);
    EXPECT_EQ(d.probes[0]->log, "down ");
}

// Tab and Shift+Tab walk the visible, enabled controls that take the focus, cyclically.
TEST_F(DialogTest, TabOrderTable)
{
    struct Case {
        int from;  // focus index before, -1 none
        bool shift;
        int to;
    } cases[] = {
        {-1, false, 0}, {0, false, 2}, {2, false, 3}, {3, false, 0},  // 1 is disabled
        {0, true, 3},   {3, true, 2},  {2, true, 0},  {-1, true, 3},
    };
    for (const Case& k : cases) {
        ListDialog d(4);
        d.probes[1]->Enable(false);
        // An empty, non-focusable control at index 4 that Tab must skip in both directions.
        d.probes.push_back(new ProbeCtrl(&d.dialog, 150, WYNRect(), false));  // a label-like control
        d.dialog.AddControl(d.probes.back());
        if (k.from >= 0)
            d.dialog.SetFocusControlID(100 + k.from);
        // Set before every case so a shifted case cannot leak into the next; the line after the
        // loop clears it for the tests that follow.
        HoldShift(k.shift);
        EXPECT_EQ(d.dialog.OnWYNKeyDown(9, 0, 0), 0);
        // With no focus, Tab lands on the first focusable control (0) and Shift+Tab on the last
        // (3).
        EXPECT_EQ(d.dialog.GetFocusIndex(), k.to) << k.from << (k.shift ? " shift" : "");
    }
    HoldShift(false);
}

TEST_F(DialogTest, TabWithOneFocusableControl)
{
    ListDialog d(1);
    d.dialog.SetFocusControlID(100);
    d.dialog.OnWYNKeyDown(9, 0, 0);
    EXPECT_EQ(d.dialog.GetFocusIndex(), 0);  // Tab keeps it
    HoldShift(true);
    d.dialog.OnWYNKeyDown(9, 0, 0);
    HoldShift(false);
    // With one focusable control, Tab keeps the focus, but Shift+Tab leaves none.
    EXPECT_EQ(d.dialog.GetFocusIndex(), -1);  // Shift+Tab removes it
}

TEST_F(DialogTest, ReturnAndEscapeReachTheTopLevelDialogUnlessTheFocusControlUsesThem)
{
    struct Case {
        UINT key;
        bool consumed;
        int oks, cancels;
    } cases[] = {{13, false, 1, 0}, {27, false, 0, 1}, {13, true, 0, 0}, {27, true, 0, 0}};
    for (const Case& k : cases) {
        ListDialog d(1);
        d.dialog.SetFocusControlID(100);
        d.probes[0]->consume = k.consumed;
        // Keys 13 (Return) and 27 (Escape) go to the focus control first. Only when it does not
        // use them do they count as an OK or a Cancel of the dialog; the probe logs the key either
        // way.
        d.dialog.OnWYNKeyDown(k.key, 0, 0);
        EXPECT_EQ(d.dialog.oks, k.oks) << k.key << k.consumed;
        EXPECT_EQ(d.dialog.cancels, k.cancels) << k.key << k.consumed;
        EXPECT_EQ(d.probes[0]->log, "key" + std::to_string(k.key) + " ");
    }
}

TEST_F(DialogTest, HidingTheFocusControlMovesTheFocusOn)
{
    ListDialog d(3);
    d.dialog.UpdateWindow();  // painted once, so hiding erases
    d.dialog.SetFocusControlID(100);
    // The focus moves on to the next control that can take it: hiding probe 0 moves it to probe 1,
    // and disabling probe 1 moves it to probe 2.
    d.probes[0]->Show(false);
    EXPECT_EQ(d.dialog.GetFocusControl(), d.probes[1]);
    d.probes[1]->Enable(false);
    EXPECT_EQ(d.dialog.GetFocusControl(), d.probes[2]);
    // Hiding the dialog clears both its focus control and the application's focus window.
    d.dialog.ShowWindow(0);  // a hidden dialog keeps no focus
    EXPECT_EQ(d.dialog.GetFocusControl(), nullptr);
    EXPECT_EQ(app->m_pFocusWnd, nullptr);
}

}  // namespace
