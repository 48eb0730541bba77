/*
 * Runs the user information page. SetupWindow hides whichever of the name and company fields the
 * configuration leaves off, fills the shown ones from the application object, and uses the
 * two-field heading only when both fields show. dump copies both edits back into the application
 * object, and runs on both Next (15) and Back (14).
 */
#include "WYNDialogUserInformation.h"

#include "WYNInstallApp.h"

namespace {
enum : int { kName = 1000, kCompany = 1001, kHeading = 1003, kCompanyCaption = 1005, kNameCaption = 1006 };
enum : int { kBothFieldsHeading = 129 };
// What an edit gives, terminator included.
constexpr int kFieldUnits = 260;
}  // namespace

void WYNDialogUserInformation::SetupWindow()
{
    WYNDialogConfirmCancel::SetupWindow();
    if (!application)
        return;
    const LoadFileParams& config = application->config;
    if (!config.userNameField) {
        ShowDlgItem(kNameCaption, false);
        ShowDlgItem(kName, false);
    } else {
        SetDlgItemText(kName, application->strUserName);
    }
    if (!config.companyField) {
        ShowDlgItem(kCompanyCaption, false);
        ShowDlgItem(kCompany, false);
    } else {
        SetDlgItemText(kCompany, application->strCompany);
    }
    // When only one field shows, the heading from the resource stays as it is.
    if (config.userNameField && config.companyField) {
        WYNString heading;
        heading.LoadString(kBothFieldsHeading);
        SetDlgItemText(kHeading, heading);
    }
}

void WYNDialogUserInformation::dump()
{
    if (!application)
        return;
    WCHAR text[kFieldUnits] = {};
    GetDlgItemText(kName, text, kFieldUnits);
    application->strUserName = text;
    // The buffer is cleared between the two reads, so a failed company read stores an empty
    // company rather than the name.
    text[0] = 0;
    GetDlgItemText(kCompany, text, kFieldUnits);
    application->strCompany = text;
}

void WYNDialogUserInformation::OnNext()
{
    dump();
    EndDialog(15);
}

void WYNDialogUserInformation::OnBack()
{
    dump();
    EndDialog(14);
}
