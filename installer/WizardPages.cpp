#include "WizardPages.h"

#include "DialogResourceFile.h"
#include "ResourceFileMapping.h"
#include "WYNDialogCustomSetup.h"
#include "WYNDialogInstall.h"
#include "WYNDialogLanguage.h"
#include "WYNDialogSetupComplete.h"
#include "WYNDialogSetupType.h"
#include "WYNDialogSoftwareLicense.h"
#include "WYNDialogUserInformation.h"
#include "WYNInstallApp.h"

#include <memory>

namespace {

// The application keeps its dialog file's path to itself.
struct DialogFileOf : WYNApplication {
    static const char* Path(const WYNApplication& app) { return app.*(&DialogFileOf::m_szDialogFile); }
};

// A product whose resources lack a page's dialog would show an empty window nobody can leave.
bool HasDialog(const WYNApplication& app, int id)
{
    ResourceFileMapping mapped;
    if (!mapped.Open(DialogFileOf::Path(app)))
        return false;
    DialogRecord record;
    std::string error;
    return ReadDialogResource(mapped.Data(), mapped.Size(), uint32_t(id), record, error) == ResourceFind::Found;
}

}  // namespace

int RunWizardPage(WYNInstallApp& app, int step)
{
    std::unique_ptr<WYNDialogConfirmCancel> page;
    switch (step) {
    case kStepLanguage: page = std::make_unique<WYNDialogLanguage>(nullptr); break;
    case kStepWelcome: page = std::make_unique<WYNDialogInstall>(nullptr); break;
    case kStepLicence: page = std::make_unique<WYNDialogSoftwareLicense>(nullptr); break;
    case kStepUserInfo: page = std::make_unique<WYNDialogUserInformation>(nullptr); break;
    case kStepSetupType: page = std::make_unique<WYNDialogSetupType>(nullptr); break;
    case kStepCustom: page = std::make_unique<WYNDialogCustomSetup>(nullptr); break;
    case kStepComplete: page = std::make_unique<WYNDialogSetupComplete>(nullptr); break;
    default: return kPageMissing;
    }
    if (!HasDialog(app, page->GetResourceID()))
        return kPageMissing;
    // Pages have no parent window; they run in the movable-modal group.
    return page->DoModal(int(0x80000000u), 0x10000);
}
