// The splitter between two stacked controls and the user display with its own surface.
#include "ButtonTestSupport.h"
#include "ReferenceImage.h"
#include "WYNHResizeBuddiesCtrl.h"
#include "WYNUserDisplayCtrl.h"

namespace {

using namespace buttontest;

// Every test, and every case through NewDialog, works in a created 300 by 200 dialog at (20, 20)
// that has been painted once. Replacing the unique_ptr destroys the previous dialog and its
// controls.
class SplitterTest : public dlgtest::DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        NewDialog();
    }
    void NewDialog()
    {
        dialog = std::make_unique<CountingDialog>();
        ASSERT_EQ(dialog->Create(0, 0), 1);
        dialog->SetWindowPos(nullptr, 20, 20, 300, 200, 0, true);
        dialog->UpdateWindow();
    }
    void TearDown() override
    {
        dialog.reset();
        DialogTest::TearDown();
    }
    // Upper buddy 10..10+upper, a 4-pixel bar, lower buddy below it of the given height.
    WYNHResizeBuddiesCtrl* Stack(int upper, int lower)
    {
        dialog->AddControl(new dlgtest::ProbeCtrl(dialog.get(), 1, WYNRect(10, 10, 110, 10 + upper), false));
        auto* bar = new WYNHResizeBuddiesCtrl(dialog.get(), 3, WYNRect(10, 10 + upper, 110, 14 + upper), 1, 2);
        dialog->AddControl(bar);
        dialog->AddControl(
            new dlgtest::ProbeCtrl(dialog.get(), 2, WYNRect(10, 14 + upper, 110, 14 + upper + lower), false));
        return bar;
    }
    std::unique_ptr<CountingDialog> dialog;
};

TEST_F(SplitterTest, DragResizesBothBuddiesWithinTheirLimits)
{
    const struct {
        int upper, lower, dy;
        int upperAfter, lowerAfter;
    } cases[] = {
        {60, 60, 15, 75, 45},    // down
        {60, 60, -25, 35, 85},   // up
        {60, 60, -100, 20, 100}, // far up: the upper buddy stops at 20
        {60, 60, 100, 100, 20},  // far down: the lower one does
        {15, 18, 5, 13, 20},     // both short: the lower limit wins
        {15, 30, 0, 20, 25},     // a short upper buddy grows at the first move
    };
    for (const auto& c : cases) {
        NewDialog();
        WYNHResizeBuddiesCtrl* bar = Stack(c.upper, c.lower);
        // The press is 2 px into the 4-pixel bar, so the dialog routes it to the bar and not to a
        // buddy.
        const WYNPoint press(50, 10 + c.upper + 2);
        dialog->OnWYNLButtonDown(1, press);
        EXPECT_TRUE(bar->IsCapture());
        dialog->OnWYNMouseMove(1, WYNPoint(70, press.y + c.dy));
        dialog->OnWYNLButtonUp(0, WYNPoint(70, press.y + c.dy));
        EXPECT_FALSE(bar->IsCapture());
        const WYNRect up = dialog->GetDlgItemRect(1), low = dialog->GetDlgItemRect(2);
        const WYNRect r = bar->GetControlRect();
        EXPECT_EQ(up.Height(), c.upperAfter) << c.upper << " " << c.lower << " " << c.dy;
        EXPECT_EQ(low.Height(), c.lowerAfter) << c.upper << " " << c.lower << " " << c.dy;
        // Bar and lower buddy moved together; the stack keeps its top, widths are kept.
        EXPECT_EQ(up.top, 10);
        EXPECT_EQ(r.top, up.bottom);
        EXPECT_EQ(r.Height(), 4);
        EXPECT_EQ(low.top, r.bottom);
        EXPECT_EQ(low.Width(), 100);
        // A move after the release changes nothing.
        dialog->OnWYNMouseMove(0, WYNPoint(70, press.y + c.dy + 30));
        EXPECT_EQ(dialog->GetDlgItemRect(1), up);
    }
}

TEST_F(SplitterTest, FromTheDialogRecord)
{
    dlgtest::TestDialog fixture(102);
    fixture.InitialSetup();
    auto* bar = dynamic_cast<WYNHResizeBuddiesCtrl*>(fixture.GetControlFromID(215));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetUpperBuddy(), 204);
    EXPECT_EQ(bar->GetLowerBuddy(), 216);
    // The record gives the bar buddies 204 and 216 and cursor 11.
    EXPECT_EQ(bar->GetControlCursor(), 11);
}

class DisplayTest : public SplitterTest {
protected:
    // Each display takes the next id from 40 upward. `highlight` decides whether hovering changes
    // the drawn colour.
    WYNUserDisplayCtrl* Add(const WYNRect& r, bool highlight = true)
    {
        auto* display = new WYNUserDisplayCtrl(dialog.get(), nextId++, r, highlight, 0, 1);
        dialog->AddControl(display);
        dialog->UpdateWindow();
        return display;
    }
    int nextId = 40;
    // Combines a surface pixel's third, second and first bytes into one 24-bit value, in the same
    // layout the dialog's Rgb is compared against, so the two readings can be checked against one
    // constant.
    static uint32_t Rgb(WYNTrueColorDC* dc, int x, int y)
    {
        const BYTE* p = dc->Pixel(x, y);
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
};

TEST_F(DisplayTest, SurfaceFollowsTheDisplayRectangle)
{
    WYNUserDisplayCtrl* display = Add(WYNRect(20, 20, 83, 63));
    WYNRect inner;
    display->GetUserDisplayRect(&inner);
    // A 63 by 43 control yields a 60 by 40 surface. The frame takes 2 px on the left and top (20
    // to 22) and 1 px on the right and bottom (83 to 82).
    EXPECT_EQ(inner, WYNRect(22, 22, 82, 62));
    EXPECT_EQ(display->GetUserDisplayDC()->width, 60);
    EXPECT_EQ(display->GetUserDisplayDC()->height, 40);

    display->Gray();
    dialog->UpdateWindow();
    EXPECT_EQ(dialog->Rgb(30, 30), 0xD4D6E5u);
    // Moving keeps the picture; a new size clears it.
    display->MoveTo(30, 30, 0);
    EXPECT_EQ(Rgb(display->GetUserDisplayDC(), 5, 5), 0xD4D6E5u);
    // Only the size of the new rectangle is used. The control keeps its origin at (30, 30) and
    // grows the frame around 50 by 30, giving (30, 30, 83, 63). The new surface starts with zeroed
    // pixels.
    display->SetUserDisplayRect(WYNRect(0, 0, 50, 30));
    EXPECT_EQ(display->GetControlRect(), WYNRect(30, 30, 83, 63));
    EXPECT_EQ(display->GetUserDisplayDC()->width, 50);
    EXPECT_EQ(display->GetUserDisplayDC()->height, 30);
    EXPECT_EQ(Rgb(display->GetUserDisplayDC(), 5, 5), 0u);

    // Without a frame the display is the whole control.
    auto* frameless = new WYNUserDisplayCtrl(dialog.get(), 41, WYNRect(100, 20, 130, 40), true, 0, 1);
    frameless->SetFlags(WYNControl::kScaled);
    frameless->SetUserDisplayRect(WYNRect(0, 0, 10, 12));
    EXPECT_EQ(frameless->GetControlRect(), WYNRect(100, 20, 110, 32));
    delete frameless;

    // Smaller than its frame: an empty surface, and painting does not fail.
    WYNUserDisplayCtrl* tiny = Add(WYNRect(150, 20, 151, 21));
    EXPECT_EQ(tiny->GetUserDisplayDC()->width, 0);
}

TEST_F(DisplayTest, HollowHoverDisabledAndDoubleClick)
{
    // The background is sampled before the display exists, so the hollow display can be compared
    // with it.
    const uint32_t background = dialog->Rgb(40, 40);
    WYNUserDisplayCtrl* display = Add(WYNRect(20, 20, 83, 63));
    display->Gray();
    dialog->UpdateWindow();
    const uint32_t plain = dialog->Rgb(40, 40);
    display->SetHollow(true);
    dialog->UpdateWindow();
    EXPECT_EQ(dialog->Rgb(40, 40), background);
    display->SetHollow(false);

    dialog->OnWYNMouseMove(0, WYNPoint(40, 40));
    EXPECT_TRUE(display->IsHovering());
    dialog->UpdateWindow();
    const uint32_t lit = dialog->Rgb(40, 40);
    EXPECT_NE(lit, plain);
    display->OnKillFocus();
    EXPECT_FALSE(display->IsHovering());
    dialog->UpdateWindow();
    EXPECT_EQ(dialog->Rgb(40, 40), plain);

    // A display created without highlight still tracks hovering, but draws the same as when idle.
    WYNUserDisplayCtrl* flat = Add(WYNRect(100, 20, 163, 63), false);  // flag 0x1000 in a record
    flat->Gray();
    dialog->UpdateWindow();
    dialog->OnWYNMouseMove(0, WYNPoint(120, 40));
    dialog->OnWYNMouseMove(0, WYNPoint(121, 40));
    dialog->UpdateWindow();
    EXPECT_TRUE(flat->IsHovering());
    EXPECT_EQ(dialog->Rgb(120, 40), plain);

    display->Enable(false);
    dialog->UpdateWindow();
    EXPECT_NE(dialog->Rgb(40, 40), plain);

    // Logs each notice as "message:id". The double click on display 42 must produce message 3 from
    // it.
    struct Recorder : CountingDialog {
        int OnWYNCommand(int message, int id, void* param) override
        {
            log += std::to_string(message) + ":" + std::to_string(id) + " ";
            return CountingDialog::OnWYNCommand(message, id, param);
        }
        std::string log;
    } recorder;
    ASSERT_EQ(recorder.Create(0, 0), 1);
    recorder.AddControl(new WYNUserDisplayCtrl(&recorder, 42, WYNRect(10, 10, 50, 50), true, 0, 1));
    recorder.OnWYNLButtonDblClk(1, WYNPoint(20, 20));
    EXPECT_NE(recorder.log.find("3:42"), std::string::npos) << recorder.log;
}

TEST_F(DisplayTest, MatchesTheReferencePicture)
{
    WYNUserDisplayCtrl* display = Add(WYNRect(10, 10, 73, 53));
    WYNTrueColorDC* surface = display->GetUserDisplayDC();
    const WYNRect top(0, 0, 60, 20), bottom(0, 20, 60, 40);
    surface->FillRect(&top, CLR(40, 90, 170));
    surface->FillRect(&bottom, CLR(230, 180, 60));
    display->MarkForRedraw();
    auto* hollow = new WYNUserDisplayCtrl(dialog.get(), 60, WYNRect(80, 10, 143, 53), true, 0, 1);
    dialog->AddControl(hollow);
    hollow->SetHollow(true);
    // A splitter stack is added so that the picture also covers the bar beside the two displays.
    Stack(30, 30)->MoveOf(150, 0, 0);
    dialog->UpdateWindow();
    // The region around the two displays must match the stored "userdisplay" image.
    dlgtest::ExpectMatchesReference(*dialog, WYNRect(4, 4, 150, 60), "userdisplay");
}

}  // namespace
