// A second skinned frame (pictures 78-85), without title or disabled look. One built from
// a record is part of the dialog's background.
#pragma once

#include "WYNControl.h"

class WYNBumpFrameCtrl : public WYNControl {
public:
    WYNBumpFrameCtrl(WYNDialog* dialog, const ControlRecord& record);
    uint32_t WriteControl(ControlRecord& record) const override;
    WYNBumpFrameCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId, int style);

    void FlipControl() override;
    void PaintControl(WYNTrueColorDC* dc) override;
    void PaintControl(WYNTrueColorDC* dc, const WYNRect& clip) override;
};
