// The combo box: its list opened by the mouse and by keys, a line chosen, the list
// cancelled, and where the list opens near the top and the bottom of the screen.
#include "ControlInputSupport.h"
#include "ControlRecord.h"
#include "Menus.h"
#include "Windows.h"
#include "TDialogList.h"
#include "WYNApplication.h"
#include "WYNComboBoxCtrl.h"
#include "WYNComboListBoxCtrl.h"
#include "WYNPicture.h"

#include <string>

namespace {

using namespace ctltest;
using dlgtest::DialogTest;

// Notifications are matched against this id.
constexpr int kId = 300;

// Keeps one char per code unit, which is enough for the ASCII lines these tests use.
std::string Narrow(const WYNString& s)
{
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i)
        out += char(s[i]);
    return out;
}

class ComboBoxTest : public DialogTest {
protected:
    // A combo at rect in d, with the lines "alpha", "beta", "gamma".
    WYNComboBoxCtrl* MakeCombo(int flags, WYNRect rect = WYNRect(20, 20, 180, 40))
    {
        auto* combo = new WYNComboBoxCtrl(&d(), kId, rect, 0, 1);
        // The flags are ORed onto those the constructor set, so the defaults stay.
        combo->SetFlags(combo->GetFlags() | flags);
        d().AddControl(combo);
        for (const char16_t* t : {u"alpha", u"beta", u"gamma"})
            combo->GetList()->AddItem(t);
        // Take empties the record, so each test sees only notifications sent after setup.
        d().Take();
        return combo;
    }
    RecordingDialog& d()
    {
        // The dialog is created on demand, so a test that resets dialog gets a fresh one on its
        // next call.
        if (!dialog)
            dialog = std::make_unique<RecordingDialog>();
        return *dialog;
    }
    // The events the application routes to the open pop-up, at its client points.
    void PopupDown(TDialogList* popup, WYNPoint client) { popup->OnWYNLButtonDown(1, client); }
    void PopupMove(TDialogList* popup, WYNPoint client) { popup->OnWYNMouseMove(1, client); }
    void PopupUp(TDialogList* popup, WYNPoint client) { popup->OnWYNLButtonUp(0, client); }
    // The client point of the middle of a list line in the pop-up.
    static WYNPoint LinePoint(WYNComboBoxCtrl* combo, int line)
    {
        const WYNRect r = combo->GetList()->GetListRect();
        const int ih = combo->GetList()->GetItemHeight();
        return WYNPoint(r.left + 10, r.top + line * ih + ih / 2);
    }
    void TearDown() override
    {
        // The dialog and its controls are released before the base fixture tears down.
        dialog.reset();
        DialogTest::TearDown();
    }
    std::unique_ptr<RecordingDialog> dialog;
};

TEST_F(ComboBoxTest, ReadOnlyComboOpensOnAPressAndChoosesOnTheReleaseOverALine)
{
    WYNComboBoxCtrl* combo = MakeCombo(WYNEditCtrl::kReadOnly);
    // (40,30) is inside the combo at (20,20)-(180,40), and a read-only combo opens on the press
    // itself.
    d().OnWYNLButtonDown(1, WYNPoint(40, 30));
    ASSERT_TRUE(combo->IsListShown());
    TDialogList* popup = combo->GetPopup();
    // The open list is registered as the application's pop-up, raised to the main menu's window
    // level and brought to the front.
    EXPECT_EQ(app->m_pOpenPopup, popup);
    SInt32 level = 0;
    GetWindowGroupLevel(GetWindowGroup(popup->GetHWND()), &level);
    EXPECT_EQ(level, CGWindowLevelForKey(kCGMainMenuWindowLevelKey));
    EXPECT_EQ(FrontWindow(), popup->GetHWND());

    // The release of the opening press, even over a line, chooses nothing.
    PopupUp(popup, LinePoint(combo, 2));
    EXPECT_TRUE(combo->IsListShown());
    EXPECT_EQ(Narrow(combo->GetText()), "");

    // Moving over a line only highlights it.
    PopupMove(popup, LinePoint(combo, 1));
    EXPECT_EQ(combo->GetList()->GetHotItem(), 1);
    PopupDown(popup, LinePoint(combo, 1));
    PopupUp(popup, LinePoint(combo, 1));
    EXPECT_FALSE(combo->IsListShown());
    EXPECT_EQ(app->m_pOpenPopup, nullptr);
    EXPECT_EQ(Narrow(combo->GetText()), "beta");
    EXPECT_EQ(combo->GetList()->GetCurSel(), 1);
    bool told = false;
    // told is set if any note is a selection change from kId, whatever its order among the others.
    for (const auto& n : d().notes)
        told |= n.first == eMsgSelChanged && n.second == kId;
    EXPECT_TRUE(told);
}

TEST_F(ComboBoxTest, EditableComboOpensOnlyFromItsButton)
{
    WYNComboBoxCtrl* combo = MakeCombo(0);
    // A press and release on the text part of an editable combo leave the list closed.
    d().OnWYNLButtonDown(1, WYNPoint(40, 30));
    d().OnWYNLButtonUp(0, WYNPoint(40, 30));
    EXPECT_FALSE(combo->IsListShown());
    WYNRect button;
    combo->GetButtonRect(&button);
    d().OnWYNLButtonDown(1, WYNPoint((button.left + button.right) / 2, (button.top + button.bottom) / 2));
    EXPECT_TRUE(combo->IsListShown());
    // A press outside the list (the pop-up gets every press while open) closes it
    // without choosing.
    combo->GetPopup()->OnWYNLButtonDown(1, combo->GetPopup()->PointToClient(d().PointToScreen(WYNPoint(300, 200))));
    EXPECT_FALSE(combo->IsListShown());
    // Closing without a choice leaves no line selected (-1) and the text empty.
    EXPECT_EQ(combo->GetList()->GetCurSel(), -1);
    EXPECT_EQ(Narrow(combo->GetText()), "");
}

TEST_F(ComboBoxTest, KeysMoveTheSelectionAndEscapeRestoresIt)
{
    WYNComboBoxCtrl* combo = MakeCombo(WYNEditCtrl::kReadOnly);
    // Closed: Down with nothing selected picks the first line and tells the dialog; Up on
    // the first line does nothing.
    combo->OnKeyDown(12, 1, 0);
    EXPECT_EQ(Narrow(combo->GetText()), "alpha");
    EXPECT_EQ(combo->GetList()->GetCurSel(), 0);
    EXPECT_EQ(d().Take(), std::vector<int>{eMsgSelChanged});
    combo->OnKeyDown(10, 1, 0);
    EXPECT_EQ(combo->GetList()->GetCurSel(), 0);
    // Take cleared the earlier note, so this empty result shows the second key sent nothing.
    EXPECT_TRUE(d().Take().empty());

    // Open: Down follows with the text; Escape puts back the line and text of the opening.
    combo->ShowListBox();
    ASSERT_TRUE(combo->IsListShown());
    combo->OnKeyDown(12, 1, 0);
    combo->OnKeyDown(12, 1, 0);
    EXPECT_EQ(Narrow(combo->GetText()), "gamma");
    combo->OnKeyDown(27, 1, 0);
    EXPECT_FALSE(combo->IsListShown());
    EXPECT_EQ(combo->GetList()->GetCurSel(), 0);
    EXPECT_EQ(Narrow(combo->GetText()), "alpha");
}

TEST_F(ComboBoxTest, TheWindowIsAsWideAsTheList)
{
    WYNComboBoxCtrl* combo = MakeCombo(WYNEditCtrl::kReadOnly);
    combo->ShowListBox();
    WYNRect list;
    combo->GetListBoxRect(&list);
    WYNRect window;
    combo->GetPopup()->GetWindowRect(&window);
    EXPECT_GE(window.Width(), list.Width());
    EXPECT_LE(window.Width(), list.Width() + 1);  // sizes round up to even numbers
}

TEST_F(ComboBoxTest, TheListOpensBelowUnlessTheScreenBottomIsNear)
{
    const int screen = 768, bar = GetMBarHeight();
    struct Case {
        int comboTop;  // client y in a dialog placed at the top of the screen
        int below;
    } cases[] = {{20, 1}, {screen - 100, 0}};
    for (const Case& c : cases) {
        dialog.reset();
        // The dialog sits 4 pixels below the menu bar and reaches to 4 pixels above the bottom of
        // a 768-high screen.
        d().SetWindowPos(nullptr, 40, bar + 4, 420, screen - bar - 8, 0, false);
        WYNComboBoxCtrl* combo = MakeCombo(WYNEditCtrl::kReadOnly, WYNRect(20, c.comboTop, 180, c.comboTop + 20));
        WYNRect list;
        // GetListBoxRect returns 1 when the list opens below the combo and 0 when it opens above.
        EXPECT_EQ(combo->GetListBoxRect(&list), c.below) << c.comboTop;
        combo->ShowListBox();
        WYNRect window;
        combo->GetPopup()->GetWindowRect(&window);
        const WYNPoint comboTop = d().PointToScreen(WYNPoint(20, c.comboTop));
        // Below, the window starts at the combo's bottom: its top plus its 20-pixel height. Above,
        // the window ends no lower than one pixel below the combo's top.
        if (c.below)
            EXPECT_EQ(window.top, comboTop.y + 20) << c.comboTop;
        else
            EXPECT_LE(window.bottom, comboTop.y + 1) << c.comboTop;
        // Cancelling closes the list before the next case resets the dialog.
        combo->GetPopup()->OnCancel();
    }
}

TEST_F(ComboBoxTest, TheShadowFramesAGradientFaceAndGoesWithTheList)
{
    WYNComboBoxCtrl* combo = MakeCombo(WYNEditCtrl::kReadOnly);
    // Every picture id from 163 to 172 must load with a positive width.
    for (unsigned id = 163; id <= 172; ++id)
        EXPECT_GT(WYNPicture(id, 0).width, 0) << id;
    combo->ShowListBox();
    TDialogList* popup = combo->GetPopup();
    // The shadow is requested explicitly. It is present while the list is open and gone after
    // OnCancel.
    popup->Shadow();
    EXPECT_TRUE(popup->HasShadow());
    WYNRect client;
    popup->GetClientRect(&client);
    WYNTrueColorDC dc(popup);
    const auto rgb = [&](int x, int y) {
        const BYTE* p = dc.Pixel(x, y);
        // The pixel bytes are read in reverse, so each vector holds red, green, blue.
        return std::vector<int>{p[2], p[1], p[0]};
    };
    // The face's top-left and bottom-right ends of the gradient.
    EXPECT_EQ(rgb(client.left + 2, client.top + 3), (std::vector<int>{247, 248, 252}));
    const std::vector<int> end = rgb(client.right - 10, client.bottom - 12);
    // Only red and blue of the gradient's end are checked, each within 3.
    EXPECT_NEAR(end[0], 212, 3);
    EXPECT_NEAR(end[2], 229, 3);
    popup->OnCancel();
    EXPECT_FALSE(popup->HasShadow());
}

TEST_F(ComboBoxTest, TheListHeightFollowsItsLinesItsWidthAndTheMaximum)
{
    struct Case {
        int lines;
        int maximum;
        bool wide;  // a line wider than the combo
        int extraLines;
        int cap;  // 0: no cap
    } cases[] = {
        {3, -1, false, 0, 0}, {3, 0, false, 0, 0}, {3, 20, false, 0, 20},
        {3, -1, true, 1, 0},  {0, -1, false, 0, 0},
    };
    for (const Case& c : cases) {
        dialog.reset();
        auto* combo = new WYNComboBoxCtrl(&d(), kId, WYNRect(20, 20, 180, 40), 0, 1);
        d().AddControl(combo);
        for (int k = 0; k < c.lines; ++k)
            combo->GetList()->AddItem(c.wide && k == 0 ? u"a line of text far wider than the combo it sits in" : u"x");
        // Both -1 and 0 leave the height uncapped, while 20 caps it at 20 pixels.
        combo->SetMaxListHeight(c.maximum);
        WYNRect list;
        EXPECT_EQ(combo->GetListBoxRect(&list), 1);
        const int ih = combo->GetList()->GetItemHeight();
        const int full = (c.lines + c.extraLines) * ih;
        // The expected height is the cap if there is one, otherwise every line's height, otherwise
        // 2 for an empty list. For example, with item height 16, three lines give 48, and three
        // lines plus the wide one's extra line give 64.
        EXPECT_EQ(list.Height(), c.cap ? c.cap : full ? full : 2) << c.lines << " " << c.maximum << " " << c.wide;
        // Even with the wide line, the list keeps the combo's own width, 20 to 180.
        EXPECT_EQ(list.left, 20);
        EXPECT_EQ(list.right, 180);
    }
}

TEST_F(ComboBoxTest, ARecordBuildsASortedComboThatWritesItsKind)
{
    ControlRecord record = ControlRecord::Make(22);
    record.id = kId;
    record.left = 20, record.top = 20, record.right = 180, record.bottom = 40;
    record.flags = 0x100;
    WYNControl* built = CreateControlFromResource(&d(), record);
    auto* combo = dynamic_cast<WYNComboBoxCtrl*>(built);
    ASSERT_NE(combo, nullptr);  // the factory adds it to the dialog
    for (const char16_t* t : {u"pear", u"apple", u"fig"})
        combo->GetList()->AddItem(t);
    combo->SetSel(0);
    // The record's flags make a sorted list, so "apple" is at index 0 although "pear" was added
    // first.
    EXPECT_EQ(Narrow(combo->GetText()), "apple");
    // Index 3 equals the line count, so it is out of range.
    combo->SetSel(3);  // past the end: nothing changes
    EXPECT_EQ(Narrow(combo->GetText()), "apple");
    ControlRecord out;
    // WriteControl returns the record's kind and also stores it in out.
    EXPECT_EQ(combo->WriteControl(out), 22u);
    EXPECT_EQ(out.kind, 22u);
}

TEST_F(ComboBoxTest, AnOpenListClosesUnchosenWhenTheApplicationIsDeactivated)
{
    WYNComboBoxCtrl* combo = MakeCombo(WYNEditCtrl::kReadOnly);
    combo->SetSel(2);
    combo->ShowListBox();
    combo->OnKeyDown(10, 1, 0);
    EXPECT_EQ(Narrow(combo->GetText()), "beta");
    app->ActivateApp(false);
    EXPECT_FALSE(combo->IsListShown());
    EXPECT_EQ(app->m_pOpenPopup, nullptr);
    // Deactivating the application closes the list unchosen and puts back "gamma", the line
    // selected at opening.
    EXPECT_EQ(Narrow(combo->GetText()), "gamma");
}

TEST_F(ComboBoxTest, TheButtonLightsUpUnderThePointer)
{
    WYNComboBoxCtrl* combo = MakeCombo(0);
    WYNRect button;
    combo->GetButtonRect(&button);
    // Repaints the whole combo and collects only the button's pixels, so hovering can be compared
    // against the plain look.
    const auto paint = [&] {
        WYNTrueColorDC dc(&d());
        combo->PaintFullControl(&dc);
        std::vector<uint32_t> px;
        for (int y = button.top; y < button.bottom; ++y)
            for (int x = button.left; x < button.right; ++x)
                px.push_back(d().Rgb(x, y));
        return px;
    };
    const std::vector<uint32_t> plain = paint();
    combo->OnMouseMove(0, WYNPoint(button.left + 2, button.top + 2));
    EXPECT_NE(paint(), plain);
    // Moving back over the text part restores the plain button.
    combo->OnMouseMove(0, WYNPoint(40, 30));
    EXPECT_EQ(paint(), plain);
}

}  // namespace
