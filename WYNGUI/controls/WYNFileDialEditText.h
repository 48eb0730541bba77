// A text entry in a file dialog's custom area; its title is its text.
#pragma once

#include "WYNFileDialControl.h"

class WYNFileDialEditText : public WYNFileDialControl {
public:
    WYNFileDialEditText(int id, const WYNRect& rect, const WYNString& title, BordAdjust first = eNone,
                        int firstOffset = 0, BordAdjust second = eNone, int secondOffset = 0)
        : WYNFileDialControl(id, rect, title, first, firstOffset, second, secondOffset)
    {
        m_nClickClass = 1;
    }
    ControlRef MakeControl(NavCBRec* rec) override;
};
