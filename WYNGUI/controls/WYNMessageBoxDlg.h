// The framework's own message box: a dialog built in code with an optional icon, the
// message and a row of text buttons chosen by the low 16 bits of the flags. The answer is
// the chosen button's id - 101; Return, Space, Escape and letter keys choose too.
#pragma once

#include "WYNDialog.h"
#include "WYNString.h"

class WYNMessageBoxDlg : public WYNDialog {
public:
    // Ids of the box's own controls; the buttons' ids are their answers + 101.
    enum : int { kIconID = 100, kTextID = 101, kFirstButtonID = 102, kHelpButtonID = 110, kLastButtonID = 112 };

    // Every box ends itself right after its set-up, as if OK had been chosen.
    static int bAutoCloseDialog;

    // result must start at 0; the box writes its answer there.
    WYNMessageBoxDlg(WYNWnd* parent, const WCHAR* text, const WCHAR* caption, UINT flags, int* result, int helpId);
    ~WYNMessageBoxDlg() override;

    int OnWYNCommand(int message, int id, void* param) override;
    void SetupWindow() override;
    int OnWYNKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnOK() override;
    void OnCancel() override;

    // The buttons of a set, left to right, and the one that starts with the capture.
    static std::vector<int> ButtonsOf(UINT set);
    static int CapturedButtonOf(UINT set);
    // The window size the box takes on a screen of that size; the text is measured in the
    // application's font 0.
    WYNSize ComputeSize(int screenWidth, int screenHeight) const;

protected:
    // The answer OK and Escape give when no button chose one.
    int DefaultOKResult() const;
    int DefaultCancelResult() const;
    // Places and sizes the window, sets the caption and adds the controls.
    void LayOut();
    void CreateControls();
    // Posts the click of the first of the ids that the box has; false when it has none.
    bool Choose(std::initializer_list<int> ids);
    int TextLeft() const;

    WYNString m_sText;
    WYNString m_sCaption;
    UINT m_nBoxFlags;
    int* m_pResult;
    int m_nIconID = -1;
    int m_nHelpID;
};
