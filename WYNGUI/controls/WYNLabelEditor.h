// A small window over a label holding one edit field: Return commits the text through
// LabelChanged, Escape or a click elsewhere (the window losing the focus) cancels.
#pragma once

#include "WYNDialog.h"
#include "WYNRect.h"
#include "WYNString.h"

class WYNEditCtrl;

class WYNLabelEditor : public WYNDialog {
public:
    static constexpr int kEditID = 100;

    // rect: where the edit goes, in screen coordinates.
    WYNLabelEditor(WYNDialog* parent, const WCHAR* label, const WYNRect& rect);
    ~WYNLabelEditor() override = default;

    // A negative group puts the window above modal dialogs. Answers the dialog's Create.
    virtual int Create(int group);
    virtual void LabelChanged(WYNString) {}
    void OnWYNKillFocus(WYNWnd* newFocus) override;
    void OnOK() override;
    WYNEditCtrl* GetEdit() const { return m_pEdit; }

protected:
    WYNString m_sLabel;
    WYNRect m_rect;
    WYNEditCtrl* m_pEdit = nullptr;
};
