// A button that reports its press (eMsgAutoRepeat 0), a tick every 100 ms while held
// (1, 2, ...) and its release (-1), so a dialog can repeat an action. Leaving the button
// stops the ticks without a release report. Its height is always 19 pixels.
#pragma once

#include "WYNButtonCtrl.h"

class WYNAutoRepeatButtonCtrl : public WYNButtonCtrl {
public:
    static constexpr int kHeight = 19;
    static constexpr int kRepeatMilliseconds = 100;

    WYNAutoRepeatButtonCtrl(WYNDialog* dialog, const ControlRecord& record);
    // Caption "...".
    WYNAutoRepeatButtonCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId, int style);

    void FlipControl() override;
    int OnLButtonDown(UINT flags, const WYNPoint& p) override;
    int OnLButtonUp(UINT flags, const WYNPoint& p) override;
    void OnTimer() override;
    void PaintButtonState(WYNTrueColorDC* dc, EButtonState state) override;
    void ButtonAction() override;
    void OnMouseLeave(WYNPoint p) override;

    int GetRepeatCount() const { return m_nRepeatCount; }

private:
    int m_bFlash = 0;
    int m_nRepeatCount = 0;
};
