// The picture slider: the part shown and its blend with the next, and the relative drag
// in which the control's width stands for the whole range.
#include "ControlInputSupport.h"
#include "ControlRecord.h"
#include "WYNControlFactory.h"
#include "WYNPictureSliderCtrl.h"

namespace {

using namespace ctltest;
using dlgtest::DialogTest;

constexpr unsigned kStrip = 192;  // five parts

// 200 px wide at x = 20.
WYNPictureSliderCtrl* AddStrip(RecordingDialog& d)
{
    auto* s = new WYNPictureSliderCtrl(&d, 230, WYNRect(20, 20, 220, 60), kStrip);
    d.AddControl(s);
    return s;
}

TEST_F(DialogTest, PictureSliderPartShown)
{
    struct Case {
        float minimum, maximum, position;
        int part;
        float weight;
    } cases[] = {
        {0, 100, 62.5f, 2, 0.5f}, {0, 100, 100, 4, 0}, {0, 100, 0, 0, 0},   {0, 100, 30, 1, 0.2f},
        {0, 100, -10, 0, 0},      {0, 100, 150, 4, 0}, {50, 50, 50, 0, 0},  // an empty range shows the first part
    };
    for (const Case& c : cases) {
        RecordingDialog d;
        WYNPictureSliderCtrl* s = AddStrip(d);
        ASSERT_EQ(s->GetPartCount(), 5);
        s->SetRange(c.minimum, c.maximum);
        s->SetPosition(c.position, false);
        int part = -1;
        float weight = -1;
        s->PartShown(&part, &weight);
        EXPECT_EQ(part, c.part) << c.position;
        EXPECT_NEAR(weight, c.weight, 1e-5) << c.position;
    }
}

TEST_F(DialogTest, PictureSliderDragIsRelativeToThePress)
{
    struct Case {
        int pressX, dx;
        float position;
    } cases[] = {{30, 0, 40}, {200, 0, 40}, {30, 50, 65}, {150, -40, 20}, {100, 200, 100}, {100, -200, 0}};
    for (const Case& c : cases) {
        RecordingDialog d;
        WYNPictureSliderCtrl* s = AddStrip(d);
        s->SetPosition(40, true);
        d.Move(c.pressX, 40);
        d.Down(c.pressX, 40);
        EXPECT_FLOAT_EQ(s->GetPosition(), 40) << "pressing never moves it";
        d.Move(c.pressX + c.dx, 40);
        EXPECT_NEAR(s->GetPosition(), c.position, 1e-3) << c.pressX << " by " << c.dx;
        d.Up(c.pressX + c.dx, 40);
        // A double click where the drag ended leaves the value there.
        s->OnLButtonDblClk(1, WYNPoint(c.pressX + c.dx, 40));
        EXPECT_NEAR(s->GetPosition(), c.position, 1e-3);
        s->OnLButtonUp(0, WYNPoint(c.pressX + c.dx, 40));
    }
}

TEST_F(DialogTest, PictureSliderRecordRoundTrip)
{
    RecordingDialog d;
    WYNPictureSliderCtrl* s = AddStrip(d);
    s->SetBuddyControlID1(3);
    ControlRecord r;
    EXPECT_EQ(s->WriteControl(r), 24u);
    auto* copy = dynamic_cast<WYNPictureSliderCtrl*>(CreateControlFromResource(&d, r));  // the dialog owns it
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetPicture(), kStrip);
    EXPECT_EQ(copy->GetPartCount(), 5);
    EXPECT_EQ(copy->GetBuddyControlID1(), 3);
    EXPECT_FLOAT_EQ(copy->GetMax(), 100);
}

}  // namespace
