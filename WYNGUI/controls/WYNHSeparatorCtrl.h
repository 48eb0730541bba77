// A skinned horizontal line (picture 120), with an optional title placed as a frame's.
#pragma once

#include "WYNControl.h"

class WYNHSeparatorCtrl : public WYNControl {
public:
    using WYNControl::WYNControl;
    uint32_t WriteControl(ControlRecord& record) const override;

    void FlipControl() override {}
    void PaintControl(WYNTrueColorDC* dc) override;
    using WYNControl::PaintControl;
    virtual void DrawHLineCtrl(WYNTrueColorDC* dc);
};
