// The menus shown through Carbon: the menu bar, pop-ups, and the handlers that ask the
// windows for each command's state as a menu opens.
#include "WYNMenu.h"

#include "WYNApplication.h"
#include "WYNFrameWnd.h"
#include "WYNMRUFiles.h"
#include "WYNMenuCmdUI.h"

#include <string>

namespace {

// Builds a UTF-16 string exactly GetLength units long, because the Carbon calls below take a
// pointer and a unit count.
std::u16string Units(const WYNString& text) { return std::u16string(text, size_t(text.GetLength())); }

}  // namespace

WYNString WYNMenu::MacLabel(const WYNString& label)
{
    int length = label.GetLength();
    // Checks for " (" at `at` and ")" at at + 3, leaving the letter at at + 2 unchecked. For "Open
    // (O)", length 8, marked(4) holds and the result is "Open". For "Save (S)...", length 11,
    // marked(4) holds, Mid(8) is "..." and the result is "Save...".
    auto marked = [&](int at) { return label[at] == u' ' && label[at + 1] == u'(' && label[at + 3] == u')'; };
    if (length > 4 && marked(length - 4))
        return label.Mid(0, length - 4);
    if (length > 7 && marked(length - 7) && label.Mid(length - 3).Compare(u"...") == 0)
        return label.Mid(0, length - 7) + WYNString(u"...");
    return label;
}

MenuRef WYNMenu::NewCarbonMenu(MenuID& nextID, const WYNString& title)
{
    MenuRef mac = nullptr;
    // Each new Carbon menu takes the next id and moves the counter on. TrackPopupMenuNoNotify uses
    // that counter to delete the whole range afterwards. The status is ignored, so mac stays null
    // on failure.
    CreateNewMenu(nextID++, 0, &mac);
    std::u16string units = Units(title);
    SetMenuTitleWithUnicode(mac, reinterpret_cast<const UniChar*>(units.data()), units.size());
    return mac;
}

void WYNMenu::InstallMenuHandler(MenuRef mac)
{
    static const EventTypeSpec kinds[] = {{kEventClassMenu, kEventMenuMatchKey},
                                          {kEventClassMenu, kEventMenuOpening},
                                          {kEventClassMenu, kEventMenuTargetItem},
                                          {kEventClassMenu, kEventMenuClosed}};
    // `this` is the user data, so OnMenuEvent reaches the WYNMenu whose items this Carbon menu
    // shows.
    InstallEventHandler(GetMenuEventTarget(mac), NewEventHandlerUPP(OnMenuEvent), 4, kinds, this, nullptr);
}

void WYNMenu::InstallContextualHandler(MenuRef mac, WYNMenu* root)
{
    static const EventTypeSpec kind = {kEventClassCommand, kEventCommandProcess};
    // The root is the user data, so a command chosen in any sub-menu lands in the root's
    // m_nPopupResult.
    InstallEventHandler(GetMenuEventTarget(mac), NewEventHandlerUPP(SetContextualResult), 1, &kind, root, nullptr);
}

void WYNMenu::AppendCarbonItem(MenuRef mac, const TMenuItem& item, const WYNString& text, bool menuBar)
{
    if (!mac)
        return;
    // A separator becomes a "-" item with command 0, and none of the state calls below apply to
    // it.
    std::u16string units = item.IsSeparator() ? std::u16string(u"-") : Units(text);
    MenuItemIndex index = 0;
    if (AppendMenuItemTextWithUnicode(mac, reinterpret_cast<const UniChar*>(units.data()), units.size(), 0,
                                      MenuCommand(item.IsSeparator() ? 0 : item.m_nCommand), &index) != noErr)
        return;
    if (item.IsSeparator())
        return;
    if (!item.IsEnabled())
        DisableMenuItem(mac, index);
    if (item.IsChecked())
        ::CheckMenuItem(mac, index, true);
    // Only the menu bar shows shortcut keys; pop-up items get none. A key glyph also sets the key
    // character.
    if (!menuBar)
        return;
    if (item.m_nMacKeyGlyph) {
        SetItemCmd(mac, index, CharParameter(item.m_cMacKey));
        SetMenuItemKeyGlyph(mac, index, item.m_nMacKeyGlyph);
    } else if (item.m_cMacKey) {
        SetItemCmd(mac, index, CharParameter(item.m_cMacKey));
    }
    SetMenuItemModifiers(mac, index, item.m_nMacModifiers);
}

void WYNMenu::TranslateMacMenu(WYNWnd* window, MenuRef mac, MenuID& nextID, bool menuBar, WYNMenu* root)
{
    // Recursive calls pass the root on, so every Carbon menu of one translation ends up in the
    // root's record.
    if (!root)
        root = this;
    m_pOwnerWnd = window;
    if (mac)
        m_hCurrentMacMenu = mac;
    // Every Carbon menu of one translation is recorded by its root, which tears them all down.
    std::vector<MenuRef>& record = root->m_aMacMenus;
    for (int i = 0; i < CountItems(); ++i) {
        TMenuItem* item = ItemAt(i);
        WYNMRUFiles* list = item->IsPopup() || item->IsSeparator() ? nullptr : RecentFilesOf(item->m_nCommand);
        if (list) {
            int slot = item->m_nCommand - list->GetFirstCommandID();
            WYNString label = list->GetMRUItemLabel(slot);
            // Slot 0 keeps its resource text while the recent-files list has no entry for it.
            // Other slots always take their label, even an empty one, and are then skipped below.
            // With a first command of 1000, item 1002 is slot 2.
            if (slot != 0 || !label.IsEmpty())
                item->SetMenuItemText(label);
        }
        WYNString text = MacLabel(item->m_sLabel);
        // A pop-up translation starts with a null mac. Its top Carbon menu is created on the first
        // item and titled with that item's text.
        if (!menuBar && !m_hCurrentMacMenu) {
            m_hCurrentMacMenu = NewCarbonMenu(nextID, text);
            record.push_back(m_hCurrentMacMenu);
            InstallContextualHandler(m_hCurrentMacMenu, root);
            InstallMenuHandler(m_hCurrentMacMenu);
        }
        if (item->IsPopup()) {
            if (!item->m_pSubMenu)
                continue;
            // Only the top-level items of the menu bar become title menus. Deeper levels, and
            // every level of a pop-up, become hierarchical sub-menus.
            if (m_pParent || !menuBar) {
                MenuRef sub = NewCarbonMenu(nextID, text);
                record.push_back(sub);
                if (!menuBar)
                    InstallContextualHandler(sub, root);
                item->m_pSubMenu->TranslateMacMenu(window, sub, nextID, menuBar, root);
                item = ItemAt(i);
                // Inserting with -1 puts the sub-menu into the hierarchical list, so the parent
                // item can name it by id.
                InsertMenu(sub, -1);
                InstallMenuHandler(sub);
                std::u16string units = Units(text);
                MenuItemIndex index = 0;
                // The parent item has command 0 and opens the sub-menu through its hierarchical
                // id.
                if (AppendMenuItemTextWithUnicode(m_hCurrentMacMenu, reinterpret_cast<const UniChar*>(units.data()),
                                                  units.size(), 0, 0, &index) == noErr)
                    SetMenuItemHierarchicalID(m_hCurrentMacMenu, index, ::GetMenuID(sub));
            } else {
                // The menu bar keeps the title menus it holds; they are not disposed here.
                m_hCurrentMacMenu = NewCarbonMenu(nextID, text);
                record.push_back(m_hCurrentMacMenu);
                item->m_pSubMenu->TranslateMacMenu(window, m_hCurrentMacMenu, nextID, menuBar, root);
                // Inserting before id 0 appends the title menu at the end of the menu bar.
                InsertMenu(m_hCurrentMacMenu, 0);
                InstallMenuHandler(m_hCurrentMacMenu);
            }
            continue;
        }
        // An empty recent-files slot is left out of the Carbon menu.
        if (list && item->m_sLabel.IsEmpty())
            continue;
        AppendCarbonItem(m_hCurrentMacMenu, *item, text, menuBar);
    }
}

bool WYNMenu::SetMenu(WYNWnd* window, bool addAccelerators)
{
    m_pOwnerWnd = window;
    if (addAccelerators)
        AddAccelerators();
    // The nib's "MainMenu" bar is set first; if the nib is missing, the bar stays cleared. The
    // translated menus are appended after it.
    ClearMenuBar();
    IBNibRef nib = nullptr;
    CFStringRef nibName = CFStringCreateWithCString(nullptr, "Menu", kCFStringEncodingUTF8);
    CFStringRef barName = CFStringCreateWithCString(nullptr, "MainMenu", kCFStringEncodingUTF8);
    if (CreateNibReference(nibName, &nib) == noErr) {
        SetMenuBarFromNib(nib, barName);
        DisposeNibReference(nib);
    }
    CFRelease(nibName);
    CFRelease(barName);
    // The record is emptied so it holds only this bar's menus. ForgetCarbonMenus then clears each
    // level's current Carbon menu, so the translation creates new ones.
    m_aMacMenus.clear();
    ForgetCarbonMenus();
    MenuID nextID = 1;
    TranslateMacMenu(window, nullptr, nextID, true, this);
    DrawMenuBar();
    return true;
}

void WYNMenu::ForgetCarbonMenus()
{
    // Recurses into every sub-menu, so no level keeps a Carbon menu from an earlier translation.
    m_hCurrentMacMenu = nullptr;
    for (TMenuItem& item : m_aItems)
        if (item.IsPopup() && item.m_pSubMenu)
            item.m_pSubMenu->ForgetCarbonMenus();
}

void WYNMenu::DisposeCarbonMenus()
{
    for (MenuRef mac : m_aMacMenus)
        DisposeMenu(mac);
    m_aMacMenus.clear();
}

void WYNMenu::UpdateMenuCommands(WYNWnd* window, WYNMenu* root)
{
    if (!window)
        return;
    for (int i = 0; i < CountItems(); ++i) {
        TMenuItem* item = ItemAt(i);
        if (item->IsPopup()) {
            if (item->m_pSubMenu)
                item->m_pSubMenu->UpdateMenuCommands(window, root);
        } else if (!item->IsSeparator()) {
            // The root's owner window is the source. The root is the asking menu, and `this` is
            // the menu holding the item, so answers reach the right sub-menu.
            WYNMenuCmdUI state(item->m_nCommand, root ? root->m_pOwnerWnd : nullptr, item->IsEnabled(),
                               item->IsChecked(), i, root, this);
            window->ProcessWYNMessage(eMsgUpdateCmdUI, item->m_nCommand, &state, true);
        }
    }
}

int WYNMenu::TrackPopupMenuNoNotify(WYNWnd* window, Point where)
{
    m_pOwnerWnd = window;
    // States are asked before translating so the Carbon items start with the answers. An empty
    // menu returns 0 without being shown.
    UpdateMenuCommands(window, this);
    if (m_aItems.empty())
        return 0;
    // 0 means nothing was chosen. It also marks the menu as shown, which is the state the hint
    // rule in OnMenuEvent tests against -1.
    m_nPopupResult = 0;
    MenuID nextID = kFirstPopupMenuID;
    TranslateMacMenu(window, nullptr, nextID, false, this);
    if (!m_aMacMenus.empty()) {
        int saved = pWYNApplication ? pWYNApplication->m_bInEventProcessing : 0;
        if (pWYNApplication)
            pWYNApplication->m_bInEventProcessing = 1;
        // PopUpMenuSelect takes the top, then the left coordinate, and places item 1 at that
        // point.
        PopUpMenuSelect(m_aMacMenus[0], SInt16(where.v), SInt16(where.h), 1);
        if (pWYNApplication)
            pWYNApplication->m_bInEventProcessing = saved;
    }
    int chosen = m_nPopupResult;
    // Ids kFirstPopupMenuID up to nextID - 1 are removed from the menu list, the menus are
    // disposed, and the levels forgotten, so the next show rebuilds everything.
    for (MenuID id = kFirstPopupMenuID; id < nextID; ++id)
        DeleteMenu(id);
    DisposeCarbonMenus();
    ForgetCarbonMenus();
    return chosen;
}

int WYNMenu::TrackPopupMenu(WYNWnd* window, Point where)
{
    int command = TrackPopupMenuNoNotify(window, where);
    // Stops at the first window that handles the command, or at the first window that is not a
    // child; a result of 0 sends nothing.
    if (command)
        for (WYNWnd* target = window; target; target = target->IsChildWindow() ? target->GetParent() : nullptr)
            if (target->ProcessWYNMessage(eMsgMenuCommand, command, nullptr, true))
                break;
    return command;
}

// ---- Carbon event handlers ----

OSStatus WYNMenu::SetContextualResult(EventHandlerCallRef, EventRef event, void* userData)
{
    HICommand command{};
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                          &command) == noErr)
        static_cast<WYNMenu*>(userData)->m_nPopupResult = int(command.commandID);
    // Returning noErr ends the command's handling here.
    return noErr;
}

OSStatus WYNMenu::OnMenuOpening(MenuRef mac)
{
    WYNWnd* window = m_pOwnerWnd;
    // Carbon item indices start at 1 and may point into a sub-menu of this tree.
    for (MenuItemIndex i = 1; i <= CountMenuItems(mac); ++i) {
        MenuCommand command = 0;
        MenuID hierarchical = 0;
        GetMenuItemCommandID(mac, i, &command);
        GetMenuItemHierarchicalID(mac, i, &hierarchical);
        WYNMenu* owner = nullptr;
        int index = FindItemIndex(int(command), &owner);
        // Commands the tree does not hold are left as Carbon has them.
        if (index < 0)
            continue;
        const TMenuItem* item = owner->ItemAt(index);
        WYNMenuCmdUI state(int(command), nullptr, item->IsEnabled(), item->IsChecked(), index, this, owner);
        // When no map answers and the window is the frame, the item is disabled unless some
        // handler for its command exists; otherwise the earlier state stays.
        if (window && !window->ProcessWYNMessage(eMsgUpdateCmdUI, int(command), &state, true) && pWYNApplication &&
            window == pWYNApplication->m_pFrameWnd && !state.FindCommandHandler(window))
            state.Enable(false);
        // Items that open a sub-menu stay enabled whatever their answer.
        if (state.m_bEnabled || hierarchical)
            ::EnableMenuItem(mac, i);
        else
            DisableMenuItem(mac, i);
        ::CheckMenuItem(mac, i, state.m_bChecked == 1);
    }
    return noErr;
}

OSStatus WYNMenu::OnMenuEvent(EventHandlerCallRef call, EventRef event, void* userData)
{
    WYNMenu* menu = static_cast<WYNMenu*>(userData);
    switch (GetEventKind(event)) {
    case kEventMenuMatchKey:
        // Key presses never match a menu item; keys reach commands only through the accelerator
        // table.
        return menuItemNotFoundErr;
    case kEventMenuOpening: {
        MenuRef mac = nullptr;
        GetEventParameter(event, kEventParamDirectObject, typeMenuRef, nullptr, sizeof mac, nullptr, &mac);
        // The direct object is the menu that is opening, which may be a sub-menu handled by this
        // same object.
        return menu->OnMenuOpening(mac);
    }
    case kEventMenuTargetItem: {
        MenuCommand command = 0;
        GetEventParameter(event, kEventParamMenuCommand, typeMenuCommand, nullptr, sizeof command, nullptr, &command);
        const TMenuItem* item = menu->GetMenuItem(int(command));
        // While a modal dialog runs, only a pop-up (one shown at least once) shows hints.
        bool modal = pWYNApplication && pWYNApplication->m_pModalDialog;
        if (item && menu->m_pOwnerWnd && (!modal || menu->m_nPopupResult != -1))
            menu->m_pOwnerWnd->OnWYNMenuSelect(UINT(command), item->m_nFlags);
        return CallNextEventHandler(call, event);
    }
    case kEventMenuClosed:
        if (menu->m_pOwnerWnd) {
            // Command 0 clears the hint once the menu closes.
            menu->m_pOwnerWnd->OnWYNMenuSelect(0, 0);
            menu->m_pOwnerWnd->UpdateWindow();
        }
        return CallNextEventHandler(call, event);
    default:
        return noErr;
    }
}

// ---- Around modal dialogs ----

namespace {

void SetAllMenusEnabled(bool enable)
{
    WYNFrameWnd* frame = pWYNApplication ? pWYNApplication->m_pFrameWnd : nullptr;
    WYNMenu* bar = frame ? frame->GetMenu() : nullptr;
    if (!bar)
        return;
    for (MenuRef mac : bar->CarbonMenus())
        enable ? ::EnableMenuItem(mac, 0) : ::DisableMenuItem(mac, 0);
    for (MenuCommand command : {MacFourCC("quit"), MacFourCC("pref"), MacFourCC("abou")}) {
        // A null menu searches every menu for the application menu's standard commands.
        enable ? EnableMenuCommand(nullptr, command) : DisableMenuCommand(nullptr, command);
    }
    DrawMenuBar();
}

}  // namespace

void DisableAllMenus() { SetAllMenusEnabled(false); }
void EnableAllMenus() { SetAllMenusEnabled(true); }
