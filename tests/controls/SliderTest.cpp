// The slider: its scales and their conversions, buddies kept in step, clamping, stepping,
// the drag by displacement with its snap-back, and ranges or sizes that leave nothing to
// divide by.
#include "ControlInputSupport.h"
#include "ControlRecord.h"
#include "WYNControlFactory.h"
#include "WYNSliderCtrl.h"

#include <cmath>

namespace {

using namespace ctltest;
using dlgtest::DialogTest;

// 200 px wide: a point maps along 190 px from x = 29.
WYNSliderCtrl* AddSlider(RecordingDialog& d, int id = 200, int flags = 0)
{
    auto* s = new WYNSliderCtrl(&d, id, WYNRect(20, 20, 220, 50), 0);
    d.AddControl(s);
    if (flags)
        s->SetFlags(flags);
    return s;
}

TEST(SliderScale, ConversionsBothWays)
{
    struct Case {
        float minimum, maximum, value, position;  // position = LogPosition(value), value = ExpPosition(position)
    } cases[] = {
        {0, 100, 9.090909f, 50},    // starts at 0: squeezed into 1..100
        {0, 100, 0, 0},
        {0, 100, 100, 100},
        {10, 1000, 100, 505},       // exactly two decades
        {10, 1000, 10, 10},
        {10, 1000, 1000, 1000},
        {1, 100000, 9091.818f, 50000.5f},  // five decades: only the upper two are spread
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(WYNSliderCtrl::LogPosition(c.value, c.minimum, c.maximum, 2.0), c.position,
                    std::fabs(c.position) * 1e-5 + 1e-4)
            << c.minimum << "-" << c.maximum << " value " << c.value;
        EXPECT_NEAR(WYNSliderCtrl::ExpPosition(c.position, c.minimum, c.maximum, 2.0), c.value,
                    std::fabs(c.value) * 1e-5 + 1e-4)
            << c.minimum << "-" << c.maximum << " position " << c.position;
    }
    // Below the minimum counts as the minimum.
    EXPECT_FLOAT_EQ(WYNSliderCtrl::LogPosition(5, 10, 1000, 2.0), 10);
}

TEST(SliderScale, RangesWithoutAScaleKeepTheValue)
{
    struct Case {
        float minimum, maximum;
        double decades;
    } cases[] = {{5, 5, 2}, {0, 0, 2}, {-100, -10, 2}, {10, 1000, 0}, {7, 3, 2}};
    for (const Case& c : cases) {
        for (float v : {0.0f, 4.0f, 50.0f}) {
            EXPECT_EQ(WYNSliderCtrl::LogPosition(v, c.minimum, c.maximum, c.decades), v) << c.minimum << "-" << c.maximum;
            EXPECT_EQ(WYNSliderCtrl::ExpPosition(v, c.minimum, c.maximum, c.decades), v) << c.minimum << "-" << c.maximum;
        }
    }
}

TEST_F(DialogTest, SliderSendsItsBuddiesTheScaledValue)
{
    struct Case {
        int flags;
        float position, buddyValue;
    } cases[] = {
        {0, 50, 50},
        {WYNSliderCtrl::kLogScale, 50, 9.090909f},
        {WYNSliderCtrl::kInverseScale, 9.090909f, 50},
        {WYNSliderCtrl::kLogScale | WYNSliderCtrl::kInverseScale, 50, 9.090909f},  // log wins
    };
    for (const Case& c : cases) {
        RecordingDialog d;
        WYNSliderCtrl* s = AddSlider(d, 200, c.flags);
        WYNSliderCtrl* buddy = AddSlider(d, 201);
        s->SetBuddyControlID1(201);
        s->SetBuddyControlID2(999);  // names no control: skipped
        EXPECT_EQ(s->SetPosition(c.position, true), 0);
        EXPECT_NEAR(buddy->GetPosition(), c.buddyValue, 1e-4) << c.flags;
        // The buddy's value arriving back puts the knob where it was.
        s->SetPosition(0, true);
        EXPECT_EQ(s->UpdatePosition(buddy, c.buddyValue, true), 0);
        EXPECT_NEAR(s->KnobPosition(), c.position, 1e-3) << c.flags;
    }
}

TEST_F(DialogTest, SliderSetPositionClampsAndReports)
{
    struct Case {
        float value;
        bool clamp;
        int result;
        float position;
    } cases[] = {{40, true, 0, 40}, {-5, true, 1, 0}, {130, true, 1, 100}, {130, false, 1, 130}, {100, true, 0, 100}};
    for (const Case& c : cases) {
        RecordingDialog d;
        WYNSliderCtrl* s = AddSlider(d);
        s->SetPosition(50, true);
        EXPECT_EQ(s->SetPosition(c.value, c.clamp), c.result) << c.value;
        EXPECT_FLOAT_EQ(s->GetPosition(), c.position) << c.value;
    }
    // The same position still reaches the buddies.
    RecordingDialog d;
    WYNSliderCtrl* s = AddSlider(d);
    WYNSliderCtrl* buddy = AddSlider(d, 201);
    s->SetBuddyControlID1(201);
    buddy->SetPosition(3, true);
    EXPECT_EQ(s->SetPosition(100, true), 0);
    EXPECT_FLOAT_EQ(buddy->GetPosition(), 100);
}

// GetPosition answers on the slider's scale, while steps on a log slider move the knob by
// a line, as on a linear one.
TEST_F(DialogTest, SliderAnswersItsScaleAndStepsAlongTheKnob)
{
    struct Case {
        int flags;
        float knob, answer;  // over 10 to 1000, two decades
        float up, down;      // the knob after a line up, then two down
    } cases[] = {
        {0, 500, 500, 510, 490},
        {WYNSliderCtrl::kLogScale, 100, 505, 110, 90},
        {WYNSliderCtrl::kInverseScale, 505, 100, 510, 490},
    };
    for (const Case& c : cases) {
        RecordingDialog d;
        WYNSliderCtrl* s = AddSlider(d, 200, c.flags);
        s->SetRange(10, 1000);
        s->SetLineMagnitude(10);
        s->SetPosition(c.knob, true);
        EXPECT_NEAR(s->GetPosition(), c.answer, 1e-3) << c.flags;
        float v = 0;
        ASSERT_TRUE(s->GetItemPosition(&v));
        EXPECT_NEAR(v, c.answer, 1e-3) << c.flags;
        s->IncrementLine();
        EXPECT_FLOAT_EQ(s->KnobPosition(), c.up) << c.flags;
        s->OnMouseWheel(0, 2, WYNPoint(50, 30));  // a positive delta decrements
        EXPECT_FLOAT_EQ(s->KnobPosition(), c.down) << c.flags;
    }
}

TEST_F(DialogTest, SliderDragMovesByTheDisplacement)
{
    struct Case {
        int pressX, moveX, moveY;
        float position;
    } cases[] = {
        {29, 29 + 38, 30, 70},   // 38 px of 190 = 20
        {200, 200 + 38, 30, 70}, // pressed anywhere: the same displacement, the same change
        {100, 100 - 95, 30, 0},  // stops at the minimum
        {100, 300, 30, 100},     // and at the maximum
        {100, 100 + 19, 69, 60}, // 19 px below the bottom still drags
        {100, 100 + 19, 70, 50}, // 20 px below: back to the press
    };
    for (const Case& c : cases) {
        RecordingDialog d;
        WYNSliderCtrl* s = AddSlider(d);
        s->SetPosition(50, true);
        d.Move(c.pressX, 30);
        d.Take();
        d.Down(c.pressX, 30);
        EXPECT_EQ(d.Take(), std::vector<int>{eMsgAboutToChange});
        d.Move(c.moveX, c.moveY);
        EXPECT_NEAR(s->GetPosition(), c.position, 1e-3) << c.pressX << " to " << c.moveX << "," << c.moveY;
        EXPECT_EQ(d.Take(), std::vector<int>{eMsgTracking});
        d.Up(c.moveX, c.moveY);
        EXPECT_EQ(d.Take(), std::vector<int>{eMsgChanged});
        EXPECT_NEAR(s->GetPosition(), c.position, 1e-3);
    }
}

TEST_F(DialogTest, SliderDoubleClickJumpsUnderThePointer)
{
    RecordingDialog d;
    WYNSliderCtrl* s = AddSlider(d);
    s->SetPosition(0, true);
    d.Move(29 + 95, 30);
    s->OnLButtonDblClk(1, WYNPoint(29 + 95, 30));
    EXPECT_FLOAT_EQ(s->GetPosition(), 50);
    s->OnMouseMove(1, WYNPoint(29 + 95 + 19, 30));  // and drags from there
    EXPECT_FLOAT_EQ(s->GetPosition(), 60);
}

TEST_F(DialogTest, SliderKnobAndDegenerateSizes)
{
    struct Case {
        int width;
        float minimum, maximum, position;
        int knobRight;
    } cases[] = {
        {200, 0, 100, 0, 20 + 4 + 9},
        {200, 0, 100, 100, 220 - 4},
        {200, 0, 100, 50, 20 + 4 + 9 + 91},
        {200, 0, 100, 150, 216},    // outside the range: at the end
        {200, 40, 40, 40, 33},      // empty range: at the start
        {0, 0, 100, 50, 24},  // no width: still a number
    };
    for (const Case& c : cases) {
        RecordingDialog d;
        auto* s = new WYNSliderCtrl(&d, 200, WYNRect(20, 20, 20 + c.width, 50), 0);
        d.AddControl(s);
        s->SetRange(c.minimum, c.maximum);
        s->SetPosition(c.position, false);
        EXPECT_EQ(s->KnobRight(), c.knobRight) << c.width << " " << c.minimum << "-" << c.maximum;
        const float p = s->GetPositionFromPoint(WYNPoint(25, 30));
        EXPECT_TRUE(std::isfinite(p)) << c.width;
    }
    // Too narrow to drag along: every point is the minimum.
    RecordingDialog d;
    auto* s = new WYNSliderCtrl(&d, 200, WYNRect(20, 20, 30, 50), 0);
    d.AddControl(s);
    EXPECT_FLOAT_EQ(s->GetPositionFromPoint(WYNPoint(100, 30)), 0);
}

TEST_F(DialogTest, SliderRecordRoundTrip)
{
    RecordingDialog d;
    WYNSliderCtrl* s = AddSlider(d);
    s->SetRange(10, 1000);
    s->SetLineMagnitude(2);
    s->SetPageMagnitude(20);
    s->SetBuddyControlID1(7);
    s->SetBuddyControlID2(-1);
    s->SetPosition(40, true);
    ControlRecord record;
    EXPECT_EQ(s->WriteControl(record), 23u);
    auto* copy = dynamic_cast<WYNSliderCtrl*>(CreateControlFromResource(&d, record));  // the dialog owns it
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->GetMin(), 10);
    EXPECT_FLOAT_EQ(copy->GetMax(), 1000);
    EXPECT_FLOAT_EQ(copy->GetPosition(), 1000);  // a record slider starts at its maximum
    EXPECT_FLOAT_EQ(copy->GetLineMagnitude(), 2);
    EXPECT_FLOAT_EQ(copy->GetPageMagnitude(), 20);
    EXPECT_EQ(copy->GetBuddyControlID1(), 7);
    EXPECT_EQ(copy->GetBuddyControlID2(), -1);
    EXPECT_EQ(copy->MaxDecades(), 2.0);
}

}  // namespace
