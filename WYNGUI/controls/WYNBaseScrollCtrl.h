// The base of the scroll bars and sliders: a control with a float range that tracks a press,
// a drag and a double click, steps by keys and wheel, and reports each change.
#pragma once

#include "WYNControl.h"
#include "WYNKbdUpDownHelper.h"
#include "WYNMouseHoverHelper.h"

class WYNBaseScrollCtrl : public WYNControl, public WYNMouseHoverHelper, public WYNKbdUpDownHelper {
public:
    WYNBaseScrollCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId);
    WYNBaseScrollCtrl(WYNDialog* dialog, const ControlRecord& record);
    explicit WYNBaseScrollCtrl(WYNControl* templateControl);

    virtual float GetPositionFromPoint(const WYNPoint& p) const = 0;
    int SetPosition(float value, bool clamp) override = 0;
    void SetRange(float minimum, float maximum) override;
    virtual void SetCursorClipRect() {}
    int OnHelperMouseWheel(UINT flags, short delta, const WYNPoint& p) override;
    void NotifyPositionChange() override;

    int OnLButtonDown(UINT flags, const WYNPoint& p) override;
    int OnLButtonUp(UINT flags, const WYNPoint& p) override;
    int OnLButtonDblClk(UINT flags, const WYNPoint& p) override;
    int OnMouseMove(UINT flags, const WYNPoint& p) override;
    int OnMouseWheel(UINT flags, short delta, const WYNPoint& p) override { return OnHelperMouseWheel(flags, delta, p); }
    int OnKeyDown(UINT key, UINT repeat, UINT flags) override { return OnHelperKeyDown(key, repeat, flags); }
    int OnKeyUp(UINT, UINT, UINT) override { return 0; }
    bool HandlesFocus() const override { return IsVisible() && IsEnabled(); }
    bool IsCommandControl() const override { return true; }
    bool SetItemPosition(float v) override { return SetPosition(v, true), true; }
    bool GetItemPosition(float* v) const override { return *v = GetPosition(), true; }

    bool IsTracking() const { return m_bTracking != 0; }

protected:
    // The grab along a track of the given start and length: its length, at least minGrab,
    // and its near and far edges for the position.
    int GrabLength(int trackLength, int minGrab) const;
    void GrabSpan(int trackStart, int trackLength, int grabLength, int* nearEdge, int* farEdge) const;

    int m_bTracking = 0;
    float m_fPressPosition = 0;
    float m_fDragOffset = 0;

private:
    void SetDefaults();
};
