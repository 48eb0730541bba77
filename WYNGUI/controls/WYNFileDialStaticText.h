// A text label in a file dialog's custom area.
#pragma once

#include "WYNFileDialControl.h"

class WYNFileDialStaticText : public WYNFileDialControl {
public:
    using WYNFileDialControl::WYNFileDialControl;
    ControlRef MakeControl(NavCBRec* rec) override;
};
