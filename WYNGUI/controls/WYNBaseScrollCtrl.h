// The base of the scroll bars and sliders: a control with a float range that tracks a press,
// a drag and a double click, steps by keys and wheel, and reports each change.
#pragma once

#include "WYNControl.h"
#include "WYNKbdUpDownHelper.h"
#include "WYNMouseHoverHelper.h"

struct ControlFields;

// The hover helper is shared (virtual): a slider's cursor helper uses the same hover state.
class WYNBaseScrollCtrl : public WYNControl, public virtual WYNMouseHoverHelper, public WYNKbdUpDownHelper {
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
    // Where value lies along the range: 0 at the minimum, 1 at the maximum, held to 0..1
    // (an inverted range counts from its minimum too). Worked in double, so any finite
    // range, however narrow or wide, gives a finite fraction; 0 for an empty range or a
    // value or range that is not a number.
    float RangeFraction(float value) const;
    // The grab along a track of the given start and length: its length, at least minGrab,
    // and its near and far edges for the position.
    int GrabLength(int trackLength, int minGrab) const;
    void GrabSpan(int trackStart, int trackLength, int grabLength, int* nearEdge, int* farEdge) const;
    // The range as a record stores it: minimum, maximum, line and page.
    void WriteRange(ControlFields& fields) const;

    // The scroll bars' handling along their axis. `along` is the pointer's coordinate on
    // the axis; the bar (between the arrows) and the grab are given by their near and far
    // edges on it.
    void StartGrabDrag(int grabOffset);
    void PressBar(int along, int barNear, int barFar, int grabNear, int grabFar);
    // Stops the repeat and finds the pointer; false once it has left the control.
    bool RepeatPointer(WYNPoint* p);
    void RepeatBar(int along, int barNear, int barFar, int grabNear, int grabFar);
    void SetHotArrows(bool nearHot, bool farHot);
    // A scroll bar's stored maximum keeps one line beyond the scrolled range.
    void KeepLineBeyondMaximum(float line);

    int m_bTracking = 0;
    float m_fPressPosition = 0;
    float m_fDragOffset = 0;
    int m_nGrabOffset = 0;
    int m_bNearArrowHot = 0;
    int m_bFarArrowHot = 0;

private:
    void SetDefaults();
};
