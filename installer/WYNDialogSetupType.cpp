#include "WYNDialogSetupType.h"

#include "DestinationCheck.h"
#include "InstallerGlobals.h"
#include "TextEncoding.h"
#include "WYNInstallApp.h"

namespace {

// The radio button of each nSetupType, and the setup type name that enables it.
struct SetupTypeButton {
    int id;
    int setupType;
    const char* name;
};
constexpr SetupTypeButton kButtons[] = {
    {WYNDialogSetupType::kTypical, kSetupTypical, "Typical"},
    {WYNDialogSetupType::kCompact, kSetupCompact, "Compact"},
    {WYNDialogSetupType::kCustom, kSetupCustom, "Custom"},
    {WYNDialogSetupType::kFull, kSetupFull, "Full"},
};

constexpr int kPluginBufferSize = 520;

}  // namespace

BEGIN_WYN_MESSAGE_MAP(WYNDialogSetupType, WYNDialogConfirmCancel)
    ON_WYN_MESSAGE(eMsgCommand, kPageBrowseButton, browse)
END_WYN_MESSAGE_MAP()

void WYNDialogSetupType::SetupWindow()
{
    WYNDialogConfirmCancel::SetupWindow();
    if (!application)
        return;
    WYNInstallApp& app = *application;
    // Without the user information page, the install-path plug-in may choose the folder,
    // every time the page opens.
    if (!app.config.userInfoPage && SearchInstallPath) {
        char chosen[kPluginBufferSize] = {};
        if (SearchInstallPath("", chosen, kPluginBufferSize)) {
            chosen[kPluginBufferSize - 1] = 0;
            WCHAR path[kPluginBufferSize] = {};
            SBCSToUnicode(chosen, path, kPluginBufferSize);
            app.strDestination = path;
        }
    }
    const bool compact = app.config.setupTypeLayout != 0;
    ShowDlgItem(kCompact, compact);
    ShowDlgItem(kCompactNote, compact);
    ShowDlgItem(kFull, !compact);
    ShowDlgItem(kFullNote, !compact);
    for (const SetupTypeButton& button : kButtons)
        EnableDlgItem(button.id, false);
    const WYNArray<InstallType*>& types = app.config.setupTypes;
    for (int i = 0; i < types.GetSize(); ++i)
        for (const SetupTypeButton& button : kButtons)
            if (types[i]->name == button.name)
                EnableDlgItem(button.id, true);
    for (const SetupTypeButton& button : kButtons)
        if (button.setupType == app.nSetupType)
            CheckDlgButton(button.id, 1);
    SetDlgItemText(kPageDestinationEdit, app.strDestination);
}

void WYNDialogSetupType::dump()
{
    if (!application)
        return;
    for (const SetupTypeButton& button : kButtons)
        if (IsDlgButtonChecked(button.id))
            application->nSetupType = button.setupType;
    // Read whole: a path cut to a folder buffer would name another folder, so a longer one
    // is kept as typed and refused by the checks.
    application->strDestination = GetDlgItemText(kPageDestinationEdit);
}

void WYNDialogSetupType::OnNext()
{
    dump();
    if (!application)
        return;
    // The custom page checks the destination once the groups are chosen.
    const int result =
        application->nSetupType == kSetupCustom ? int(kPageNext) : ConfirmDestination(*this, *application);
    if (result)
        EndDialog(result);
}

void WYNDialogSetupType::OnBack()
{
    dump();
    EndDialog(kPageBack);
}
