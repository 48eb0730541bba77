#include "WYNDialogSetupComplete.h"

#include "WYNInstallApp.h"

namespace {
enum : int { kLaunch = 1000, kLaunchNote = 1003, kLogin = 1004, kLoginNote = 1005, kRunOthers = 1007,
             kRunOthersNote = 1006 };
}

BEGIN_WYN_MESSAGE_MAP(WYNDialogSetupComplete, WYNDialogConfirmCancel)
    ON_WYN_MESSAGE(eMsgCommand, kPageBackButton, finish)
END_WYN_MESSAGE_MAP()

void WYNDialogSetupComplete::SetupWindow()
{
    WYNDialogConfirmCancel::SetupWindow();
    if (!application)
        return;
    const LoadFileParams& config = application->config;
    if (!config.offerLaunch) {
        ShowDlgItem(kLaunch, false);
        ShowDlgItem(kLaunchNote, false);
    }
    // The login box starts ticked, but only the box as the user leaves it decides:
    // bLoginItem is not set here, so leaving by Cancel adds no login item.
    if (!config.offerLoginItem) {
        ShowDlgItem(kLogin, false);
        ShowDlgItem(kLoginNote, false);
    } else {
        CheckDlgButton(kLogin, 1);
    }
    if (application->aRunAfter.empty()) {
        ShowDlgItem(kRunOthers, false);
        ShowDlgItem(kRunOthersNote, false);
    }
}

void WYNDialogSetupComplete::finish()
{
    if (application) {
        application->bLaunchApp = IsDlgButtonChecked(kLaunch) ? 1 : 0;
        application->bLoginItem = IsDlgButtonChecked(kLogin) ? 1 : 0;
        application->bRunOthers = IsDlgButtonChecked(kRunOthers) ? 1 : 0;
    }
    EndDialog(1);
}
