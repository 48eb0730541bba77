// A radio button: a mark with a caption, or a push button with flag 0x10. Its group is
// the run of radio buttons around it in the dialog's control list (taken as a ring);
// selecting one clears the others, and the user cannot clear the selected one.
#pragma once

#include "WYNTextButtonCtrl.h"

class WYNRadioButtonCtrl : public WYNTextButtonCtrl {
public:
    static constexpr int kButtonType = 0x10;
    static constexpr UINT kKeyUp = 10, kKeyDown = 12;

    WYNRadioButtonCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId, int style);
    WYNRadioButtonCtrl(WYNDialog* dialog, const ControlRecord& record);

    // The arrows select the previous or next active control when it is a radio button;
    // every other key, the space bar included, is left to the dialog.
    int OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    // Tab stops only at the selected button of a group.
    bool HandlesFocus() const override;
    int VirtualGetDefaultTextAlign() const override { return 1; }
    void SetToggleDown(bool down) override;
    void PaintButtonState(WYNTrueColorDC* dc, EButtonState state) override;
    void ButtonAction() override;

    virtual bool IsButtonType() const { return (m_nFlags & kButtonType) != 0; }
    // Clears the enabled, visible buttons of the group; the others keep their state.
    void ManageRadioBuddies();
};
