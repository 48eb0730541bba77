// The state question a control bar asks for each of its command controls.
#pragma once

#include "WYNCmdUI.h"

class WYNControl;

class WYNControlBarUI : public WYNCmdUI {
public:
    WYNControlBarUI(int commandID, void* bar, WYNControl* control) : WYNCmdUI(commandID, bar), m_pControl(control) {}
    // Touches the control only when its state changes, so an idle pass redraws nothing.
    void Enable(bool enable) override;

    WYNControl* m_pControl;
};
