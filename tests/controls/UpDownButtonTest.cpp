// The up-down button: clicks on either half, drag stepping by distance with the pointer
// hidden and pinned, its hover and cursor, buddies following, and records that read back
// the steps they wrote.
#include "ControlInputSupport.h"
#include "ControlRecord.h"
#include "PointerAssociation.h"
#include "QuickDraw.h"
#include "WYNControlFactory.h"
#include "WYNCursor.h"
#include "WYNSystemInfo.h"
#include "WYNSliderCtrl.h"
#include "WYNUpDownButtonCtrl.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace ctltest;
using dlgtest::DialogTest;

void SetFloat(ControlRecord& r, const char* name, float v) { std::memcpy(&r.extra.Find(name)->word, &v, sizeof v); }

// At (20, 20), 9 x 17; record steps of 25 and 125 give a line of 5 and a page of 25.
WYNUpDownButtonCtrl* AddUpDown(RecordingDialog& d, int buddy1 = -1, int buddy2 = -1)
{
    ControlRecord r = ControlRecord::Make(9);
    r.id = 300;
    r.left = 20, r.top = 20, r.right = 29, r.bottom = 37;
    SetFloat(r, "minimum", 0);
    SetFloat(r, "maximum", 100);
    SetFloat(r, "line", 25);
    SetFloat(r, "page", 125);
    r.extra.Find("buddy1")->word = uint32_t(buddy1);
    r.extra.Find("buddy2")->word = uint32_t(buddy2);
    auto* b = dynamic_cast<WYNUpDownButtonCtrl*>(CreateControlFromResource(&d, r));  // the dialog owns it
    EXPECT_NE(b, nullptr);
    return b;
}

TEST_F(DialogTest, UpDownRecordReadsScaledStepsAndWritesThemBack)
{
    RecordingDialog d;
    WYNUpDownButtonCtrl* b = AddUpDown(d, 4, -1);
    EXPECT_FLOAT_EQ(b->GetLineMagnitude(), 5);
    EXPECT_FLOAT_EQ(b->GetPageMagnitude(), 25);
    EXPECT_FLOAT_EQ(b->GetPosition(), 100);
    EXPECT_EQ(b->GetBuddy1(), 4);
    // Written and read again any number of times, the steps stay where they were.
    WYNUpDownButtonCtrl* copy = b;
    for (int round = 0; round < 3; ++round) {
        ControlRecord r;
        EXPECT_EQ(copy->WriteControl(r), 9u);
        copy = dynamic_cast<WYNUpDownButtonCtrl*>(CreateControlFromResource(&d, r));
        ASSERT_NE(copy, nullptr);
    }
    EXPECT_FLOAT_EQ(copy->GetLineMagnitude(), 5);
    EXPECT_FLOAT_EQ(copy->GetPageMagnitude(), 25);
    EXPECT_EQ(copy->GetBuddy1(), 4);
    EXPECT_EQ(copy->GetBuddy2(), -1);
}

TEST_F(DialogTest, UpDownClickStepsByHalf)
{
    struct Case {
        int y;
        float position;
    } cases[] = {{21, 55}, {28, 55}, {29, 45}, {36, 45}};  // the middle is at 28.5: row 28 steps up
    for (const Case& c : cases) {
        RecordingDialog d;
        WYNUpDownButtonCtrl* b = AddUpDown(d);
        b->SetPosition(50, true);
        d.Move(24, c.y);
        d.Take();
        d.Click(24, c.y);
        EXPECT_FLOAT_EQ(b->GetPosition(), c.position) << "row " << c.y;
        const std::vector<int> notes = d.Take();
        EXPECT_NE(std::find(notes.begin(), notes.end(), int(eMsgChanged)), notes.end()) << "row " << c.y;
    }
}

TEST_F(DialogTest, UpDownDragStepsByDistance)
{
    struct Case {
        int dy;
        float position;
    } cases[] = {{12, 45}, {16, 25}, {10, 50}, {-12, 55}, {-16, 75}, {-10, 50}, {3, 50}};
    for (const Case& c : cases) {
        RecordingDialog d;
        WYNUpDownButtonCtrl* b = AddUpDown(d);
        b->SetPosition(50, true);
        d.Move(24, 25);
        d.Down(24, 25);
        CGAssociateMouseAndMouseCursorPosition(false);  // as a warp may leave it
        d.Move(24, 25 + c.dy);
        EXPECT_FLOAT_EQ(b->GetPosition(), c.position) << "dy " << c.dy;
        EXPECT_EQ(b->IsDragging(), c.dy >= 4 || c.dy <= -4) << "dy " << c.dy;
        if (b->IsDragging()) {
            WYNPoint at;
            WYNGetCursorPos(&at);
            EXPECT_EQ(at, d.PointToScreen(WYNPoint(24, 25))) << "the pointer stays pinned";
            EXPECT_TRUE(macsim::PointerAssociation::IsAssociated()) << "the mouse moves the pointer again";
            EXPECT_GT(macsim::CurrentCursor().hideLevel, 0) << "dy " << c.dy;
        }
        CGAssociateMouseAndMouseCursorPosition(true);
        d.Up(24, 25);
        EXPECT_EQ(macsim::CurrentCursor().hideLevel, 0) << "dy " << c.dy;
        // A drag steps only while moving: the release adds no click step.
        EXPECT_FLOAT_EQ(b->GetPosition(), c.dy >= 4 || c.dy <= -4 ? c.position : 55) << "dy " << c.dy;
        EXPECT_FALSE(b->IsDragging());
    }
}

TEST_F(DialogTest, UpDownBuddiesFollow)
{
    RecordingDialog d;
    auto* slider = new WYNSliderCtrl(&d, 4, WYNRect(50, 20, 250, 50), 0);
    d.AddControl(slider);
    WYNUpDownButtonCtrl* b = AddUpDown(d, 4, 77);  // 77 names no control
    slider->SetPosition(0, true);
    EXPECT_EQ(b->SetPosition(130, false), 1);
    EXPECT_FLOAT_EQ(b->GetPosition(), 130);
    EXPECT_FLOAT_EQ(slider->GetPosition(), 100);  // buddies are always clamped
    b->SetPosition(40, true);
    b->IncrementLine();
    EXPECT_FLOAT_EQ(slider->GetPosition(), 45);
    // Without buddies only the button moves.
    WYNUpDownButtonCtrl* alone = AddUpDown(d);
    alone->SetPosition(10, true);
    EXPECT_FLOAT_EQ(slider->GetPosition(), 45);
}

// One hover state serves the button's look and its cursor: over an enabled button the
// arrow shows and the button paints as hovered; leaving gives the cursor back. A disabled
// button leaves the cursor alone.
TEST_F(DialogTest, UpDownHoverShowsTheArrowAndGivesTheCursorBack)
{
    const struct {
        bool enabled;
        ThemeCursor over;
    } cases[] = {{true, kThemeArrowCursor}, {false, kThemeIBeamCursor}};
    for (const auto& c : cases) {
        RecordingDialog d;
        WYNUpDownButtonCtrl* b = AddUpDown(d);
        b->Enable(c.enabled);
        WYNResetCursorState();
        WYNSetCursor(2);
        d.Move(24, 25);
        EXPECT_EQ(b->IsHovering(), c.enabled);
        EXPECT_EQ(b->GetButtonState(), c.enabled ? WYNButtonCtrl::eOver : WYNButtonCtrl::eNormal) << c.enabled;
        EXPECT_EQ(macsim::CurrentCursor().theme, c.over) << c.enabled;
        d.Move(100, 100);
        EXPECT_FALSE(b->IsHovering()) << c.enabled;
        EXPECT_EQ(b->GetButtonState(), WYNButtonCtrl::eNormal) << c.enabled;
        EXPECT_EQ(macsim::CurrentCursor().theme, kThemeIBeamCursor) << c.enabled;
    }
}

}  // namespace
