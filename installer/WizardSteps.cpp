// The order of the wizard's pages: which step follows which, and which pages the product
// switched off.
#include "WYNInstallApp.h"

// Each pass sets whether the current step's page is shown and where Next and Back lead, runs the
// page, then moves; kWizardInstall comes back once step reaches one with no case, such as
// kStepInstall.
int WYNInstallApp::RunWizard(const std::function<int(int step)>& runPage,
                             const std::function<void()>& afterStep)
{
    int step = kStepLanguage;
    for (;;) {
        bool shown = true;
        int next = step + 1, back = step - 1;
        switch (step) {
        case kStepLanguage:
            shown = config.languagePage != 0;
            back = kWizardEnded;
            break;
        case kStepWelcome:
            InitSup();
            shown = config.welcomePage != 0;
            break;
        case kStepLicence:
            shown = config.licencePage != 0;
            next = config.userInfoPage ? kStepUserInfo : kStepSetupType;
            break;
        case kStepUserInfo:
            shown = config.userInfoPage != 0;
            break;
        case kStepSetupType:
            shown = config.setupTypePage != 0;
            // With no setup-type page to make the choice, the install is prepared here.
            if (!shown && config.copyFiles)
                PrepareInstall();
            next = kStepInstall;
            back = config.userInfoPage ? kStepUserInfo : kStepLicence;
            break;
        case kStepCustom:
            back = kStepSetupType;
            next = kStepInstall;
            break;
        default:
            return kWizardInstall;
        }
        int result = kPageNext;
        // Hidden pages count as Next, so a Back that lands on a hidden page carries straight on to
        // the page it left.
        if (shown)
            result = runPage(step);
        if (afterStep)
            afterStep();
        if (result == kPageNext || result == kPageOk) {
            // The page may just have changed nSetupType.
            if (step == kStepSetupType && shown)
                next = nSetupType == kSetupCustom ? kStepCustom : kStepInstall;
            step = next;
        } else if (result == kPageBack && back != kWizardEnded) {
            step = back;
        } else {
            // Reached on any other result, or on Back from the language step.
            return kWizardEnded;
        }
    }
}

bool WYNInstallApp::WillCopyFiles() const
{
    // In update mode, files are copied only when the found version is below the threshold, e.g.
    // found 3 against a threshold of 4.
    return config.copyFiles && (!config.updateMode || nFoundVersion < config.updateThreshold);
}
