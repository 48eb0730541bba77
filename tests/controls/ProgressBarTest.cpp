// The segmented progress bar and the gauge: layout, when they repaint, what reaches the
// window, and the bar driven from a worker while the main thread paints and resizes.
#include "ReferenceImage.h"
#include "WYNApplication.h"
#include "WYNGaugeCtrl.h"
#include "WYNProgressBarCtrl.h"

#include <atomic>
#include <cfloat>
#include <cmath>
#include <thread>

namespace {

using namespace dlgtest;

// Fixture skin: caps, slots and segments 7 pixels wide, 10 pixels of frame.
class ProgressTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        dialog = std::make_unique<TestDialog>(102);
        ASSERT_EQ(dialog->Create(0, 0), 1);
        dialog->UpdateWindow();
        dialog->blits.clear();
    }
    void TearDown() override
    {
        dialog.reset();
        DialogTest::TearDown();
    }
    WYNProgressBarCtrl* AddBar(int width, int flags = 0)
    {
        auto* bar = new WYNProgressBarCtrl(dialog.get(), 900, WYNRect(20, 240, 20 + width, 250), 0, 1, flags);
        dialog->AddControl(bar);
        dialog->UpdateWindow();
        dialog->blits.clear();
        return bar;
    }
    WYNGaugeCtrl* AddGauge(int width, int flags = 0)
    {
        auto* gauge = new WYNGaugeCtrl(dialog.get(), 901, WYNRect(20, 240, 20 + width, 250), 0, 1, flags);
        dialog->AddControl(gauge);
        dialog->UpdateWindow();
        dialog->blits.clear();
        return gauge;
    }
    // Whether the back buffer shows a filled segment in slot i of a bar.
    bool SegmentShown(const WYNProgressBarCtrl* bar, int i)
    {
        const WYNRect r = bar->GetControlRect();
        const WYNPicture segment(134, 0);
        const auto px = segment.GetPixel(2, 1);
        return dialog->Rgb(r.left + 12 + i * 7 + 2, r.top + 8) ==
               (uint32_t(px.r) << 16 | uint32_t(px.g) << 8 | px.b);
    }
    std::unique_ptr<TestDialog> dialog;
};

TEST_F(ProgressTest, SegmentLayoutTrimsTheWidthToWholeSegments)
{
    const struct {
        int width, segments, trimmedWidth;
    } cases[] = {
        {100, 10, 94}, {94, 10, 94}, {31, 1, 31}, {30, 0, 24}, {24, 0, 24}, {10, 0, 24}, {0, 0, 24},
    };
    for (const auto& c : cases) {
        WYNProgressBarCtrl* bar = AddBar(c.width);
        EXPECT_EQ(bar->GetSegmentCount(), c.segments) << c.width;
        EXPECT_EQ(bar->GetControlRect().Width(), c.trimmedWidth) << c.width;
        EXPECT_EQ(bar->GetControlRect().Height(), WYNPicture(129, 0).height) << c.width;
        dialog->RemoveControl(bar);
        delete bar;
    }
    // From the dialog resource: the record's 188 pixels hold 23 segments.
    auto* fromRecord = dynamic_cast<WYNProgressBarCtrl*>(dialog->GetControlFromID(212));
    ASSERT_NE(fromRecord, nullptr);
    EXPECT_EQ(fromRecord->GetSegmentCount(), 23);
    EXPECT_EQ(fromRecord->GetControlRect(), WYNRect(12, 216, 197, 234));
}

// Each step: a range (0 = keep), a position, then what the bar shows and whether it had to
// paint and copy itself to the window.
TEST_F(ProgressTest, ThresholdsGateEveryPaint)
{
    const struct {
        float range, position;
        int drawn;
        float threshold;
        bool copied;
    } steps[] = {
        {100, 0, 0, 10, false},     // the range set the first threshold
        {0, 5, 0, 10, false},       // below the threshold: nothing at all
        {0, 9.99f, 0, 10, false},   //
        {0, 10, 1, 20, true},       // one more segment
        {0, 55, 5, 60, true},       //
        {0, 99.5f, 9, 100, true},   // 0.01 of slack: 9.96 segments still show 9
        {0, 100, 10, 110, true},    //
        {0, 150, 10, 1e10f, true},  // past the end: full, and no position moves it again
        {0, 3, 10, 1e10f, false},   // a smaller position does not empty it
        {0, 1e30f, 10, 1e10f, true}, // beyond even that: copied again, nothing painted
    };
    WYNProgressBarCtrl* bar = AddBar(94);
    for (const auto& s : steps) {
        if (s.range != 0)
            bar->SetRange(s.range);
        bar->SetPosition(s.position);
        EXPECT_EQ(bar->GetSegmentsDrawn(), s.drawn) << s.position;
        EXPECT_FLOAT_EQ(bar->GetNextThreshold(), s.threshold) << s.position;
        EXPECT_EQ(!dialog->blits.empty(), s.copied) << s.position;
        for (const WYNRect& r : dialog->blits)
            EXPECT_EQ(r, bar->GetControlRect()) << s.position;
        dialog->blits.clear();
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(SegmentShown(bar, i)) << i;

    bar->Reset();
    EXPECT_EQ(bar->GetSegmentsDrawn(), 0);
    EXPECT_FALSE(SegmentShown(bar, 0));
    bar->SetPosition(30);
    EXPECT_EQ(bar->GetSegmentsDrawn(), 3);
    EXPECT_TRUE(SegmentShown(bar, 2));
    EXPECT_FALSE(SegmentShown(bar, 3));
}

TEST_F(ProgressTest, RangesAndBarsWithoutSegments)
{
    const struct {
        float range, position;
        int drawn;
    } cases[] = {
        {0, 0.5f, 5},       // a range of 0 is a range of 1
        {1, 0.5f, 5},       //
        {1000, 250, 2},     //
        {-0.0f, 0.31f, 3},  //
        {INFINITY, 0.7f, 7} // no finite scale from it: as a range of 1
    };
    for (const auto& c : cases) {
        WYNProgressBarCtrl* bar = AddBar(94);
        bar->SetRange(c.range);
        bar->SetPosition(c.position);
        EXPECT_EQ(bar->GetSegmentsDrawn(), c.drawn) << c.range;
        dialog->RemoveControl(bar);
        delete bar;
    }
    // Setting a range while a position is shown moves the threshold to the next segment.
    WYNProgressBarCtrl* bar = AddBar(94);
    bar->SetPosition(36);
    bar->SetRange(50);
    EXPECT_FLOAT_EQ(bar->GetNextThreshold(), 40);

    WYNProgressBarCtrl* empty = AddBar(24);
    empty->SetPosition(50);
    empty->SetPosition(500);
    EXPECT_EQ(empty->GetSegmentsDrawn(), 0);
    EXPECT_EQ(empty->GetNextThreshold(), FLT_MAX);
}

TEST_F(ProgressTest, HiddenOrDisabledBarIsCopiedButNotPainted)
{
    for (const int flags : {WYNControl::kHidden, WYNControl::kDisabled}) {
        WYNProgressBarCtrl* bar = AddBar(94, flags);
        bar->SetPosition(50);
        EXPECT_EQ(bar->GetSegmentsDrawn(), 0) << flags;
        ASSERT_EQ(dialog->blits.size(), 1u) << flags;
        EXPECT_EQ(dialog->blits[0], bar->GetControlRect()) << flags;
        EXPECT_FALSE(SegmentShown(bar, 0)) << flags;
        dialog->RemoveControl(bar);
        delete bar;
    }
}

// The worker only records positions; the segments appear when the main thread runs its
// delayed calls, however many positions were given meanwhile.
TEST_F(ProgressTest, WorkerPositionsArePaintedByTheMainThread)
{
    WYNProgressBarCtrl* bar = AddBar(94);
    std::thread worker([bar] {
        bar->SetPosition(20);
        bar->SetPosition(45);
        bar->SetPosition(60);
    });
    worker.join();
    EXPECT_EQ(bar->GetSegmentsDrawn(), 0);
    EXPECT_TRUE(dialog->blits.empty());
    pWYNApplication->PerformDelayedCalls();
    EXPECT_EQ(bar->GetSegmentsDrawn(), 6);
    ASSERT_EQ(dialog->blits.size(), 1u);
    EXPECT_EQ(dialog->blits[0], bar->GetControlRect());
    EXPECT_TRUE(SegmentShown(bar, 5));

    std::thread again([bar] {
        bar->Reset();
        bar->SetRange(10);
        bar->SetPosition(2);
    });
    again.join();
    pWYNApplication->PerformDelayedCalls();
    EXPECT_TRUE(SegmentShown(bar, 1));
    EXPECT_FALSE(SegmentShown(bar, 2));

    // A call still pending when the bar goes away finds it gone.
    std::thread late([bar] { bar->SetPosition(9); });
    late.join();
    dialog->RemoveControl(bar);
    delete bar;
    pWYNApplication->PerformDelayedCalls();
}

TEST_F(ProgressTest, WorkerDrivesTheBarWhileTheMainThreadRepaintsAndResizes)
{
    auto* bar = dynamic_cast<WYNProgressBarCtrl*>(dialog->GetControlFromID(212));
    ASSERT_NE(bar, nullptr);
    constexpr int kPositions = 100000;
    bar->SetRange(float(kPositions));
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 1; i <= kPositions; ++i)
            bar->SetPosition(float(i));
        done = true;
    });
    WYNRect window;
    dialog->GetWindowRect(&window);
    for (int pass = 0; !done; ++pass) {
        pWYNApplication->PerformDelayedCalls();
        dialog->RedrawCompleteDialog();
        dialog->UpdateWindow();
        const int grow = pass % 2 ? 40 : 0;
        dialog->SetWindowPos(nullptr, window.left, window.top, window.Width() + grow, window.Height() + grow, 0, true);
    }
    worker.join();
    pWYNApplication->PerformDelayedCalls();
    dialog->UpdateWindow();
    EXPECT_EQ(bar->GetSegmentsDrawn(), bar->GetSegmentCount());
    EXPECT_EQ(bar->GetPosition(), float(kPositions));
    for (int i = 0; i < bar->GetSegmentCount(); ++i)
        EXPECT_TRUE(SegmentShown(bar, i)) << i;
}

TEST_F(ProgressTest, GaugeRepaintsOnlyTheColumnsThatChanged)
{
    WYNGaugeCtrl* gauge = AddGauge(114);  // 100 columns
    EXPECT_EQ(gauge->GetControlRect().Height(), WYNPicture(155, 0).height);
    const WYNRect r = gauge->GetControlRect();
    const int bottom = r.top + 6 + WYNPicture(160, 0).height;
    const struct {
        float position;
        int columns;
        WYNRect copied;  // empty: nothing copied
    } steps[] = {
        {0.005f, 0, {}},                                                      // inside the first step
        {0.25f, 25, {r.left + 8, r.top + 6, r.left + 33, bottom}},            // grows by the new columns
        {0.2550f, 25, {}},                                                    // same step
        {0.40f, 40, {r.left + 33, r.top + 6, r.left + 48, bottom}},           //
        {0.10f, 10, {r.left + 18, r.top + 4, r.left + 49, r.top + 4 + 10}},   // back: groove over the rest
        {2.0f, 100, {r.left + 18, r.top + 6, r.left + 108, bottom}},          // clamped to the end
        {-1.0f, 0, {r.left + 8, r.top + 4, r.left + 109, r.top + 4 + 10}},    // and to the start
        {NAN, 0, {}},
    };
    for (const auto& s : steps) {
        gauge->SetPosition(s.position);
        dialog->UpdateWindow();
        EXPECT_EQ(gauge->GetColumnsDrawn(), s.columns) << s.position;
        if (s.copied.IsEmpty()) {
            EXPECT_TRUE(dialog->blits.empty()) << s.position;
        } else {
            ASSERT_EQ(dialog->blits.size(), 1u) << s.position;
            EXPECT_EQ(dialog->blits[0], s.copied) << s.position;
        }
        dialog->blits.clear();
    }
    // The stripe: every third column is fainter than its neighbours.
    gauge->SetPosition(0.5f);
    dialog->UpdateWindow();
    const int y = r.top + 10;
    EXPECT_NE(dialog->Rgb(r.left + 9, y), dialog->Rgb(r.left + 10, y));
    EXPECT_EQ(dialog->Rgb(r.left + 10, y), dialog->Rgb(r.left + 11, y));

    // Disabled: an empty groove whatever the value.
    gauge->Enable(false);
    dialog->UpdateWindow();
    EXPECT_EQ(gauge->GetColumnsDrawn(), 0);

    // Too narrow for a column: it never paints one.
    WYNGaugeCtrl* narrow = AddGauge(14);
    narrow->SetPosition(1.0f);
    dialog->UpdateWindow();
    EXPECT_EQ(narrow->GetColumnsDrawn(), 0);
}

TEST_F(ProgressTest, BarAndGaugeMatchTheReferencePicture)
{
    dialog->SetDlgItemPosition(212, 40);
    dialog->SetDlgItemPosition(213, 0.6f);
    dialog->UpdateWindow();
    ExpectMatchesReference(*dialog, WYNRect(8, 212, 392, 240), "progress");
}

}  // namespace
