// Menus, pop-ups answered headless, and Apple events in and out.
#include "EventFixture.h"

#include "AppleEvents.h"
#include "EventLoop.h"
#include "EventRouting.h"
#include "MacText.h"
#include "Menus.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using MenusTest = macsimtest::EventFixture;

MenuRef MakeMenu(MenuID id, std::initializer_list<std::pair<const char*, MenuCommand>> items)
{
    MenuRef menu = nullptr;
    EXPECT_EQ(CreateNewMenu(id, 0, &menu), noErr);
    for (auto& [text, command] : items) {
        std::u16string label = macsim::Utf8ToUtf16(text);
        AppendMenuItemTextWithUnicode(menu, reinterpret_cast<const UniChar*>(label.data()),
                                      UniCharCount(label.size()), 0, command, nullptr);
    }
    return menu;
}

// Records the command events that reach a target and the opening events of a menu.
struct MenuWatcher {
    std::string trace;
    MenuCommand disableOnOpening = 0;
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
    InsertMenu(sub, -1);
    MenuRef menu = MakeMenu(200, {{"Open", 10}, {"More", 0}, {"Close", 20}});
    SetMenuItemHierarchicalID(menu, 2, 201);
    MenuWatcher watcher;
    const EventTypeSpec types[] = {{kEventClassCommand, kEventCommandProcess},
                                   {kEventClassMenu, kEventMenuOpening},
                                   {kEventClassMenu, kEventMenuClosed}};
    InstallEventHandler(GetMenuEventTarget(menu), MenuWatcher::Run, 3, types, &watcher, nullptr);

    macsim::QueuePopUpAnswer({"", 20});
    EXPECT_EQ(PopUpMenuSelect(menu, 100, 50, 1), (200 << 16) | 3);
    EXPECT_EQ(watcher.trace, "kind 4 kind 5 command 20 ");

    macsim::QueuePopUpAnswer({"Deep", 0});
    EXPECT_EQ(PopUpMenuSelect(menu, 100, 50, 1), (201 << 16) | 1);

    // Dismissed, and nothing queued at all: no choice, no command.
    watcher.trace.clear();
    macsim::QueuePopUpAnswer({});
    EXPECT_EQ(PopUpMenuSelect(menu, 0, 0, 1), 0);
    EXPECT_EQ(PopUpMenuSelect(menu, 0, 0, 1), 0);
    EXPECT_EQ(watcher.trace, "kind 4 kind 5 kind 4 kind 5 ");

    auto shown = macsim::ShownPopUps();
    ASSERT_EQ(shown.size(), 4u);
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
    InsertMenu(edit, 3);  // before help
    EXPECT_EQ(macsim::MenuBarMenus(), (std::vector<MenuRef>{file, edit, help}));

    MenuRef found = nullptr;
    MenuItemIndex index = 0;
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
    EXPECT_EQ(items[0].key, 'Q');
    EXPECT_TRUE(items[0].checked);
    DisposeMenu(edit);
}

// Apple-event handlers record what they received.
struct AppleEventLog {
    std::string trace;
    static OSErr Handle(const AppleEvent* event, AppleEvent*, SRefCon refcon)
    {
        auto* self = static_cast<AppleEventLog*>(refcon);
        AEEventID id = 0;
        AEGetAttributePtr(event, keyEventIDAttr, typeWildCardDesc, nullptr, &id, sizeof id, nullptr);
        self->trace += std::string{char(id >> 24), char(id >> 16), char(id >> 8), char(id)};
        AEDescList docs;
        if (AEGetParamDesc(event, keyDirectObject, typeAEList, &docs) == noErr) {
            SInt32 count = 0;
            AECountItems(&docs, &count);
            for (SInt32 i = 1; i <= count; ++i) {
                char path[64] = {};
                Size size = 0;
                AEGetNthPtr(&docs, i, typeFileURL, nullptr, nullptr, path, sizeof path - 1, &size);
                self->trace += std::string(" ") + path;
            }
            AEDisposeDesc(&docs);
        }
        self->trace += ";";
        return noErr;
    }
};

TEST_F(MenusTest, AppleEventsReachTheirHandlersThroughTheEventLoop)
{
    AppleEventLog log;
    for (AEEventID id : {kAEOpenApplication, kAEOpenDocuments, kAEQuitApplication})
        AEInstallEventHandler(kCoreEventClass, id, AppleEventLog::Handle, &log, false);
    macsim::PostAppleEvent(kCoreEventClass, kAEOpenApplication);
    macsim::PostAppleEvent(kCoreEventClass, kAEOpenDocuments, {"/Users/a.txt", "/b"});
    macsim::PostAppleEvent(kCoreEventClass, MacFourCC("pdoc"));  // no handler: refused, nothing breaks
    macsim::PostAppleEvent(kCoreEventClass, kAEQuitApplication);

    std::string results;
    EventRef event = nullptr;
    while (ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &event) == noErr) {
        results += std::to_string(SendEventToEventTarget(event, GetEventDispatcherTarget())) + " ";
        ReleaseEvent(event);
    }
    EXPECT_EQ(log.trace, "oapp;odoc /Users/a.txt /b;quit;");
    EXPECT_EQ(results, "0 0 -1717 0 ");
}

TEST_F(MenusTest, SentAppleEventsAreRecorded)
{
    AEAddressDesc target;
    OSType creator = MacFourCC("WYNE");
    ASSERT_EQ(AECreateDesc(typeApplSignature, &creator, sizeof creator, &target), noErr);
    AppleEvent quit;
    ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEQuitApplication, &target, kAutoGenerateReturnID,
                                 kAnyTransactionID, &quit),
              noErr);
    EXPECT_EQ(AESend(&quit, nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr), noErr);
    AEDisposeDesc(&quit);
    AEDisposeDesc(&target);

    auto sent = macsim::SentAppleEvents();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].eventID, kAEQuitApplication);
    EXPECT_EQ(sent[0].targetType, typeApplSignature);
    EXPECT_EQ(sent[0].target, "WYNE");
    EXPECT_EQ(quit.dataHandle, nullptr);
}

}  // namespace
