/*
 * Builds menus as trees: each WYNMenu holds TMenuItems, and a popup item owns a submenu created
 * with this menu as parent and deleted when the item is removed. While a menu lives, it is listed
 * in the application's m_aMenus. Lookups by command search the tree depth-first and report the
 * submenu that holds the item together with its index there, and the edit methods act on that
 * owner. Items can be read from the application's menu resource file. In recent-file menus, a
 * list's first command is expanded into one item per slot.
 */
#include "WYNMenu.h"

#include "MenuResourceFile.h"
#include "ResourceFileMapping.h"
#include "WYNApplication.h"
#include "WYNMRUFiles.h"

#include <algorithm>
#include <string>

WYNMenu::WYNMenu(WYNMenu* parent, bool recentFiles) : m_pParent(parent), m_bRecentFiles(recentFiles)
{
    if (pWYNApplication)
        pWYNApplication->m_aMenus.push_back(this);
}

// Without an application, or when the file fails to open or the id is not found, the menu stays
// empty and m_nMenuID is not set.
WYNMenu::WYNMenu(int menuID, WYNMenu* parent, bool recentFiles) : WYNMenu(parent, recentFiles)
{
    ResourceFileMapping file;
    if (pWYNApplication && file.Open(pWYNApplication->GetMenuFile()))
        ReadMenuFromResource(file.Data(), file.Size(), menuID);
}

WYNMenu::~WYNMenu()
{
    // Items are removed first, so each submenu is deleted and unregisters itself before this menu
    // leaves the list.
    while (!m_aItems.empty())
        RemoveItemAt(0);
    if (pWYNApplication) {
        auto& menus = pWYNApplication->m_aMenus;
        menus.erase(std::remove(menus.begin(), menus.end(), this), menus.end());
    }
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
    // Without this check, RemoveAllItems would empty the source before it is copied.
    if (&other == this)
        return *this;
    RemoveAllItems();
    for (const TMenuItem& item : other.m_aItems) {
        // Each item is added through AddItem, then overwritten by CopyFrom.
        AddItem(-1, u"New Item", 0);
        m_aItems.back().CopyFrom(item);
    }
    return *this;
}

// ---- Model ----

int WYNMenu::FindItemIndex(int commandID, WYNMenu** owner)
{
    // Searches depth-first: a popup's subtree is searched before any later item, and the first
    // match wins. The index returned belongs to *owner, not necessarily to this menu. When nothing
    // matches, *owner is null.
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

// Finds the index in this menu of the popup whose subtree holds the command. *owner is this menu
// or null.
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
    // A top-level item has no parent item.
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
    // Clamping appends or prepends instead of failing: -3 becomes 0, and 99 with 4 items becomes
    // 4.
    index = std::clamp(index, 0, CountItems());
    m_aItems.insert(m_aItems.begin() + index, item);
}

void WYNMenu::AddItem(int commandID, const WCHAR* text, uint32_t flags)
{
    AddItemAt(CountItems(), commandID, text, flags);
    // Example: for a list whose first command is 100 and whose count is 5, the menu also gets
    // empty-text items 101 through 104 with the same flags.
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
    // The new item goes into the submenu holding afterCommandID, which may not be this menu.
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
    // The cleanup runs in the same owner, at the gap the item left.
    owner->RemoveUselessSeparators(index);
    return true;
}

bool WYNMenu::DestroyPopupWithItem(int commandID)
{
    WYNMenu* owner = nullptr;
    int index = FindPopupIndex(commandID, &owner);
    if (index < 0)
        return false;
    // FindPopupIndex's index belongs to this menu, so the whole popup and its submenu are deleted
    // here.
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
    // The item is copied before the erase, so the submenu pointer survives to be deleted.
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
    // Example: removing B from [A, sep, B, sep, C] leaves separators at 1 and 2, and the one at 2
    // is removed. A separator left first or last is then removed too.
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
    // An unknown command reads as disabled and, below, as unchecked.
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
    // Only recent-file menus answer. The first list holding the command is returned, or null if
    // none does.
    if (!m_bRecentFiles || !pWYNApplication)
        return nullptr;
    for (WYNMRUFiles* list : pWYNApplication->m_aMRUFiles)
        if (list->HoldsCommand(commandID))
            return list;
    return nullptr;
}
