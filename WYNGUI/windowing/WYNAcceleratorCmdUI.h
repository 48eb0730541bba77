// The state question an accelerator asks before it posts its command.
#pragma once

#include "WYNCmdUI.h"

class WYNAcceleratorCmdUI : public WYNCmdUI {
public:
    WYNAcceleratorCmdUI(int commandID, void* source) : WYNCmdUI(commandID, source) {}
    void Enable(bool enable) override { m_bEnabled = enable ? 1 : 0; }

    int m_bEnabled = 1;
};
