// A row of the custom setup page's group list: a column line that knows its group and,
// when its check box is clicked, keeps the page's size column and total up to date.
#pragma once

#include "WYNColumnListBoxCtrl.h"

class Groupe;

class WYNColumnListBoxLineBis : public WYNColumnListBoxLine {
public:
    WYNColumnListBoxLineBis(WYNListBoxCtrl* list, const WCHAR* text, bool showCheckBox, Groupe* group)
        : WYNColumnListBoxLine(list, text, showCheckBox), m_pGroup(group)
    {
    }
    ~WYNColumnListBoxLineBis() override = default;
    int OnLButtonDown(UINT flags, const WYNPoint& p) override;
    Groupe* GetGroup() const { return m_pGroup; }

private:
    Groupe* m_pGroup;
};
