// The ring: angles seen from its centre, the drag that points the dial at the pointer,
// clamping to the range, the knob's circle and the size taken from the dial picture.
#include "ControlInputSupport.h"
#include "ControlRecord.h"
#include "WYNControlFactory.h"
#include "WYNPicture.h"
#include "WYNRingCtrl.h"

#include <cmath>

namespace {

using namespace ctltest;
using dlgtest::DialogTest;

TEST(RingAngle, FromTheCentre)
{
    struct Case {
        float x, y, angle;
    } cases[] = {{0, 0, 0},   {0, 5, 90},   {0, -5, 270}, {5, 0, 0},    {-5, 0, 180},
                 {3, 3, 45},  {-3, 3, 135}, {-3, -3, 225}, {3, -3, 315}, {1, -1e-3f, 359.94406f}};
    for (const Case& c : cases)
        EXPECT_NEAR(WYNRingCtrl::GetAngleFromPosition(c.x, c.y), c.angle, 1e-3) << c.x << "," << c.y;
}

TEST_F(DialogTest, RingTakesTheDialSizeAndTurnsToThePointer)
{
    RecordingDialog d;
    const WYNPicture dial(WYNRingCtrl::kDialPicture, 0u);
    auto* ring = new WYNRingCtrl(&d, 220, WYNRect(100, 100, 101, 300), 0);
    d.AddControl(ring);
    ASSERT_EQ(ring->GetControlRect(), WYNRect(100, 100, 100 + dial.width, 100 + dial.height));
    ring->SetRange(0, 360);
    const int cx = 100 + dial.width / 2, cy = 100 + dial.height / 2;
    struct Case {
        int dx, dy;  // screen direction from the centre (y down)
        float angle;
    } cases[] = {{10, 0, 0}, {0, -10, 90}, {-10, 0, 180}, {0, 10, 270}, {7, -7, 45}};
    for (const Case& c : cases) {
        d.Move(cx + 5, cy);
        d.Down(cx + 5, cy);
        d.Take();
        d.Move(cx + c.dx, cy + c.dy);
        EXPECT_NEAR(ring->GetPosition(), c.angle, 1e-3) << c.dx << "," << c.dy;
        EXPECT_EQ(d.Take(), std::vector<int>{eMsgTracking});
        d.Up(cx + c.dx, cy + c.dy);
        EXPECT_NEAR(ring->GetAngleInRadians(), c.angle * 3.14159265f / 180, 1e-4);
        // The knob sits 20 pixels out along the angle.
        const WYNRect knob = ring->GetCursRectFromPosition(ring->GetControlRect());
        const WYNPicture k(WYNRingCtrl::kKnobPicture, 0u);
        EXPECT_NEAR((knob.left + knob.right) / 2.0 - cx, 20 * std::cos(c.angle * 3.14159265 / 180), 2.0);  // the halves are whole pixels
        EXPECT_NEAR(cy - (knob.top + knob.bottom) / 2.0, 20 * std::sin(c.angle * 3.14159265 / 180), 2.0);  // the halves are whole pixels
    }
    // With the default range an angle above 100 is stored as 100.
    ring->SetRange(0, 100);
    d.Move(cx + 5, cy);
    d.Down(cx + 5, cy);
    d.Move(cx - 10, cy);
    EXPECT_FLOAT_EQ(ring->GetPosition(), 100);
    d.Up(cx - 10, cy);
    ring->OnLButtonDblClk(1, WYNPoint(cx, cy - 10));  // a double click turns it to the pointer
    EXPECT_FLOAT_EQ(ring->GetPosition(), 90);
}

TEST_F(DialogTest, RingRecordRoundTrip)
{
    RecordingDialog d;
    auto* ring = new WYNRingCtrl(&d, 220, WYNRect(10, 10, 20, 20), 0);
    d.AddControl(ring);
    ring->SetBuddyControlID2(5);
    ControlRecord r;
    EXPECT_EQ(ring->WriteControl(r), 36u);
    r.right = r.left + 3;  // a rectangle other than the dial's takes the dial's size
    auto* copy = dynamic_cast<WYNRingCtrl*>(CreateControlFromResource(&d, r));  // the dialog owns it
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetControlRect(), ring->GetControlRect());
    EXPECT_EQ(copy->GetBuddyControlID2(), 5);
}

}  // namespace
