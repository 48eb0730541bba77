// A small stepping button: a click on its upper half steps up, on its lower half down, and
// dragging it up or down steps continuously with the pointer hidden and pinned where the
// press happened. Up to two buddy controls follow its position. The pointer shows the arrow
// while over the button; the button and its cursor helper share one hover state.
#pragma once

#include "WYNButtonCtrl.h"
#include "WYNCursorHelper.h"
#include "WYNKbdUpDownHelper.h"

class WYNUpDownButtonCtrl : public WYNButtonCtrl, public WYNKbdUpDownHelper, public WYNCursorHelper {
public:
    enum : int { kWidth = 9, kHeight = 17, kCursor = 1, kDragCursor = 11, kLineStep = 10, kPageStep = 15 };
    // Record magnitudes are five times the steps the button takes.
    static constexpr float kMagnitudeScale = 0.2f;

    WYNUpDownButtonCtrl(WYNDialog* dialog, const ControlRecord& record);
    explicit WYNUpDownButtonCtrl(WYNControl* templateControl);

    void FlipControl() override;
    uint32_t WriteControl(ControlRecord& record) const override;
    int OnLButtonDown(UINT flags, const WYNPoint& p) override;
    int OnLButtonUp(UINT flags, const WYNPoint& p) override;
    int OnLButtonDblClk(UINT flags, const WYNPoint& p) override { return OnLButtonDown(flags, p); }
    int OnMouseMove(UINT flags, const WYNPoint& p) override;
    int OnKeyDown(UINT key, UINT repeat, UINT flags) override { return OnHelperKeyDown(key, repeat, flags); }
    void PaintButtonState(WYNTrueColorDC* dc, EButtonState state) override;
    void OnMouseEnter(WYNPoint p) override { WYNCursorHelper::OnMouseEnter(p); }
    void OnMouseLeave(WYNPoint p) override;
    int SetPosition(float value, bool clamp) override;
    void NotifyPositionChange() override;

    void SetBuddies(int first, int second)
    {
        m_nBuddy1 = first;
        m_nBuddy2 = second;
    }
    int GetBuddy1() const { return m_nBuddy1; }
    int GetBuddy2() const { return m_nBuddy2; }
    bool IsDragging() const { return m_bDragging != 0; }

private:
    void SetDefaults();
    void WarpToAnchor();

    int m_nBuddy1 = -1;
    int m_nBuddy2 = -1;
    int m_bDragging = 0;
    WYNPoint m_ptAnchor;
};
