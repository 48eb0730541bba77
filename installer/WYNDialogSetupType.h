// The setup type page: how much of the product to install (Typical, Compact, Custom or
// Full) and where. Next checks that the destination can be written and has room, except
// for Custom, whose own page checks once the groups are chosen.
#pragma once

#include "WYNDialogConfirmCancel.h"

class WYNDialogSetupType : public WYNDialogConfirmCancel {
    DECLARE_WYN_MESSAGE_MAP()
public:
    enum : int {
        kResource = 13,
        kTypical = 1002,
        kCompact = 1000,
        kCustom = 1001,
        kFull = 1003,
        kCompactNote = 1006,
        kFullNote = 1009,
    };

    explicit WYNDialogSetupType(WYNWnd* parent) : WYNDialogConfirmCancel(parent, kResource) {}
    void SetupWindow() override;
    void OnNext() override;
    void OnBack() override;
    // Stores the checked setup type and the destination in the application.
    void dump();
};
