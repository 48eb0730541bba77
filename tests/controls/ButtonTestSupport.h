// A dialog built in code that counts the commands and hover notices its controls send,
// and a button that records the states it is painted in.
#pragma once

#include "DialogTestSupport.h"
#include "WYNButtonCtrl.h"
#include "WYNMessageMapHelper.h"

#include <map>

namespace buttontest {

class CountingDialog : public dlgtest::TestDialog {
public:
    CountingDialog() : TestDialog(-1) {}
    int OnWYNCommand(int message, int id, void* param) override
    {
        if (message == eMsgCommand)
            ++commands[id];
        return TestDialog::OnWYNCommand(message, id, param);
    }
    int OnWYNHover(int id, bool entered) override
    {
        hovers += entered ? "+" : "-";
        return TestDialog::OnWYNHover(id, entered);
    }
    // Serves the notification queue the way the idle loop does, one record a pass.
    void Serve()
    {
        while (pWYNApplication->ProcessWindowMessage(nullptr)) {
        }
    }
    std::map<int, int> commands;
    std::string hovers;
};

class PaintedButton : public WYNButtonCtrl {
public:
    PaintedButton(WYNDialog* d, int id, const WYNRect& r, bool toggle = false)
        : WYNButtonCtrl(d, id, r, 0, 2, toggle)
    {
    }
    void PaintButtonState(WYNTrueColorDC*, EButtonState state) override { painted.push_back(state); }
    std::vector<EButtonState> painted;
};

inline WYNPoint Centre(const WYNControl& c)
{
    const WYNRect r = c.GetControlRect();
    return WYNPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

}  // namespace buttontest
