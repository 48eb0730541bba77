// The last page: what to do once the product is installed. Finish (1100) and the Return
// key store the boxes as the user left them and end with 1; the hidden Next ends with 15.
#pragma once

#include "WYNDialogConfirmCancel.h"

class WYNDialogSetupComplete : public WYNDialogConfirmCancel {
    DECLARE_WYN_MESSAGE_MAP()
public:
    explicit WYNDialogSetupComplete(WYNWnd* parent) : WYNDialogConfirmCancel(parent, 15) {}
    void SetupWindow() override;
    // Return would otherwise leave with the choices unstored.
    void OnOK() override { finish(); }
    void finish();
};
