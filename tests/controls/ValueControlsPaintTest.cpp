// The value controls in a dialog from the resource set: each record builds its class, and
// every look (enabled, disabled, while tracking, thumbs together) paints and reaches the
// screen.
#include "ControlInputSupport.h"
#include "ReferenceImage.h"
#include "WYNDualSliderCtrl.h"
#include "WYNPictureSliderCtrl.h"
#include "WYNRingCtrl.h"
#include "WYNUpDownButtonCtrl.h"

namespace {

using dlgtest::DialogTest;
using dlgtest::TestDialog;

TEST_F(DialogTest, ValueControlsBuildAndPaintEveryLook)
{
    TestDialog d(102);
    // Create returns 1 when the dialog builds; the assert stops here so the control lookups below
    // never run against a dialog that failed to build.
    ASSERT_EQ(d.Create(0, 0), 1);
    d.UpdateWindow();
    EXPECT_NE(dynamic_cast<WYNUpDownButtonCtrl*>(d.GetControlFromID(205)), nullptr);
    EXPECT_NE(dynamic_cast<WYNSliderCtrl*>(d.GetControlFromID(206)), nullptr);
    EXPECT_NE(dynamic_cast<WYNPictureSliderCtrl*>(d.GetControlFromID(207)), nullptr);
    EXPECT_NE(dynamic_cast<WYNRingCtrl*>(d.GetControlFromID(208)), nullptr);
    auto* dual = dynamic_cast<WYNDualSliderCtrl*>(d.GetControlFromID(209));
    ASSERT_NE(dual, nullptr);
    dual->SetMaxPosition(50, true);
    // Both thumbs now sit at 50, so the paint loop also covers the dual slider's look with its
    // thumbs drawn on top of each other.
    dual->SetMinPosition(50, true);  // the thumbs drawn on top of each other
    for (int id : {205, 206, 207, 208, 209}) {
        WYNControl* c = d.GetControlFromID(id);
        for (bool enabled : {false, true}) {
            c->Enable(enabled);
            // Clearing the blits before each redraw lets the check below see only what this one
            // control's repaint sent to the screen.
            d.blits.clear();
            c->MarkForRedraw();
            d.UpdateWindow();
            bool covered = false;
            // One blit touching the control's rectangle is enough, whether or not it covers the
            // whole control.
            for (const WYNRect& r : d.blits)
                covered = covered || r.Overlaps(c->GetControlRect());
            EXPECT_TRUE(covered) << id << " " << enabled;
        }
    }
    auto* slider = static_cast<WYNSliderCtrl*>(d.GetControlFromID(206));
    // The press puts the slider into tracking, so the position change below checks that the
    // tracking look also paints and reaches the screen; the release at the end ends tracking.
    slider->OnLButtonDown(1, WYNPoint(100, 177));
    d.blits.clear();
    slider->SetPosition(20, true);
    d.UpdateWindow();
    EXPECT_FALSE(d.blits.empty());
    slider->OnLButtonUp(0, WYNPoint(100, 177));
}

TEST_F(DialogTest, ValueControlsMatchTheReferencePicture)
{
    TestDialog d(102);
    ASSERT_EQ(d.Create(0, 0), 1);
    static_cast<WYNSliderCtrl*>(d.GetControlFromID(206))->SetPosition(30, false);
    auto* dual = static_cast<WYNDualSliderCtrl*>(d.GetControlFromID(209));
    dual->SetMaxPosition(70, false);
    dual->SetMinPosition(20, false);
    d.UpdateWindow();
    // The area grows to the bounding box of the five controls' rectangles, so the reference
    // picture holds every value control at its set positions.
    WYNRect area = d.GetControlFromID(205)->GetControlRect();
    for (int id : {206, 207, 208, 209}) {
        const WYNRect r = d.GetControlFromID(id)->GetControlRect();
        area = WYNRect(std::min(area.left, r.left), std::min(area.top, r.top), std::max(area.right, r.right),
                       std::max(area.bottom, r.bottom));
    }
    dlgtest::ExpectMatchesReference(d, area, "valuecontrols");
}

}  // namespace
