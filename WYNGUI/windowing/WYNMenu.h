// The framework's menu: a tree of items read from the menu resource file or built at run
// time, shown through Carbon menus as the menu bar or as a pop-up. Commands reach the
// windows as message 2; before a menu opens each command's state is asked with message 20.
// Keys never run menu items here: the accelerator table is the only way from keys to
// commands, menus only show the shortcuts.
#pragma once

#include "Menus.h"
#include "TMenuItem.h"

#include <vector>

class WYNMRUFiles;
class WYNWnd;
struct MenuItemRecord;

class WYNMenu {
public:
    // Pop-up translations number their Carbon menus from here, menu-bar ones from 1.
    static constexpr MenuID kFirstPopupMenuID = 128;
    // Room for one item text of the resource file, in units.
    static constexpr int kTextUnits = 10000;

    WYNMenu(WYNMenu* parent, bool recentFiles);
    // Menu `menuID` of the application's menu file; empty when the file or the id is
    // missing, or when the file is damaged.
    WYNMenu(int menuID, WYNMenu* parent, bool recentFiles);
    virtual ~WYNMenu();
    WYNMenu(const WYNMenu&) = delete;
    WYNMenu& operator=(const WYNMenu& other);

    // Loads a menu of a whole menu file in memory; false, leaving the menu unchanged, when
    // the id is absent or the file is damaged.
    bool ReadMenuFromResource(const uint8_t* data, size_t size, int menuID);

    int GetMenuID() const { return m_nMenuID; }
    int CountItems() const { return static_cast<int>(m_aItems.size()); }
    TMenuItem* ItemAt(int index) { return &m_aItems[index]; }
    const TMenuItem* ItemAt(int index) const { return &m_aItems[index]; }
    WYNMenu* GetParent() const { return m_pParent; }
    WYNWnd* GetOwnerWindow() const { return m_pOwnerWnd; }
    bool HasRecentFiles() const { return m_bRecentFiles; }
    int PopupResult() const { return m_nPopupResult; }
    const std::vector<MenuRef>& CarbonMenus() const { return m_aMacMenus; }

    // Depth-first, a sub-menu searched where its pop-up stands; separators carry id 0.
    int FindItemIndex(int commandID, WYNMenu** owner);
    int FindPopupIndex(int commandID, WYNMenu** owner);
    TMenuItem* GetMenuItem(int commandID);
    TMenuItem* GetParentItem(int commandID);

    void AddItemAt(int index, int commandID, const WCHAR* text, uint32_t flags);
    // Appends; a recent-files list starting at this command adds one item per further slot.
    void AddItem(int commandID, const WCHAR* text, uint32_t flags);
    bool InsertItem(int commandID, const WCHAR* text, uint32_t flags, int afterCommandID);
    bool DestroyItem(int commandID);
    bool DestroyPopupWithItem(int commandID);
    void AddSeparator();
    WYNMenu* AddPopup(const WCHAR* text);

    void SetMenuItemText(int commandID, const WCHAR* text);
    WYNString GetMenuItemText(int commandID);
    WYNString GetMenuItemShortcut(int commandID);
    void EnableMenuItem(int commandID, bool enable);
    void CheckMenuItem(int commandID, bool check);
    bool IsMenuItemEnabled(int commandID);
    bool IsMenuItemChecked(int commandID);
    int FindShortcut(int) const { return 0; }

    void AddAccelerators();

    // The menu bar of the application, commands going to the window.
    bool SetMenu(WYNWnd* window, bool addAccelerators);
    // Shows the menu as a pop-up with its top left at a global point; the chosen command,
    // 0 for none.
    int TrackPopupMenuNoNotify(WYNWnd* window, Point where);
    // As above, then sends the command as message 2 to the window and, while nobody
    // handles it, to its parents.
    int TrackPopupMenu(WYNWnd* window, Point where);
    // Asks every command's state from the window with message 20.
    void UpdateMenuCommands(WYNWnd* window, WYNMenu* root);
    // Appends the items to Carbon menus; mac null starts a new one for a pop-up.
    void TranslateMacMenu(WYNWnd* window, MenuRef mac, MenuID& nextID, bool menuBar, WYNMenu* root = nullptr);

    // The shortened label a Carbon menu shows: a trailing " (X)" is cut, " (X)..." becomes
    // "...".
    static WYNString MacLabel(const WYNString& label);

    static OSStatus SetContextualResult(EventHandlerCallRef call, EventRef event, void* userData);
    static OSStatus OnMenuEvent(EventHandlerCallRef call, EventRef event, void* userData);

private:
    void ReadItems(const std::vector<MenuItemRecord>& items);
    void RemoveItemAt(int index);
    void RemoveUselessSeparators(int index);
    void RemoveAllItems();
    MenuRef NewCarbonMenu(MenuID& nextID, const WYNString& title);
    void AppendCarbonItem(MenuRef mac, const TMenuItem& item, const WYNString& text, bool menuBar);
    void InstallMenuHandler(MenuRef mac);
    void InstallContextualHandler(MenuRef mac, WYNMenu* root);
    void DisposeCarbonMenus();
    OSStatus OnMenuOpening(MenuRef mac);
    WYNMRUFiles* RecentFilesOf(int commandID) const;
    void ForgetCarbonMenus();

    std::vector<TMenuItem> m_aItems;
    WYNMenu* m_pParent = nullptr;
    WYNWnd* m_pOwnerWnd = nullptr;
    int m_nMenuID = 0;
    bool m_bRecentFiles = false;
    MenuRef m_hCurrentMacMenu = nullptr;
    int m_nPopupResult = -1;
    std::vector<MenuRef> m_aMacMenus;
};

// Around a modal dialog: the frame window's menu bar as a whole, with the standard
// commands of the application menu.
void DisableAllMenus();
void EnableAllMenus();
