// A skinned vertical line (picture 119); it draws no title.
#pragma once

#include "WYNControl.h"

class WYNVSeparatorCtrl : public WYNControl {
public:
    using WYNControl::WYNControl;

    void FlipControl() override {}
    void PaintControl(WYNTrueColorDC* dc) override;
    using WYNControl::PaintControl;
    virtual void DrawVLineCtrl(WYNTrueColorDC* dc);
};
