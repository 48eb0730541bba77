// The frame every wizard page shares: the left picture, Back / Next / Cancel, a Cancel
// that asks first, and one window position carried from page to page through the
// application's pPageRect. A page ends with 15 (Next), 14 (Back) or 2 (Cancel confirmed).
#pragma once

#include "WYNDialog.h"
#include "WYNMessageMapHelper.h"

class WYNInstallApp;

enum : int {
    kPageBackButton = 1100,
    kPageNextButton = 1101,
    kPageCancelButton = 1102,
    kPageLeftPicture = 1200,
    kPageBrowseButton = 1300,
    kPageDestinationEdit = 1302,
};

class WYNDialogConfirmCancel : public WYNDialog {
    DECLARE_WYN_MESSAGE_MAP()
public:
    WYNDialogConfirmCancel(WYNWnd* parent, int resourceId);

    // Places the page at the shared position (with its own size) and shows the left
    // picture; the remembered placement of ordinary dialogs does not apply to pages.
    void SetupWindow() override;
    // Keeps where the user left the page, for the next one.
    void EndDialog(int result) override;
    void OnOK() override { OnNext(); }
    void OnClose() override { OnCancel(); }
    void OnCancel() override;
    virtual void OnNext() { EndDialog(15); }
    virtual void OnBack() { EndDialog(14); }
    // The Browse button of the destination pages.
    void browse();

protected:
    WYNInstallApp* application = nullptr;
};

// Lets the user choose a folder, starting at path (a full path of at most 260 units with
// its terminator). 1 with the chosen folder's full path in path; 0 with path unchanged.
// The title is not shown.
int BrowseFolder(WCHAR* path, const WCHAR* title);
