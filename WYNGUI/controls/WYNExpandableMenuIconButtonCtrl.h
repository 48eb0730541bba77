// A double icon button whose second action opens a pop-up menu (the record's second word
// is the menu resource id) instead of sending a second command.
#pragma once

#include "WYNDoubleIconButtonCtrl.h"

class WYNExpandableMenuIconButtonCtrl : public WYNDoubleIconButtonCtrl {
public:
    WYNExpandableMenuIconButtonCtrl(WYNDialog* dialog, const ControlRecord& record);

    virtual void ShowMenu();
    int GetMenuID() const { return m_nCommand2; }

    // Only the first command is reported; nothing while the menu is armed or shown.
    int Notify(int code, void* param) override;
    void ChangeButtonState(int mode) override;
    void PaintIcon(WYNTrueColorDC* dc, EButtonState state, const WYNRect& icon) override;
    uint32_t WriteControl(ControlRecord& record) const override;
};
