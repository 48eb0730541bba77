// The welcome page: greets the user with the product's name.
#pragma once

#include "WYNDialogConfirmCancel.h"

class WYNDialogInstall : public WYNDialogConfirmCancel {
public:
    explicit WYNDialogInstall(WYNWnd* parent) : WYNDialogConfirmCancel(parent, 10) {}
    void SetupWindow() override;
};
