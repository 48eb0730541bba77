// A skinned vertical line (picture 119); it draws no title.
#pragma once

#include "WYNControl.h"

class WYNVSeparatorCtrl : public WYNControl {
public:
    using WYNControl::WYNControl;
    uint32_t WriteControl(ControlRecord& record) const override;

    void FlipControl() override {}
    void PaintControl(WYNTrueColorDC* dc) override;
    using WYNControl::PaintControl;
    virtual void DrawVLineCtrl(WYNTrueColorDC* dc);
};
