// An icon button with a second command, chosen by holding it for 500 ms, by a right click
// or by a click with Shift or Command held.
#pragma once

#include "WYNIconButtonCtrl.h"

class WYNDoubleIconButtonCtrl : public WYNIconButtonCtrl {
public:
    // Mode: 0 idle, 1 the first command armed, 2 the second.
    enum { eIdle = 0, eFirst = 1, eSecond = 2 };
    static constexpr int kLongPress = 500;

    WYNDoubleIconButtonCtrl(WYNDialog* dialog, int id, int command2, const WYNRect& rect, int picture, int fontId);
    WYNDoubleIconButtonCtrl(WYNDialog* dialog, const ControlRecord& record);

    virtual void ChangeButtonState(int mode);
    int GetMode() const { return m_nMode; }
    int GetSecondCommand() const { return m_nCommand2; }

    // Reports under the second command's id while it is armed.
    int Notify(int code, void* param) override;
    int OnLButtonDown(UINT flags, const WYNPoint& p) override;
    int OnLButtonUp(UINT flags, const WYNPoint& p) override;
    int OnRButtonDown(UINT flags, const WYNPoint& p) override;
    int OnRButtonUp(UINT flags, const WYNPoint& p) override;
    void OnTimer() override;
    void OnMouseLeave(WYNPoint p) override;
    void PaintButtonState(WYNTrueColorDC* dc, EButtonState state) override;
    void PaintIcon(WYNTrueColorDC* dc, EButtonState state, const WYNRect& icon) override;
    void ButtonAction() override;
    uint32_t WriteControl(ControlRecord& record) const override;

protected:
    int m_nCommand2 = 0;
    int m_nMode = eIdle;
};
