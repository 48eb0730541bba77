// A skinned frame with an optional title in its top edge (pictures 114-122). Only its
// border strips are painted; what lies inside belongs to other controls.
#pragma once

#include "CLR.h"
#include "WYNControl.h"

class WYNFrameCtrl : public WYNControl {
public:
    using WYNControl::WYNControl;
    uint32_t WriteControl(ControlRecord& record) const override;

    void FlipControl() override;
    void PaintControl(WYNTrueColorDC* dc) override;
    using WYNControl::PaintControl;
    virtual void DrawFrameCtrl(WYNTrueColorDC* dc);

    // Where a frame or separator title goes in the band {left, top, right, top + font
    // height}, by the text style: 1 five pixels in, 2 centred, 4 five pixels from the
    // right, else at the left edge. Its width is the measured text's.
    static WYNRect TitleRect(const WYNFont& font, const WCHAR* title, int style, int left, int top, int right);
    // The dark text colour of titles.
    static const CLR& TitleColour();
};
