// The user information page: the user's name and company, pre-filled from the
// application object and written back when the user leaves with Next or Back.
#pragma once

#include "WYNDialogConfirmCancel.h"

class WYNDialogUserInformation : public WYNDialogConfirmCancel {
public:
    explicit WYNDialogUserInformation(WYNWnd* parent) : WYNDialogConfirmCancel(parent, 12) {}
    // Stays at the shared page position: a position the dialog files remember for this
    // page does not apply.
    void SetupWindow() override;
    void OnNext() override;
    void OnBack() override;
    // Reads both edits into the application object, the hidden ones too.
    void dump();
};
