// A check box in a file dialog's custom area; the platform control toggles itself.
#pragma once

#include "WYNFileDialControl.h"

class WYNFileDialCheckBox : public WYNFileDialControl {
public:
    WYNFileDialCheckBox(bool checked, int id, const WYNRect& rect, const WYNString& title, BordAdjust first = eNone,
                        int firstOffset = 0, BordAdjust second = eNone, int secondOffset = 0);
    void DynamicInit() override { CheckButton(m_bChecked != 0); }
    ControlRef MakeControl(NavCBRec* rec) override;
    void CheckButton(bool checked);
    bool IsChecked() const;

    int m_bChecked;
};
