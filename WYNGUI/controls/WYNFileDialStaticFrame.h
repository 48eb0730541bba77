// A titled frame in a file dialog's custom area.
#pragma once

#include "WYNFileDialControl.h"

class WYNFileDialStaticFrame : public WYNFileDialControl {
public:
    using WYNFileDialControl::WYNFileDialControl;
    ControlRef MakeControl(NavCBRec* rec) override;
};
