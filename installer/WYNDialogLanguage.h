// The language page: the product's languages, each with its flag; Next keeps the chosen
// one in nLanguage and, once the page has closed, the installer goes on in it.
#pragma once

#include "WYNDialogConfirmCancel.h"

class WYNListBoxCtrl;
class WYNListBoxLineFlag;

class WYNDialogLanguage : public WYNDialogConfirmCancel {
    DECLARE_WYN_MESSAGE_MAP()
public:
    explicit WYNDialogLanguage(WYNWnd* parent) : WYNDialogConfirmCancel(parent, 17) {}
    // The resource files follow a language chosen with Next; they are switched after the
    // modal run, so the page never draws itself half in one language and half in another.
    int DoModal(int style, int unused) override;
    void SetupWindow() override;
    void OnNext() override;
    void ListChange() {}

private:
    // The languages in the order of the list's rows.
    int m_rowLanguage[4] = {};
    int m_rows = 0;
    WYNListBoxCtrl* m_pList = nullptr;
};

