// The tab strip: switching by click and keyboard, the width modes, the remembered
// selection, its record written and read back, the filler strip and its painting.
#include "ColorTables.h"
#include "ContainerSupport.h"
#include "DialogTestSupport.h"
#include "ReferenceImage.h"
#include "PngFile.h"
#include "WYNFont.h"
#include "WYNMessageMapHelper.h"
#include "WYNTabCtrl.h"

#include <cstdlib>

namespace {

using namespace dlgtest;
using namespace ctest;

// Records every command the dialog receives as message, control id and whether a parameter came
// with it (1 or 0), then passes the command on to the base dialog unchanged.
class CommandDialog : public TestDialog {
public:
    using TestDialog::TestDialog;
    int OnWYNCommand(int message, int id, void* param) override
    {
        // The parameter is kept only as 0 or 1, so whole lists can be compared against literal
        // triples without pointer values.
        commands.push_back({message, id, param == nullptr ? 0 : 1});
        return TestDialog::OnWYNCommand(message, id, param);
    }
    std::vector<std::array<int, 3>> commands;
};

// Tab control 50 with four tabs, each holding one plain control (ids 21..24), on a 400-pixel wide dialog.
WYNTabCtrl* FourTabs(WYNDialog& d, int mode = 2, int fixedWidth = 60)
{
    d.SetWindowRect(WYNRect(0, 0, 400, 300));
    Tabs tabs;
    int id = 21;
    for (const char16_t* name : {u"Alpha", u"Beta", u"Gamma", u"Delta"}) {
        // Only the first record, for id 21, carries kHidden; the first test checks that this
        // control is shown anyway, because its tab starts out selected.
        tabs.push_back({name, {Rec(1, id, WYNRect(20, 60, 100, 80), id == 21 ? WYNControl::kHidden : 0)}});
        ++id;
    }
    // The strip spans x 20..380 and y 20..43, so its width is 360; mode and fixedWidth go into the
    // record unchanged, and the cast relies on the record building a tab control.
    return static_cast<WYNTabCtrl*>(CreateControlFromResource(&d, TabRec(50, WYNRect(20, 20, 380, 43), mode, fixedWidth, tabs)));
}

// Integer midpoint of the tab's rectangle; an out-of-range index fails the EXPECT but still
// returns the midpoint of a default rectangle.
WYNPoint CentreOfTab(const WYNTabCtrl* tab, int index)
{
    WYNRect r;
    EXPECT_TRUE(tab->GetTabRect(index, &r));
    return WYNPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

TEST_F(DialogTest, TabsSwitchByClickAndShowOnlyTheirControls)
{
    CommandDialog d(-1);
    WYNTabCtrl* tab = FourTabs(d);
    // The first tab's control shows even though its record hid it; the others wait.
    EXPECT_TRUE(d.GetControlFromID(21)->IsVisible());
    for (int id : {22, 23, 24})
        EXPECT_FALSE(d.GetControlFromID(id)->IsVisible());

    // The click returns 0, and a single command from control 50 with a null parameter follows; the
    // focus then moves to the strip.
    EXPECT_EQ(d.OnWYNLButtonDown(1, CentreOfTab(tab, 2)), 0);
    EXPECT_EQ(tab->GetSelectedTab(), 2);
    EXPECT_FALSE(d.GetControlFromID(21)->IsVisible());
    EXPECT_TRUE(d.GetControlFromID(23)->IsVisible());
    EXPECT_EQ(d.commands, (std::vector<std::array<int, 3>>{{eMsgCommand, 50, 0}}));
    EXPECT_EQ(d.GetFocusControl(), tab);

    // Again on the selected tab: nothing is sent. Right of the last tab: not the strip's.
    d.OnWYNLButtonDown(1, CentreOfTab(tab, 2));
    // The size is still 1, so clicking the already selected tab adds no command.
    EXPECT_EQ(d.commands.size(), 1u);
    WYNRect last;
    tab->GetTabRect(3, &last);
    // The last tab's right edge is exclusive: the pixel at last.right is outside the strip, while
    // last.right - 1 is inside.
    EXPECT_FALSE(tab->IsPointInControl(WYNPoint(last.right, 30)));
    EXPECT_TRUE(tab->IsPointInControl(WYNPoint(last.right - 1, 30)));
    // Hovering a tab holds the mouse; moving on past the last tab lets it go, so a click
    // there reaches what lies below.
    d.OnWYNMouseMove(0, CentreOfTab(tab, 3));
    EXPECT_EQ(tab->GetHoveredTab(), 3);
    EXPECT_TRUE(tab->IsCapture());
    d.OnWYNMouseMove(0, WYNPoint(last.right + 2, 30));
    EXPECT_FALSE(tab->IsCapture());
    EXPECT_EQ(tab->GetHoveredTab(), -1);
}

// Each case gives the starting tab, one optional hidden tab, a key, the selection expected
// afterwards and OnKeyDown's return value. For example, key 11 moves 1 to 2 and skips a hidden 2
// to reach 3, but stays on 3; key 5 goes to the last visible tab, 3, or to 2 when 3 is hidden; 'A'
// and 13 return 1 and leave the selection alone.
TEST_F(DialogTest, KeysMoveTheSelectionAmongVisibleTabsWithoutWrapping)
{
    struct Case {
        int selected;
        int hidden;  // a hidden tab, -1 none
        UINT key;
        int expected;
        int answer;
    } cases[] = {
        {1, -1, 11, 2, 0}, {1, 2, 11, 3, 0}, {3, -1, 11, 3, 0}, {3, -1, 10, 3, 0}, {2, -1, 7, 1, 0},
        {2, 1, 12, 0, 0},  {0, -1, 7, 0, 0},  {1, -1, 5, 3, 0},  {1, 3, 5, 2, 0},  {2, 0, 6, 1, 0},
        {2, -1, 'A', 2, 1}, {2, -1, 13, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.selected << " hidden " << c.hidden << " key " << c.key);
        TestDialog d(-1);
        WYNTabCtrl* tab = FourTabs(d);
        // The tab is selected before another is hidden, so no case starts on a hidden tab.
        tab->SelectTab(c.selected);
        if (c.hidden >= 0)
            tab->ShowTab(c.hidden, false);
        EXPECT_EQ(tab->OnKeyDown(c.key, 0, 0), c.answer);
        EXPECT_EQ(tab->GetSelectedTab(), c.expected);
    }
}

TEST_F(DialogTest, HidingTheSelectedTabMovesOnWrapping)
{
    TestDialog d(-1);
    WYNTabCtrl* tab = FourTabs(d);
    // Hiding the selected last tab wraps the selection round to tab 0. Hiding 1 afterwards leaves
    // tabs 0 and 2 as the two visible ones.
    tab->SelectTab(3);
    tab->ShowTab(3, false);
    EXPECT_EQ(tab->GetSelectedTab(), 0);
    tab->ShowTab(1, false);
    EXPECT_EQ(tab->GetVisibleTabCount(), 2);
    for (int i : {0, 2})
        tab->ShowTab(i, false);
    // Once every tab is hidden, the selection stays at 0 and the visible count drops to 0.
    EXPECT_EQ(tab->GetSelectedTab(), 0);
    EXPECT_EQ(tab->GetVisibleTabCount(), 0);
}

TEST_F(DialogTest, WidthModesShareTheActiveArea)
{
    TestDialog d(-1);
    WYNTabCtrl* tab = FourTabs(d, 0);
    // 400 wide: the strip 20..380 loses its two 7-pixel end caps.
    EXPECT_EQ(tab->GetActiveControlArea(), WYNRect(27, 20, 373, 43));
    const int hiddenWidth = tab->GetTabWidth(3);
    tab->ShowTab(3, false);
    // The strip now runs from 20 to 335; taking off the two 7-pixel caps leaves 301 pixels.
    tab->SetControlPos(20, 20, 315, 23, 0);  // an area of 301
    tab->ArrangeTabs();
    // Mode 0 divides the 301 among the three visible tabs: 301 / 3 gives 100 each, and the
    // leftover pixel goes to the last one, making 100, 100 and 101.
    EXPECT_EQ(tab->GetTabWidth(0), 100);
    EXPECT_EQ(tab->GetTabWidth(1), 100);
    EXPECT_EQ(tab->GetTabWidth(2), 101);

    const WYNFont* font = tab->GetFont();
    ASSERT_NE(font, nullptr);
    // Adds up the strip font's width for each character, so the expected widths follow the font in
    // use.
    auto nameWidth = [&](const char16_t* s) {
        int w = 0;
        for (; *s; ++s)
            w += font->GetCharWidth(*s);
        return w;
    };
    tab->SetTabAlignmentMode(WYNTabCtrl::eNameWidths);
    EXPECT_EQ(tab->GetTabWidth(0), nameWidth(u"Alpha") + 40);
    EXPECT_EQ(tab->GetTabWidth(3), hiddenWidth);  // a hidden tab keeps its width

    tab->SetTabAlignmentMode(WYNTabCtrl::eNamePlusShare);
    int sum = 0;
    for (int i = 0; i < 3; ++i)
        sum += tab->GetTabWidth(i);
    // eNamePlusShare gives each visible tab its name width plus 20, then shares out what remains
    // of the 301 equally. Integer division can drop up to two pixels, which is why the sum is
    // checked with EXPECT_LE rather than for equality.
    const int share = (301 - (nameWidth(u"Alpha") + nameWidth(u"Beta") + nameWidth(u"Gamma") + 60)) / 3;
    EXPECT_EQ(tab->GetTabWidth(1), nameWidth(u"Beta") + 20 + share);
    EXPECT_LE(sum, 301);
    tab->SetTabName(0, u"A name far too long for the little strip it has to sit in");
    // A name wider than the strip makes the remainder negative, so every share shrinks its tab
    // below name width + 20.
    EXPECT_LT(tab->GetTabWidth(1), nameWidth(u"Beta") + 20);  // a negative share

    // The fixed width is shared by every tab and set only in its own mode.
    EXPECT_FALSE(tab->SetTabWidth(0, 70));
    tab->SetTabAlignmentMode(WYNTabCtrl::eFixedWidth);
    EXPECT_TRUE(tab->SetTabWidth(0, 70));
    // The width set through tab 0 also shows on tab 2, because one fixed width serves every tab.
    EXPECT_EQ(tab->GetTabWidth(2), 70);
    // Index 4 is one past the last tab, so SetTabWidth returns false and GetTabWidth returns -1.
    EXPECT_FALSE(tab->SetTabWidth(4, 70));
    EXPECT_EQ(tab->GetTabWidth(4), -1);
    // With mode value 9 set and tab 1 renamed, the test expects that tab to keep the fixed width
    // of 70.
    tab->SetTabAlignmentMode(WYNTabCtrl::ETabAlignmentMode(9));
    tab->SetTabName(1, u"B");
    EXPECT_EQ(tab->GetTabWidth(1), 70);
}

TEST_F(DialogTest, SelectedTabIsRememberedAcrossVisits)
{
    {
        TestDialog d(-1);
        FourTabs(d)->SelectTab(2);
        // The first dialog is destroyed with tab 2 selected. The second dialog, built the same
        // way, picks that selection up during InitialSetup and shows tab 2's control, 23, in place
        // of 21.
        d.OnWYNDestroyWindow();
    }
    TestDialog again(-1);
    WYNTabCtrl* tab = FourTabs(again);
    again.InitialSetup();
    EXPECT_EQ(tab->GetSelectedTab(), 2);
    EXPECT_TRUE(again.GetControlFromID(23)->IsVisible());
    EXPECT_FALSE(again.GetControlFromID(21)->IsVisible());
}

TEST_F(DialogTest, WrittenTabRecordReadsBackAsTheSameControlTree)
{
    TestDialog d(-1);
    d.SetWindowRect(WYNRect(0, 0, 400, 300));
    // Mode 3, fixed width 77 and three tabs. The second tab has an empty name and no controls; the
    // first holds a label and a group that contains control 31.
    const ControlRecord original =
        TabRec(10, WYNRect(20, 20, 380, 43), 3, 77,
               {{u"First", {Rec(2, 21, WYNRect(20, 60, 100, 80), 0, u"Label"), GroupRec(30, {Rec(1, 31)})}},
                {u"", {}},
                {u"Third", {Rec(1, 23, WYNRect(5, 6, 7, 8), WYNControl::kDisabled)}}});
    WYNControl* tab = CreateControlFromResource(&d, original);
    ControlRecord written;
    EXPECT_EQ(tab->WriteControl(written), 29u);

    ResourceWriter out;
    WriteControlRecord(out, written);
    // Writing a second record straight after the tab's means reading "After" back intact proves
    // the tab record's reader stops exactly where its bytes end.
    WriteControlRecord(out, Rec(2, 99, WYNRect(1, 2, 3, 4), 0, u"After"));
    ResourceReader in(out.Bytes().data(), out.Bytes().size());
    ControlRecord read, after;
    std::string error;
    ASSERT_TRUE(ReadControlRecord(in, read, error)) << error;
    ASSERT_TRUE(ReadControlRecord(in, after, error)) << error;
    EXPECT_EQ(after.id, 99);
    EXPECT_EQ(after.text, u"After");

    TestDialog again(-1);
    again.SetWindowRect(WYNRect(0, 0, 400, 300));
    auto* copy = dynamic_cast<WYNTabCtrl*>(CreateControlFromResource(&again, read));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTabAlignmentMode(), 3);
    EXPECT_EQ(copy->GetFixedWidth(), 77);
    std::vector<int> ids;
    for (WYNControl* c : again.Controls())
        ids.push_back(c->GetControlID());
    // The copy lists its controls in tab order after the strip itself, with a group coming before
    // its child.
    EXPECT_EQ(ids, (std::vector<int>{10, 21, 30, 31, 23}));
    // Control 23 is owned by tab index 2, so the empty middle tab keeps its place.
    EXPECT_EQ(copy->GetOwnerTabIndex(again.GetControlFromID(23)), 2);
    EXPECT_EQ(std::u16string(again.GetControlFromID(21)->GetText()), u"Label");
    // Written again, the copy gives the very same bytes.
    ControlRecord rewritten;
    copy->WriteControl(rewritten);
    ResourceWriter first, second;
    WriteControlRecord(first, written);
    WriteControlRecord(second, rewritten);
    EXPECT_EQ(first.Bytes(), second.Bytes());
}

TEST_F(DialogTest, TabNamesAreCopiedWithinTheCallersBuffer)
{
    TestDialog d(-1);
    WYNTabCtrl* tab = FourTabs(d);
    WCHAR buffer[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_TRUE(tab->GetTabName(2, buffer, 4));
    // A 4-character buffer holds three characters of "Gamma" plus the terminator.
    EXPECT_EQ(std::u16string(buffer), u"Gam");
    EXPECT_FALSE(tab->GetTabName(4, buffer, 4));
    WCHAR whole[16];
    EXPECT_TRUE(tab->GetTabName(3, whole, 16));
    EXPECT_EQ(std::u16string(whole), u"Delta");
}

TEST_F(DialogTest, InsertingAndDeletingTabsKeepTheSelectionOnItsTab)
{
    struct Case {
        const char* name;
        int selected;
        char op;  // 'i' insert, 'd' delete
        int index;
        int expected;
        int shownId;  // the control on display afterwards
    } cases[] = {
        {"insert before the selected", 1, 'i', 0, 2, 22},
        {"insert at the end", 1, 'i', -1, 1, 22},
        {"delete before the selected", 2, 'd', 0, 1, 23},
        {"delete after the selected", 1, 'd', 3, 1, 22},
        {"delete the selected: the next takes its place", 1, 'd', 1, 1, 23},
        {"delete the selected last tab", 3, 'd', 3, 2, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDialog d(-1);
        WYNTabCtrl* tab = FourTabs(d);
        tab->SelectTab(c.selected);
        if (c.op == 'i')
            tab->InsertTab(u"New", c.index);
        else
            EXPECT_TRUE(tab->DeleteTab(c.index));
        EXPECT_EQ(tab->GetSelectedTab(), c.expected);
        EXPECT_TRUE(d.GetControlFromID(c.shownId)->IsVisible());
    }
    TestDialog d(-1);
    WYNTabCtrl* tab = FourTabs(d);
    // Always deleting the last tab empties the strip. Deleting tab 0 then fails, and the selection
    // stays at 0.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(tab->DeleteTab(tab->GetTabCount() - 1));
    EXPECT_FALSE(tab->DeleteTab(0));
    EXPECT_EQ(tab->GetSelectedTab(), 0);
    // Inserting at index 5 into an empty strip still adds exactly one tab, and that tab becomes
    // selected.
    tab->InsertTab(u"Only", 5);
    EXPECT_EQ(tab->GetTabCount(), 1);
    EXPECT_EQ(tab->GetSelectedTab(), 0);
}

TEST_F(DialogTest, ChildStripReachingPastItsDialogGetsAFillerInTheParent)
{
    TestDialog parent(-1);
    parent.SetWindowRect(WYNRect(0, 0, 400, 300));
    TestDialog child(-1, &parent);
    ASSERT_EQ(child.Create(0x40000000, 0), 1);
    const int before = parent.GetControlCount();
    auto* tab = static_cast<WYNTabCtrl*>(
        CreateControlFromResource(&child, TabRec(10, WYNRect(-3, 4, 90, 27), 0, 100, {{u"One", {}}})));
    WYNTabCtrl* filler = tab->GetFiller();
    ASSERT_NE(filler, nullptr);
    EXPECT_EQ(parent.GetControlCount(), before + 1);
    // The filler lives in the parent, has id -1 and no tabs, spans x 1..399 of the 400-wide parent
    // and is as tall as the strip: 27 - 4 = 23.
    EXPECT_EQ(filler->GetParentDialog(), &parent);
    EXPECT_EQ(filler->GetControlID(), -1);
    EXPECT_EQ(filler->GetControlRect().left, 1);
    EXPECT_EQ(filler->GetControlRect().right, 399);
    EXPECT_EQ(filler->GetControlRect().Height(), 23);
    EXPECT_EQ(filler->GetTabCount(), 0);
    // Destroying the strip removes its filler, and the parent's control count goes back to where
    // it started.
    tab->DestroyControl();
    EXPECT_EQ(tab->GetFiller(), nullptr);
    EXPECT_EQ(parent.GetControlCount(), before);

    // Inside its dialog, or in a dialog that is no child: no filler.
    TestDialog lone(-1);
    auto* inside = static_cast<WYNTabCtrl*>(
        CreateControlFromResource(&lone, TabRec(11, WYNRect(-3, 4, 90, 27), 0, 100, {{u"One", {}}})));
    EXPECT_EQ(inside->GetFiller(), nullptr);
}

// The disabled strip's lines are dimmed channel by channel, each through its own value.
TEST_F(DialogTest, DisabledStripDimsEachLineChannelByItself)
{
    TestDialog d(-1);
    WYNTabCtrl* tab = FourTabs(d);
    d.InitialSetup();
    tab->Enable(false);
    d.UpdateWindow();
    const WYNRect area = tab->GetActiveControlArea();
    // The solid line three pixels above the strip's bottom, right of the selected tab.
    const uint32_t got = d.Rgb(area.right - 3, area.bottom - 3);
    // Each channel is mixed as 0.4 of its own value plus 0.6 of the disabled table entry looked up
    // by that same value, then cut to an int. Only red and green are checked.
    auto dim = [](int c, int by) { return uint32_t(int(0.4f * c + 0.6f * disabled[by])); };
    EXPECT_EQ(got >> 16, dim(182, 182));
    EXPECT_EQ((got >> 8) & 0xFF, dim(203, 203));
}

// The strip in a framed dialog: the second tab selected, the third hovered, end caps and
// the separator between the last two. WYN_UPDATE_REFERENCE=1 rewrites the reference.
TEST_F(DialogTest, TabStripMatchesTheReferencePicture)
{
    DialogRecord record = FixtureDialog(103);
    record.width = 300;
    record.height = 120;
    record.controls = {TabRec(10, WYNRect(10, 24, 290, 47), 0, 0,
                              {{u"General", {Rec(2, 11, WYNRect(20, 60, 280, 80), 0, u"The first tab")}},
                               {u"Advanced", {Rec(2, 12, WYNRect(20, 60, 280, 80), 0, u"The second tab")}},
                               {u"Extras", {}},
                               {u"Help", {}}})};
    const auto bytes = BuildDialogResourceFile(0, {{0, record}});
    wyntest::WriteFile("/Applications/tabs.erd", std::string(bytes.begin(), bytes.end()));
    TestDialog dialog(0, nullptr, u"\\Applications\\tabs.erd");
    dialog.InitialSetup();
    auto* tab = static_cast<WYNTabCtrl*>(dialog.GetControlFromID(10));
    ASSERT_NE(tab, nullptr);
    // The second tab is selected and then the third is hovered before UpdateWindow, so the picture
    // captures both states at once.
    tab->SelectTab(1);
    dialog.OnWYNMouseMove(0, CentreOfTab(tab, 2));
    EXPECT_EQ(tab->GetHoveredTab(), 2);
    dialog.UpdateWindow();

    ExpectMatchesReference(dialog, "tabstrip");
}

}  // namespace
