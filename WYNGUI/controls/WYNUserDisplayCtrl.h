// A framed area whose pixels the owning code draws into the control's own surface; the
// control copies that surface into the dialog when painted, highlighted while the pointer
// is over it unless flag 0x1000 is set. A double click is reported.
#pragma once

#include "WYNControl.h"
#include "WYNMouseHoverHelper.h"

class WYNUserDisplayCtrl : public WYNControl, public WYNMouseHoverHelper {
public:
    enum : int { kNoHighlight = 0x1000 };

    WYNUserDisplayCtrl(WYNDialog* dialog, const ControlRecord& record);
    WYNUserDisplayCtrl(WYNDialog* dialog, int id, const WYNRect& rect, bool highlightOnHover, int fontId, int style);
    ~WYNUserDisplayCtrl() override;

    // A new size discards the surface's content: the owner draws again.
    void SetControlPos(int x, int y, int width, int height, int flags) override;
    void FlipControl() override;
    void OnKillFocus() override;
    int OnLButtonDblClk(UINT flags, const WYNPoint& p) override;
    int OnMouseMove(UINT flags, const WYNPoint& p) override;
    void PaintFullControl(WYNTrueColorDC* dc) override;
    void PaintControl(WYNTrueColorDC* dc) override;
    bool HandlesFocus() const override { return IsVisible() && IsEnabled(); }
    bool IsCommandControl() const override { return true; }

    virtual void PaintFrame(WYNTrueColorDC* dc);
    virtual void GetUserDisplayRect(WYNRect* rect) const;
    virtual WYNTrueColorDC* GetUserDisplayDC() { return m_pSurface; }

    void Gray();
    void SetHollow(bool hollow);
    // Sizes the control so that its display area gets the size of rect.
    void SetUserDisplayRect(const WYNRect& rect);
    // Takes the dialog's background under the display area as the surface's content.
    void FillWithBackground();
    bool IsHollow() const { return m_bHollow != 0; }
    bool HighlightsOnHover() const { return m_bHighlight != 0; }

private:
    void CreateSurface();

    int m_bHollow = 0;
    int m_bHighlight = 1;
    WYNTrueColorDC* m_pSurface = nullptr;
};
