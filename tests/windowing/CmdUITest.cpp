#include "WYNAcceleratorCmdUI.h"
#include "WYNMessageMapHelper.h"

#include <gtest/gtest.h>

namespace {

// Runs command 10 (message 1 only: no state handler) and answers the state of 11 (disabled).
class Commands : public WYNMessageMapHelper {
    DECLARE_WYN_MESSAGE_MAP()
public:
    void OnRun() {}
    int OnWYNCommand(int message, int id, void* param) override
    {
        if (message == eMsgUpdateCmdUI && id == 11) {
            static_cast<WYNCmdUI*>(param)->Enable(false);
            return 1;
        }
        return 0;
    }
};
BEGIN_WYN_MESSAGE_MAP(Commands, WYNMessageMapHelper)
    ON_WYN_MESSAGE(eMsgCommand, 10, OnRun)
    ON_WYN_MESSAGE(eMsgAutoRepeat, 13, OnRun)
    ON_WYN_MESSAGE(eMsgHover, 14, OnRun)
END_WYN_MESSAGE_MAP()

TEST(CmdUI, AnUnansweredQueryDisablesOnlyACommandWithoutAnyHandler)
{
    Commands target;
    struct Case {
        int id;
        bool disableIfUnhandled;
        bool result;  // false only when the command was found to have no handler
        int enabled;
    } cases[] = {
        {10, true, true, 1},    // a handler exists: stays enabled
        {11, true, true, 0},    // the window's answer counts
        {12, true, false, 0},   // nobody handles it
        {12, false, true, 1},   // without the fallback nothing changes
        {13, true, true, 1},    // codes up to 8 count as handlers
        {14, true, false, 0},   // a hover entry is no command handler
    };
    for (const Case& c : cases) {
        WYNAcceleratorCmdUI state(c.id, nullptr);
        EXPECT_EQ(state.DoUpdate(&target, c.disableIfUnhandled), c.result) << c.id;
        EXPECT_EQ(state.m_bEnabled, c.enabled) << c.id;
    }
}

}  // namespace
