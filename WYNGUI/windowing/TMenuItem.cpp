/*
 * Fills a menu item's label, mnemonic and shortcut from its text or from the application's
 * accelerator table, and copies items while each keeps its own owner.
 */
#include "TMenuItem.h"

#include "WYNAcceleratorMapping.h"
#include "WYNApplication.h"
#include "WYNMenu.h"

void TMenuItem::SetMenuItemText(const WCHAR* text)
{
    m_sLabel.Empty();
    m_nMnemonic = -1;
    if (!text)
        return;
    // i indexes the raw text; with a single "&" it equals the label index of the next character,
    // e.g. "Sa&ve" gives 2, the "v" of "Save".
    for (int i = 0; text[i]; ++i) {
        if (text[i] == u'&') {
            m_nMnemonic = i;
        } else if (text[i] == kShortcutMark) {
            // Everything after the mark becomes the shortcut, and nothing after it reaches the
            // label.
            m_sShortcut = WYNString(text + i + 1);
            return;
        } else {
            m_sLabel += text[i];
        }
    }
}

void TMenuItem::CopyFrom(const TMenuItem& other)
{
    if (&other == this)
        return;
    // Owner and old sub-menu are saved before the whole-object assignment overwrites them; the old
    // sub-menu is deleted last, after other's sub-menu has been copied.
    WYNMenu* owner = m_pOwner;
    WYNMenu* oldSubMenu = IsPopup() ? m_pSubMenu : nullptr;
    *this = other;
    m_pOwner = owner;
    // Clears the pointer copied from other, so the two items never share one sub-menu.
    m_pSubMenu = nullptr;
    if (other.IsPopup() && other.m_pSubMenu) {
        m_pSubMenu = new WYNMenu(owner, owner ? owner->HasRecentFiles() : false);
        *m_pSubMenu = *other.m_pSubMenu;
    }
    delete oldSubMenu;
}

void TMenuItem::AddAccelerators()
{
    if (IsPopup()) {
        if (m_pSubMenu)
            m_pSubMenu->AddAccelerators();
        return;
    }
    if (IsSeparator())
        return;
    const WYNAcceleratorMapping* table = pWYNApplication ? pWYNApplication->Accelerators() : nullptr;
    int index = table ? table->FindAccelerator(m_nCommand) : -1;
    // A command with no table entry loses its shortcut text, but the Mac key fields keep their
    // earlier values.
    if (index < 0) {
        m_sShortcut.Empty();
        return;
    }
    const WYNAccelerator& accelerator = table->AcceleratorAt(index);
    m_sShortcut = accelerator.String();
    m_nMacKeyGlyph = accelerator.MacKeyGlyph();
    m_cMacKey = accelerator.MacKey();
    m_nMacModifiers = accelerator.MacModifers();
}
