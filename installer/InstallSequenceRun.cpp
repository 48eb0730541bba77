// The install as the first idle call runs it: each step of the sequence in turn, the
// message of the first that fails, and the status the process ends with.
#include "WYNInstallApp.h"

#include "InstallerGlobals.h"
#include "InstallerStartup.h"
#include "WYNControlFactory.h"
#include "WizardPages.h"

namespace {

// The page a wizard step shows, for the message when this build cannot show it.
const char16_t* PageName(int step)
{
    switch (step) {
    case kStepLanguage: return u"language";
    case kStepWelcome: return u"welcome";
    case kStepLicence: return u"licence agreement";
    case kStepUserInfo: return u"user information";
    case kStepSetupType: return u"setup type";
    case kStepCustom: return u"custom setup";
    default: return u"setup complete";
    }
}

}  // namespace

int WYNInstallApp::RunInstallSequence()
{
    WYNString error;
    auto failed = [&](int style = 0x10001) {
        ShowMessage(error, style);
        return int(kExitFailed);
    };

    // The dialogs' controls from the first dialog on: the archive's download, before the
    // wizard, shows its progress bar and its Cancel button.
    InstallControlFactory();
    PaintBackdrop();
    if (!PrepareTemporaryFolders(&error))
        return failed();
    std::string url;
    switch (OpenArchive(url, &error)) {
    case 0: break;
    case 1:
        if (const int status = DownloadArchive(url, &error))
            return error.IsEmpty() ? status : failed();
        break;
    default: return failed();
    }
    RepaintBackdrop();
    if (!ExtractInstallerFiles(&error))
        return failed(0x40001);
    if (!CheckRegistry(&error))
        return error.IsEmpty() ? int(kExitCancelled) : failed();
    BindPlugins();
    if (!LoadConfiguration(&error))
        return failed();
    switch (RelaunchFromTemporaryCopy(&error)) {
    case 0: break;
    case 1: return kExitSuccess;
    case 2: return kExitCancelled;
    default: return failed();
    }
    PruneLanguages();
    TakeConfigurationTexts();
    if (!ChooseDestination(&error))
        return error.IsEmpty() ? int(kExitCancelled) : failed();
    PreInstall();
    PrepareWizardFields();
    RepaintBackdrop();

    // A page the product asks for and this build cannot show stops the install: passing
    // over it would, for the licence, install without the user's agreement.
    int missing = -1;
    bool failedOnAPage = false;
    const int wizard = RunWizard(
        [&](int step) {
            // The language page switches the resources itself, before the next page shows.
            const int result = RunPage(step);
            if (result == kPageMissing)
                missing = step;
            failedOnAPage = failedOnAPage || result == kPageFailed;
            return result;
        },
        [this] { RepaintBackdrop(); });
    if (missing >= 0) {
        error.Format(u"This installer cannot show the %s page the product asks for, so nothing was installed.",
                     PageName(missing));
        return FinishRun(failed());
    }
    if (failedOnAPage)
        return FinishRun(kExitFailed);
    return FinishRun(wizard == kWizardInstall ? RunInstallStep() : int(kExitCancelled));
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

bool WYNInstallApp::SwitchLanguage(int previous)
{
    WYNString rel;
    SetLanguage(nLanguage, rel);
    if (TestCurLanguageFolder() &&
        SetResource(GetResourcePath(ResourceBaseOf(rel).c_str(), false).c_str(), nullptr)) {
        InitSup();
        return true;
    }
    // The paths were changed even though the set was not bound: bind the old one again.
    nLanguage = previous;
    SetLanguage(previous, rel);
    SetResource(GetResourcePath(ResourceBaseOf(rel).c_str(), false).c_str(), nullptr);
    InitSup();
    return false;
}
