// Dialogs built from the fixture's dialog records: the controls the factory builds, the
// window's geometry, and damaged records.
#include "DialogTestSupport.h"
#include "WYNLabelCtrl.h"
#include "WYNPictureCtrl.h"

#include <cstring>
#include <limits>
#include <typeinfo>

namespace {

using namespace dlgtest;

// Gives every control that holds a range (members of containers too) the range from
// minimum to maximum.
void SetRanges(std::vector<ControlRecord>& controls, float minimum, float maximum)
{
    for (ControlRecord& control : controls) {
        for (const auto& [name, value] : {std::make_pair("minimum", minimum), std::make_pair("maximum", maximum)})
            if (ControlValue* field = control.extra.Find(name))
                std::memcpy(&field->word, &value, sizeof value);
        for (ControlValue& value : control.extra.values)
            SetRanges(value.controls, minimum, maximum);
    }
}

TEST_F(DialogTest, BuildsEveryControlKindThatHasAClass)
{
    TestDialog dialog(101);
    ASSERT_TRUE(dialog.LoadDialogResources());
    // Kinds without a class yet are left out.
    std::vector<int> ids;
    for (WYNControl* c : dialog.Controls())
        ids.push_back(c->GetControlID());
    EXPECT_EQ(ids, (std::vector<int>{100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 1, 2}));
    // Pictures and bump frames are also part of the background.
    std::vector<int> background;
    for (WYNControl* c : dialog.BackgroundControls()) {
        background.push_back(c->GetControlID());
        EXPECT_TRUE(c->GetFlags() & WYNControl::kBackground);
    }
    EXPECT_EQ(background, (std::vector<int>{102, 105}));

    auto* label = dynamic_cast<WYNLabelCtrl*>(dialog.GetControlFromID(100));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(std::u16string(label->GetText()), u"Labels, frames, pictures and buttons");
    EXPECT_EQ(label->GetColor(), CLR(45, 47, 62));
    auto* picture = dynamic_cast<WYNPictureCtrl*>(dialog.GetControlFromID(105));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetPictureID(), 193);
    EXPECT_EQ(std::u16string(picture->GetTooltip()), u"A picture");
    EXPECT_EQ(dialog.GetControlFromID(101)->GetTextAlign(), 1);  // completed with the class default
}

TEST_F(DialogTest, RecordGivesCaptionMinimumSizeAndCentredPlace)
{
    TestDialog dialog(101);
    ASSERT_TRUE(dialog.LoadDialogResources());
    EXPECT_EQ(std::u16string(dialog.GetWindowText()), u"Static controls and buttons");
    EXPECT_EQ(dialog.GetMinWindowSize(), WYNSize(12, 20));  // framed, with caption, minimum -1
    WYNRect r;
    dialog.GetWindowRect(&r);
    const CGRect display = CGDisplayBounds(CGMainDisplayID());
    EXPECT_EQ(r.Size(), WYNSize(360, 260));
    EXPECT_EQ(r.left, (int(display.size.width) - 360) >> 1);
    EXPECT_EQ(r.top, (int(display.size.height) - 260) >> 1);
    WYNRect client;
    dialog.GetClientRect(&client);
    EXPECT_EQ(client, WYNRect(6, 20, 354, 254));
    EXPECT_EQ(dialog.GetRepaintRect(), WYNRect(0, 0, 360, 260));
}

TEST_F(DialogTest, MissingRecordOrFileFailsTheLoad)
{
    TestDialog absent(99);
    EXPECT_FALSE(absent.LoadDialogResources());
    EXPECT_FALSE(absent.HasBackBuffer());
    TestDialog noFile(0, nullptr, u"Nowhere\\dialog.erd");
    EXPECT_FALSE(noFile.LoadDialogResources());
}

TEST_F(DialogTest, ReloadAtAnotherSizeGetsANewBackBuffer)
{
    DialogRecord small = FixtureDialog(101);
    small.width = 100;
    small.height = 80;
    small.flags = 0;
    const auto bytes = BuildDialogResourceFile(0, {{0, small}});
    wyntest::WriteFile("/Applications/own.erd", std::string(bytes.begin(), bytes.end()));
    TestDialog dialog(0, nullptr, u"\\Applications\\own.erd");
    ASSERT_TRUE(dialog.LoadDialogResources());
    WYNRect r;
    dialog.GetWindowRect(&r);
    EXPECT_EQ(r.Size(), WYNSize(100, 80));
    small.width = 300;
    small.height = 200;
    const auto bigger = BuildDialogResourceFile(0, {{0, small}});
    wyntest::WriteFile("/Applications/own.erd", std::string(bigger.begin(), bigger.end()));
    dialog.CleanUp();
    dialog.SetFlags(0);
    ASSERT_TRUE(dialog.LoadDialogResources());
    dialog.InitialSetup();
    // The whole buffer of the new size is painted; an old, smaller one would be overrun.
    EXPECT_NE(dialog.Rgb(299, 199), 0u);
    WYNTrueColorDC dc(&dialog);
    EXPECT_EQ(dc.width, 300);
}

// Every record of the fixture cut short or with one word turned into a huge value, and its
// sliders, scroll bars and value controls given ranges too narrow for a reciprocal, too
// wide to subtract, or not finite: each load fails or succeeds cleanly and what loaded
// paints, never touching memory outside the file or the buffer nor converting a value an
// int cannot hold (the sanitizers watch).
TEST_F(DialogTest, DamagedDialogFilesFailWithoutCrashing)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const std::pair<float, float> ranges[] = {{0.0f, 1e-40f}, {-3e38f, 3e38f}, {-inf, inf}, {nan, 1.0f}, {5.0f, -inf}};
    for (uint32_t id : {101u, 102u, 103u}) {
        const auto good = BuildDialogResourceFile(0, {{0, FixtureDialog(id)}});
        std::vector<std::vector<uint8_t>> corpus;
        for (const auto& [minimum, maximum] : ranges) {
            DialogRecord record = FixtureDialog(id);
            SetRanges(record.controls, minimum, maximum);
            corpus.push_back(BuildDialogResourceFile(0, {{0, record}}));
        }
        for (size_t cut = 0; cut < good.size(); cut += 11)
            corpus.emplace_back(good.begin(), good.begin() + long(cut));
        for (size_t at = 256; at + 4 <= good.size(); at += 4)
            for (uint32_t word : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x00010000u}) {
                auto bad = good;
                for (int k = 0; k < 4; ++k)
                    bad[at + size_t(k)] = uint8_t(word >> (24 - 8 * k));
                corpus.push_back(bad);
            }
        int failed = 0;
        for (const auto& bytes : corpus) {
            wyntest::WriteFile("/Applications/damaged.erd", std::string(bytes.begin(), bytes.end()));
            TestDialog dialog(0, nullptr, u"\\Applications\\damaged.erd");
            if (!dialog.LoadDialogResources()) {
                ++failed;
                EXPECT_EQ(dialog.GetControlCount(), 0);
                continue;
            }
            dialog.CleanUp();
            dialog.InitialSetup();  // what did load also paints
        }
        EXPECT_GT(failed, 0) << "dialog " << id;
    }
}

}  // namespace

namespace {

using namespace dlgtest;

// Loads records built in the test, as the resource loader hands them over.
class RecordDialog : public TestDialog {
public:
    explicit RecordDialog(WYNWnd* parent = nullptr) : TestDialog(50, parent) {}
    using WYNDialog::LoadFromRecord;
    WYNRect Rect() const
    {
        WYNRect r;
        GetWindowRect(&r);
        return r;
    }
};

TEST_F(DialogTest, MinimumSizeDefaultsByFrameAndCaption)
{
    struct Case {
        unsigned flags;
        int minWidth, minHeight;
        WYNSize want;
    } cases[] = {
        {0x3, -1, -1, WYNSize(12, 20)}, {0x1, -1, -1, WYNSize(12, 6)}, {0x2, -1, -1, WYNSize(0, 14)},
        {0x0, -1, -1, WYNSize(0, 0)},   {0x3, 40, 30, WYNSize(40, 30)},
    };
    for (const Case& k : cases) {
        DialogRecord record;
        record.width = 100;
        record.height = 80;
        record.flags = k.flags;
        record.minWidth = k.minWidth;
        record.minHeight = k.minHeight;
        RecordDialog d;
        d.SetWindowText(u"Kept");
        ASSERT_TRUE(d.LoadFromRecord(record));
        EXPECT_EQ(d.GetMinWindowSize(), k.want) << k.flags;
        EXPECT_EQ(std::u16string(d.GetWindowText()), u"Kept");  // no caption in the record
    }
}

// Placement relative to the parent's client area flips to the other side of the anchor
// when it would leave the display, and is centred on an axis that still does not fit.
// Any parent serves as the anchor, a plain window as well as a dialog.
TEST_F(DialogTest, RelativePlacementTable)
{
    const CGRect display = CGDisplayBounds(CGMainDisplayID());
    const int W = int(display.size.width), H = int(display.size.height);
    RecordDialog parent;
    parent.SetWindowPos(nullptr, W - 300, 100, 200, 200, 0x4, false);  // client origin = window origin
    WYNWnd window(nullptr, 1);
    ASSERT_TRUE(window.Create(nullptr, nullptr, 0, WYNRect(200, 100, 500, 400)));
    struct Case {
        WYNWnd* parent;
        int x, y, width, height;
        WYNPoint want;
    } cases[] = {
        {&parent, 10, 20, 50, 40, WYNPoint(W - 290, 120)},
        {&parent, 80, 20, 300, 40, WYNPoint(W - 220 - 300 - 160, 120)},  // flipped left of the anchor
        {&parent, 10, 20, W, 40, WYNPoint(0, 120)},                        // flipped below zero: centred
        {nullptr, 10, 20, 100, 40, WYNPoint((W - 100) >> 1, (H - 40) >> 1)},  // no parent: centred
        {&window, 50, 30, 100, 40, WYNPoint(250, 130)},
    };
    for (const Case& k : cases) {
        DialogRecord record;
        record.x = k.x;
        record.y = k.y;
        record.width = k.width;
        record.height = k.height;
        record.flags = WYNDialog::kRelative;
        RecordDialog d(k.parent);
        ASSERT_TRUE(d.LoadFromRecord(record));
        EXPECT_EQ(d.Rect().TopLeft(), k.want) << k.x << " " << k.width;
    }
}

// Only a dialog placed anew (resizable, or with a stored position) is pulled back onto the
// display; a centred one larger than the display keeps its place and size.
TEST_F(DialogTest, OversizedCentredDialogKeepsItsPlace)
{
    const CGRect display = CGDisplayBounds(CGMainDisplayID());
    DialogRecord record;
    record.width = int(display.size.width) + 100;
    record.height = int(display.size.height) + 60;
    record.flags = WYNDialog::kCentred;
    RecordDialog d;
    ASSERT_TRUE(d.LoadFromRecord(record));
    const WYNRect placed = d.Rect();
    EXPECT_EQ(placed.TopLeft(), WYNPoint(-50, -30));
    d.SetupWindow();
    EXPECT_EQ(d.Rect(), placed);
}

}  // namespace
