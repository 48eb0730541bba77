/*
 * Runs the language page. SetupWindow builds a flag line for each of the four languages in kRows,
 * adds only those in the configuration's language mask, and selects the row of nLanguage. OnNext
 * turns the selected row back into its language bit through m_rowLanguage and ends with 15.
 * DoModal then switches the resources only when that bit differs from the one held before the page
 * opened.
 */
#include "WYNDialogLanguage.h"

#include "WYNInstallApp.h"
#include "WYNListBoxCtrl.h"
#include "WYNListBoxLineFlag.h"

#include <memory>

namespace {

enum : int { kGreeting = 1000, kLanguages = 1002, kListFont = 2 };

// Language bit, its name's string and its flag picture, in the list's order.
struct LanguageRow {
    int bit;
    UINT name;
    unsigned flag;
};
// The rows follow this array, not the bit order: bit 4 is listed before bit 8.
constexpr LanguageRow kRows[] = {{1, 106, 201}, {2, 107, 202}, {4, 109, 204}, {8, 108, 203}};

}  // namespace

BEGIN_WYN_MESSAGE_MAP(WYNDialogLanguage, WYNDialogConfirmCancel)
    ON_WYN_MESSAGE(eMsgSelChanged, kLanguages, ListChange)
END_WYN_MESSAGE_MAP()

int WYNDialogLanguage::DoModal(int style, int unused)
{
    auto* app = dynamic_cast<WYNInstallApp*>(pWYNApplication);
    const int before = app ? app->nLanguage : 0;
    const int result = WYNDialogConfirmCancel::DoModal(style, unused);
    // Only a Next result with a changed language switches; before is passed so SwitchLanguage can
    // fall back to it.
    if (app && result == 15 && app->nLanguage != before)
        app->SwitchLanguage(before);
    return result;
}

void WYNDialogLanguage::SetupWindow()
{
    WYNDialogConfirmCancel::SetupWindow();
    if (!application)
        return;
    WYNString greeting;
    greeting.Format(UINT(100), static_cast<const WCHAR*>(application->strFolderName));
    SetDlgItemText(kGreeting, greeting);

    m_pList = dynamic_cast<WYNListBoxCtrl*>(GetControlFromID(kLanguages));
    if (!m_pList)
        return;
    // Every language's line is made; only the product's go to the list, which owns them.
    std::unique_ptr<WYNListBoxLineFlag> lines[4];
    for (int i = 0; i < 4; ++i) {
        WYNString name;
        name.LoadString(kRows[i].name);
        lines[i] = std::make_unique<WYNListBoxLineFlag>(m_pList, kRows[i].flag, name);
    }
    m_pList->SetFont(kListFont);
    // Every row takes its height from the first language's flag, plus 7 pixels.
    m_pList->SetItemHeight(lines[0]->Flag().height + 7);
    m_rows = 0;
    int selected = 0;
    for (int i = 0; i < 4; ++i) {
        if (!(application->config.languageMask & kRows[i].bit))
            continue;
        // m_rows is still the index this row is about to take; when nLanguage is not in the mask,
        // row 0 stays selected. Example: mask 10 lists bits 2 and 8, so nLanguage 8 selects row 1.
        if (kRows[i].bit == application->nLanguage)
            selected = m_rows;
        m_rowLanguage[m_rows++] = kRows[i].bit;
        m_pList->AddItem(lines[i].release(), WYNListBoxCtrl::eAddOnly);
    }
    m_pList->SetCurSel(selected);
}

void WYNDialogLanguage::OnNext()
{
    const int row = m_pList ? m_pList->GetCurSel() : -1;
    if (application)
        application->nLanguage = row >= 0 && row < m_rows ? m_rowLanguage[row] : 1;
    EndDialog(15);
}
