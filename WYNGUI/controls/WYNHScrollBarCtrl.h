// The horizontal scroll bar: 14 pixels high, an arrow of 16 pixels at each end, a track and
// a grab sized by the visible extent (the page magnitude). The stored maximum is the
// scrolled maximum plus one line, so the grab can reach the last line.
#pragma once

#include "WYNBaseScrollCtrl.h"

class WYNHScrollBarCtrl : public WYNBaseScrollCtrl {
public:
    typedef void (*PositionCallback)(int id, float value);
    enum : int { kThickness = 14, kArrow = 16, kMinGrab = 20 };

    WYNHScrollBarCtrl(WYNDialog* dialog, int id, const WYNRect& rect, PositionCallback callback, int fontId);
    WYNHScrollBarCtrl(WYNDialog* dialog, const ControlRecord& record);
    uint32_t WriteControl(ControlRecord& record) const override;

    virtual void SetLineMagnitude(float v) override;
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
    void SetCursorClipRect() override {}

    void GetBarRect(WYNRect* rect) const;
    int GetGrabLength() const;
    void GetGrabRect(WYNRect* rect) const;

protected:
    // Sets the hot-arrow flags from a move (step 1 of the move handling).
    void UpdateHotArrows(const WYNPoint& p);

    PositionCallback m_pCallback = nullptr;
};
