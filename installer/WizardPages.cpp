#include "WizardPages.h"

#include "DialogResourceFile.h"
#include "ResourceFileMapping.h"
#include "WYNDialogCustomSetup.h"
#include "WYNDialogInstall.h"
#include "WYNDialogSetupComplete.h"
#include "WYNDialogSetupType.h"
#include "WYNInstallApp.h"
#include "WYNMainFrame.h"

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
    case kStepWelcome: page = std::make_unique<WYNDialogInstall>(app.pMainFrame); break;
    case kStepSetupType: page = std::make_unique<WYNDialogSetupType>(app.pMainFrame); break;
    case kStepCustom: page = std::make_unique<WYNDialogCustomSetup>(app.pMainFrame); break;
    case kStepComplete: page = std::make_unique<WYNDialogSetupComplete>(app.pMainFrame); break;
    default: return kPageMissing;
    }
    if (!HasDialog(app, page->GetResourceID()))
        return kPageMissing;
    return page->DoModal(0, 0);
}
