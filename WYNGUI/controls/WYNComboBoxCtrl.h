// An edit with a drop button at its right end and a list of choices that opens in a pop-up
// below it, or above it near the bottom of the screen. Choosing a line copies its text into
// the edit and tells the dialog. Flag 0x800 (read-only) makes it a drop-down list that any
// press opens; flag 0x100 sorts the lines.
#pragma once

#include "WYNEditCtrl.h"

class TDialogList;
class WYNComboListBoxCtrl;

class WYNComboBoxCtrl : public WYNEditCtrl {
public:
    enum : int { kSorted = 0x100 };
    static constexpr int kButtonPicture = 70;

    WYNComboBoxCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId, int style);
    WYNComboBoxCtrl(WYNDialog* dialog, const ControlRecord& record);
    explicit WYNComboBoxCtrl(WYNControl* templateControl);
    ~WYNComboBoxCtrl() override;

    void DestroyControl() override;
    int OnLButtonDown(UINT flags, const WYNPoint& p) override;
    int OnLButtonUp(UINT flags, const WYNPoint& p) override;
    int OnMouseMove(UINT flags, const WYNPoint& p) override;
    int OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    int OnKeyUp(UINT key, UINT repeat, UINT flags) override;
    int OnChar(UINT ch, UINT repeat, UINT flags) override;
    int OnSysKeyDown(UINT key, UINT repeat, UINT flags) override;
    uint32_t WriteControl(ControlRecord& record) const override;
    void OnMouseEnter(WYNPoint p) override;
    void OnMouseLeave(WYNPoint p) override;
    void PaintFullControl(WYNTrueColorDC* dc) override;
    void DoPaintControl(WYNTrueColorDC* dc, WYNRect inner) override;
    int VirtualGetDefaultTextAlign() const override { return 1; }

    virtual void CreateDialogList();
    // The text part, painted by the edit inside rect.
    virtual void DrawSelectedItem(WYNTrueColorDC* dc, WYNRect rect) { WYNEditCtrl::DoPaintControl(dc, rect); }

    void GetTextRect(WYNRect* rect) const;
    void GetButtonRect(WYNRect* rect) const;
    // The open list's rectangle in the dialog; 1 when it lies below the combo, 0 above.
    int GetListBoxRect(WYNRect* rect) const;
    void SetMaxListHeight(int pixels) { m_nMaxListHeight = pixels; }
    // Selects a line and shows its text; -1 empties both. Indexes past the end change nothing.
    void SetSel(int index);
    // The same, telling the dialog.
    void SetUserSelection(int index);
    void ShowListBox();
    void HideListBox();
    // The combo's text becomes the texts of the list's selected lines.
    void SetTextFromList();

    WYNComboListBoxCtrl* GetList() const { return m_pList; }
    TDialogList* GetPopup() const { return m_pPopup; }
    bool IsListShown() const;

private:
    void CreateList(int height, int fontId, int style);
    void GetHotZone(WYNRect* rect) const;
    void DeleteListAndPopup();

    int m_nMaxListHeight = -1;
    int m_bOverButton = 0;
    TDialogList* m_pPopup = nullptr;
    WYNComboListBoxCtrl* m_pList = nullptr;
};
