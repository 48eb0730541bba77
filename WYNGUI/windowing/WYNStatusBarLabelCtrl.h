// A status-bar pane: its text on a sunken strip drawn from pictures 125-127.
#pragma once

#include "../controls/WYNLabelCtrl.h"

class WYNStatusBarLabelCtrl : public WYNLabelCtrl {
public:
    static constexpr unsigned kLeftPicture = 125, kMiddlePicture = 126, kRightPicture = 127;

    // Takes the label's place in its dialog (the label is deleted), keeping its text, font,
    // style, colour and opacity; it becomes as tall as the strip less one pixel.
    explicit WYNStatusBarLabelCtrl(WYNLabelCtrl* label);

    void PaintControl(WYNTrueColorDC* dc) override;
    using WYNLabelCtrl::PaintControl;
    // Only the text's place answers, not the strip's rim.
    bool IsPointInControl(const WYNPoint& p) const override;

private:
    // By value: the label is gone before the look is set.
    WYNStatusBarLabelCtrl(WYNLabelCtrl* label, CLR colour, float opacity);
    WYNRect TextRect() const;
};
