// An angle dial: the position is an angle in degrees, 0 pointing right and growing
// counter-clockwise. Dragging points the dial at the pointer; a knob circles the centre.
#pragma once

#include "WYNSliderCtrl.h"

class WYNRingCtrl : public WYNSliderCtrl {
public:
    enum : int { kCursor = 4, kKnobRadius = 20 };
    enum : unsigned { kDialPicture = 173, kOverlayPicture = 174, kKnobPicture = 175 };

    WYNRingCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId);
    WYNRingCtrl(WYNDialog* dialog, const ControlRecord& record);
    explicit WYNRingCtrl(WYNControl* templateControl);

    // The angle of the point seen from the control's centre.
    float GetPositionFromPoint(const WYNPoint& p) const override;
    int OnMouseMove(UINT flags, const WYNPoint& p) override;
    void PaintControl(WYNTrueColorDC* dc) override;
    void PaintControl(WYNTrueColorDC* dc, const WYNRect& clip) override;
    uint32_t WriteControl(ControlRecord& record) const override;

    // x to the right and y upward from the centre; in [0, 360).
    static float GetAngleFromPosition(float x, float y);
    void SetAngleFromPosition(float x, float y) { m_fPosition = GetAngleFromPosition(x, y); }
    float GetAngleInRadians() const;
    WYNRect GetCursRectFromPosition(const WYNRect& rect) const;

private:
    void FitToDial();
};
