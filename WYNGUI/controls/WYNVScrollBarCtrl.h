// The vertical scroll bar: the horizontal bar's layout turned on its side, its minimum at
// the top, so the keys follow its direction.
#pragma once

#include "WYNBaseScrollCtrl.h"

class WYNVScrollBarCtrl : public WYNBaseScrollCtrl {
public:
    // Receives the control id and the value SetPosition was given, before clamping.
    typedef void (*PositionCallback)(int id, float value);
    // kThickness fixes the width, kArrow is each end left out of the track, and kMinGrab is the
    // length passed as the grab's lower bound.
    enum : int { kThickness = 14, kArrow = 16, kMinGrab = 20 };

    WYNVScrollBarCtrl(WYNDialog* dialog, int id, const WYNRect& rect, PositionCallback callback, int fontId);
    WYNVScrollBarCtrl(WYNDialog* dialog, const ControlRecord& record);
    uint32_t WriteControl(ControlRecord& record) const override;

    virtual void SetLineMagnitude(float v) override;
    int OnHelperKeyDown(UINT key, UINT repeat, UINT flags) override;
    // Flipping leaves this bar unchanged.
    void FlipControl() override {}
    int OnLButtonDown(UINT flags, const WYNPoint& p) override;
    int OnLButtonUp(UINT flags, const WYNPoint& p) override;
    int OnLButtonDblClk(UINT flags, const WYNPoint& p) override { return OnLButtonDown(flags, p); }
    int OnMouseMove(UINT flags, const WYNPoint& p) override;
    void OnTimer() override;
    void PaintControl(WYNTrueColorDC* dc) override;
    float GetPositionFromPoint(const WYNPoint& p) const override;
    int SetPosition(float value, bool clamp) override;
    void SetRange(float minimum, float maximum) override;
    // The pointer is not clipped during a drag.
    void SetCursorClipRect() override {}

    void GetBarRect(WYNRect* rect) const;
    int GetGrabLength() const;
    void GetGrabRect(WYNRect* rect) const;

protected:
    void UpdateHotArrows(const WYNPoint& p);

    // The callback is null for bars built from a record, and SetPosition then skips it.
    PositionCallback m_pCallback = nullptr;
};
