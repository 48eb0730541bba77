// The state question asked for one menu item before its menu shows: the answer goes
// straight into the item.
#pragma once

#include "WYNCmdUI.h"

class WYNMenu;

class WYNMenuCmdUI : public WYNCmdUI {
public:
    WYNMenuCmdUI(int commandID, void* source, bool enabled, bool checked, int index, WYNMenu* askingMenu,
                 WYNMenu* itemMenu)
        : WYNCmdUI(commandID, source), m_bEnabled(enabled), m_bChecked(checked), m_nIndex(index),
          m_pMenu(askingMenu), m_pItemMenu(itemMenu)
    {
    }

    // Only a command handler counts: a menu item is a command.
    bool FindCommandHandler(WYNMessageMapHelper* target) override;
    void Enable(bool enable) override;
    void SetText(const WYNString& text) override;
    // 1 checks the item, any other value unchecks it; the value is kept.
    void SetCheck(int check) override;

    int m_bEnabled;
    int m_bChecked;
    int m_nIndex;
    WYNMenu* m_pMenu;
    WYNMenu* m_pItemMenu;
};
