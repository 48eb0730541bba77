// The install as the first idle call runs it: each step of the sequence in turn, the
// message of the first that fails, and the status the process ends with.
#include "WYNInstallApp.h"

#include "InstallerGlobals.h"
#include "InstallerStartup.h"
#include "WYNControlFactory.h"
#include "WizardPages.h"

#include <cstdio>

int WYNInstallApp::RunInstallSequence()
{
    WYNString error;
    auto failed = [&](int style = 0x10001) {
        ShowMessage(error, style);
        return int(kExitFailed);
    };

    PaintBackdrop();
    if (!PrepareTemporaryFolders(&error))
        return failed();
    std::string url;
    switch (OpenArchive(url, &error)) {
    case 0: break;
    case 1:
        error = WYNString("The archive must be downloaded from ") + WYNString(url.c_str()) +
                u", and this build cannot download it.";
        return failed();
    default: return failed();
    }
    RepaintBackdrop();
    if (!ExtractInstallerFiles(&error))
        return failed(0x40001);
    if (!CheckRegistry(&error))
        return failed();
    BindPlugins();
    if (!LoadConfiguration(&error))
        return failed();
    switch (RelaunchFromTemporaryCopy(&error)) {
    case 0: break;
    case 1: return kExitSuccess;
    default: return failed();
    }
    PruneLanguages();
    TakeConfigurationTexts();
    if (!ChooseDestination(&error))
        return error.IsEmpty() ? int(kExitCancelled) : failed();
    PreInstall();
    PrepareWizardFields();
    RepaintBackdrop();

    InstallControlFactory();
    int missing = -1;
    const int wizard = RunWizard(
        [&](int step) {
            const int result = RunWizardPage(*this, step);
            if (result == kPageMissing)
                missing = step;
            return result;
        },
        {});
    if (wizard == kWizardEnded && missing < 0)
        return kExitCancelled;
    std::fprintf(stderr, "%s: started; this build has no wizard pages beyond %s, so the install stops here.\n",
                 m_szAppName, missing < 0 ? "the last step" : "those shown");
    return kExitNoWizard;
}

void WYNInstallApp::PruneLanguages()
{
    WYNString rel;
    for (int bit : {1, 2, 4, 8}) {
        if (!(config.languageMask & bit))
            continue;
        SetLanguage(bit, rel);
        if (!TestCurLanguageFolder())
            config.languageMask &= ~bit;
    }
    SetLanguage(nLanguage, rel);
}
