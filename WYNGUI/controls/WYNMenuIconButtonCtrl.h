// An icon button that opens a pop-up menu from the menu resources: at once on a click, or,
// with the left-click switch off, after the button is held for 500 ms (a shorter click
// then acts as a plain button). A small arrow in its corner says so.
#pragma once

#include "WYNIconButtonCtrl.h"

class WYNMenu;

class WYNMenuIconButtonCtrl : public WYNIconButtonCtrl {
public:
    static constexpr int kLongPress = 500;

    WYNMenuIconButtonCtrl(WYNDialog* dialog, int id, int menuID, const WYNRect& rect, int picture, int fontId,
                          bool toggle, int partPicture);
    WYNMenuIconButtonCtrl(WYNDialog* dialog, const ControlRecord& record);

    virtual void ShowMenu();
    // A new menu owned by the caller.
    virtual WYNMenu* BuildMenu(int menuID);
    void ShowMenuOnLeftClick(bool show) { m_bShowMenuOnLeftClick = show; }
    int GetMenuID() const { return m_nMenuID; }

    int OnLButtonDown(UINT flags, const WYNPoint& p) override;
    int OnLButtonUp(UINT flags, const WYNPoint& p) override;
    int OnRButtonDown(UINT flags, const WYNPoint& p) override;
    int OnRButtonUp(UINT flags, const WYNPoint& p) override;
    void OnTimer() override;
    void PaintControl(WYNTrueColorDC* dc) override;
    using WYNIconButtonCtrl::PaintControl;
    void ButtonAction() override;
    uint32_t WriteControl(ControlRecord& record) const override;

private:
    int m_nMenuID = 0;
    int m_bShowMenuOnLeftClick = 1;
    int m_bTimerArmed = 0;
};
