// Menus and pop-ups answered headless.
#include "EventFixture.h"

#include "EventLoop.h"
#include "MacText.h"
#include "Menus.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using MenusTest = macsimtest::EventFixture;

// Builds a menu from UTF-8 labels and command IDs. Items are numbered from 1 in the given order,
// and the append results are not checked.
MenuRef MakeMenu(MenuID id, std::initializer_list<std::pair<const char*, MenuCommand>> items)
{
    MenuRef menu = nullptr;
    EXPECT_EQ(CreateNewMenu(id, 0, &menu), noErr);
    for (auto& [text, command] : items) {
        std::u16string label = macsim::Utf8ToUtf16(text);
        // char16_t and UniChar are both 16-bit units, so the label's buffer is passed as it is.
        AppendMenuItemTextWithUnicode(menu, reinterpret_cast<const UniChar*>(label.data()),
                                      UniCharCount(label.size()), 0, command, nullptr);
    }
    return menu;
}

// Records the command events that reach a target and the opening events of a menu.
struct MenuWatcher {
    // Each event adds one space-terminated word pair, so a whole sequence can be compared as one
    // string.
    std::string trace;
    // Zero means nothing is disabled on opening.
    MenuCommand disableOnOpening = 0;
    // The handler's data is the watcher given at install. Command events are recorded by command
    // ID, and every other event by its kind number.
    static OSStatus Run(EventHandlerCallRef, EventRef event, void* data)
    {
        auto* self = static_cast<MenuWatcher*>(data);
        if (GetEventClass(event) == kEventClassCommand) {
            HICommand command;
            GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                              &command);
            self->trace += "command " + std::to_string(command.commandID) + " ";
            return noErr;
        }
        self->trace += "kind " + std::to_string(GetEventKind(event)) + " ";
        if (GetEventKind(event) == kEventMenuOpening && self->disableOnOpening)
            DisableMenuCommand(nullptr, self->disableOnOpening);
        return noErr;
    }
};

TEST_F(MenusTest, PopUpAnswersByCommandOrTextAndSendsTheCommand)
{
    MenuRef sub = MakeMenu(201, {{"Deep", 30}});
    // -1 inserts the menu as a hierarchical menu rather than into the bar.
    InsertMenu(sub, -1);
    MenuRef menu = MakeMenu(200, {{"Open", 10}, {"More", 0}, {"Close", 20}});
    // Item 2, "More", opens menu 201.
    SetMenuItemHierarchicalID(menu, 2, 201);
    MenuWatcher watcher;
    const EventTypeSpec types[] = {{kEventClassCommand, kEventCommandProcess},
                                   {kEventClassMenu, kEventMenuOpening},
                                   {kEventClassMenu, kEventMenuClosed}};
    InstallEventHandler(GetMenuEventTarget(menu), MenuWatcher::Run, 3, types, &watcher, nullptr);

    // An answer pairs an item text with a command, and here the item is chosen by command 20.
    macsim::QueuePopUpAnswer({"", 20});
    // The result packs the menu ID into the high 16 bits and the item index into the low bits: 200
    // << 16 | 3 = 13107203.
    EXPECT_EQ(PopUpMenuSelect(menu, 100, 50, 1), (200 << 16) | 3);
    // The handler sees opening (4), then closed (5), and only then the chosen command.
    EXPECT_EQ(watcher.trace, "kind 4 kind 5 command 20 ");

    macsim::QueuePopUpAnswer({"Deep", 0});
    // Choosing "Deep" by text returns the submenu's ID and item, not those of "More".
    EXPECT_EQ(PopUpMenuSelect(menu, 100, 50, 1), (201 << 16) | 1);

    // Dismissed, and nothing queued at all: no choice, no command.
    watcher.trace.clear();
    macsim::QueuePopUpAnswer({});
    EXPECT_EQ(PopUpMenuSelect(menu, 0, 0, 1), 0);
    EXPECT_EQ(PopUpMenuSelect(menu, 0, 0, 1), 0);
    EXPECT_EQ(watcher.trace, "kind 4 kind 5 kind 4 kind 5 ");

    auto shown = macsim::ShownPopUps();
    // Dismissed pop-ups are recorded as well, so all four calls appear.
    ASSERT_EQ(shown.size(), 4u);
    // The pop-up is placed at top 100 and left 50, so where.h holds the left edge.
    EXPECT_EQ(shown[0].where.h, 50);
    EXPECT_EQ(shown[0].items[2].text, "Close");
}

TEST_F(MenusTest, ItemDisabledWhileOpeningCannotBeChosen)
{
    MenuRef menu = MakeMenu(128, {{"Open", 10}, {"Close", 20}});
    InsertMenu(menu, 0);
    MenuWatcher watcher;
    watcher.disableOnOpening = 20;
    const EventTypeSpec opening = {kEventClassMenu, kEventMenuOpening};
    InstallEventHandler(GetMenuEventTarget(menu), MenuWatcher::Run, 1, &opening, &watcher, nullptr);
    macsim::QueuePopUpAnswer({"Close", 0});
    // The answer names "Close", but the watcher disabled it while the menu was opening, so nothing
    // is chosen.
    EXPECT_EQ(PopUpMenuSelect(menu, 0, 0, 1), 0);
    EXPECT_FALSE(IsMenuCommandEnabled(nullptr, 20));
    EXPECT_TRUE(IsMenuCommandEnabled(nullptr, 10));
    // A disabled menu disables all of its items.
    DisableMenuItem(menu, 0);
    EXPECT_FALSE(IsMenuItemEnabled(menu, 1));
}

TEST_F(MenusTest, MenuListKeepsBarOrderAndFindsCommands)
{
    MenuRef file = MakeMenu(1, {{"Quit", kHICommandQuit}});
    MenuRef edit = MakeMenu(2, {{"Copy", 5}});
    MenuRef help = MakeMenu(3, {{"About", kHICommandAbout}});
    InsertMenu(file, 0);
    InsertMenu(help, 0);
    // Before-ID 0 appends to the bar; 3 inserts before the menu with ID 3.
    InsertMenu(edit, 3);  // before help
    EXPECT_EQ(macsim::MenuBarMenus(), (std::vector<MenuRef>{file, edit, help}));

    MenuRef found = nullptr;
    MenuItemIndex index = 0;
    // A null menu searches every menu in the bar, and 1 asks for the first match.
    ASSERT_EQ(GetIndMenuItemWithCommandID(nullptr, 5, 1, &found, &index), noErr);
    EXPECT_EQ(found, edit);
    EXPECT_EQ(index, 1);
    DeleteMenu(2);
    EXPECT_EQ(GetIndMenuItemWithCommandID(nullptr, 5, 1, &found, &index), menuItemNotFoundErr);
    EXPECT_EQ(GetMenuHandle(2), nullptr);

    SetItemCmd(file, 1, 'Q');
    SetMenuItemModifiers(file, 1, 0);
    CheckMenuItem(file, 1, true);
    auto items = macsim::MenuItems(file);
    // Vector entries start at 0, so items[0] is menu item 1.
    EXPECT_EQ(items[0].key, 'Q');
    EXPECT_TRUE(items[0].checked);
    DisposeMenu(edit);
}

}  // namespace
