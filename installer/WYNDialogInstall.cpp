#include "WYNDialogInstall.h"

#include "WYNControl.h"
#include "WYNInstallApp.h"

void WYNDialogInstall::SetupWindow()
{
    WYNDialogConfirmCancel::SetupWindow();
    if (!application)
        return;
    // After the language page the greeting is left out and the text takes its place.
    if (application->config.languagePage) {
        if (WYNControl* text = GetControlFromID(1000))
            text->MoveOf(0, -76, 0);
        SetDlgItemText(1002, u"");
        return;
    }
    WYNString greeting;
    greeting.Format(UINT(100), static_cast<const WCHAR*>(application->strFolderName));
    SetDlgItemText(1002, greeting);
}
