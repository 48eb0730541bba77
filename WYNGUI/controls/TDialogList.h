// The borderless pop-up that carries a combo box's list while it is open. It is never
// activated; while it is open the application sends it every mouse event, so presses and
// releases outside it arrive here and close it.
#pragma once

#include "WYNDialog.h"

class WYNComboBoxCtrl;
class WYNComboListBoxCtrl;
class WYNTrueColorDC;

class TDialogList : public WYNDialog {
public:
    explicit TDialogList(WYNComboBoxCtrl* combo);
    ~TDialogList() override;

    void SetupWindow() override;
    void Activate(bool) override {}
    void DoEraseBackground(WYNTrueColorDC* dc, const WYNRect* rect) override;
    int OnWYNLButtonDown(UINT flags, WYNPoint p) override;
    int OnWYNLButtonUp(UINT flags, WYNPoint p) override;
    int OnWYNRButtonUp(UINT flags, WYNPoint p) override;
    int OnWYNMouseMove(UINT flags, WYNPoint p) override;
    void OnOK() override;
    void OnCancel() override;

    void Show();
    void Hide();
    // Answers 1 when the release ended the list's business (chosen, cancelled or a bar used).
    int DoButtonUp(UINT flags, WYNPoint p);
    // Draws a drop shadow over what lies under the window, then the face inside it.
    void Shadow();
    bool HasShadow() const { return m_pShadow != nullptr; }
    bool IsOpeningPress() const { return m_bOpeningPress != 0; }
    int GetSelectionAtOpening() const { return m_nSelectionAtOpening; }

private:
    WYNComboListBoxCtrl* List() const;
    bool BarPointerInside() const;

    void DeleteShadow();

    WYNTrueColorDC* m_pShadow = nullptr;
    WYNComboBoxCtrl* m_pCombo;
    int m_bOpeningPress = 0;
    int m_nSelectionAtOpening = -1;
};
