// A push button in a file dialog's custom area.
#pragma once

#include "WYNFileDialControl.h"

class WYNFileDialButton : public WYNFileDialControl {
public:
    using WYNFileDialControl::WYNFileDialControl;
    ControlRef MakeControl(NavCBRec* rec) override;
};
