// The palette of an expandable icon button: a borderless window beside the button that
// shows all its items in a row over a snapshot of the screen it covers. The button owns
// it and deletes it.
#pragma once

#include "WYNDialog.h"

class WYNExpandableIconButtonCtrl;

class TDialogExpandedButton : public WYNDialog {
public:
    TDialogExpandedButton(WYNWnd* parent, int count, int picture);
    ~TDialogExpandedButton() override;

    void SetOwner(WYNExpandableIconButtonCtrl* owner) { m_pOwner = owner; }
    // Shows the palette with its top left at a screen point, over what lies there now.
    void PopUp(const WYNPoint& anchor);
    // Hidden again, without its snapshot.
    void Hide();
    WYNSize ComputeDialogSize() const;
    // The item under a client point, -1 for none.
    int FindIconOver(const WYNPoint& p) const;
    WYNRect CellRect(int index) const;
    int GetHoveredItem() const { return m_nHovered; }
    bool HasSnapshot() const { return m_pSnapshot != nullptr; }
    void PaintIcon(int index);
    virtual void DoPaintDialog();
    virtual int FindPicButton(int index);
    void DoButtonUp(UINT flags, const WYNPoint& p);

    void PaintDialog() override;
    void DisplayTooltip(const WCHAR* text) override;
    int OnWYNLButtonDown(UINT, WYNPoint) override { return 0; }
    int OnWYNLButtonUp(UINT flags, WYNPoint p) override;
    int OnWYNRButtonDown(UINT, WYNPoint) override { return 0; }
    int OnWYNRButtonUp(UINT flags, WYNPoint p) override;
    int OnWYNMouseMove(UINT flags, WYNPoint p) override;
    bool ReleaseCapture() override;
    void DoEraseBackground(WYNTrueColorDC* dc, const WYNRect* rect) override;

private:
    WYNTrueColorDC* m_pSnapshot = nullptr;
    int m_nItems = 0;
    int m_nPicture = -1;
    int m_nIconParts = -1;
    int m_nHovered = -1;
    int m_bTooltipPending = 0;
    WYNExpandableIconButtonCtrl* m_pOwner = nullptr;
};
