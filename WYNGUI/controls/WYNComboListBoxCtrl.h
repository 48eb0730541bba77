// The drop-down list of a combo box: a list box that knows its combo, lights the line
// under the pointer and names the nearest line for any point, also one outside it.
#pragma once

#include "WYNListBoxCtrl.h"

class WYNComboBoxCtrl;

class WYNComboListBoxCtrl : public WYNListBoxCtrl {
public:
    WYNComboListBoxCtrl(WYNComboBoxCtrl* combo, int id, const WYNRect& rect, int fontId, int style);

    void SetColors(int index, CLR* text, CLR* background) const override;
    int ItemFromPoint(const WYNPoint& p) const override;
    WYNComboBoxCtrl* GetCombo() const { return m_pCombo; }

private:
    friend class WYNComboBoxCtrl;
    WYNComboBoxCtrl* m_pCombo;
};
