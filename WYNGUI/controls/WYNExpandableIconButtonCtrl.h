// An icon button standing for a small set of alternative commands: it shows the icon of
// its current one, and a 500 ms press or a right click opens a palette beside it with all
// of them in a row; releasing the mouse over one makes it current and sends it. The icon
// picture holds 4n parts: the n normal icons, then the mouse-over, pressed and disabled
// ones.
#pragma once

#include "WYNArray.h"
#include "WYNIconButtonCtrl.h"

class TDialogExpandedButton;

class WYNExpandableIconButtonCtrl : public WYNIconButtonCtrl {
public:
    static constexpr int kLongPress = 500;

    WYNExpandableIconButtonCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int picture, int count,
                                const int* commands, int fontId);
    WYNExpandableIconButtonCtrl(WYNDialog* dialog, const ControlRecord& record);
    // The palette is this button's: it goes with it.
    ~WYNExpandableIconButtonCtrl() override;

    virtual int GetNbButton() const { return m_aActions.GetSize(); }
    virtual int GetActionAt(int index) const { return m_aActions[index]; }
    virtual WYNString GetTooltipAt(int index) const { return m_aTooltips[index]; }
    // The icon part for a state: the current item's normal, mouse-over, pressed or
    // disabled icon, its normal one where the picture has no such part.
    virtual int FindPicButton(EButtonState state);
    virtual TDialogExpandedButton* CreateExpandedButtonDialog();
    void SetCurrentButton(int index);
    int GetCurrentButton() const { return m_nCurrent; }
    WYNString GetItemToolTip(int index) const;
    int GetIconPartCount();
    TDialogExpandedButton* GetPalette() const { return m_pPalette; }

    void ShowExpandedButtons();
    void HideExpandedButtons();

    // Reports under the current item's command id.
    int Notify(int code, void* param) override;
    void FlipControl() override { WYNIconButtonCtrl::FlipControl(); }
    uint32_t WriteControl(ControlRecord& record) const override;
    int OnLButtonDown(UINT flags, const WYNPoint& p) override;
    int OnLButtonUp(UINT flags, const WYNPoint& p) override;
    int OnRButtonDown(UINT flags, const WYNPoint& p) override;
    int OnRButtonUp(UINT flags, const WYNPoint& p) override;
    int OnMouseMove(UINT flags, const WYNPoint& p) override;
    void OnTimer() override;
    void DestroyControl() override;
    using WYNIconButtonCtrl::GetTooltip;
    WYNString GetTooltip() const override;
    void ButtonAction() override;
    void PaintIcon(WYNTrueColorDC* dc, EButtonState state, const WYNRect& icon) override;

private:
    int m_nCurrent = 0;
    WYNArray<int> m_aActions;
    WYNArray<WYNString> m_aTooltips;
    TDialogExpandedButton* m_pPalette = nullptr;
};
