/*
 * Tests the menu model against the simulated Carbon menu layer. TMenuItem text parsing is covered,
 * with & marking the mnemonic and unit 7 starting the shortcut, along with Carbon label trimming,
 * loading from resources with accelerators, nested search, deep copy and removal. Pop-up tracking
 * is answered through TestApi and sends its command up the window parents, and a right click opens
 * a window's own menu. Command state updates are tested, as is the menu bar that modal dialogs
 * turn off. Outline and Texts render a menu model and a displayed menu to strings, so each
 * expectation is one comparison.
 */
#include "MenuTestSupport.h"

#include "MenuResourceFile.h"
#include "WYNDialog.h"
#include "WYNMenu.h"
#include "WYNMenuCmdUI.h"

namespace {

using namespace menutest;
using macsim::TestApi;

// The labels of a menu, a separator as "-", a pop-up as "label>" followed by its items in
// brackets.
std::string Outline(const WYNMenu& menu)
{
    std::string text;
    for (int i = 0; i < menu.CountItems(); ++i) {
        const TMenuItem* item = menu.ItemAt(i);
        if (!text.empty())
            text += " ";
        if (item->IsSeparator())
            text += "-";
        else
            text += item->m_sLabel.ToString();
        // The recursion nests brackets: More holding Two and a pop-up Deeper with Three renders as
        // "More>[Two Deeper>[Three]]".
        if (item->IsPopup())
            text += ">[" + Outline(*item->m_pSubMenu) + "]";
    }
    return text;
}

std::vector<std::string> Texts(const std::vector<macsim::MenuItemInfo>& items)
{
    std::vector<std::string> texts;
    for (const macsim::MenuItemInfo& item : items)
        texts.push_back(item.text + (item.enabled ? "" : " (off)") + (item.checked ? " (on)" : ""));
    return texts;
}

TEST(MenuItemTextTest, MnemonicAndShortcutSyntax)
{
    const struct {
        const char16_t* text;
        const char* label;
        int mnemonic;
        const char* shortcut;
    } cases[] = {
        {u"&Open\u0007Ctrl+O", "Open", 0, "Ctrl+O"},
        {u"Save &As...", "Save As...", 5, ""},
        {u"&A&B", "AB", 2, ""},   // the later one wins, at its place in the source text
        {u"R&&D", "RD", 2, ""},   // no escape
        {u"Tab\u0007", "Tab", -1, ""},
        {u"", "", -1, ""},
    };
    // Each case parses into a fresh item; a mnemonic of -1 means the text has no &, as with the
    // empty text and "Tab".
    for (const auto& c : cases) {
        TMenuItem item;
        item.SetMenuItemText(c.text);
        EXPECT_EQ(item.m_sLabel.ToString(), c.label) << c.label;
        EXPECT_EQ(item.m_nMnemonic, c.mnemonic) << c.label;
        EXPECT_EQ(item.m_sShortcut.ToString(), c.shortcut) << c.label;
    }
    // A text without the unit 7 keeps the shortcut it had.
    TMenuItem item;
    item.SetMenuItemText(u"&Open\u0007Ctrl+O");
    item.SetMenuItemText(u"Close");
    EXPECT_EQ(item.m_nMnemonic, -1);
    EXPECT_EQ(item.m_sLabel.ToString(), "Close");
    EXPECT_EQ(item.m_sShortcut.ToString(), "Ctrl+O");
}

TEST(MenuItemTextTest, CarbonLabelsLoseAParenthesisedMnemonic)
{
    const struct {
        const char16_t* label;
        const char16_t* shown;
    } cases[] = {
        {u"Open (O)", u"Open"},
        {u"Save as (A)...", u"Save as..."},
        {u" (O)", u" (O)"},       // four units: too short
        {u"Open(O)", u"Open(O)"},  // no blank
        {u"Open (OK)", u"Open (OK)"},
        {u"Open (O)..", u"Open (O).."},
        {u"Plain", u"Plain"},
    };
    // Only a blank, one unit in parentheses and then the end or "..." is removed; the other rows
    // each break one of these conditions and keep the label.
    for (const auto& c : cases)
        EXPECT_EQ(WYNMenu::MacLabel(c.label).ToString(), WYNString(c.shown).ToString());
}

TEST_F(MenuTest, ReadsItsMenuFromTheResourceSet)
{
    MakeFixtureApp();
    WYNMenu menu(1, nullptr, true);
    EXPECT_EQ(menu.GetMenuID(), 1);
    // Menu 1 comes from the resources; its separator answers id 0, which is why FindItemIndex(0)
    // gives index 2.
    EXPECT_EQ(Outline(menu), "Edit... Reset - Copy Paste");
    EXPECT_EQ(menu.GetMenuItemShortcut(102).ToString(), "Ctrl+C");
    EXPECT_EQ(menu.ItemAt(0)->m_nMnemonic, 0);
    EXPECT_EQ(menu.ItemAt(3)->m_nFlags, TMenuItem::kCreated);
    EXPECT_EQ(menu.ItemAt(2)->m_nFlags, TMenuItem::kSeparator | TMenuItem::kCreated);
    WYNMenu* owner = nullptr;
    EXPECT_EQ(menu.FindItemIndex(0, &owner), 2);  // the separator
    EXPECT_EQ(owner, &menu);
    EXPECT_EQ(app->m_aMenus.size(), 1u);

    // The shortcuts come from the accelerator table; a command without one shows none.
    menu.AddAccelerators();
    EXPECT_EQ(menu.GetMenuItemShortcut(100).ToString(), "Ctrl+E");
    EXPECT_EQ(menu.GetMenuItemShortcut(101).ToString(), "");
    EXPECT_EQ(menu.GetMenuItem(100)->m_cMacKey, 'E');
    EXPECT_EQ(menu.GetMenuItem(100)->m_nMacModifiers, 0);

    // An ID with no menu resource yields an empty menu whose ID reads 0, not the one asked for.
    for (int absent : {0, 2, 63, -1}) {
        WYNMenu none(absent, nullptr, true);
        EXPECT_EQ(none.CountItems(), 0) << absent;
        EXPECT_EQ(none.GetMenuID(), 0) << absent;
    }
}

TEST_F(MenuTest, NestedPopupsAreSearchedWhereTheyStand)
{
    MakeApp();
    WYNMenu menu(nullptr, true);
    menu.AddItem(1, u"One", 0);
    WYNMenu* more = menu.AddPopup(u"More");
    more->AddItem(2, u"Two", TMenuItem::kChecked);
    WYNMenu* deeper = more->AddPopup(u"Deeper");
    deeper->AddItem(3, u"Three", 0);
    menu.AddItem(3, u"Three again", 0);

    WYNMenu* owner = nullptr;
    // The search goes depth first in item order, so the 3 at index 0 of Deeper is found before the
    // top-level "Three again". FindPopupIndex instead gives the top-level index, More at 1, of the
    // pop-up leading to it.
    EXPECT_EQ(menu.FindItemIndex(3, &owner), 0);
    EXPECT_EQ(owner, deeper);
    EXPECT_EQ(menu.FindPopupIndex(3, &owner), 1);
    EXPECT_EQ(owner, &menu);
    // A miss returns -1 and also sets owner to null.
    EXPECT_EQ(menu.FindItemIndex(9, &owner), -1);
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(menu.GetParentItem(3)->m_pSubMenu, deeper);
    EXPECT_EQ(menu.GetParentItem(1), nullptr);
    EXPECT_TRUE(menu.IsMenuItemChecked(2));
    EXPECT_FALSE(menu.IsMenuItemEnabled(9));

    // The last argument names an existing item, here 2 inside More, and the outline below shows
    // Four right after it; 99 names no item, so the insert fails.
    EXPECT_TRUE(menu.InsertItem(4, u"Four", 0, 2));
    EXPECT_FALSE(menu.InsertItem(5, u"Five", 0, 99));
    EXPECT_EQ(Outline(menu), "One More>[Two Four Deeper>[Three]] Three again");

    // A copy is deep: changing it leaves the original alone.
    WYNMenu copy(nullptr, true);
    copy = menu;
    copy.SetMenuItemText(3, u"Changed");
    EXPECT_EQ(Outline(copy), "One More>[Two Four Deeper>[Changed]] Three again");
    EXPECT_EQ(Outline(menu), "One More>[Two Four Deeper>[Three]] Three again");
    EXPECT_TRUE(copy.IsMenuItemChecked(2));
    // The copy's nested menus point back to the copy, not to the original.
    EXPECT_EQ(copy.GetParentItem(3)->m_pOwner->GetParent(), &copy);

    // This removes the pop-up holding item 4, More with Deeper inside it; a second call finds
    // nothing.
    EXPECT_TRUE(menu.DestroyPopupWithItem(4));
    EXPECT_EQ(Outline(menu), "One Three again");
    EXPECT_FALSE(menu.DestroyPopupWithItem(4));
}

TEST_F(MenuTest, RemovingAnItemTidiesTheSeparatorsAroundIt)
{
    MakeApp();
    const struct {
        std::vector<int> items;  // 0 is a separator
        int removed;
        const char* left;
    } cases[] = {
        {{1, 0, 2, 0, 3}, 2, "1 - 3"},
        {{0, 1, 2}, 1, "2"},
        {{1, 2, 0}, 2, "1"},
        {{1, 0, 2}, 1, "2"},
        {{1, 2, 3}, 2, "1 3"},
        {{0, 1, 0}, 1, ""},
    };
    // Each case builds a fresh menu. After a removal no separator is left at either end or
    // doubled, and removing the only item between two separators leaves the menu empty.
    for (const auto& c : cases) {
        WYNMenu menu(nullptr, false);
        for (int id : c.items) {
            if (id)
                menu.AddItem(id, WYNString(std::to_string(id).c_str()), 0);
            else
                menu.AddSeparator();
        }
        EXPECT_TRUE(menu.DestroyItem(c.removed));
        EXPECT_EQ(Outline(menu), c.left) << c.removed;
        EXPECT_FALSE(menu.DestroyItem(99));
    }
}

TEST_F(MenuTest, PopupAnsweredByTheTestApiSendsTheChoiceUpTheParents)
{
    MakeFixtureApp();
    CommandWnd parent;
    ASSERT_TRUE(parent.Create(nullptr, "Parent", 0, WYNRect(10, 10, 300, 300)));
    CommandWnd* owned = new CommandWnd(&parent);  // an owned window: its commands stay its own
    ASSERT_TRUE(owned->Create(nullptr, "Owned", 0, WYNRect(20, 20, 60, 60)));
    auto* childWindow = new CommandWnd(&parent);
    ASSERT_TRUE(childWindow->Create(nullptr, nullptr, WYNWnd::kStyleChild, WYNRect(0, 0, 50, 50)));
    CommandWnd& child = *childWindow;
    parent.handles = {102};
    child.handles = {100};
    // These state handlers show up in the display as "Reset (off)" and "Paste (on)".
    child.states[101] = [](WYNCmdUI* ui) { ui->Enable(false); };
    child.states[103] = [](WYNCmdUI* ui) { ui->SetCheck(1); };
    WYNMenu menu(1, nullptr, true);
    WYNMenu* more = menu.AddPopup(u"More");
    more->AddItem(104, u"Deep", 0);

    int inEvent = -1;
    // The handler records the in-event flag while the pop-up is up and picks 102; the flag is
    // expected set then and cleared again on return.
    macsim::SetPopUpMenuHandler([&](MenuRef, Point) {
        inEvent = app->m_bInEventProcessing;
        return macsim::PopUpAnswer{"", 102};
    });
    EXPECT_EQ(menu.TrackPopupMenu(&child, Point{40, 30}), 102);
    EXPECT_EQ(inEvent, 1);
    EXPECT_EQ(app->m_bInEventProcessing, 0);
    EXPECT_EQ(child.commands, std::vector<int>{});
    // The child handles only 100, so 102 travels up to the parent.
    EXPECT_EQ(parent.commands, std::vector<int>{102});
    ASSERT_EQ(macsim::ShownPopUps().size(), 1u);
    const macsim::PopUpRecord shown = macsim::ShownPopUps()[0];
    // The display uses the first pop-up menu ID, and the point's v and h are reported as passed.
    EXPECT_EQ(shown.menuID, WYNMenu::kFirstPopupMenuID);
    EXPECT_EQ(shown.where.v, 40);
    EXPECT_EQ(shown.where.h, 30);
    EXPECT_EQ(Texts(shown.items),
              (std::vector<std::string>{"Edit...", "Reset (off)", "-", "Copy", "Paste (on)", "More"}));
    EXPECT_EQ(menu.PopupResult(), 102);
    // Nothing of the display outlives it.
    EXPECT_EQ(GetMenuHandle(WYNMenu::kFirstPopupMenuID), nullptr);
    EXPECT_EQ(GetMenuHandle(WYNMenu::kFirstPopupMenuID + 1), nullptr);
    EXPECT_TRUE(menu.CarbonMenus().empty());

    // A disabled item cannot be chosen; a dismissed pop-up sends nothing.
    macsim::SetPopUpMenuHandler({});
    for (macsim::PopUpAnswer answer : {macsim::PopUpAnswer{"", 101}, macsim::PopUpAnswer{}}) {
        TestApi::AnswerPopUp(answer);
        // Both answers return 0 and add no command.
        EXPECT_EQ(menu.TrackPopupMenu(&child, Point{1, 1}), 0);
    }
    // An item of a sub-menu, chosen by its text.
    TestApi::AnswerPopUp({"Deep", 0});
    // This variant returns the chosen 104 but sends no command, so the parent's list is unchanged.
    EXPECT_EQ(menu.TrackPopupMenuNoNotify(&child, Point{1, 1}), 104);
    EXPECT_EQ(parent.commands, std::vector<int>{102});

    WYNMenu empty(nullptr, true);
    EXPECT_EQ(empty.TrackPopupMenu(&child, Point{1, 1}), 0);
    // The empty menu is not displayed: the count stays at four, one from the first tracking, two
    // from the loop and one from the sub-menu choice.
    EXPECT_EQ(macsim::ShownPopUps().size(), 4u);

    TestApi::AnswerPopUp({"", 102});
    // The owned window gets the choice back, but its command stops there, so the parent still
    // holds only the first 102.
    EXPECT_EQ(menu.TrackPopupMenu(owned, Point{1, 1}), 102);
    EXPECT_EQ(parent.commands, std::vector<int>{102});
    delete owned;
    parent.DestroyWindow();
}

// The window's own menu opens where the right button went down, and the item under the
// mouse and the closing reach the window's menu-select handler.
TEST_F(MenuTest, RightClickOpensTheWindowsMenuWhereTheMouseIs)
{
    struct Window : CommandWnd {
        void OnWYNMenuSelect(UINT item, UINT flags) override { selected.push_back({item, flags}); }
        std::vector<std::pair<UINT, UINT>> selected;
    };
    MakeFixtureApp();
    Window window;
    window.handles = {103};
    ASSERT_TRUE(window.Create(nullptr, "Context", WYNWnd::kStyleVisible, WYNRect(100, 120, 400, 320)));
    window.SetMenu(1);
    ASSERT_NE(window.GetMenu(), nullptr);
    TestApi::AnswerPopUp({"Paste", 0});
    // A secondary-button click; the pop-up's v and h below match the click point.
    TestApi::Click(Point{150, 130}, 0, kEventMouseButtonSecondary);
    TestApi::DispatchPending();
    ASSERT_EQ(macsim::ShownPopUps().size(), 1u);
    EXPECT_EQ(macsim::ShownPopUps()[0].where.v, 150);
    EXPECT_EQ(macsim::ShownPopUps()[0].where.h, 130);
    EXPECT_EQ(window.commands, std::vector<int>{103});
    // The select handler gets the chosen item with its flags, then 0 and 0 when the menu closes.
    EXPECT_EQ(window.selected, (std::vector<std::pair<UINT, UINT>>{{103, TMenuItem::kCreated}, {0, 0}}));
    EXPECT_EQ(app->m_aMenus.size(), 1u);
    window.DestroyWindow();
}

TEST_F(MenuTest, StateQueriesCheckAndRelabelTheItems)
{
    MakeFixtureApp();
    WYNMenu menu(1, nullptr, true);
    // Set before the update; the state handler for 101 sets check 1 again, so it stays checked.
    menu.CheckMenuItem(101, true);
    CommandWnd window;
    std::vector<int> stored;
    for (int check : {1, 2, 0})
        window.states[100 + check] = [check, &stored](WYNCmdUI* ui) {
            ui->SetCheck(check);
            stored.push_back(static_cast<WYNMenuCmdUI*>(ui)->m_bChecked);
        };
    window.states[103] = [](WYNCmdUI* ui) { ui->SetText(WYNString(u"&Insert\u0007Ctrl+I")); };
    menu.UpdateMenuCommands(&window, &menu);
    EXPECT_EQ(window.queried, (std::vector<int>{100, 101, 102, 103}));  // the separator is not asked
    // m_bChecked keeps the raw 0, 1 or 2 passed to SetCheck, while IsMenuItemChecked reports only
    // 1 as checked.
    EXPECT_EQ(stored, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(menu.IsMenuItemChecked(101));
    EXPECT_FALSE(menu.IsMenuItemChecked(102));  // 2 is not a check
    EXPECT_FALSE(menu.IsMenuItemChecked(100));
    // SetText parses & and unit 7 the way SetMenuItemText does, giving the label Insert and the
    // shortcut Ctrl+I.
    EXPECT_EQ(menu.GetMenuItemText(103).ToString(), "Insert");
    EXPECT_EQ(menu.GetMenuItemShortcut(103).ToString(), "Ctrl+I");
}

TEST_F(MenuTest, OpeningMenuOfTheFrameDisablesCommandsNobodyHandles)
{
    MakeFixtureApp();
    FrameWithCommands frame;
    CommandWnd other;
    frame.handler.handles = {100};
    other.handles = {100};
    app->m_pFrameWnd = &frame;
    // The same menu is tracked once for the frame and once for a plain window; both handle only
    // 100.
    for (WYNWnd* window : std::vector<WYNWnd*>{&frame, &other}) {
        WYNMenu menu(1, nullptr, true);
        TestApi::AnswerPopUp({});
        menu.TrackPopupMenu(window, Point{1, 1});
    }
    ASSERT_EQ(macsim::ShownPopUps().size(), 2u);
    // For the frame every item but the handled Edit... shows off, the separator too; for the other
    // window nothing is disabled.
    EXPECT_EQ(Texts(macsim::ShownPopUps()[0].items),
              (std::vector<std::string>{"Edit...", "Reset (off)", "- (off)", "Copy (off)", "Paste (off)"}));
    EXPECT_EQ(Texts(macsim::ShownPopUps()[1].items),
              (std::vector<std::string>{"Edit...", "Reset", "-", "Copy", "Paste"}));
    app->m_pFrameWnd = nullptr;
}

TEST_F(MenuTest, MenuBarShowsTheShortcutsAndFollowsTheModalState)
{
    MakeFixtureApp();
    FrameWithCommands frame;
    app->m_pFrameWnd = &frame;
    // An accelerator for command 200 on key 0x70 with Shift; the item's shortcut text reads
    // "Shift+F1" below.
    app->Accelerators()->Add(WYNAccelerator(0x70, WYNAccelerator::kShift, 200, true, 0));
    WYNMenu* menu = new WYNMenu(nullptr, true);
    WYNMenu* edit = menu->AddPopup(u"&Edit");
    edit->AddItem(100, u"&Edit...", 0);
    edit->AddItem(200, u"Help", 0);
    edit->AddPopup(u"More")->AddItem(102, u"Copy", 0);
    ASSERT_EQ(frame.SetMenu(menu), 1);
    std::vector<MenuRef> bar = macsim::MenuBarMenus();
    ASSERT_EQ(bar.size(), 2u);
    // The application menu comes first, then the top-level pop-up as menu 1, with the & dropped
    // from its title.
    EXPECT_EQ(GetMenuID(bar[0]), kApplicationMenuID);
    EXPECT_EQ(GetMenuID(bar[1]), 1);
    EXPECT_EQ(macsim::MenuTitle(bar[1]), "Edit");
    std::vector<macsim::MenuItemInfo> items = macsim::MenuItems(bar[1]);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].key, 'E');
    EXPECT_EQ(items[0].glyph, 0);
    EXPECT_EQ(items[0].modifiers, 0);    // Ctrl shows as the Command key
    EXPECT_EQ(items[1].key, 0x7A);       // F1 as a virtual key with its glyph
    EXPECT_EQ(items[1].glyph, 0x6F);
    EXPECT_EQ(items[1].modifiers, 8 + 1);  // no Command key, Shift
    // The nested More pop-up is given menu ID 2.
    EXPECT_EQ(items[2].subMenu, 2);
    EXPECT_EQ(menu->GetMenuItemShortcut(200).ToString(), "Shift+F1");

    // DisableAllMenus and EnableAllMenus switch both the bar's items and the quit command.
    DisableAllMenus();
    EXPECT_FALSE(IsMenuItemEnabled(bar[1], 0));
    EXPECT_FALSE(IsMenuCommandEnabled(nullptr, MacFourCC("quit")));
    EnableAllMenus();
    EXPECT_TRUE(IsMenuItemEnabled(bar[1], 0));
    EXPECT_TRUE(IsMenuCommandEnabled(nullptr, MacFourCC("quit")));

    // A modal dialog turns the menu bar off while it runs.
    struct Modal : WYNDialog {
        using WYNDialog::WYNDialog;
        // Called while DoModal runs; it samples the bar and ends the dialog so DoModal returns
        // eCmdOK.
        int OnModalDialogIdle() override
        {
            barOn = IsMenuItemEnabled(bar, 0);
            EndDialog(eCmdOK);
            return 0;
        }
        MenuRef bar = nullptr;
        int barOn = -1;
    } modal(nullptr, 101, -1);
    modal.bar = bar[1];
    EXPECT_EQ(modal.DoModal(0, 0), eCmdOK);
    // The bar is off inside the modal loop and on again once DoModal returns.
    EXPECT_EQ(modal.barOn, 0);
    EXPECT_TRUE(IsMenuItemEnabled(bar[1], 0));

    app->m_pFrameWnd = nullptr;
    DisableAllMenus();  // no frame window: nothing happens
    EXPECT_TRUE(IsMenuItemEnabled(bar[1], 0));
}

}  // namespace
