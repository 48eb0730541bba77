// The dual slider: its two values and the span between them, the grab zones, drags that
// never cross the thumbs, and buddies for each end.
#include "ControlInputSupport.h"
#include "ControlRecord.h"
#include "WYNControlFactory.h"
#include "WYNDualSliderCtrl.h"

#include <cstring>

namespace {

using namespace ctltest;
using dlgtest::DialogTest;

// 200 px wide at x = 20: a point maps along 190 px from x = 29.
WYNDualSliderCtrl* AddDual(RecordingDialog& d, float lower, float upper)
{
    auto* s = new WYNDualSliderCtrl(&d, 210, WYNRect(20, 20, 220, 50), 0);
    d.AddControl(s);
    s->SetMaxPosition(upper, true);
    s->SetMinPosition(lower, true);
    return s;
}

TEST_F(DialogTest, DualSliderFromARecordSpansItsRange)
{
    RecordingDialog d;
    ControlRecord r = ControlRecord::Make(38);
    r.id = 211;
    r.right = 200, r.bottom = 30;
    for (auto [name, v] : {std::pair<const char*, float>{"minimum", 10}, {"maximum", 50}, {"line", 1}, {"page", 5}})
        std::memcpy(&r.extra.Find(name)->word, &v, sizeof v);
    auto* s = dynamic_cast<WYNDualSliderCtrl*>(CreateControlFromResource(&d, r));  // the dialog owns it
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->GetMinPosition(), 10);
    EXPECT_FLOAT_EQ(s->GetMaxPosition(), 50);
    EXPECT_FLOAT_EQ(s->GetPosition(), 30);
    ControlRecord back;
    EXPECT_EQ(s->WriteControl(back), 38u);
}

TEST_F(DialogTest, DualSliderGrabZones)
{
    struct Case {
        float lower, upper;
        int x;
        int part;
    } cases[] = {
        // Thumbs at x = 99 (40 × the reciprocal of 100 falls just short) and 143.
        {40, 60, 100, WYNDualSliderCtrl::eLowerThumb},
        {40, 60, 110, WYNDualSliderCtrl::eLowerThumb},
        {40, 60, 111, WYNDualSliderCtrl::eSpan},
        {40, 60, 130, WYNDualSliderCtrl::eSpan},
        {40, 60, 131, WYNDualSliderCtrl::eUpperThumb},
        {40, 60, 219, WYNDualSliderCtrl::eUpperThumb},
        // Thumbs together at 119 and 124: where the zones overlap the upper one wins.
        {50, 50, 115, WYNDualSliderCtrl::eUpperThumb},
        {50, 50, 111, WYNDualSliderCtrl::eLowerThumb},
    };
    for (const Case& c : cases) {
        RecordingDialog d;
        WYNDualSliderCtrl* s = AddDual(d, c.lower, c.upper);
        d.Move(c.x, 30);
        d.Take();
        d.Down(c.x, 30);
        EXPECT_EQ(s->GetGrabbedPart(), c.part) << c.lower << "-" << c.upper << " at " << c.x;
        EXPECT_EQ(d.Take(), std::vector<int>{eMsgAboutToChange});
        d.Up(c.x, 30);
    }
}

TEST_F(DialogTest, DualSliderDragsNeverCross)
{
    struct Case {
        int pressX, dx;
        float lower, upper;
    } cases[] = {
        {120, 38, 60, 80},     // the span by 20
        {120, -38, 20, 40},
        {120, 190, 80, 100},   // stops at the maximum, keeping its width
        {120, -190, 0, 20},
        {100, 95, 60, 60},     // the lower thumb stops at the upper one
        {100, -38, 20, 60},
        {143, -95, 40, 40},    // the upper thumb stops at the lower one
        {143, 19, 40, 70},
    };
    for (const Case& c : cases) {
        RecordingDialog d;
        WYNDualSliderCtrl* s = AddDual(d, 40, 60);
        d.Move(c.pressX, 30);
        d.Down(c.pressX, 30);
        d.Take();
        d.Move(c.pressX + c.dx, 30);
        EXPECT_NEAR(s->GetMinPosition(), c.lower, 1e-3) << c.pressX << " by " << c.dx;
        EXPECT_NEAR(s->GetMaxPosition(), c.upper, 1e-3) << c.pressX << " by " << c.dx;
        EXPECT_EQ(d.Take(), std::vector<int>{eMsgTracking});
        d.Move(c.pressX + c.dx, 50 + 20);  // far below: back to the press
        EXPECT_NEAR(s->GetPosition(), 50, 1e-3) << c.pressX << " by " << c.dx;
        d.Up(c.pressX, 30);
        EXPECT_EQ(d.Take(), (std::vector<int>{eMsgTracking, eMsgChanged}));
    }
}

TEST_F(DialogTest, DualSliderBuddiesEachFollowOneEnd)
{
    RecordingDialog d;
    WYNDualSliderCtrl* s = AddDual(d, 40, 60);
    auto* low = new WYNSliderCtrl(&d, 201, WYNRect(20, 100, 220, 130), 0);
    auto* high = new WYNSliderCtrl(&d, 202, WYNRect(20, 150, 220, 180), 0);
    d.AddControl(low);
    d.AddControl(high);
    s->SetBuddyControlID1(201);
    s->SetBuddyControlID2(202);
    high->SetPosition(0, true);
    s->SetMinPosition(30, true);
    EXPECT_FLOAT_EQ(low->GetPosition(), 30);
    EXPECT_FLOAT_EQ(high->GetPosition(), 0);
    s->SetMaxPosition(70, true);
    EXPECT_FLOAT_EQ(high->GetPosition(), 70);
    // A buddy's change moves its own thumb only.
    s->UpdatePosition(high, 90, true);
    EXPECT_FLOAT_EQ(s->GetMinPosition(), 30);
    EXPECT_FLOAT_EQ(s->GetMaxPosition(), 90);
    s->UpdatePosition(low, 95, true);
    EXPECT_FLOAT_EQ(s->GetMinPosition(), 90);  // never past the upper value
    s->UpdatePosition(nullptr, 10, true);
    EXPECT_FLOAT_EQ(s->GetMinPosition(), 90);
}

TEST_F(DialogTest, DualSliderStepsAndDoubleClickMoveTheSpan)
{
    RecordingDialog d;
    WYNDualSliderCtrl* s = AddDual(d, 40, 60);
    s->IncrementPage();  // the midpoint 50 steps to 75
    EXPECT_FLOAT_EQ(s->GetMinPosition(), 65);
    EXPECT_FLOAT_EQ(s->GetMaxPosition(), 85);
    d.Move(29 + 57, 30);
    s->OnLButtonDblClk(1, WYNPoint(29 + 57, 30));  // centres on 30
    EXPECT_NEAR(s->GetMinPosition(), 20, 1e-3);
    EXPECT_NEAR(s->GetMaxPosition(), 40, 1e-3);
    EXPECT_TRUE(s->IsTracking());
}

TEST_F(DialogTest, DualSliderWithAnEmptyRange)
{
    RecordingDialog d;
    WYNDualSliderCtrl* s = AddDual(d, 40, 60);
    s->SetRange(5, 5);
    s->SetPosition(7, true);
    EXPECT_FLOAT_EQ(s->GetMinPosition(), 5);
    EXPECT_FLOAT_EQ(s->GetMaxPosition(), 5);
    EXPECT_EQ(s->LowerThumbX(), 20);
    EXPECT_EQ(s->UpperThumbX(), 29);
}

}  // namespace
