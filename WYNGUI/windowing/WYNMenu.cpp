#include "WYNMenu.h"

#include "MenuResourceFile.h"
#include "ResourceFileMapping.h"
#include "WYNApplication.h"
#include "WYNFrameWnd.h"
#include "WYNMRUFiles.h"
#include "WYNMenuCmdUI.h"

#include <algorithm>
#include <string>

namespace {

// The menu installed as the menu bar, whose Carbon menus the modal loop disables.
WYNMenu* gMenuBar = nullptr;

std::u16string Units(const WYNString& text) { return std::u16string(text, size_t(text.GetLength())); }

}  // namespace

WYNMenu::WYNMenu(WYNMenu* parent, bool recentFiles) : m_pParent(parent), m_bRecentFiles(recentFiles)
{
    if (pWYNApplication)
        pWYNApplication->m_aMenus.push_back(this);
}

WYNMenu::WYNMenu(int menuID, WYNMenu* parent, bool recentFiles) : WYNMenu(parent, recentFiles)
{
    ResourceFileMapping file;
    if (pWYNApplication && file.Open(pWYNApplication->GetMenuFile()))
        ReadMenuFromResource(file.Data(), file.Size(), menuID);
}

WYNMenu::~WYNMenu()
{
    while (!m_aItems.empty())
        RemoveItemAt(0);
    if (pWYNApplication) {
        auto& menus = pWYNApplication->m_aMenus;
        menus.erase(std::remove(menus.begin(), menus.end(), this), menus.end());
    }
    if (gMenuBar == this)
        gMenuBar = nullptr;
    DisposeCarbonMenus();
}

bool WYNMenu::ReadMenuFromResource(const uint8_t* data, size_t size, int menuID)
{
    MenuRecord record;
    std::string error;
    if (menuID < 0 || ReadMenuResource(data, size, uint32_t(menuID), record, error) != ResourceFind::Found)
        return false;
    m_nMenuID = menuID;
    ReadItems(record.items);
    return true;
}

void WYNMenu::ReadItems(const std::vector<MenuItemRecord>& items)
{
    for (const MenuItemRecord& record : items) {
        // A text never holds more than the units of its buffer and a terminator.
        std::u16string text = record.text.substr(0, kTextUnits - 1);
        if (record.kind == MenuItemKind::kItem)
            AddItem(record.command, text.c_str(), record.flags);
        else if (record.kind == MenuItemKind::kSeparator)
            AddSeparator();
        else if (record.kind == MenuItemKind::kPopup)
            AddPopup(text.c_str())->ReadItems(record.items);
    }
}

WYNMenu& WYNMenu::operator=(const WYNMenu& other)
{
    if (&other == this)
        return *this;
    RemoveAllItems();
    for (const TMenuItem& item : other.m_aItems) {
        AddItem(-1, u"New Item", 0);
        m_aItems.back().CopyFrom(item);
    }
    return *this;
}

WYNMenu* WYNMenu::MenuBar() { return gMenuBar; }

// ---- Model ----

int WYNMenu::FindItemIndex(int commandID, WYNMenu** owner)
{
    for (int i = 0; i < CountItems(); ++i) {
        TMenuItem& item = m_aItems[size_t(i)];
        if (item.IsPopup()) {
            int found = item.m_pSubMenu ? item.m_pSubMenu->FindItemIndex(commandID, owner) : -1;
            if (found >= 0)
                return found;
        } else if (item.m_nCommand == commandID) {
            *owner = this;
            return i;
        }
    }
    *owner = nullptr;
    return -1;
}

int WYNMenu::FindPopupIndex(int commandID, WYNMenu** owner)
{
    for (int i = 0; i < CountItems(); ++i) {
        TMenuItem& item = m_aItems[size_t(i)];
        WYNMenu* holder = nullptr;
        if (item.IsPopup() && item.m_pSubMenu && item.m_pSubMenu->FindItemIndex(commandID, &holder) >= 0) {
            *owner = this;
            return i;
        }
    }
    *owner = nullptr;
    return -1;
}

TMenuItem* WYNMenu::GetMenuItem(int commandID)
{
    WYNMenu* owner = nullptr;
    int index = FindItemIndex(commandID, &owner);
    return index >= 0 ? owner->ItemAt(index) : nullptr;
}

TMenuItem* WYNMenu::GetParentItem(int commandID)
{
    WYNMenu* owner = nullptr;
    if (FindItemIndex(commandID, &owner) < 0 || !owner->m_pParent)
        return nullptr;
    for (TMenuItem& item : owner->m_pParent->m_aItems)
        if (item.IsPopup() && item.m_pSubMenu == owner)
            return &item;
    return nullptr;
}

void WYNMenu::AddItemAt(int index, int commandID, const WCHAR* text, uint32_t flags)
{
    TMenuItem item;
    item.m_nFlags = flags | TMenuItem::kCreated;
    item.m_nCommand = commandID;
    item.m_pOwner = this;
    item.SetMenuItemText(text);
    index = std::clamp(index, 0, CountItems());
    m_aItems.insert(m_aItems.begin() + index, item);
}

void WYNMenu::AddItem(int commandID, const WCHAR* text, uint32_t flags)
{
    AddItemAt(CountItems(), commandID, text, flags);
    if (!m_bRecentFiles || !pWYNApplication)
        return;
    for (WYNMRUFiles* list : pWYNApplication->m_aMRUFiles)
        if (list->GetFirstCommandID() == commandID)
            for (int slot = 1; slot < list->GetCount(); ++slot)
                AddItemAt(CountItems(), commandID + slot, u"", flags);
}

bool WYNMenu::InsertItem(int commandID, const WCHAR* text, uint32_t flags, int afterCommandID)
{
    WYNMenu* owner = nullptr;
    int index = FindItemIndex(afterCommandID, &owner);
    if (index < 0)
        return false;
    owner->AddItemAt(index + 1, commandID, text, flags);
    return true;
}

bool WYNMenu::DestroyItem(int commandID)
{
    WYNMenu* owner = nullptr;
    int index = FindItemIndex(commandID, &owner);
    if (index < 0)
        return false;
    owner->RemoveItemAt(index);
    owner->RemoveUselessSeparators(index);
    return true;
}

bool WYNMenu::DestroyPopupWithItem(int commandID)
{
    WYNMenu* owner = nullptr;
    int index = FindPopupIndex(commandID, &owner);
    if (index < 0)
        return false;
    RemoveItemAt(index);
    RemoveUselessSeparators(index);
    return true;
}

void WYNMenu::AddSeparator()
{
    TMenuItem item;
    item.m_nFlags = TMenuItem::kSeparator | TMenuItem::kCreated;
    item.m_pOwner = this;
    m_aItems.push_back(item);
}

WYNMenu* WYNMenu::AddPopup(const WCHAR* text)
{
    TMenuItem item;
    item.m_nFlags = TMenuItem::kPopup | TMenuItem::kCreated;
    item.m_pOwner = this;
    item.SetMenuItemText(text);
    item.m_pSubMenu = new WYNMenu(this, m_bRecentFiles);
    m_aItems.push_back(item);
    return item.m_pSubMenu;
}

void WYNMenu::RemoveItemAt(int index)
{
    TMenuItem item = m_aItems[size_t(index)];
    m_aItems.erase(m_aItems.begin() + index);
    if (item.IsPopup())
        delete item.m_pSubMenu;
}

void WYNMenu::RemoveAllItems()
{
    while (!m_aItems.empty())
        RemoveItemAt(CountItems() - 1);
}

void WYNMenu::RemoveUselessSeparators(int index)
{
    auto separatorAt = [this](int i) { return i >= 0 && i < CountItems() && m_aItems[size_t(i)].IsSeparator(); };
    if (separatorAt(index - 1) && separatorAt(index))
        RemoveItemAt(index);
    if (separatorAt(0))
        RemoveItemAt(0);
    if (separatorAt(CountItems() - 1))
        RemoveItemAt(CountItems() - 1);
}

void WYNMenu::SetMenuItemText(int commandID, const WCHAR* text)
{
    if (TMenuItem* item = GetMenuItem(commandID))
        item->SetMenuItemText(text);
}

WYNString WYNMenu::GetMenuItemText(int commandID)
{
    TMenuItem* item = GetMenuItem(commandID);
    return item ? item->m_sLabel : WYNString();
}

WYNString WYNMenu::GetMenuItemShortcut(int commandID)
{
    TMenuItem* item = GetMenuItem(commandID);
    return item ? item->m_sShortcut : WYNString();
}

void WYNMenu::EnableMenuItem(int commandID, bool enable)
{
    if (TMenuItem* item = GetMenuItem(commandID))
        item->m_nFlags = enable ? item->m_nFlags & ~TMenuItem::kDisabled : item->m_nFlags | TMenuItem::kDisabled;
}

void WYNMenu::CheckMenuItem(int commandID, bool check)
{
    if (TMenuItem* item = GetMenuItem(commandID))
        item->m_nFlags = check ? item->m_nFlags | TMenuItem::kChecked : item->m_nFlags & ~TMenuItem::kChecked;
}

bool WYNMenu::IsMenuItemEnabled(int commandID)
{
    TMenuItem* item = GetMenuItem(commandID);
    return item && item->IsEnabled();
}

bool WYNMenu::IsMenuItemChecked(int commandID)
{
    TMenuItem* item = GetMenuItem(commandID);
    return item && item->IsChecked();
}

void WYNMenu::AddAccelerators()
{
    for (int i = 0; i < CountItems(); ++i)
        m_aItems[size_t(i)].AddAccelerators();
}

WYNMRUFiles* WYNMenu::RecentFilesOf(int commandID) const
{
    if (!m_bRecentFiles || !pWYNApplication)
        return nullptr;
    for (WYNMRUFiles* list : pWYNApplication->m_aMRUFiles)
        if (list->HoldsCommand(commandID))
            return list;
    return nullptr;
}

// ---- Carbon menus ----

WYNString WYNMenu::MacLabel(const WYNString& label)
{
    int length = label.GetLength();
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
    InstallEventHandler(GetMenuEventTarget(mac), NewEventHandlerUPP(OnMenuEvent), 4, kinds, this, nullptr);
}

void WYNMenu::InstallContextualHandler(MenuRef mac, WYNMenu* root)
{
    static const EventTypeSpec kind = {kEventClassCommand, kEventCommandProcess};
    InstallEventHandler(GetMenuEventTarget(mac), NewEventHandlerUPP(SetContextualResult), 1, &kind, root, nullptr);
}

void WYNMenu::AppendCarbonItem(MenuRef mac, const TMenuItem& item, const WYNString& text, bool menuBar)
{
    if (!mac)
        return;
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
            if (slot != 0 || !label.IsEmpty())
                item->SetMenuItemText(label);
        }
        WYNString text = MacLabel(item->m_sLabel);
        if (!menuBar && !m_hCurrentMacMenu) {
            m_hCurrentMacMenu = NewCarbonMenu(nextID, text);
            record.push_back(m_hCurrentMacMenu);
            InstallContextualHandler(m_hCurrentMacMenu, root);
            InstallMenuHandler(m_hCurrentMacMenu);
        }
        if (item->IsPopup()) {
            if (!item->m_pSubMenu)
                continue;
            if (m_pParent || !menuBar) {
                MenuRef sub = NewCarbonMenu(nextID, text);
                record.push_back(sub);
                if (!menuBar)
                    InstallContextualHandler(sub, root);
                item->m_pSubMenu->TranslateMacMenu(window, sub, nextID, menuBar, root);
                item = ItemAt(i);
                InsertMenu(sub, -1);
                InstallMenuHandler(sub);
                std::u16string units = Units(text);
                MenuItemIndex index = 0;
                if (AppendMenuItemTextWithUnicode(m_hCurrentMacMenu, reinterpret_cast<const UniChar*>(units.data()),
                                                  units.size(), 0, 0, &index) == noErr)
                    SetMenuItemHierarchicalID(m_hCurrentMacMenu, index, ::GetMenuID(sub));
            } else {
                // The menu bar keeps the title menus it holds; they are not disposed here.
                m_hCurrentMacMenu = NewCarbonMenu(nextID, text);
                record.push_back(m_hCurrentMacMenu);
                item->m_pSubMenu->TranslateMacMenu(window, m_hCurrentMacMenu, nextID, menuBar, root);
                InsertMenu(m_hCurrentMacMenu, 0);
                InstallMenuHandler(m_hCurrentMacMenu);
            }
            continue;
        }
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
    m_aMacMenus.clear();
    ForgetCarbonMenus();
    MenuID nextID = 1;
    TranslateMacMenu(window, nullptr, nextID, true, this);
    gMenuBar = this;
    DrawMenuBar();
    return true;
}

void WYNMenu::ForgetCarbonMenus()
{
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
            WYNMenuCmdUI state(item->m_nCommand, root ? root->m_pOwnerWnd : nullptr, item->IsEnabled(),
                               item->IsChecked(), i, root, this);
            window->ProcessWYNMessage(eMsgUpdateCmdUI, item->m_nCommand, &state, true);
        }
    }
}

int WYNMenu::TrackPopupMenuNoNotify(WYNWnd* window, Point where)
{
    m_pOwnerWnd = window;
    UpdateMenuCommands(window, this);
    if (m_aItems.empty())
        return 0;
    m_nPopupResult = 0;
    MenuID nextID = kFirstPopupMenuID;
    TranslateMacMenu(window, nullptr, nextID, false, this);
    if (!m_aMacMenus.empty()) {
        int saved = pWYNApplication ? pWYNApplication->m_bInEventProcessing : 0;
        if (pWYNApplication)
            pWYNApplication->m_bInEventProcessing = 1;
        PopUpMenuSelect(m_aMacMenus[0], SInt16(where.v), SInt16(where.h), 1);
        if (pWYNApplication)
            pWYNApplication->m_bInEventProcessing = saved;
    }
    int chosen = m_nPopupResult;
    for (MenuID id = kFirstPopupMenuID; id < nextID; ++id)
        DeleteMenu(id);
    DisposeCarbonMenus();
    ForgetCarbonMenus();
    return chosen;
}

int WYNMenu::TrackPopupMenu(WYNWnd* window, Point where)
{
    int command = TrackPopupMenuNoNotify(window, where);
    if (command)
        for (WYNWnd* target = window; target; target = target->GetParent())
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
    return noErr;
}

OSStatus WYNMenu::OnMenuOpening(MenuRef mac)
{
    WYNWnd* window = m_pOwnerWnd;
    for (MenuItemIndex i = 1; i <= CountMenuItems(mac); ++i) {
        MenuCommand command = 0;
        MenuID hierarchical = 0;
        GetMenuItemCommandID(mac, i, &command);
        GetMenuItemHierarchicalID(mac, i, &hierarchical);
        WYNMenu* owner = nullptr;
        int index = FindItemIndex(int(command), &owner);
        if (index < 0)
            continue;
        const TMenuItem* item = owner->ItemAt(index);
        WYNMenuCmdUI state(int(command), nullptr, item->IsEnabled(), item->IsChecked(), index, this, owner);
        if (window && !window->ProcessWYNMessage(eMsgUpdateCmdUI, int(command), &state, true) && pWYNApplication &&
            window == pWYNApplication->m_pFrameWnd && !state.FindCommandHandler(window))
            state.Enable(false);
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
        return menuItemNotFoundErr;
    case kEventMenuOpening: {
        MenuRef mac = nullptr;
        GetEventParameter(event, kEventParamDirectObject, typeMenuRef, nullptr, sizeof mac, nullptr, &mac);
        return menu->OnMenuOpening(mac);
    }
    case kEventMenuTargetItem:
    case kEventMenuClosed:
        if (GetEventKind(event) == kEventMenuClosed && menu->m_pOwnerWnd)
            menu->m_pOwnerWnd->UpdateWindow();
        return CallNextEventHandler(call, event);
    default:
        return noErr;
    }
}

// ---- Around modal dialogs ----

namespace {

void SetAllMenusEnabled(bool enable)
{
    if (!pWYNApplication || !pWYNApplication->m_pFrameWnd || !gMenuBar ||
        gMenuBar->GetOwnerWindow() != pWYNApplication->m_pFrameWnd)
        return;
    for (MenuRef mac : gMenuBar->CarbonMenus())
        enable ? ::EnableMenuItem(mac, 0) : ::DisableMenuItem(mac, 0);
    for (MenuCommand command : {MacFourCC("quit"), MacFourCC("pref"), MacFourCC("abou")}) {
        enable ? EnableMenuCommand(nullptr, command) : DisableMenuCommand(nullptr, command);
    }
    DrawMenuBar();
}

}  // namespace

void DisableAllMenus() { SetAllMenusEnabled(false); }
void EnableAllMenus() { SetAllMenusEnabled(true); }
