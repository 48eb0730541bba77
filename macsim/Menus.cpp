/*
 * Menus live as heap objects listed in one shared set, and every public call first checks that
 * set, so it does nothing with a pointer that is not listed there. A separate menu list splits
 * menus into the ordered menu bar and the sub-menus added with id -1. Items are numbered from 1,
 * and sub-menus are found by id through that list. PopUpMenuSelect ties the parts together: it
 * sends "opening", records what was shown, and takes an answer from the queue, the handler or
 * on-screen tracking. It then matches the answer depth first against the items and sends
 * target-item, "closed" and command-process events. The nib calls build one fixed application
 * menu.
 */
#include "Menus.h"

#include "Display.h"
#include "EventLoop.h"
#include "EventTarget.h"
#include "MacText.h"
#include "QuickDraw.h"
#include "Windows.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <set>

// The menu object: CreateNewMenu allocates it and adds it to the live set, and DisposeMenu deletes
// it; items[i] is item i + 1, and target is the menu's own event target, created from the
// application target.
struct OpaqueMenuRef {
    MenuID id = 0;
    std::string title;
    bool enabled = true;  // the whole menu (item 0)
    std::vector<macsim::MenuItemInfo> items;
    EventTargetRef target = nullptr;
};

namespace macsim {
namespace {

// GetMBarHeight answers this while the bar is visible and 0 while it is hidden.
constexpr SInt16 kMenuBarHeight = 22;

// Menus belong to the main thread; the pop-up answers and records may come from a script
// thread and are under their own lock.
struct MenuState {
    // Every menu created and not yet disposed; Live tests membership here.
    std::set<MenuRef> live;
    // A menu is in at most one of these two lists, and only once, because InsertMenu unlists it
    // before adding it.
    std::vector<MenuRef> bar;
    std::vector<MenuRef> hierarchical;
    // Set and read only through HiliteMenu and GetHilitedMenu; ResetMenus sets it back to 0.
    MenuID hilited = 0;
    std::atomic<bool> barVisible{true};  // read by the display thread

    // This lock guards only the answer queue, the handler and the records, not the menus or the
    // menu list.
    std::mutex popUpMutex;
    std::deque<std::pair<PopUpAnswer, PopUpAnswerUnusable>> answers;
    std::function<PopUpAnswer(MenuRef, Point)> handler;
    std::vector<PopUpRecord> shown;
};

// A function-local static, built on first use.
MenuState& State()
{
    static MenuState state;
    return state;
}

bool Live(MenuRef menu) { return menu && State().live.count(menu); }

// The item's record, or null for a dead menu or an index out of 1..count: with 3 items, index 2
// gives items[1], and 0 or 4 give null.
MenuItemInfo* Item(MenuRef menu, MenuItemIndex item)
{
    if (!Live(menu) || item < 1 || item > menu->items.size())
        return nullptr;
    return &menu->items[item - 1];
}

// Takes the menu out of the bar and the sub-menu list; it stays live.
void Unlist(MenuRef menu)
{
    MenuState& state = State();
    for (auto* list : {&state.bar, &state.hierarchical})
        list->erase(std::remove(list->begin(), list->end(), menu), list->end());
}

// A copy: the bar menus in order, then the sub-menus.
std::vector<MenuRef> AllListed()
{
    MenuState& state = State();
    std::vector<MenuRef> all = state.bar;
    all.insert(all.end(), state.hierarchical.begin(), state.hierarchical.end());
    return all;
}

// The first listed menu with the id. A live menu that was never inserted is not found, so
// ForEachItem skips a sub-menu id that names one.
MenuRef Listed(MenuID id)
{
    for (MenuRef menu : AllListed())
        if (menu->id == id)
            return menu;
    return nullptr;
}

// Calls f(menu, index) for every item of the menu and, depth first, of its sub-menus;
// stops when f answers true.
template <class F>
bool ForEachItem(MenuRef menu, F&& f, int depth = 0)
{
    if (!Live(menu) || depth > 16)  // a sub-menu naming an ancestor would loop forever
        return false;
    // Each item is visited before the items of its sub-menu, so matches come in depth-first order.
    for (MenuItemIndex i = 1; i <= menu->items.size(); ++i) {
        if (f(menu, i))
            return true;
        if (MenuID sub = menu->items[i - 1].subMenu)
            if (ForEachItem(Listed(sub), f, depth + 1))
                return true;
    }
    return false;
}

// Sets every item carrying the command. A listed sub-menu is reached both through its parent item
// and on its own, so its items may be set twice, with the same value.
void SetCommandEnabled(MenuRef menu, MenuCommand command, bool enabled)
{
    auto set = [&](MenuRef m, MenuItemIndex i) {
        if (m->items[i - 1].command == command)
            m->items[i - 1].enabled = enabled;
        return false;
    };
    if (menu)
        ForEachItem(menu, set);
    else
        for (MenuRef m : AllListed())
            ForEachItem(m, set, 1);
}

// Creates the event, sets the menu as its direct object, sends it to the menu's own target and
// then releases it.
void SendMenuEvent(MenuRef menu, EventKind kind)
{
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassMenu, kind, 0, 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeMenuRef, sizeof menu, &menu);
    SendEventToEventTarget(event, menu->target);
    ReleaseEvent(event);
}

// The item under the mouse as the user moves to it: sent for the item chosen.
void SendTargetItem(MenuRef menu, MenuItemIndex item)
{
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassMenu, kEventMenuTargetItem, 0, 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeMenuRef, sizeof menu, &menu);
    SetEventParameter(event, kEventParamMenuItemIndex, typeMenuItemIndex, sizeof item, &item);
    // The caller passes a valid index; item - 1 is its slot.
    MenuCommand command = menu->items[item - 1].command;
    SetEventParameter(event, kEventParamMenuCommand, typeMenuCommand, sizeof command, &command);
    SendEventToEventTarget(event, menu->target);
    ReleaseEvent(event);
}

// With the X11 display and nobody answering for the user, the pop-up is drawn as a window
// at the point, one row per item, and the next mouse release answers it: on an enabled
// item that item, anywhere else nothing. Items show as bars (the screen has no text).
constexpr SInt16 kRowHeight = 18, kPopUpWidth = 160;
// With no mouse release in this many seconds, TrackOnScreen stops and answers no choice.
constexpr double kPopUpPatienceSeconds = 60;

// Saves and restores the current port, so the caller keeps drawing where it was. A bar is 7 pixels
// per text byte, capped at 144: "Open" gives 28 pixels, and 30 bytes give 144. Separators are a
// thin line; disabled items, and every item of a disabled menu, are grey.
void DrawPopUp(MenuRef menu, WindowRef window)
{
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    RGBColor white{0xFFFF, 0xFFFF, 0xFFFF}, ink{0x2000, 0x2000, 0x2000}, grey{0xA000, 0xA000, 0xA000};
    RGBForeColor(&white);
    Rect all{0, 0, SInt16(kRowHeight * SInt16(menu->items.size())), kPopUpWidth};
    PaintRect(&all);
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const MenuItemInfo& item = menu->items[i];
        SInt16 top = SInt16(kRowHeight * SInt16(i));
        bool separator = item.text == "-";
        RGBForeColor(separator || !item.enabled || !menu->enabled ? &grey : &ink);
        SInt16 length = SInt16(std::min<size_t>(item.text.size() * 7, kPopUpWidth - 16));
        Rect bar = separator ? Rect{SInt16(top + 8), 4, SInt16(top + 9), SInt16(kPopUpWidth - 4)}
                             : Rect{SInt16(top + 5), 8, SInt16(top + 13), SInt16(8 + length)};
        PaintRect(&bar);
    }
    SetPort(saved);
}

// The window spans one 18-pixel row per item from the point: 3 items at (v 100, h 50) give {100,
// 50, 154, 210}. An empty menu, or a failure to create the window, answers no choice.
PopUpAnswer TrackOnScreen(MenuRef menu, Point where)
{
    Rect bounds{where.v, where.h, SInt16(where.v + kRowHeight * SInt16(menu->items.size())),
                SInt16(where.h + kPopUpWidth)};
    WindowRef window = nullptr;
    if (menu->items.empty() || CreateNewWindow(kOverlayWindowClass, 0, &bounds, &window) != noErr)
        return {};
    ShowWindow(window);
    DrawPopUp(menu, window);
    const EventTypeSpec mouse[] = {{kEventClassMouse, kEventMouseDown}, {kEventClassMouse, kEventMouseUp}};
    PopUpAnswer answer;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPopUpPatienceSeconds);
    for (bool released = false; !released && std::chrono::steady_clock::now() < deadline;) {
        EventRef event = nullptr;
        // Polls in 0.05-second steps and removes each event it takes; a timeout just rechecks the
        // deadline.
        if (ReceiveNextEvent(2, mouse, 0.05, true, &event) != noErr)
            continue;
        Point at{0, 0};
        GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof at, nullptr, &at);
        // Mouse downs are taken and ignored; the first release ends the loop, inside the window or
        // not.
        released = GetEventKind(event) == kEventMouseUp;
        ReleaseEvent(event);
        if (!released || at.v < bounds.top || at.v >= bounds.bottom || at.h < bounds.left || at.h >= bounds.right)
            continue;
        // The row is (v - top) / 18: a release at v 140 in the window above gives 40 / 18 = 2, the
        // third item.
        const MenuItemInfo& item = menu->items[size_t((at.v - bounds.top) / kRowHeight)];
        if (item.enabled && !item.subMenu && item.text != "-")
            answer = item.command ? PopUpAnswer{"", item.command} : PopUpAnswer{item.text, 0};
    }
    DisposeWindow(window);
    return answer;
}

// The queue's answer comes first. The lock is dropped before the handler is called, so the handler
// can queue answers or run a modal loop without waiting on popUpMutex. Without a handler, only an
// X11 display tracks on screen; otherwise the pop-up is dismissed.
PopUpAnswer NextAnswer(MenuRef menu, Point where, PopUpAnswerUnusable& unusable)
{
    MenuState& state = State();
    std::function<PopUpAnswer(MenuRef, Point)> handler;
    {
        std::lock_guard<std::mutex> lock(state.popUpMutex);
        if (!state.answers.empty()) {
            PopUpAnswer answer = state.answers.front().first;
            unusable = std::move(state.answers.front().second);
            state.answers.pop_front();
            return answer;
        }
        handler = state.handler;
    }
    if (handler)
        return handler(menu, where);
    return Display::Get().IsX11() ? TrackOnScreen(menu, where) : PopUpAnswer{};
}

}  // namespace

// These return copies; a dead menu gives empty values.
std::vector<MenuItemInfo> MenuItems(MenuRef menu) { return Live(menu) ? menu->items : std::vector<MenuItemInfo>{}; }
std::string MenuTitle(MenuRef menu) { return Live(menu) ? menu->title : std::string(); }
std::vector<MenuRef> MenuBarMenus() { return State().bar; }

// May be called from any thread; answers are used first in, first out.
void QueuePopUpAnswer(const PopUpAnswer& answer, PopUpAnswerUnusable unusable)
{
    MenuState& state = State();
    std::lock_guard<std::mutex> lock(state.popUpMutex);
    state.answers.emplace_back(answer, std::move(unusable));
}

void SetPopUpMenuHandler(std::function<PopUpAnswer(MenuRef, Point)> handler)
{
    MenuState& state = State();
    std::lock_guard<std::mutex> lock(state.popUpMutex);
    state.handler = std::move(handler);
}

std::vector<PopUpRecord> ShownPopUps()
{
    MenuState& state = State();
    std::lock_guard<std::mutex> lock(state.popUpMutex);
    return state.shown;
}

// Walks a copy of the live set, because DisposeMenu erases from it. Disposing every menu also
// unlists them, so both lists end empty.
void ResetMenus()
{
    MenuState& state = State();
    for (MenuRef menu : std::set<MenuRef>(state.live))
        DisposeMenu(menu);
    state.hilited = 0;
    state.barVisible = true;
    std::lock_guard<std::mutex> lock(state.popUpMutex);
    state.answers.clear();
    state.handler = {};
    state.shown.clear();
}

}  // namespace macsim

// The attributes are ignored. A new menu has no title and no items, and is enabled. Duplicate ids
// are allowed; Listed then finds the first listed one.
OSStatus CreateNewMenu(MenuID menuID, MenuAttributes, MenuRef* outMenu)
{
    if (!outMenu)
        return paramErr;
    MenuRef menu = new OpaqueMenuRef;
    menu->id = menuID;
    menu->target = macsim::NewEventTarget(GetApplicationEventTarget());
    macsim::State().live.insert(menu);
    *outMenu = menu;
    return noErr;
}

// CreateNewMenu fails only for a null out pointer, which cannot happen here, so menu is set.
MenuRef NewMenu(MenuID menuID, ConstStr255Param title)
{
    MenuRef menu = nullptr;
    CreateNewMenu(menuID, 0, &menu);
    menu->title = macsim::FromPascal(title);
    return menu;
}

// Unlisting before delete keeps the lists from holding a deleted pointer; the menu's event target
// goes with it.
void DisposeMenu(MenuRef menu)
{
    if (!macsim::Live(menu))
        return;
    macsim::Unlist(menu);
    macsim::State().live.erase(menu);
    macsim::DisposeEventTarget(menu->target);
    delete menu;
}

MenuID GetMenuID(MenuRef menu) { return macsim::Live(menu) ? menu->id : 0; }

void SetMenuTitle(MenuRef menu, ConstStr255Param title)
{
    if (macsim::Live(menu))
        menu->title = macsim::FromPascal(title);
}

// A length of 0 with null text is accepted and gives an empty title.
OSStatus SetMenuTitleWithUnicode(MenuRef menu, const UniChar* text, UniCharCount length)
{
    if (!macsim::Live(menu) || (length && !text))
        return paramErr;
    menu->title = macsim::Utf16ToUtf8Lossy(text, length);
    return noErr;
}

EventTargetRef GetMenuEventTarget(MenuRef menu) { return macsim::Live(menu) ? menu->target : nullptr; }

// Unlisting first makes a second insert move the menu rather than list it twice. An id not found
// in the bar leaves find_if at end(), so the menu is appended: a bar [128, 129] with InsertMenu(m,
// 129) becomes [128, m, 129].
void InsertMenu(MenuRef menu, MenuID beforeID)
{
    if (!macsim::Live(menu))
        return;
    auto& state = macsim::State();
    macsim::Unlist(menu);
    if (beforeID == -1) {
        state.hierarchical.push_back(menu);
        return;
    }
    auto before = std::find_if(state.bar.begin(), state.bar.end(), [&](MenuRef m) { return m->id == beforeID; });
    state.bar.insert(beforeID == 0 ? state.bar.end() : before, menu);
}

// Only the first listed menu with the id is unlisted; it stays live, for a later InsertMenu or
// DisposeMenu.
void DeleteMenu(MenuID menuID)
{
    if (MenuRef menu = macsim::Listed(menuID))
        macsim::Unlist(menu);
}

MenuRef GetMenuHandle(MenuID menuID) { return macsim::Listed(menuID); }
MenuRef GetMenuRef(MenuID menuID) { return macsim::Listed(menuID); }

// Leaves the sub-menu list, and every menu, alive.
void ClearMenuBar() { macsim::State().bar.clear(); }
void DrawMenuBar() {}
void InvalMenuBar() {}
void HiliteMenu(MenuID menuID) { macsim::State().hilited = menuID; }
MenuID GetHilitedMenu() { return macsim::State().hilited; }
void ShowMenuBar() { macsim::State().barVisible = true; }
void HideMenuBar() { macsim::State().barVisible = false; }
Boolean IsMenuBarVisible() { return macsim::State().barVisible; }
// 22 while the bar is shown, 0 while it is hidden.
SInt16 GetMBarHeight() { return macsim::State().barVisible ? macsim::kMenuBarHeight : 0; }

// Inserting after the last item appends. A dead menu counts 0 items, and InsertMenuItemText
// ignores it.
void AppendMenuItemText(MenuRef menu, ConstStr255Param text)
{
    InsertMenuItemText(menu, text, MenuItemIndex(CountMenuItems(menu)));
}

// The attributes are ignored. The 0xFFFF cap keeps the count within the UInt16 that CountMenuItems
// answers.
OSStatus AppendMenuItemTextWithUnicode(MenuRef menu, const UniChar* text, UniCharCount length, MenuItemAttributes,
                                       MenuCommand commandID, MenuItemIndex* outIndex)
{
    if (!macsim::Live(menu) || (length && !text) || menu->items.size() >= 0xFFFF)
        return paramErr;
    macsim::MenuItemInfo item;
    item.text = macsim::Utf16ToUtf8Lossy(text, length);
    item.command = commandID;
    menu->items.push_back(item);
    if (outIndex)
        *outIndex = MenuItemIndex(menu->items.size());
    return noErr;
}

// The new item follows item afterItem: 0 puts it first, and a value past the end appends. With 3
// items, afterItem 1 makes it item 2.
void InsertMenuItemText(MenuRef menu, ConstStr255Param text, MenuItemIndex afterItem)
{
    if (!macsim::Live(menu) || menu->items.size() >= 0xFFFF)
        return;
    macsim::MenuItemInfo item;
    item.text = macsim::FromPascal(text);
    size_t at = std::min<size_t>(afterItem, menu->items.size());
    menu->items.insert(menu->items.begin() + long(at), item);
}

// Later items move down one index.
void DeleteMenuItem(MenuRef menu, MenuItemIndex item)
{
    if (macsim::Item(menu, item))
        menu->items.erase(menu->items.begin() + (item - 1));
}

UInt16 CountMenuItems(MenuRef menu) { return macsim::Live(menu) ? UInt16(menu->items.size()) : 0; }

void SetMenuItemText(MenuRef menu, MenuItemIndex item, ConstStr255Param text)
{
    if (auto* info = macsim::Item(menu, item))
        info->text = macsim::FromPascal(text);
}

// A missing item gives an empty Pascal string.
void GetMenuItemText(MenuRef menu, MenuItemIndex item, Str255 text)
{
    auto* info = macsim::Item(menu, item);
    macsim::ToPascal(info ? info->text : std::string(), text);
}

OSStatus SetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand commandID)
{
    auto* info = macsim::Item(menu, item);
    if (!info)
        return menuItemNotFoundErr;
    info->command = commandID;
    return noErr;
}

// A null out pointer also answers menuItemNotFoundErr.
OSStatus GetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand* outCommandID)
{
    auto* info = macsim::Item(menu, item);
    if (!info || !outCommandID)
        return menuItemNotFoundErr;
    *outCommandID = info->command;
    return noErr;
}

// Counts matches in depth-first order, so index 1 is the first match and index 0 matches nothing:
// with the command on items 2 and 5, index 2 finds item 5. With a null menu the count runs on
// across the listed menus.
OSStatus GetIndMenuItemWithCommandID(MenuRef menu, MenuCommand commandID, UInt32 index, MenuRef* outMenu,
                                     MenuItemIndex* outIndex)
{
    UInt32 seen = 0;
    MenuRef foundMenu = nullptr;
    MenuItemIndex foundIndex = 0;
    auto find = [&](MenuRef m, MenuItemIndex i) {
        if (m->items[i - 1].command != commandID || ++seen != index)
            return false;
        foundMenu = m;
        foundIndex = i;
        return true;
    };
    if (menu) {
        macsim::ForEachItem(menu, find);
    } else {
        for (MenuRef m : macsim::AllListed())
            if (macsim::ForEachItem(m, find, 1))
                break;
    }
    if (!foundMenu)
        return menuItemNotFoundErr;
    if (outMenu)
        *outMenu = foundMenu;
    if (outIndex)
        *outIndex = foundIndex;
    return noErr;
}

// Item 0 enables or disables the whole menu, not an item.
void EnableMenuItem(MenuRef menu, MenuItemIndex item)
{
    if (item == 0 && macsim::Live(menu))
        menu->enabled = true;
    else if (auto* info = macsim::Item(menu, item))
        info->enabled = true;
}

void DisableMenuItem(MenuRef menu, MenuItemIndex item)
{
    if (item == 0 && macsim::Live(menu))
        menu->enabled = false;
    else if (auto* info = macsim::Item(menu, item))
        info->enabled = false;
}

// A disabled menu makes each of its items report disabled, while the item flags are kept.
Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item)
{
    if (!macsim::Live(menu) || !menu->enabled)
        return false;
    if (item == 0)
        return true;
    auto* info = macsim::Item(menu, item);
    return info && info->enabled;
}

void EnableMenuCommand(MenuRef menu, MenuCommand commandID) { macsim::SetCommandEnabled(menu, commandID, true); }
void DisableMenuCommand(MenuRef menu, MenuCommand commandID) { macsim::SetCommandEnabled(menu, commandID, false); }

// Only the first item carrying the command is checked.
Boolean IsMenuCommandEnabled(MenuRef menu, MenuCommand commandID)
{
    MenuRef found = nullptr;
    MenuItemIndex index = 0;
    if (GetIndMenuItemWithCommandID(menu, commandID, 1, &found, &index) != noErr)
        return false;
    return IsMenuItemEnabled(found, index);
}

void CheckMenuItem(MenuRef menu, MenuItemIndex item, Boolean checked)
{
    if (auto* info = macsim::Item(menu, item))
        info->checked = checked;
}

Boolean IsMenuItemChecked(MenuRef menu, MenuItemIndex item)
{
    auto* info = macsim::Item(menu, item);
    return info && info->checked;
}

void SetItemCmd(MenuRef menu, MenuItemIndex item, CharParameter key)
{
    if (auto* info = macsim::Item(menu, item))
        info->key = key;
}

// An item with a sub-menu answers hMenuCmd instead of its stored key; a missing item answers 0.
void GetItemCmd(MenuRef menu, MenuItemIndex item, CharParameter* key)
{
    auto* info = macsim::Item(menu, item);
    if (key)
        *key = info ? (info->subMenu ? CharParameter(hMenuCmd) : info->key) : 0;
}

OSErr SetMenuItemModifiers(MenuRef menu, MenuItemIndex item, UInt8 modifiers)
{
    auto* info = macsim::Item(menu, item);
    if (!info)
        return OSErr(menuItemNotFoundErr);
    info->modifiers = modifiers;
    return noErr;
}

OSErr SetMenuItemKeyGlyph(MenuRef menu, MenuItemIndex item, SInt16 glyph)
{
    auto* info = macsim::Item(menu, item);
    if (!info)
        return OSErr(menuItemNotFoundErr);
    info->glyph = glyph;
    return noErr;
}

OSErr SetMenuItemHierarchicalID(MenuRef menu, MenuItemIndex item, MenuID hierID)
{
    auto* info = macsim::Item(menu, item);
    if (!info)
        return OSErr(menuItemNotFoundErr);
    info->subMenu = hierID;
    return noErr;
}

OSErr GetMenuItemHierarchicalID(MenuRef menu, MenuItemIndex item, MenuID* outHierID)
{
    auto* info = macsim::Item(menu, item);
    if (!info || !outHierID)
        return OSErr(menuItemNotFoundErr);
    *outHierID = info->subMenu;
    return noErr;
}

// The popUpItem argument is ignored. The pop-up is recorded after "opening", so the record shows
// the items as the handlers left them.
SInt32 PopUpMenuSelect(MenuRef menu, SInt16 top, SInt16 left, SInt16)
{
    if (!macsim::Live(menu))
        return 0;
    Point where{top, left};
    macsim::SendMenuEvent(menu, kEventMenuOpening);
    if (!macsim::Live(menu))  // a handler may dispose of the menu
        return 0;
    auto& state = macsim::State();
    {
        std::lock_guard<std::mutex> lock(state.popUpMutex);
        // The record is kept under the lock, since ShownPopUps may read it from another thread.
        state.shown.push_back({menu->id, where, menu->items});
    }
    macsim::PopUpAnswerUnusable unusable;
    macsim::PopUpAnswer answer = macsim::NextAnswer(menu, where, unusable);
    MenuRef chosenMenu = nullptr;
    MenuItemIndex chosenItem = 0;
    // A command, when given, wins over the text. Items with a sub-menu are skipped, and the first
    // depth-first match is chosen.
    if (answer.command || !answer.text.empty()) {
        macsim::ForEachItem(menu, [&](MenuRef m, MenuItemIndex i) {
            const auto& item = m->items[i - 1];
            bool match = answer.command ? item.command == answer.command : item.text == answer.text;
            if (!match || item.subMenu)
                return false;
            chosenMenu = m;
            chosenItem = i;
            return true;
        });
    }
    // A disabled item (or one in a disabled menu) cannot be chosen.
    const bool found = chosenMenu != nullptr;
    if (chosenMenu && !IsMenuItemEnabled(chosenMenu, chosenItem))
        chosenMenu = nullptr;
    // A dismissal, with no command and no text, is not reported as unusable.
    if (!chosenMenu && unusable && (answer.command || !answer.text.empty())) {
        const std::string item = answer.command ? "#" + std::to_string(answer.command) : "\"" + answer.text + "\"";
        unusable(found ? "the pop-up menu's item " + item + " is disabled"
                              : "the pop-up menu has no item " + item);
    }
    // The target-item event is sent before "closed".
    if (chosenMenu)
        macsim::SendTargetItem(chosenMenu, chosenItem);
    if (macsim::Live(menu))
        macsim::SendMenuEvent(menu, kEventMenuClosed);
    // The events sent above may have disposed of the chosen menu.
    if (!chosenMenu || !macsim::Live(chosenMenu))
        return 0;
    HICommand command{kHICommandFromMenu, chosenMenu->items[chosenItem - 1].command, {chosenMenu, chosenItem}};
    // Taken before the command event, whose handlers may dispose of the menu: menu id 130 and item
    // 2 give (130 << 16) | 2 = 8519682.
    SInt32 result = (SInt32(chosenMenu->id) << 16) | chosenItem;
    // An item with command 0 answers its number without a command event.
    if (command.commandID) {
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, 0, &event);
        SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
        SendEventToEventTarget(event, chosenMenu->target);
        ReleaseEvent(event);
    }
    return result;
}

struct OpaqueIBNibRef {
    std::string name;
};

// Only the name "Menu" is accepted. The out reference is cleared first, so a failure leaves it
// null.
OSStatus CreateNibReference(CFStringRef nibName, IBNibRef* outNibRef)
{
    if (!outNibRef)
        return paramErr;
    *outNibRef = nullptr;
    std::string name = macsim::TextOfCFString(nibName);
    if (name != "Menu")
        return kIBCarbonRuntimeCantFindNibFile;
    *outNibRef = new OpaqueIBNibRef{name};
    return noErr;
}

// Menus that were in the bar stay live but unlisted. Only a listed menu with id kApplicationMenuID
// is disposed before the new one is built, and appending it leaves the bar holding just that menu.
OSStatus SetMenuBarFromNib(IBNibRef nib, CFStringRef name)
{
    if (!nib || macsim::TextOfCFString(name) != "MainMenu")
        return kIBCarbonRuntimeCantFindObject;
    ClearMenuBar();
    if (MenuRef old = macsim::Listed(kApplicationMenuID))
        DisposeMenu(old);
    MenuRef application = nullptr;
    CreateNewMenu(kApplicationMenuID, 0, &application);
    const struct {
        const char16_t* text;
        MenuCommand command;
    } items[] = {{u"About", MacFourCC("abou")}, {u"Preferences", MacFourCC("pref")}, {u"-", 0}, {u"Quit", MacFourCC("quit")}};
    for (const auto& item : items)
        AppendMenuItemTextWithUnicode(application, reinterpret_cast<const UniChar*>(item.text),
                                      std::char_traits<char16_t>::length(item.text), 0, item.command, nullptr);
    InsertMenu(application, 0);
    return noErr;
}

// Deleting a null reference does nothing.
void DisposeNibReference(IBNibRef nib) { delete nib; }
