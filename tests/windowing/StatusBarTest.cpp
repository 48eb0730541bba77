// The status bar read from a bar file of its own: its panes, the progress bars pane 0 hosts
// with their time estimate on the driven clock, and the bar files it is saved into.
#include "../controls/ReferenceImage.h"
#include "WYNFile.h"
#include "WYNLabelCtrl.h"
#include "WYNPicture.h"
#include "WYNProgressBarCtrl.h"
#include "WYNStatusBar.h"
#include "WYNStatusBarLabelCtrl.h"
#include "WYNStdio.h"
#include "WYNStreamProgress.h"

#include "EventClock.h"
#include "TestApi.h"

#include <cstdlib>
#include <thread>

namespace {

// The size of the bar record; a bar restored from a saved file must have a client height of
// kHeight.
constexpr int kWidth = 500, kHeight = 24;

// Three label panes: a wide first one and two narrow ones.
DialogRecord StatusRecord()
{
    DialogRecord dialog;
    dialog.width = kWidth;
    dialog.height = kHeight;
    const struct {
        int left, right;
        const char16_t* text;
    } panes[] = {{4, 204, u"Ready"}, {210, 310, u"Pane one"}, {316, 396, u"INS"}};
    for (const auto& p : panes) {
        ControlRecord label = ControlRecord::Make(2);
        // Ids 20, 21 and 22 come from each pane's position in the array; the tests find the panes
        // again by these ids.
        label.id = 20 + int(&p - panes);
        label.left = p.left;
        label.top = 2;
        label.right = p.right;
        label.bottom = 21;
        label.font = 0;
        label.text = p.text;
        dialog.controls.push_back(label);
    }
    return dialog;
}

void WriteBytes(const WCHAR* path, const std::vector<uint8_t>& bytes)
{
    // On failure, ASSERT_NE returns from this void helper, so nothing is written through a null
    // file.
    FILE* f = WYNfopen(path, "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::vector<uint8_t> ReadBytes(const WCHAR* path)
{
    std::vector<uint8_t> bytes;
    FILE* f = WYNfopen(path, "rb");
    // A file that cannot be opened gives an empty vector.
    if (!f)
        return bytes;
    for (int c; (c = std::fgetc(f)) != EOF;)
        bytes.push_back(uint8_t(c));
    std::fclose(f);
    return bytes;
}

class StatusBarTest : public dlgtest::DialogTest {
protected:
    void SetUp() override
    {
        dlgtest::DialogTest::SetUp();
        // The frame stays the application's frame only while a test runs; TearDown unsets it
        // before the base teardown.
        app->SetFrameWnd(&frame);
        frame.ShowWindow(5);
        ownFile = app->GetModuleFolder() + WYNString(u"status.erd");
        // The file holds one dialog record, the three panes, under id 0, and the bar is built from
        // that file.
        WriteBytes(ownFile, BuildDialogResourceFile(0, {{0, StatusRecord()}}));
        status = new WYNStatusBar(&frame, -1, ownFile);
        frame.AddControlBar(status);
        frame.PlaceElements();
        // Ready is the text that pane 0 must show again once every progress has ended.
        status->SetPaneText(0, u"Ready");
    }
    void TearDown() override
    {
        app->SetFrameWnd(nullptr);
        dlgtest::DialogTest::TearDown();
    }
    WYNString Pane0() const { return status->GetControlAt(0)->GetText(); }
    bool Shows(const char16_t* text) const { return Pane0() == WYNString(text); }

    WYNFrameWnd frame{WYNSize(640, 480)};
    WYNString ownFile;
    WYNStatusBar* status = nullptr;
};

TEST_F(StatusBarTest, PanesAfterTheFirstTakeTheStatusLook)
{
    ASSERT_EQ(status->GetControlCount(), 3);
    // Pane 0 stays a plain label, because it is the pane that hosts progress bars.
    EXPECT_EQ(dynamic_cast<WYNStatusBarLabelCtrl*>(status->GetControlAt(0)), nullptr);
    ASSERT_NE(dynamic_cast<WYNLabelCtrl*>(status->GetControlAt(0)), nullptr);
    // Panes with the status look take the height of the middle picture less one.
    const int stripHeight = WYNPicture(WYNStatusBarLabelCtrl::kMiddlePicture, 0).height - 1;
    for (int i : {1, 2}) {
        auto* pane = dynamic_cast<WYNStatusBarLabelCtrl*>(status->GetControlAt(i));
        ASSERT_NE(pane, nullptr) << i;
        const WYNRect r = pane->GetControlRect();
        EXPECT_EQ(r.Height(), stripHeight);
        EXPECT_EQ(pane->GetControlID(), 20 + i);
        // Only the text's place, 2 in from the sides and 4 from top and bottom, answers.
        EXPECT_FALSE(pane->IsPointInControl(WYNPoint(r.left + 1, r.top + 5)));
        EXPECT_FALSE(pane->IsPointInControl(WYNPoint(r.left + 3, r.top + 3)));
        EXPECT_TRUE(pane->IsPointInControl(WYNPoint(r.left + 2, r.top + 4)));
        // right - 2 already falls outside the area that answers, so that area ends short of it.
        EXPECT_FALSE(pane->IsPointInControl(WYNPoint(r.right - 2, r.top + 5)));
    }
    WCHAR text[16];
    // A 16-unit buffer holds "Pane one" and its terminator.
    status->GetPaneText(1, text, 16);
    EXPECT_TRUE(WYNString(text) == WYNString(u"Pane one"));
}

TEST_F(StatusBarTest, ProgressShowsAfterItsTextWithAnEstimateOnceItHasRunAWhile)
{
    // 200 is the full range; every later position is out of 200.
    status->IniQIXProgressBar(200.0f, u"Copying");
    WYNControl* bar = status->GetProgressControl();
    WYNControl* time = status->GetTimeLabel();
    ASSERT_NE(bar, nullptr);
    // The bar and its time label are both reachable under fixed ids while the progress runs.
    EXPECT_EQ(status->GetControlFromID(WYNStatusBar::kProgressID), bar);
    EXPECT_EQ(status->GetControlFromID(WYNStatusBar::kTimeLabelID), time);
    EXPECT_TRUE(Shows(u"Copying"));
    EXPECT_TRUE(bar->GetText() == WYNString(u"Copying"));
    const WYNRect pane = status->GetControlAt(0)->GetControlRect();
    const WYNRect r = bar->GetControlRect();
    // Pane 0 keeps room for its text, so the bar starts more than 28 pixels in.
    EXPECT_GT(r.left, pane.left + 8 + 20);  // after the text
    // The bar is at most 300 wide and never reaches past pane 0.
    EXPECT_LE(r.right, std::min(r.left + 300, pane.right));
    EXPECT_GE(time->GetControlRect().left, r.right + 8);  // the bar may end short on a whole segment
    EXPECT_FALSE(time->IsVisible());

    status->SetHintText(u"a hint");  // pane 0 is the progress's
    EXPECT_TRUE(Shows(u"Copying"));

    // Seconds since the start, position, what the label shows then.
    struct Step {
        double at;
        float position;
        bool visible;
        const char16_t* estimate;
    } steps[] = {
        {10, 0, false, u""},     // nothing done: no estimate, no division by nothing
        {30, 20, false, u""},    // not yet past 30 seconds
        {31, 20, true, u""},     // shown, filled at the next update
        {60, 50, true, u"25% done, 0 h 03 min left"},
        {600, 100, true, u"50% done, 0 h 10 min left"},
        {7200, 40, true, u"50% done, 0 h 10 min left"},  // behind the next update: kept
        {7200, 180, true, u"90% done, 0 h 13 min left"},
        {40000, 190, true, u"95% done, 0 h 35 min left"},
    };
    // The estimate follows elapsed × (200 - position) / position. At 60 s and position 50 that is
    // 60 × 150 / 50 = 180 s, or 3 min. At 7200 s and 180 it is 800 s, 13 min. At 40000 s and 190
    // it is about 2105 s, 35 min.
    const double start = macsim::EventClock::Now();
    for (const Step& s : steps) {
        // The clock is driven, so hours of progress take no real time.
        macsim::EventClock::AdvanceTo(start + s.at);
        status->UpdateProgressBar(s.position);
        EXPECT_EQ(time->IsVisible(), s.visible) << s.at;
        EXPECT_TRUE(time->GetText() == WYNString(s.estimate)) << s.at << " " << std::u16string(time->GetText()).size();
    }
    // A text passed with a position replaces the text in both pane 0 and the bar.
    status->UpdateProgressBar(190.5f, u"Copying the rest");
    EXPECT_TRUE(Shows(u"Copying the rest"));
    EXPECT_TRUE(bar->GetText() == WYNString(u"Copying the rest"));

    status->EndProgressBar();
    EXPECT_EQ(status->GetProgressControl(), nullptr);
    // Ending removes both the bar and the time label, leaving the three panes.
    EXPECT_EQ(status->GetControlCount(), 3);
    EXPECT_TRUE(Shows(u"Ready"));
    // Once no progress runs, hints reach pane 0 again.
    status->SetHintText(u"a hint");
    EXPECT_TRUE(Shows(u"a hint"));
    status->EndProgressBar();  // none running: nothing happens
    EXPECT_EQ(status->GetControlCount(), 3);
}

TEST_F(StatusBarTest, NestedProgressesSuspendAndResumeTheOuterOne)
{
    status->IniQIXProgressBar(100.0f, u"Outer");
    WYNControl* outer = status->GetProgressControl();
    status->IniQIXProgressBar(10.0f, u"Inner");
    WYNControl* inner = status->GetProgressControl();
    ASSERT_NE(inner, outer);
    // Each new progress suspends the one running before it.
    EXPECT_EQ(status->GetSuspendedProgressCount(), 1);
    EXPECT_EQ(status->GetControlIndex(outer), -1);  // out of the bar while suspended
    // Three panes plus the inner bar and its time label.
    EXPECT_EQ(status->GetControlCount(), 5);
    EXPECT_TRUE(Shows(u"Inner"));
    status->IniQIXProgressBar(5.0f, u"Innermost");
    EXPECT_EQ(status->GetSuspendedProgressCount(), 2);

    status->EndProgressBar();
    // Ending the innermost progress resumes the one it suspended.
    EXPECT_EQ(status->GetProgressControl(), inner);
    EXPECT_TRUE(Shows(u"Inner"));
    status->EndProgressBar();
    EXPECT_EQ(status->GetProgressControl(), outer);
    EXPECT_GE(status->GetControlIndex(outer), 0);
    EXPECT_TRUE(Shows(u"Outer"));
    // The outermost gives back the text from before any of them.
    status->EndProgressBar();
    EXPECT_TRUE(Shows(u"Ready"));
    EXPECT_EQ(status->GetControlCount(), 3);

    // A bar deleted with progresses suspended deletes them too (the sanitizer checks).
    status->IniQIXProgressBar(1.0f, u"Left running");
    status->IniQIXProgressBar(1.0f, u"And another");
}

TEST_F(StatusBarTest, StreamsShowTheirProgressThroughTheApplication)
{
    // The hook through which streams report progress to the application.
    WYNStreamProgress* hook = WYNStreamProgress::Get();
    ASSERT_NE(hook, nullptr);
    status->IniQIXProgressBar(10.0f, u"Own");
    WYNControl* own = status->GetProgressControl();
    hook->End();  // no stream began one: the bar's own progress stays
    EXPECT_EQ(status->GetProgressControl(), own);

    // Begin takes a range of 1000 and a string id; pane 0 shows the text that app->GetString gives
    // for that id.
    hook->Begin(1000, 16);
    EXPECT_NE(status->GetProgressControl(), own);
    EXPECT_TRUE(Pane0() == app->GetString(16));
    hook->Update(500);
    // A stream's Update sets its bar's position directly, 500 of 1000.
    EXPECT_EQ(dynamic_cast<WYNProgressBarCtrl*>(status->GetProgressControl())->GetPosition(), 500.0f);
    hook->End();
    EXPECT_EQ(status->GetProgressControl(), own);
    // A stream on another thread leaves the bar, which is the main thread's, alone.
    std::thread([&] { hook->Begin(1000, 16); }).join();
    EXPECT_EQ(status->GetProgressControl(), own);
    std::thread([&] { hook->End(); }).join();
    EXPECT_EQ(status->GetProgressControl(), own);
    status->EndProgressBar();

    // Without a status bar nothing shows, and the end that follows ends nothing later begun.
    frame.RemoveControlBar(status);
    hook->Begin(100, 16);
    frame.AddControlBar(status);
    status->IniQIXProgressBar(10.0f, u"Own again");
    // This End pairs with the Begin made while no bar was present, so the own progress started
    // after it keeps running.
    hook->End();
    EXPECT_TRUE(Shows(u"Own again"));
}

TEST_F(StatusBarTest, BarFilesKeepTheControlsButNotARunningProgress)
{
    status->SetPaneText(2, u"OVR");
    new WYNLabelCtrl(status, [] {
        ControlRecord r = ControlRecord::Make(2);
        r.id = 40;
        r.left = 400, r.top = 3, r.right = 460, r.bottom = 21;
        r.font = 0;
        r.text = u"Added";
        return r;
    }());
    // A progress is left running while the frame is saved.
    status->IniQIXProgressBar(10.0f, u"Saving");
    // Writing the frame's resources saves the status bar to ControlBar\persobar0.bar under the
    // module folder, the path read back next.
    ASSERT_TRUE(frame.WriteResource());
    const WYNString path = app->GetModuleFolder() + WYNString(u"ControlBar\\persobar0.bar");

    WYNFrameWnd again{WYNSize(640, 480)};
    ASSERT_TRUE(again.Create("Again", 0, WYNFrameWnd::rectDefault));
    auto* restored = new WYNStatusBar(&again, -1, path);
    again.AddControlBar(restored);
    // Three panes plus the added label; the bar and time label of the running progress are not
    // saved.
    ASSERT_EQ(restored->GetControlCount(), 4);
    const struct {
        int id;
        const char16_t* text;
        bool statusLook;
    } expected[] = {{20, u"Saving", false}, {21, u"Pane one", true}, {22, u"OVR", true}, {40, u"Added", true}};
    for (int i = 0; i < 4; ++i) {
        WYNControl* c = restored->GetControlAt(i);
        EXPECT_EQ(c->GetControlID(), expected[i].id);
        EXPECT_TRUE(c->GetText() == WYNString(expected[i].text)) << i;
        EXPECT_EQ(dynamic_cast<WYNStatusBarLabelCtrl*>(c) != nullptr, expected[i].statusLook) << i;
        // Restored left edges match the saved bar's controls, index for index.
        EXPECT_EQ(c->GetControlRect().left, status->GetControlAt(i)->GetControlRect().left) << i;
    }
    EXPECT_EQ(restored->GetControlFromID(WYNStatusBar::kProgressID), nullptr);
    WYNRect r;
    restored->GetClientRect(&r);
    EXPECT_EQ(r.Height(), kHeight);
}

TEST_F(StatusBarTest, DamagedBarFilesGiveAnEmptyBar)
{
    ASSERT_TRUE(frame.WriteResource());
    const WYNString path = app->GetModuleFolder() + WYNString(u"ControlBar\\persobar0.bar");
    const std::vector<uint8_t> good = ReadBytes(path);
    // Guards the truncation cases, which cut the file at 0x100 and 0x118.
    ASSERT_GT(good.size(), size_t(0x130));
    const size_t countAt = 0x128 + 0;  // no caption
    // Copies the good bytes and writes value big-endian from offset at, so 0x7FFFFFFF becomes 7F
    // FF FF FF.
    auto with = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> b = good;
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
        return b;
    };
    const std::vector<std::vector<uint8_t>> damaged = {
        std::vector<uint8_t>(good.begin(), good.begin() + 0x100),    // header only
        std::vector<uint8_t>(good.begin(), good.begin() + 0x118),    // into the dialog record
        std::vector<uint8_t>(good.begin(), good.end() - 5),          // into the last control
        with(countAt, 0x7FFFFFFFu),                                   // more controls than bytes
        with(0x124, 0x40000000u),                                     // a caption past the end
        with(0x100, 0xFFFFFFF0u),                                     // the record outside the file
        with(0x110, 0x7FFFFFFFu),                                     // a width no screen holds
        with(countAt + 8, 0x7FFFFFF0u),                               // first control's length
    };
    for (size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(i);
        WriteBytes(path, damaged[i]);
        WYNFrameWnd other{WYNSize(640, 480)};
        ASSERT_TRUE(other.Create("Other", 0, WYNFrameWnd::rectDefault));
        auto* bar = new WYNStatusBar(&other, -1, path);
        other.AddControlBar(bar);
        // Any of these damages gives a bar with no controls at all, not a partial one.
        EXPECT_EQ(bar->GetControlCount(), 0);
        bar->IniQIXProgressBar(1.0f, u"x");  // no pane 0: nothing to host it
        EXPECT_EQ(bar->GetProgressControl(), nullptr);
        // Resizing the empty bar must still work.
        bar->SetWindowPos(nullptr, 0, 0, 300, 20, WYNWnd::kNoMove | WYNWnd::kNoZOrder);
    }
}

TEST_F(StatusBarTest, Screenshot)
{
    // The bar is given its record size before drawing.
    status->SetWindowPos(nullptr, 0, 0, kWidth, kHeight, WYNWnd::kNoMove | WYNWnd::kNoZOrder);
    status->IniQIXProgressBar(100.0f, u"Copying files");
    // The first update comes 40 s in, past 30 s, so the time label shows; the update at 60 s gives
    // it an estimate.
    macsim::EventClock::Advance(40);
    status->UpdateProgressBar(10.0f);
    macsim::EventClock::Advance(20);
    status->UpdateProgressBar(30.0f);
    status->Draw();
    WYNControl* bar = status->GetProgressControl();
    const WYNRect r = bar->GetControlRect();
    // The image is written only when MACSIM_SHOTS names a folder.
    if (const char* shots = std::getenv("MACSIM_SHOTS"))
        macsim::WritePng(std::string(shots) + "/statusbar.png", dlgtest::ImageOf(*status, WYNRect(0, 0, kWidth, kHeight)));
    EXPECT_FALSE(r.IsEmpty());
    EXPECT_TRUE(status->GetTimeLabel()->IsVisible());
}

}  // namespace
