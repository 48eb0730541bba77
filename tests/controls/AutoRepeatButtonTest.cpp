// The auto-repeat button's reports on the driven clock.
#include "ButtonTestSupport.h"
#include "EventClock.h"
#include "ReferenceImage.h"
#include "TestApi.h"
#include "WYNAutoRepeatButtonCtrl.h"

namespace {

using namespace buttontest;

// Keeps the param of every auto-repeat report in order and passes every message on, so
// CountingDialog still counts commands.
class RepeatDialog : public CountingDialog {
public:
    int OnWYNCommand(int message, int id, void* param) override
    {
        if (message == eMsgAutoRepeat)
            reports.push_back(int(reinterpret_cast<intptr_t>(param)));
        return CountingDialog::OnWYNCommand(message, id, param);
    }
    std::vector<int> reports;
};

class AutoRepeatTest : public dlgtest::DialogTest {
protected:
    // Moves the simulated clock forward and then dispatches pending events, so timers due by then
    // fire now.
    void Wait(int milliseconds)
    {
        macsim::EventClock::Advance(milliseconds / 1000.0);
        macsim::TestApi::DispatchPending();
    }
};

// Per the table, a press reports 0, each tick reports the next count and a release inside reports
// -1. Example: "d7u" holds for 350 ms and gives 0, 1, 2, 3, -1, while 50 ms ("d1u") gives no tick
// at all.
TEST_F(AutoRepeatTest, ReportsPressTicksAndRelease)
{
    // d press, u release inside, o move away; a digit: that many steps of 50 ms.
    const struct {
        const char* steps;
        std::vector<int> reports;
    } cases[] = {
        {"du", {0, -1}},
        {"d1u", {0, -1}},
        {"d3u", {0, 1, -1}},
        {"d7u", {0, 1, 2, 3, -1}},                // 350 ms
        {"d5o4", {0, 1, 2}},                      // leaving stops the ticks, no release report
        {"d5u4du", {0, 1, 2, -1, 0, -1}},         // the count starts again at the next press
    };
    for (const auto& c : cases) {
        RepeatDialog dialog;
        ASSERT_EQ(dialog.Create(0, 0), 1);
        // The requested rect is 30 high, but the height checked below is 19.
        auto* button = new WYNAutoRepeatButtonCtrl(&dialog, 300, WYNRect(10, 10, 50, 40), 0, 2);
        dialog.AddControl(button);
        const WYNPoint in = Centre(*button), out(90, 80);
        // The pointer enters the button before the first press.
        dialog.OnWYNMouseMove(0, in);
        for (const char* s = c.steps; *s; ++s) {
            if (*s == 'd')
                dialog.OnWYNLButtonDown(1, in);
            else if (*s == 'u')
                dialog.OnWYNLButtonUp(0, in);
            else if (*s == 'o')
                dialog.OnWYNMouseMove(1, out);
            else
                for (int k = 0; k < *s - '0'; ++k)
                    Wait(50);
        }
        EXPECT_EQ(dialog.reports, c.reports) << c.steps;
        EXPECT_EQ(button->GetControlRect().Height(), 19) << c.steps;
        // commands[300] stays 0 in every case, release included.
        EXPECT_EQ(dialog.commands[300], 0) << c.steps;  // a release runs no click
    }
}

TEST_F(AutoRepeatTest, BuiltFromTheRecordWithItsFixedHeight)
{
    // Control 111 of record 101 is built at 190,170,230,189, which is also 19 high.
    dlgtest::TestDialog fixture(101);
    fixture.InitialSetup();
    auto* button = dynamic_cast<WYNAutoRepeatButtonCtrl*>(fixture.GetControlFromID(111));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetControlRect(), WYNRect(190, 170, 230, 189));
    // Built with no dialog and 50 high, it still ends up 19 high with the text "...".
    WYNAutoRepeatButtonCtrl made(nullptr, 5, WYNRect(0, 0, 30, 50), 0, 2);
    EXPECT_EQ(made.GetControlRect().Height(), 19);
    EXPECT_EQ(made.GetText(), WYNString(u"..."));
}

}  // namespace
