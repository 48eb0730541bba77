/*
 * Passes a command's state answers into the menu item. Enable and SetCheck write to the item's
 * menu when one is set and also keep the answer, so the menu-opening code can read it back from
 * m_bEnabled and m_bChecked.
 */
#include "WYNMenuCmdUI.h"

#include "WYNMenu.h"
#include "WYNMessageMapHelper.h"

bool WYNMenuCmdUI::FindCommandHandler(WYNMessageMapHelper* target)
{
    // With execute false the dispatch only asks whether a map entry exists, so no handler runs and
    // the catch-alls are never reached.
    return target->ProcessWYNMessage(eMsgMenuCommand, m_nID, nullptr, false) != 0;
}

void WYNMenuCmdUI::Enable(bool enable)
{
    if (m_pItemMenu)
        m_pItemMenu->EnableMenuItem(m_nID, enable);
    m_bEnabled = enable ? 1 : 0;
}

void WYNMenuCmdUI::SetText(const WYNString& text)
{
    if (m_pItemMenu && m_pItemMenu->GetMenuItem(m_nID))
        m_pItemMenu->SetMenuItemText(m_nID, text);
}

void WYNMenuCmdUI::SetCheck(int check)
{
    if (m_pItemMenu)
        m_pItemMenu->CheckMenuItem(m_nID, check == 1);
    m_bChecked = check;
}
