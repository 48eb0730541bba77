// A slider with two thumbs selecting a sub-range: either thumb is dragged alone, or the
// span between them moves both. The values never cross. Buddy 1 shows the lower value,
// buddy 2 the upper one; the scale flags play no part.
#pragma once

#include "WYNSliderCtrl.h"

class WYNDualSliderCtrl : public WYNSliderCtrl {
public:
    enum EPart : int { eLowerThumb = 0, eSpan = 1, eUpperThumb = 2 };
    enum : int { kGrabZone = 12 };

    WYNDualSliderCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId);
    WYNDualSliderCtrl(WYNDialog* dialog, const ControlRecord& record);
    explicit WYNDualSliderCtrl(WYNControl* templateControl);

    virtual float GetMinPosition() const { return m_fLower; }
    virtual float GetMaxPosition() const { return m_fUpper; }
    virtual int SetMinPosition(float value, bool clamp);
    virtual int SetMaxPosition(float value, bool clamp);
    virtual int UpdateMinPosition(float value, bool clamp);
    virtual int UpdateMaxPosition(float value, bool clamp);

    float GetPosition() const override { return (m_fLower + m_fUpper) * 0.5f; }
    float StepOrigin() const override { return GetPosition(); }  // steps move the whole span
    int SetPosition(float value, bool clamp) override;
    int UpdatePosition(WYNControl* from, float value, bool clamp) override;
    int OnLButtonDown(UINT flags, const WYNPoint& p) override;
    int OnMouseMove(UINT flags, const WYNPoint& p) override;
    void PaintControl(WYNTrueColorDC* dc) override;
    uint32_t WriteControl(ControlRecord& record) const override;

    int GetGrabbedPart() const { return m_nGrabbed; }
    int LowerThumbX() const;
    int UpperThumbX() const;

private:
    // Where value lies along the range, 0 to 1, held to the range; 0 for an empty range.
    float Fraction(float value) const;

    float m_fLower = 0;
    float m_fUpper = 0;
    int m_nGrabbed = eLowerThumb;
};
