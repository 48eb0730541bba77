// The frame check box: its title takes the clicks, its tick enables the controls inside
// the frame, and its members keep their wishes through its group.
#include "ContainerSupport.h"
#include "DialogTestSupport.h"
#include "ReferenceImage.h"
#include "PngFile.h"
#include "WYNFrameCheckBoxCtrl.h"
#include "WYNGroupCtrl.h"

#include <cstdlib>

namespace {

using namespace dlgtest;
using namespace ctest;

// Frame check box 60 around controls 61 and 62.
WYNFrameCheckBoxCtrl* Frame(WYNDialog& d, uint32_t flags = WYNFrameCheckBoxCtrl::kHasMembers)
{
    ControlRecord rec = Rec(31, 60, WYNRect(20, 30, 220, 130), flags, u"Options");
    rec.extra.Find("members")->controls = {Rec(1, 61, WYNRect(30, 60, 200, 80)),
                                           Rec(1, 62, WYNRect(30, 90, 200, 110), WYNControl::kHidden)};
    return static_cast<WYNFrameCheckBoxCtrl*>(CreateControlFromResource(&d, rec));
}

TEST_F(DialogTest, OnlyTheTitleOfAFrameCheckBoxTicksIt)
{
    struct Case {
        const char* name;
        int dx, dy;  // from the title area's top left
        bool ticks;
    } cases[] = {
        {"on the box", 3, 3, true},
        {"on the text", 30, 3, true},
        {"inside the frame below the title", 3, 40, false},
        {"on the top edge right of the title", 150, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDialog d(-1);
        WYNFrameCheckBoxCtrl* frame = Frame(d);
        const WYNRect title = frame->GetCheckBoxRect();
        const WYNPoint at(title.left + c.dx, title.top + c.dy);
        d.OnWYNMouseMove(0, at);
        d.OnWYNLButtonDown(1, at);
        d.OnWYNLButtonUp(0, at);
        EXPECT_EQ(frame->IsToggleDown() != 0, c.ticks);
        EXPECT_EQ(d.GetControlFromID(61)->IsEnabled() != 0, c.ticks);
        EXPECT_FALSE(frame->IsPressed());
    }
}

TEST_F(DialogTest, FrameCheckBoxTickAndStateGovernItsMembers)
{
    TestDialog d(-1);
    WYNFrameCheckBoxCtrl* frame = Frame(d);
    WYNControl* a = d.GetControlFromID(61);
    WYNControl* b = d.GetControlFromID(62);
    // Read unticked: the members start disabled, each with its own visibility.
    EXPECT_FALSE(a->IsEnabled());
    EXPECT_TRUE(a->IsVisible());
    EXPECT_FALSE(b->IsVisible());
    frame->SetToggleDown(true);
    EXPECT_TRUE(a->IsEnabled());
    frame->Enable(false);
    EXPECT_FALSE(a->IsEnabled());
    a->Enable(true);  // only a wish while the frame is off
    EXPECT_FALSE(a->IsEnabled());
    frame->Enable(true);
    EXPECT_TRUE(a->IsEnabled());
    frame->Show(false);
    b->Show(true);
    EXPECT_FALSE(b->IsVisible());
    frame->Show(true);
    EXPECT_TRUE(a->IsVisible());
    EXPECT_TRUE(b->IsVisible());
    frame->SetToggleDown(false);
    EXPECT_FALSE(b->IsEnabled());

    // Removing a member from the dialog takes it out of the frame's group too.
    d.RemoveControl(a);
    EXPECT_EQ(frame->GetGroup()->FindControl(a), -1);
    delete a;

    // Without the flag the record has neither members nor a group.
    TestDialog plain(-1);
    ControlRecord rec = Rec(31, 70, WYNRect(20, 30, 220, 130));
    EXPECT_EQ(static_cast<WYNFrameCheckBoxCtrl*>(CreateControlFromResource(&plain, rec))->GetGroup(), nullptr);
    EXPECT_EQ(plain.GetControlCount(), 1);
}

TEST_F(DialogTest, FrameCheckBoxRecordReadsBackWithItsMembers)
{
    TestDialog d(-1);
    ControlRecord written;
    EXPECT_EQ(Frame(d)->WriteControl(written), 31u);
    TestDialog again(-1);
    auto* copy = dynamic_cast<WYNFrameCheckBoxCtrl*>(CreateControlFromResource(&again, written));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetGroup(), nullptr);
    EXPECT_EQ(copy->GetGroup()->GetMemberCount(), 2);
    EXPECT_FALSE(again.GetControlFromID(62)->IsVisible());
}

// Two frames, one ticked and one disabled, each around a label. WYN_UPDATE_REFERENCE=1
// rewrites the reference.
TEST_F(DialogTest, FrameCheckBoxesMatchTheReferencePicture)
{
    DialogRecord record = FixtureDialog(103);
    record.width = 300;
    record.height = 130;
    for (int i = 0; i < 2; ++i) {
        ControlRecord rec = Rec(31, 10 + i, WYNRect(10 + 145 * i, 26, 145 + 145 * i, 120),
                                WYNFrameCheckBoxCtrl::kHasMembers | (i ? WYNControl::kDisabled : 0),
                                i ? u"Disabled" : u"Ticked");
        rec.extra.Find("members")->controls = {Rec(2, 20 + i, WYNRect(22 + 145 * i, 60, 135 + 145 * i, 80), 0, u"Inside")};
        record.controls.push_back(rec);
    }
    record.controls.erase(record.controls.begin(), record.controls.end() - 2);
    const auto bytes = BuildDialogResourceFile(0, {{0, record}});
    wyntest::WriteFile("/Applications/frames.erd", std::string(bytes.begin(), bytes.end()));
    TestDialog dialog(0, nullptr, u"\\Applications\\frames.erd");
    dialog.InitialSetup();
    dialog.GetControlFromID(10)->SetToggleDown(true);
    dialog.UpdateWindow();

    ExpectMatchesReference(dialog, "framecheckbox");
}

}  // namespace
