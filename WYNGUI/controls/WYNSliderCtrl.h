// The horizontal slider: a track with a fill that grows up to the knob, dragged by the
// pointer's displacement, stepped by keys and wheel. Its value may be shown on a
// logarithmic (or inverse) scale, and up to two buddy controls follow the value.
#pragma once

#include "WYNBaseScrollCtrl.h"
#include "WYNCursorHelper.h"

class WYNSliderCtrl : public WYNBaseScrollCtrl, public WYNCursorHelper {
public:
    enum : int { kLogScale = 0x4000000, kInverseScale = 0x8000000, kCursor = 10 };

    WYNSliderCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId);
    WYNSliderCtrl(WYNDialog* dialog, const ControlRecord& record);
    explicit WYNSliderCtrl(WYNControl* templateControl);

    virtual void SetBuddyControlID1(int id) { m_nBuddy1 = id; }
    virtual void SetBuddyControlID2(int id) { m_nBuddy2 = id; }
    virtual void GetSliderRect(WYNRect* rect) const;
    int UpdatePosition(WYNControl* from, float value, bool clamp) override;

    void Invalidate() override;
    void FlipControl() override;
    uint32_t WriteControl(ControlRecord& record) const override;
    int OnMouseMove(UINT flags, const WYNPoint& p) override;
    void PaintControl(WYNTrueColorDC* dc) override;
    float GetPositionFromPoint(const WYNPoint& p) const override;
    // Callers get the value on the slider's scale; steps move the knob evenly.
    float GetPosition() const override { return PositionOfValue(m_fPosition); }
    float StepOrigin() const override { return m_fPosition; }
    int SetPosition(float value, bool clamp) override;
    void SetCursorClipRect() override {}

    void MaxDecades(double d) { m_dMaxDecades = d; }
    double MaxDecades() const { return m_dMaxDecades; }
    int GetBuddyControlID1() const { return m_nBuddy1; }
    int GetBuddyControlID2() const { return m_nBuddy2; }
    bool IsHovering() const { return WYNCursorHelper::m_bHovering != 0; }

    // The value the buddies show for a knob position, and the knob position for a value.
    float BuddyValue(float position) const;
    float PositionOfValue(float value) const;
    // The linear position the knob shows.
    float KnobPosition() const { return m_fPosition; }
    // The knob's right edge for the current position.
    int KnobRight() const;
    void GetFillRect(WYNRect* rect) const;

    // Value to linear position and back over d decades below the maximum.
    static float LogPosition(float v, float minimum, float maximum, double d);
    static float ExpPosition(float v, float minimum, float maximum, double d);

protected:
    // The fields every slider kind shares, in the layout of `kind`.
    uint32_t WriteSliderFields(ControlRecord& record, uint32_t kind) const;
    int Scale() const;
    // Paints the control's frame and the track behind the knobs; false when there is
    // nothing to paint on.
    bool PaintTrack(WYNTrueColorDC* dc);
    // The knob's picture part: pressed, hovered or at rest.
    unsigned KnobLook() const;

    int m_nBuddy1 = -1;
    int m_nBuddy2 = -1;
    double m_dMaxDecades = 2.0;
};
