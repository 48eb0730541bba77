// A check box drawn as the title of a frame around a block of controls; the controls
// inside form a group that is enabled only while the box is ticked. Only the title area
// takes clicks and hover, so controls inside the frame get their own.
#pragma once

#include "WYNCheckBoxCtrl.h"

class WYNGroupCtrl;

class WYNFrameCheckBoxCtrl : public WYNCheckBoxCtrl {
public:
    // The record carries member records (flag 0x8000000).
    static constexpr int kHasMembers = 0x8000000;

    WYNFrameCheckBoxCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId, int style);
    // With the flag, builds the member records into its group; a box read from a record
    // starts unticked, so its members start disabled.
    WYNFrameCheckBoxCtrl(WYNDialog* dialog, const ControlRecord& record);
    ~WYNFrameCheckBoxCtrl() override;

    uint32_t WriteControl(ControlRecord& record) const override;
    void Show(bool show) override;
    void Enable(bool enable) override;
    int OnLButtonDown(UINT flags, const WYNPoint& p) override;
    int OnLButtonUp(UINT flags, const WYNPoint& p) override;
    int OnMouseMove(UINT flags, const WYNPoint& p) override;
    void PaintFullControl(WYNTrueColorDC* dc) override;
    void SetToggleDown(bool down) override;
    void ButtonAction() override;
    // The title area at the top of the frame: the box and its text.
    WYNRect GetCheckBoxRect() const override;

    bool IsContainer() const override { return true; }
    void RemoveControlIfExists(WYNControl* control) override;
    void ReplaceControlIfExists(WYNControl* newControl, WYNControl* oldControl) override;
    WYNGroupCtrl* GetGroup() const { return m_pGroup; }

private:
    void EnableGroup();

    WYNGroupCtrl* m_pGroup = nullptr;
};
