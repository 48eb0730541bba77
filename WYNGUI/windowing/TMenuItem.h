// One entry of a framework menu: an ordinary command, a separator or a pop-up that owns a
// sub-menu. Copied by value inside its menu's item list.
#pragma once

#include "WYNString.h"

#include <cstdint>

class WYNMenu;

class TMenuItem {
public:
    enum : uint32_t { kDisabled = 0x1, kChecked = 0x8, kPopup = 0x10, kCreated = 0x100, kSeparator = 0x800 };
    // The unit that parts a label from its shortcut text.
    static constexpr WCHAR kShortcutMark = 7;

    // Parses "&" mnemonics and the unit-7 shortcut: the label loses every "&", the
    // mnemonic is where the last "&" stood; the shortcut is replaced only when the text has
    // a unit 7.
    void SetMenuItemText(const WCHAR* text);
    // Copies every field but the owner; a pop-up gets a deep copy of the other's sub-menu.
    void CopyFrom(const TMenuItem& other);
    // The shortcut of the item's command from the application's accelerator table.
    void AddAccelerators();
    void GetItemSize(int) {}

    bool IsPopup() const { return (m_nFlags & kPopup) != 0; }
    bool IsSeparator() const { return (m_nFlags & kSeparator) != 0; }
    bool IsEnabled() const { return (m_nFlags & kDisabled) == 0; }
    bool IsChecked() const { return (m_nFlags & kChecked) != 0; }
    // The command of an ordinary item; 0 for a separator and a pop-up.
    int CommandID() const { return IsPopup() ? 0 : m_nCommand; }

    uint32_t m_nFlags = 0;
    WYNString m_sLabel;
    WYNString m_sShortcut;
    int8_t m_cMacKey = 0;
    int16_t m_nMacKeyGlyph = 0;
    uint8_t m_nMacModifiers = 0;
    int m_nMnemonic = -1;
    WYNMenu* m_pOwner = nullptr;
    int m_nCommand = 0;
    WYNMenu* m_pSubMenu = nullptr;
};
