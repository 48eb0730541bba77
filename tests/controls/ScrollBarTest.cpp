// The scroll bars: range and grab geometry, arrows with auto-repeat, page clicks, the grab
// drag with its snap-back, keys.
#include "ControlInputSupport.h"
#include "WYNHScrollBarCtrl.h"
#include "WYNVScrollBarCtrl.h"

#include <string>

namespace {

using namespace ctltest;
using dlgtest::DialogTest;

std::vector<float> seen;
void Remember(int, float value) { seen.push_back(value); }

// Track 200 px from x = 26 (arrows 10-26 and 226-242), grab 40 px at the defaults.
WYNHScrollBarCtrl* AddHBar(RecordingDialog& d)
{
    auto* bar = new WYNHScrollBarCtrl(&d, 300, WYNRect(10, 10, 242, 40), nullptr, 0);
    d.AddControl(bar);
    return bar;
}

WYNVScrollBarCtrl* AddVBar(RecordingDialog& d)
{
    auto* bar = new WYNVScrollBarCtrl(&d, 301, WYNRect(300, 10, 330, 242), nullptr, 0);
    d.AddControl(bar);
    return bar;
}

TEST_F(DialogTest, ScrollBarRangeAndPosition)
{
    RecordingDialog d;
    seen.clear();
    auto* bar = new WYNHScrollBarCtrl(&d, 300, WYNRect(10, 10, 242, 40), &Remember, 0);
    d.AddControl(bar);
    EXPECT_EQ(bar->GetControlRect(), WYNRect(10, 10, 242, 24));  // always 14 high
    EXPECT_FLOAT_EQ(bar->GetPosition(), 100);
    EXPECT_FLOAT_EQ(bar->GetLineMagnitude(), 5);
    EXPECT_FLOAT_EQ(bar->GetPageMagnitude(), 25);
    bar->SetRange(0, 10);
    EXPECT_FLOAT_EQ(bar->GetMax(), 15);  // one line beyond
    bar->SetLineMagnitude(2);
    EXPECT_FLOAT_EQ(bar->GetMax(), 12);
    EXPECT_EQ(bar->SetPosition(250, false), 1);
    EXPECT_FLOAT_EQ(bar->GetPosition(), 12);
    EXPECT_EQ(seen, std::vector<float>{250});
    EXPECT_EQ(bar->SetPosition(3, false), 0);
}

TEST_F(DialogTest, ScrollBarGrabGeometry)
{
    RecordingDialog d;
    struct Case {
        int width;
        float position;
        int grabLength;
        WYNRect grab;
    } cases[] = {
        {232, 0, 40, WYNRect(26, 14, 66, 21)},     // 200 px track
        {232, 100, 40, WYNRect(186, 14, 226, 21)},
        {232, 50, 40, WYNRect(106, 14, 146, 21)},
        {92, 0, 20, WYNRect(26, 14, 46, 21)},      // 60 px: 12 by the ratio, raised to 20
        {92, 100, 20, WYNRect(66, 14, 86, 21)},
    };
    for (const Case& c : cases) {
        auto* bar = new WYNHScrollBarCtrl(&d, 300, WYNRect(10, 10, 10 + c.width, 24), nullptr, 0);
        d.AddControl(bar);
        bar->SetPosition(c.position, true);
        WYNRect grab;
        bar->GetGrabRect(&grab);
        EXPECT_EQ(bar->GetGrabLength(), c.grabLength) << c.width;
        EXPECT_EQ(grab, c.grab) << c.width << " at " << c.position;
        d.RemoveControl(bar);
        delete bar;
    }
    // A vertical bar too short to drag its grab maps every point to 0 rather than dividing by 0.
    auto* v = new WYNVScrollBarCtrl(&d, 301, WYNRect(300, 10, 314, 67), nullptr, 0);
    d.AddControl(v);
    v->SetLineMagnitude(15);  // span = 25 - 15 + 10 - 20
    EXPECT_FLOAT_EQ(v->GetPositionFromPoint(WYNPoint(305, 40)), 0.0f);
}

TEST_F(DialogTest, ScrollBarArrowRepeatsOnTheClockUntilThePointerLeaves)
{
    RecordingDialog d;
    auto* bar = AddHBar(d);
    bar->SetPosition(50, true);
    d.Take();
    d.Down(236, 17);  // right arrow
    EXPECT_FLOAT_EQ(bar->GetPosition(), 55);
    EXPECT_EQ(d.Take(), std::vector<int>{eMsgTracking});
    d.Wait(0.49);
    EXPECT_FLOAT_EQ(bar->GetPosition(), 55);
    d.Wait(0.01);
    EXPECT_FLOAT_EQ(bar->GetPosition(), 60);
    d.Wait(0.04);
    d.Wait(0.04);
    EXPECT_FLOAT_EQ(bar->GetPosition(), 70);
    EXPECT_EQ(d.Take(), (std::vector<int>{eMsgTracking, eMsgTracking, eMsgTracking}));
    d.Move(236, 60);  // out of the bar: the next tick ends the repeat for good
    const float left = bar->GetPosition();
    d.Wait(0.04);
    for (auto* t : app->m_aTimers)  // the dialog's own tooltip timer may run
        EXPECT_GE(t->id, 60000) << "a control timer is left: " << t->id;
    d.Wait(0.5);
    EXPECT_FLOAT_EQ(bar->GetPosition(), left);
    d.Up(236, 60);
    bar->SetPosition(70, true);
    d.Take();
    d.Click(15, 17);  // left arrow, one step, nothing on release
    EXPECT_FLOAT_EQ(bar->GetPosition(), 65);
    EXPECT_EQ(d.Take(), std::vector<int>{eMsgTracking});
}

TEST_F(DialogTest, ScrollBarPageClicks)
{
    struct Case {
        bool vertical;
        float from;
        int along;  // x of the horizontal bar, y of the vertical one
        float to;
    } cases[] = {
        {false, 50, 200, 75}, {false, 50, 40, 25}, {false, 0, 120, 25}, {false, 100, 30, 75},
        {true, 50, 200, 75}, {true, 50, 40, 25}, {true, 50, 130, 50},  // on the grab: nothing
        {false, 50, 226, 50}, {true, 50, 226, 50},  // on the track's far edge: nothing
    };
    for (const Case& c : cases) {
        RecordingDialog d;
        WYNBaseScrollCtrl* bar = c.vertical ? static_cast<WYNBaseScrollCtrl*>(AddVBar(d)) : AddHBar(d);
        bar->SetPosition(c.from, true);
        c.vertical ? d.Click(305, c.along) : d.Click(c.along, 17);
        EXPECT_FLOAT_EQ(bar->GetPosition(), c.to) << c.vertical << " " << c.from << " " << c.along;
    }
}

TEST_F(DialogTest, ScrollBarGrabDragSnapsBackWhenDraggedAway)
{
    RecordingDialog d;
    auto* bar = AddHBar(d);
    bar->SetPosition(0, true);
    d.Move(30, 17);
    d.Take();
    d.Down(30, 17);  // on the grab, 4 px in
    EXPECT_TRUE(d.Take().empty());
    // Span = 200 - 5 - 40 = 155 px for 100.
    d.Move(30 + 62, 17, 0);
    EXPECT_NEAR(bar->GetPosition(), 40, 0.01);
    EXPECT_EQ(d.Take(), std::vector<int>{eMsgTracking});
    d.Move(92, 24 + 20);  // 20 px below: back to where the press began
    EXPECT_FLOAT_EQ(bar->GetPosition(), 0);
    d.Move(92, 24 + 19);
    EXPECT_NEAR(bar->GetPosition(), 40, 0.01);
    d.Take();
    d.Up(92, 30);
    EXPECT_EQ(d.Take(), std::vector<int>{eMsgChanged});
    EXPECT_FALSE(bar->IsTracking());
}

TEST_F(DialogTest, ScrollBarKeysFollowItsDirection)
{
    struct Case {
        bool vertical;
        unsigned key;
        float to;
    } cases[] = {{false, 4, 25}, {false, 3, 75}, {false, 12, 45}, {false, 10, 55},
                 {true, 4, 75},  {true, 3, 25},  {true, 12, 55},  {true, 10, 45}, {true, 5, 100}};
    for (const Case& c : cases) {
        RecordingDialog d;
        WYNBaseScrollCtrl* bar = c.vertical ? static_cast<WYNBaseScrollCtrl*>(AddVBar(d)) : AddHBar(d);
        bar->SetPosition(50, true);
        d.Take();
        EXPECT_EQ(bar->OnKeyDown(c.key, 0, 0), 0);
        EXPECT_FLOAT_EQ(bar->GetPosition(), c.to) << c.vertical << " key " << c.key;
        EXPECT_EQ(d.Take(), std::vector<int>{eMsgChanged});  // no button is down
    }
}

}  // namespace
