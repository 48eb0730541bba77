// The list box: index bookkeeping, selection by mouse and keys, check-box lines, scrolling
// and the lines each paint draws.
#include "AppServices.h"
#include "WYNFont.h"
#include "ControlInputSupport.h"
#include "WYNListBoxCtrl.h"

#include <string>

namespace {

using namespace ctltest;
using dlgtest::DialogTest;

// A line that counts how often it is drawn.
class CountingLine : public WYNListBoxLine {
public:
    // Bumps the shared counter on each DrawItem call, then draws as a plain line.
    CountingLine(WYNListBoxCtrl* list, const WCHAR* text, int* draws) : WYNListBoxLine(list, text, false), draws(draws) {}
    void DrawItem(WYNTrueColorDC* dc, const CLR& t, const CLR& b, const WYNRect* r) override
    {
        ++*draws;
        WYNListBoxLine::DrawItem(dc, t, b, r);
    }
    int* draws;
};

class ListFixture {
public:
    // A list showing exactly `shown` lines of `count`, named "0", "1", ...
    ListFixture(int count, int flags = 0, int shown = 5)
    {
        // Item height is the font height plus 1, and the rect's height is 3 plus shown times that
        // height.
        const int ih = app->GetFont(0)->height + 1;
        list = new WYNListBoxCtrl(&d, 400, WYNRect(10, 10, 210, 10 + 3 + shown * ih), 0, 1, flags);
        d.AddControl(list);
        for (int i = 0; i < count; ++i)
            list->AddItem(WYNString(std::to_string(i).c_str()), 0);
        // Clears the notes the additions produced, so each test counts only its own.
        d.Take();
    }
    std::vector<int> Selection()
    {
        std::vector<int> s;
        list->GetSelItems(s);
        return s;
    }
    // One pixel into line i on screen: the list top plus i item heights, minus the scroll offset,
    // plus 1.
    int LineY(int i) const { return list->GetListRect().top + i * list->GetItemHeight() - list->Offset().y + 1; }
    int Notes(int code) { return d.TakeCount(code); }
    // Static because ListFixture is built inside test bodies; ListBoxTest::SetUp sets it before
    // any fixture reads the font.
    static apptest::TestApp* app;
    RecordingDialog d;
    WYNListBoxCtrl* list = nullptr;
};
apptest::TestApp* ListFixture::app = nullptr;

class ListBoxTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ListFixture::app = app.get();
    }
};

// Concatenates every line's text, narrowing each UTF-16 unit to char; the tests use ASCII only.
std::string Texts(WYNListBoxCtrl* list)
{
    std::string s;
    for (int i = 0; i < list->GetCount(); ++i)
        for (int k = 0; k < list->GetLine(i)->m_sText.GetLength(); ++k)
            s += char(list->GetLine(i)->m_sText[k]);
    return s;
}

// Sorting ignores case: b, A, c sort as Abc, a (equal to the head) goes before A, and C (equal to
// the tail) goes after c. FindItem(1, C) returns 3, the lowercase c, which is the first match
// after index 1.
TEST_F(ListBoxTest, SortedInsertionPlacesEqualTextsAtTheEnds)
{
    ListFixture f(0, WYNListBoxCtrl::kSorted);
    for (const char16_t* t : {u"b", u"A", u"c"})
        f.list->AddItem(t, 0);
    EXPECT_EQ(Texts(f.list), "Abc");
    f.list->AddItem(u"a", 0);  // equal to the head: first
    f.list->AddItem(u"C", 0);  // equal to the tail: last
    EXPECT_EQ(Texts(f.list), "aAbcC");
    EXPECT_EQ(f.list->FindItem(1, u"C"), 3);
    EXPECT_EQ(f.list->FindItem(-1, u"x"), -1);
}

TEST_F(ListBoxTest, InsertAndDeleteKeepTheSameLinesSelected)
{
    struct Case {
        const char* name;
        int flags;
        std::vector<int> selected;
        bool insert;
        int at;
        std::vector<int> want;
        int caret;
    } cases[] = {
        {"insert before the selection", 0, {3}, true, 2, {4}, 4},
        {"insert after it", 0, {1}, true, 2, {1}, 1},
        {"delete the selected line", 0, {3}, false, 3, {2}, 2},
        {"delete selected line 0", 0, {0}, false, 0, {}, -1},
        {"delete below the selection", 0, {3}, false, 1, {2}, 2},
        {"two selected, delete the second", WYNListBoxCtrl::kMultipleSelection, {2, 3}, false, 3, {2}, 2},
        {"two selected, delete the first", WYNListBoxCtrl::kMultipleSelection, {2, 3}, false, 2, {1, 2}, 2},
        {"delete the last selected line", WYNListBoxCtrl::kMultipleSelection, {5, 6}, false, 6, {5}, 5},
    };
    for (const Case& c : cases) {
        ListFixture f(7, c.flags);
        for (int s : c.selected)
            f.list->SetSel(s, true);
        if (c.insert)
            EXPECT_EQ(f.list->InsertItem(c.at, u"new", 0), c.at) << c.name;
        else
            EXPECT_EQ(f.list->DeleteItem(c.at), 6) << c.name;
        EXPECT_EQ(f.Selection(), c.want) << c.name;
        EXPECT_EQ(f.list->GetSelCount(), int(c.want.size())) << c.name;
        EXPECT_EQ(f.list->GetCaretIndex(), c.caret) << c.name;
    }
}

// With three lines, InsertItem refuses index 3 as well as negatives, so it never appends, and
// DeleteItem also refuses -1. Refusals change neither the count nor the selection and send no
// selection change.
TEST_F(ListBoxTest, IndicesOutsideTheListAreRefused)
{
    for (const int flags : {0, int(WYNListBoxCtrl::kMultipleSelection)}) {
        ListFixture f(3, flags);
        for (const int bad : {-2, -3, 3, 100}) {
            EXPECT_EQ(f.list->InsertItem(bad, u"x", 0), -1) << bad;
            EXPECT_EQ(f.list->DeleteItem(bad), -1) << bad;
            EXPECT_EQ(f.list->SetCurSel(bad), -1) << bad;
        }
        EXPECT_EQ(f.list->DeleteItem(-1), -1);
        EXPECT_EQ(f.list->GetCount(), 3);
        EXPECT_EQ(f.list->GetSelCount(), 0);
        EXPECT_EQ(f.Notes(eMsgSelChanged), 0);
    }
}

TEST_F(ListBoxTest, AddingWithSelectionNotifiesOnceAndShowsTheLine)
{
    ListFixture f(20);
    EXPECT_EQ(f.list->AddItem(u"new", WYNListBoxCtrl::eAddAndSelect), 20);
    EXPECT_EQ(f.list->GetCurSel(), 20);
    EXPECT_EQ(f.Notes(eMsgSelChanged), 1);
    EXPECT_LE(f.list->FirstVisibleItem(), 20);
    EXPECT_GE(f.list->LastVisibleItem(), 20);
    ListFixture m(5, WYNListBoxCtrl::kMultipleSelection);
    EXPECT_EQ(m.list->SetSel(-1, true), 5);
    EXPECT_EQ(m.list->GetSelCount(), 5);
    EXPECT_EQ(m.Notes(eMsgSelChanged), 0);
}

// Single selection, 20 lines, 5 in view.
TEST_F(ListBoxTest, KeyTable)
{
    struct Case {
        int caret;
        unsigned key;
        int want;
        int beeps;
        int firstVisible;
    } cases[] = {
        {-1, 12, 0, 0, 0},  {-1, 10, 19, 0, 15}, {0, 12, 1, 0, 0},   {19, 12, 19, 1, 15}, {0, 10, 0, 1, 0},
        {7, 4, 12, 0, 8},   {2, 3, 0, 0, 0},     {0, 3, 0, 1, 0},    {3, 5, 19, 0, 15},   {19, 5, 19, 1, 15},
        {9, 6, 0, 0, 0},    {0, 6, 0, 1, 0},     {17, 4, 19, 0, 15}, {4, 12, 5, 0, 1},
    };
    for (const Case& c : cases) {
        ListFixture f(20);
        if (c.caret != -1) {
            // Key 5 for carets of 5 and up, or key 6 below that, sets the scroll before SetCurSel,
            // as the table's first visible values assume.
            f.list->OnKeyDown(c.caret >= 5 ? 5 : 6, 0, 0);  // the keyboard's top line comes along
            f.list->SetCurSel(c.caret);
        }
        // Drops the notes from the setup.
        f.Notes(eMsgSelChanged);
        const int beeps = macsim::BeepCount();
        EXPECT_EQ(f.list->OnKeyDown(c.key, 0, 0), 0);
        EXPECT_EQ(f.list->GetCurSel(), c.want) << "caret " << c.caret << " key " << c.key;
        EXPECT_EQ(macsim::BeepCount() - beeps, c.beeps) << "caret " << c.caret << " key " << c.key;
        EXPECT_EQ(f.Notes(eMsgSelChanged), c.beeps ? 0 : 1) << "caret " << c.caret << " key " << c.key;
        EXPECT_EQ(f.list->FirstVisibleItem(), c.firstVisible) << "caret " << c.caret << " key " << c.key;
    }
}

// Shift is set through the input events and dispatched so the list sees it. Keys extend the run
// from the caret: 12 twice from 2 gives 2 to 4, 10 then 12 from 4 shrinks back to 4, key 6 from 3
// reaches 0, and key 5 from 3 reaches 9.
TEST_F(ListBoxTest, ShiftRangesInAMultipleSelection)
{
    struct Case {
        int caret;
        std::vector<unsigned> keys;
        std::vector<int> want;
    } cases[] = {
        {2, {12, 12}, {2, 3, 4}},
        {4, {10, 10}, {4, 3, 2}},
        {4, {10, 12}, {4}},  // back down shrinks the run
        {3, {6}, {3, 2, 1, 0}},
        {3, {5}, {3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        ListFixture f(10, WYNListBoxCtrl::kMultipleSelection);
        f.list->SetSel(c.caret, true);
        macsim::InputEvents::Modifiers(shiftKey);
        macsim::TestApi::DispatchPending();
        for (unsigned k : c.keys)
            f.list->OnKeyDown(k, 0, 0);
        macsim::InputEvents::Modifiers(0);
        macsim::TestApi::DispatchPending();
        std::vector<int> got = f.Selection();
        std::vector<int> want = c.want;
        // Both lists are sorted, since the run may be reported in either order.
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << "caret " << c.caret;
    }
}

TEST_F(ListBoxTest, MouseSelection)
{
    ListFixture single(3);
    single.d.Click(50, single.LineY(1));
    EXPECT_EQ(single.list->GetCurSel(), 1);
    EXPECT_EQ(single.Notes(eMsgSelChanged), 1);
    single.d.Click(50, single.LineY(4));  // below the lines
    EXPECT_EQ(single.list->GetCurSel(), -1);
    ListFixture keep(3, WYNListBoxCtrl::kKeepOnEmptyClick);
    keep.d.Click(50, keep.LineY(1));
    keep.d.Click(50, keep.LineY(4));
    EXPECT_EQ(keep.list->GetCurSel(), 1);

    ListFixture multi(6, WYNListBoxCtrl::kMultipleSelection, 8);
    multi.d.Click(50, multi.LineY(1));
    multi.d.Click(50, multi.LineY(3), cmdKey);
    EXPECT_EQ(multi.Selection(), (std::vector<int>{1, 3}));
    multi.d.Click(50, multi.LineY(1), cmdKey);  // Control toggles
    EXPECT_EQ(multi.Selection(), (std::vector<int>{3}));
    multi.d.Click(50, multi.LineY(5), shiftKey);
    EXPECT_EQ(multi.Selection(), (std::vector<int>{3, 4, 5}));
    multi.d.Click(50, multi.LineY(0));
    EXPECT_EQ(multi.Selection(), (std::vector<int>{0}));
}

TEST_F(ListBoxTest, ShiftReleasedElsewhereIsNotRemembered)
{
    ListFixture f(6, WYNListBoxCtrl::kMultipleSelection);
    f.d.Click(50, f.LineY(1));
    f.list->OnKeyDown(16, 0, 0);  // Shift went down; its release went to another window
    f.d.Click(50, f.LineY(4));
    EXPECT_EQ(f.Selection(), (std::vector<int>{4}));
}

TEST_F(ListBoxTest, CheckBoxClickTogglesWithoutSelecting)
{
    ListFixture f(0, WYNListBoxCtrl::kCheckBoxLines);
    f.list->AddItem(u"one", 0);
    f.list->AddItem(u"two", 0);
    f.d.Take();
    // Four pixels in from the list's left edge lands on the line's check box.
    const int boxX = f.list->GetControlRect().left + 4;
    f.d.Click(boxX, f.LineY(1));
    EXPECT_EQ(f.list->GetLine(1)->m_bCheckState, 1);
    EXPECT_EQ(f.list->GetSelCount(), 0);
    // The only note is a command with the list's id 400; no selection change is sent.
    EXPECT_EQ(f.d.notes, (std::vector<std::pair<int, int>>{{eMsgCommand, 400}}));
    f.d.Take();
    f.d.Click(boxX + 40, f.LineY(1));  // right of the box: selects
    EXPECT_EQ(f.list->GetCurSel(), 1);
    EXPECT_EQ(f.list->GetLine(1)->m_bCheckState, 1);
    // Calling CheckLine on the line sends no command to the dialog.
    f.list->GetLine(1)->CheckLine(true);
    EXPECT_EQ(f.Notes(eMsgCommand), 0);
}

TEST_F(ListBoxTest, TheBarReachesTheLastLineAndTopIndexShowsLineZeroWhole)
{
    ListFixture f(20);
    auto* bar = f.list->GetVScroll();
    ASSERT_TRUE(bar->IsVisible());
    const int bottom = f.list->TotalHeight() - f.list->GetListRect().Height();
    bar->SetPosition(bar->GetMax(), true);
    EXPECT_EQ(f.list->Offset().y, bottom);
    EXPECT_EQ(f.list->LastVisibleItem(), 19);
    f.list->SetTopIndex(3);
    EXPECT_EQ(f.list->Offset().y, 3 * f.list->GetItemHeight());
    f.list->SetTopIndex(0);
    EXPECT_EQ(f.list->Offset().y, 0);
    EXPECT_EQ(f.list->FirstVisibleItem(), 0);
}

TEST_F(ListBoxTest, ScrollingOneLineDrawsOneLine)
{
    ListFixture f(0);
    int draws = 0;
    for (int i = 0; i < 30; ++i)
        f.list->AddItem(new CountingLine(f.list, u"line", &draws), 0);
    f.d.UpdateWindow();
    EXPECT_EQ(draws, 5);  // only the lines in view
    draws = 0;
    f.d.blits.clear();
    f.list->OnMouseWheel(0, -3, WYNPoint(50, 20));  // any delta: one line
    EXPECT_EQ(f.list->FirstVisibleItem(), 1);
    f.d.UpdateWindow();
    // Only the newly exposed line is drawn after a one-line scroll.
    EXPECT_EQ(draws, 1);
    draws = 0;
    f.list->SetCurSel(2);
    f.d.UpdateWindow();
    EXPECT_EQ(draws, 1);  // the newly selected line alone
    draws = 0;
    f.d.UpdateWindow();
    // Nothing changed since the last paint, so no line is drawn.
    EXPECT_EQ(draws, 0);
}

}  // namespace

namespace {

using namespace ctltest;

// The list closed to one line shows the selected texts in a box coloured by the focus.
TEST_F(ListBoxTest, SelectedItemBoxShowsTheSelectedTexts)
{
    const struct {
        int flags;
        std::vector<int> select;
        bool focused;
        const char16_t* text;
        uint32_t box;
    } cases[] = {
        {0, {}, false, u"", 0xF2F3FAu},
        {0, {2}, true, u"2", 0xFAFAFFu},
        {WYNListBoxCtrl::kMultipleSelection, {3, 1}, false, u"3; 1; ", 0xF2F3FAu},
    };
    // Each case paints the control black and then the box. The box text joins the selected texts
    // in the order they were selected, each followed by a semicolon and a space in a multiple
    // selection. The fill depends on focus: 0xF2F3FA without it and 0xFAFAFF with it.
    for (const auto& c : cases) {
        ListFixture f(5, c.flags);
        for (int i : c.select)
            f.list->SetUserSelection(i, true);
        if (c.focused)
            f.list->SetFocus();
        WYNTrueColorDC dc(&f.d);
        const WYNRect r = f.list->GetControlRect();
        dc.FillRect(&r, CLR(0, 0, 0));
        f.list->DrawSelectedItemBox(&dc);
        EXPECT_EQ(f.list->GetText(), WYNString(c.text)) << c.select.size();
        EXPECT_EQ(f.d.Rgb(r.right - 4, r.top + 3), c.box) << c.select.size();
        EXPECT_EQ(f.d.Rgb(r.right - 3, r.top + 3), 0u) << "the box ends 3 pixels inside";
        EXPECT_EQ(f.d.Rgb(r.right - 4, r.top + 2 + f.list->GetItemHeight()), 0u) << "one line high";
    }
}

// Joining a dialog that has a window raises its least height to 10; a dialog without a
// window is left alone.
TEST_F(ListBoxTest, JoiningADialogKeepsItAtLeastTenHigh)
{
    const struct {
        bool window;
        int least, want;
    } cases[] = {{true, 4, 10}, {true, 30, 30}, {false, 4, 4}};
    for (const auto& c : cases) {
        ListFixture f(1);
        dlgtest::TestDialog bare(-1);
        WYNDialog& target = c.window ? static_cast<WYNDialog&>(f.d) : bare;
        target.SetMinWindowSize(WYNSize(40, c.least));
        // Least heights 4 and 30 give 10 and 30 on f.d, while the bare dialog keeps 4.
        f.list->SetParentDialog(&target);
        EXPECT_EQ(target.GetMinWindowSize(), WYNSize(40, c.want)) << c.least << (c.window ? " window" : "");
        // Puts the list back under f.d before f goes out of scope.
        f.list->SetParentDialog(&f.d);
    }
}

}  // namespace
