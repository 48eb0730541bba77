// A box with a mark and a caption. The toggled-down state is the check state: 0 clear,
// 1 marked, 2 the third state of a three-state box (flag 0x2000).
#pragma once

#include "WYNButtonCtrl.h"

class WYNCheckBoxCtrl : public WYNButtonCtrl {
public:
    static constexpr int kThreeState = 0x2000;

    WYNCheckBoxCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId, int style);
    WYNCheckBoxCtrl(WYNDialog* dialog, const ControlRecord& record);

    void FlipControl() override;
    int VirtualGetDefaultTextAlign() const override { return 1; }
    void PaintButtonState(WYNTrueColorDC* dc, EButtonState state) override;
    // A three-state box steps clear, marked, third and tells its dialog at once; a
    // two-state box flips and queues its click like any button.
    void ButtonAction() override;
    virtual WYNRect GetCheckBoxRect() const { return m_rect; }

    bool IsThreeState() const { return (m_nFlags & kThreeState) != 0; }
};
