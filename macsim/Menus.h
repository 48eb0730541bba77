// Menus: pop-up and menu-bar menus with items that carry command ids, enabled and checked
// states, key equivalents (shown only; keys never run menu items here) and sub-menus.
// PopUpMenuSelect is answered headless by the test API or the script (TestApi.h).
#pragma once

#include "Alerts.h"
#include "CFObjects.h"
#include "CarbonEvents.h"

#include <functional>
#include <string>
#include <vector>

typedef SInt16 MenuID;
typedef UInt32 MenuAttributes;
typedef UInt32 MenuItemAttributes;
typedef SInt16 CharParameter;

enum : SInt16 { hMenuCmd = 0x1B };  // SetItemCmd: the item has a sub-menu (GetMenuItemHierarchicalID)

// Menus are made empty; titles and item texts are UTF-8 (Pascal strings are taken as bytes).
OSStatus CreateNewMenu(MenuID menuID, MenuAttributes attributes, MenuRef* outMenu);
MenuRef NewMenu(MenuID menuID, ConstStr255Param title);
void DisposeMenu(MenuRef menu);
MenuID GetMenuID(MenuRef menu);
void SetMenuTitle(MenuRef menu, ConstStr255Param title);
OSStatus SetMenuTitleWithUnicode(MenuRef menu, const UniChar* text, UniCharCount length);
EventTargetRef GetMenuEventTarget(MenuRef menu);

// The menu list: beforeID 0 appends to the menu bar, -1 adds a sub-menu (not in the bar),
// another id inserts before that menu of the bar.
void InsertMenu(MenuRef menu, MenuID beforeID);
void DeleteMenu(MenuID menuID);
MenuRef GetMenuHandle(MenuID menuID);
MenuRef GetMenuRef(MenuID menuID);
void ClearMenuBar();
void DrawMenuBar();
void InvalMenuBar();
// The highlighted title of the bar; 0 none.
void HiliteMenu(MenuID menuID);
MenuID GetHilitedMenu();
void ShowMenuBar();
void HideMenuBar();
Boolean IsMenuBarVisible();
// The height of the menu bar across the top of the main screen (0 while it is hidden).
SInt16 GetMBarHeight();

// Items are numbered from 1; item 0 stands for the whole menu in the enable calls.
void AppendMenuItemText(MenuRef menu, ConstStr255Param text);
OSStatus AppendMenuItemTextWithUnicode(MenuRef menu, const UniChar* text, UniCharCount length,
                                       MenuItemAttributes attributes, MenuCommand commandID,
                                       MenuItemIndex* outIndex);
void InsertMenuItemText(MenuRef menu, ConstStr255Param text, MenuItemIndex afterItem);
void DeleteMenuItem(MenuRef menu, MenuItemIndex item);
UInt16 CountMenuItems(MenuRef menu);
void SetMenuItemText(MenuRef menu, MenuItemIndex item, ConstStr255Param text);
void GetMenuItemText(MenuRef menu, MenuItemIndex item, Str255 text);
OSStatus SetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand commandID);
OSStatus GetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand* outCommandID);
// The index-th item (from 1) carrying the command in the menu or its sub-menus (null menu:
// every menu of the menu list).
OSStatus GetIndMenuItemWithCommandID(MenuRef menu, MenuCommand commandID, UInt32 index, MenuRef* outMenu,
                                     MenuItemIndex* outIndex);
void EnableMenuItem(MenuRef menu, MenuItemIndex item);
void DisableMenuItem(MenuRef menu, MenuItemIndex item);
Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item);
// Enables or disables every item with the command (null menu: in every menu of the list).
void EnableMenuCommand(MenuRef menu, MenuCommand commandID);
void DisableMenuCommand(MenuRef menu, MenuCommand commandID);
Boolean IsMenuCommandEnabled(MenuRef menu, MenuCommand commandID);
void CheckMenuItem(MenuRef menu, MenuItemIndex item, Boolean checked);
Boolean IsMenuItemChecked(MenuRef menu, MenuItemIndex item);
// Key equivalents: the key character (or virtual key code with a glyph), its glyph and the
// modifier bits; kept for display.
void SetItemCmd(MenuRef menu, MenuItemIndex item, CharParameter key);
void GetItemCmd(MenuRef menu, MenuItemIndex item, CharParameter* key);
OSErr SetMenuItemModifiers(MenuRef menu, MenuItemIndex item, UInt8 modifiers);
OSErr SetMenuItemKeyGlyph(MenuRef menu, MenuItemIndex item, SInt16 glyph);
OSErr SetMenuItemHierarchicalID(MenuRef menu, MenuItemIndex item, MenuID hierID);
OSErr GetMenuItemHierarchicalID(MenuRef menu, MenuItemIndex item, MenuID* outHierID);

// Shows the menu as a pop-up with its top left at (left, top), global coordinates: sends
// the menu "opening" so its handlers can update the items, asks the test API or script
// for the choice, sends "closed" and, for a chosen enabled item, a command-process event
// to the menu's target. Answers (menu id << 16) | item, 0 when nothing was chosen.
SInt32 PopUpMenuSelect(MenuRef menu, SInt16 top, SInt16 left, SInt16 popUpItem);

// Interface files: only the menu bar "MainMenu" of the file "Menu" is known. It holds the
// application menu (id kApplicationMenuID) with the standard commands 'abou', 'pref' and
// 'quit'; setting it replaces the whole menu bar.
typedef struct OpaqueIBNibRef* IBNibRef;
enum : MenuID { kApplicationMenuID = 0 };
enum : OSStatus { kIBCarbonRuntimeCantFindNibFile = -10960, kIBCarbonRuntimeCantFindObject = -10961 };
OSStatus CreateNibReference(CFStringRef nibName, IBNibRef* outNibRef);
OSStatus SetMenuBarFromNib(IBNibRef nib, CFStringRef name);
void DisposeNibReference(IBNibRef nib);

namespace macsim {

// What a shown menu looked like, for tests and for answering pop-ups.
struct MenuItemInfo {
    std::string text;
    MenuCommand command = 0;
    bool enabled = true;
    bool checked = false;
    MenuID subMenu = 0;
    CharParameter key = 0;
    UInt8 modifiers = 0;
    SInt16 glyph = 0;
};
std::vector<MenuItemInfo> MenuItems(MenuRef menu);
std::string MenuTitle(MenuRef menu);
// The menus of the menu bar, in order.
std::vector<MenuRef> MenuBarMenus();

// Forgets the menu list, the bar state and every menu not yet disposed (between tests).
void ResetMenus();

}  // namespace macsim

namespace macsim {

// How the next pop-up is answered: the item whose command is given, else the item whose
// text is given (looked for in sub-menus too); neither: dismissed without a choice.
struct PopUpAnswer {
    std::string text;
    MenuCommand command = 0;
};
// Called on the main thread, with the reason, when the pop-up a queued answer answers has
// no enabled item of its text or command.
using PopUpAnswerUnusable = std::function<void(const std::string& why)>;
// Answers come first from this queue (first in, first out), then from the handler; with
// neither, a pop-up is dismissed. The handler may run a modal loop of its own.
void QueuePopUpAnswer(const PopUpAnswer& answer, PopUpAnswerUnusable unusable = nullptr);
void SetPopUpMenuHandler(std::function<PopUpAnswer(MenuRef menu, Point where)> handler);

// Every pop-up shown since the last reset: the menu's title and items when it opened.
struct PopUpRecord {
    MenuID menuID = 0;
    Point where{0, 0};
    std::vector<MenuItemInfo> items;
};
std::vector<PopUpRecord> ShownPopUps();

}  // namespace macsim
