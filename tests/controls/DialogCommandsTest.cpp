// Standard commands, the hand-over of the capture at the end, and the remembered tabs.
#include "DialogTestSupport.h"
#include "InputEvents.h"
#include "WYNApplication.h"

#include <set>

namespace {

using namespace dlgtest;

class CommandDialog : public TestDialog {
public:
    CommandDialog() : TestDialog(-1) {}
    void OnHelp() override { log += "help "; }
    void OnNew() override { log += "new "; }
    int OnWYNCommand(int message, int id, void* param) override
    {
        log += "map" + std::to_string(id) + " ";
        return TestDialog::OnWYNCommand(message, id, param);
    }
    int OnWYNLButtonDown(UINT flags, WYNPoint p) override
    {
        log += "press ";
        return TestDialog::OnWYNLButtonDown(flags, p);
    }
    std::string log;
};

TEST_F(DialogTest, StandardCommandsNeverReachTheMessageMap)
{
    struct Case {
        int id;
        std::string log;
    } cases[] = {{9, "help "}, {10, "new "}, {3, "map3 "}, {1000, "map1000 "}};
    for (const Case& k : cases) {
        CommandDialog d;
        d.Notify(eMsgCommand, k.id, nullptr);
        EXPECT_EQ(d.log, k.log) << k.id;
    }
    // A queued OK reaches OnOK too.
    CommandDialog d;
    ASSERT_EQ(d.Create(0, 0), 1);
    d.PostDelayedNotification(eMsgCommand, eCmdOK, nullptr);
    app->ProcessWindowMessage(nullptr);
    EXPECT_EQ(d.oks, 1);
}

// The parent gets the capture back as it is: no press lands on whatever lies at its origin.
TEST_F(DialogTest, EndingHandsTheCaptureToTheParentWithoutAClick)
{
    apptest::TestFrame frame;  // the capture goes to an ordinary owner, not to the frame
    app->m_pFrameWnd = &frame;
    struct Unset {
        WYNApplication* app;
        ~Unset() { app->m_pFrameWnd = nullptr; }
    } unset{app.get()};
    CommandDialog parent;
    ASSERT_EQ(parent.Create(0, 0), 1);
    auto* atOrigin = new ProbeCtrl(&parent, 300, WYNRect(0, 0, 40, 40));
    parent.AddControl(atOrigin);
    TestDialog child(101, &parent);
    ASSERT_EQ(child.Create(0, 0), 1);
    app->m_pCaptureWnd = &child;
    child.EndDialog(1);
    EXPECT_EQ(app->m_pCaptureWnd, &parent);
    EXPECT_EQ(parent.log, "");
    EXPECT_EQ(atOrigin->log, "");
}

// A stand-in for a tab control: what the dialog asks of one.
class FakeTabs : public ProbeCtrl {
public:
    FakeTabs(WYNDialog* d, int id, int count) : ProbeCtrl(d, id, WYNRect(), false), count(count) {}
    bool IsTabControl() const override { return true; }
    int GetSelectedTab() const override { return selected; }
    int GetTabCount() const override { return count; }
    int GetVisibleTabCount() const override { return count - int(hidden.size()); }
    void ShowTab(int tab, bool show) override
    {
        if (show)
            hidden.erase(tab);
        else
            hidden.insert(tab);
    }
    void SelectTab(int tab) override { selected = tab; }
    int count, selected = 0;
    std::set<int> hidden;
};

TEST_F(DialogTest, TabSelectionsAreRememberedPerControl)
{
    {
        TestDialog d(-1);
        auto* a = new FakeTabs(&d, 20, 3);
        auto* b = new FakeTabs(&d, 21, 4);
        d.AddControl(a);
        d.AddControl(b);
        a->selected = 2;
        b->selected = 3;
        d.OnWYNDestroyWindow();
        b->selected = 1;  // saved again: rewritten in place
        d.OnWYNDestroyWindow();
    }
    TestDialog again(-1);
    auto* a = new FakeTabs(&again, 20, 3);
    auto* b = new FakeTabs(&again, 21, 4);
    auto* c = new FakeTabs(&again, 22, 2);
    b->hidden = {1};  // a hidden tab is never selected by a restore
    again.AddControl(a);
    again.AddControl(b);
    again.AddControl(c);
    again.InitialSetup();
    EXPECT_EQ(a->selected, 2);
    EXPECT_EQ(b->selected, 0);
    EXPECT_EQ(b->hidden, std::set<int>{1});
    EXPECT_EQ(c->selected, 0);
}

}  // namespace

namespace {

using namespace dlgtest;

// A rest over a control with a tooltip shows it; a press on the control keeps it from
// coming back while the mouse stays there.
TEST_F(DialogTest, ControlTooltipsShowAfterARestAndStayAwayAfterAPress)
{
    TestDialog dialog(101);
    ASSERT_EQ(dialog.Create(0, 0), 1);
    auto* probe = new ProbeCtrl(&dialog, 400, WYNRect(300, 170, 340, 200), false);
    probe->SetTooltip(u"Tip");
    probe->consume = true;
    dialog.AddControl(probe);
    dialog.UpdateWindow();
    const WYNPoint inProbe(320, 180);
    const WYNPoint screen = dialog.PointToScreen(inProbe);
    Point at;
    at.h = SInt16(screen.x);
    at.v = SInt16(screen.y);
    macsim::InputEvents::Warp(at);
    const int probeIndex = dialog.GetControlIndex(probe);

    dialog.OnWYNMouseMove(0, inProbe);
    dialog.OnWYNTimer(0);
    EXPECT_EQ(dialog.GetTooltipControl(), probeIndex);
    const auto shown = [&] {
        WindowRef tip = app->m_Tooltip.GetHWND();
        return tip && IsWindowVisible(tip);
    };
    EXPECT_TRUE(shown());

    dialog.OnWYNLButtonDown(1, inProbe);  // closes it and marks the control
    dialog.OnWYNLButtonUp(1, inProbe);
    EXPECT_EQ(dialog.GetTooltipControl(), -1);
    dialog.OnWYNMouseMove(0, inProbe);
    dialog.OnWYNTimer(0);
    EXPECT_FALSE(shown());
}

}  // namespace
