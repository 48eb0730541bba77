// The push button with a centred caption on a three-piece skin, drawn over a three-piece
// shadow layer; the skin's part is the button state.
#pragma once

#include "WYNButtonCtrl.h"

class WYNTextButtonCtrl : public WYNButtonCtrl {
public:
    WYNTextButtonCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId, int style);
    WYNTextButtonCtrl(WYNDialog* dialog, const ControlRecord& record);

    void FlipControl() override;
    void PaintButtonState(WYNTrueColorDC* dc, EButtonState state) override;

protected:
    // The skin (left, middle, right pictures) with its under-layer, stretched to the
    // control; the caption on top.
    void PaintPushButton(WYNTrueColorDC* dc, EButtonState state);
};
