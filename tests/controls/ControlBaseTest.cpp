// The control base: redraw states, show and enable, text and tooltip buffers, positions
// and anchors, timers; and the label's word wrap.
#include "DialogTestSupport.h"
#include "WYNApplication.h"
#include "WYNFont.h"
#include "WYNLabelCtrl.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using namespace dlgtest;

TEST_F(DialogTest, RedrawStatesFollowTheProtocol)
{
    TestDialog dialog(-1);
    dialog.InitialSetup();
    auto* c = new ProbeCtrl(&dialog, 10, WYNRect(30, 30, 60, 50));
    dialog.AddControl(c);
    const WYNRedrawState N = kRedrawNever, F = kRedrawFull, C = kRedrawChanged, E = kRedrawErase, Z = kRedrawClean;
    struct Case {
        WYNRedrawState from;
        void (*act)(WYNControl*);
        WYNRedrawState state, reported;
    } cases[] = {
        {N, [](WYNControl* x) { x->MarkForRedraw(); }, N, N},
        {F, [](WYNControl* x) { x->MarkForRedraw(); }, F, F},
        {Z, [](WYNControl* x) { x->MarkForRedraw(); }, C, C},
        {N, [](WYNControl* x) { x->MarkForFullRedraw(); }, N, N},
        {C, [](WYNControl* x) { x->MarkForFullRedraw(); }, F, F},
        {N, [](WYNControl* x) { x->Show(false); }, N, Z},  // never painted: nothing to erase
        {Z, [](WYNControl* x) { x->Show(false); }, E, E},
        {Z, [](WYNControl* x) { x->Show(false), x->MarkForFullRedraw(); }, E, E},  // hidden: marks are ignored
    };
    for (const Case& k : cases) {
        c->Show(true);
        c->SetRedrawStatus(k.from);
        k.act(c);
        EXPECT_EQ(c->GetRedrawStatus(), k.state) << int(k.from);
        EXPECT_EQ(c->ShouldRedraw(), k.reported) << int(k.from);
    }
    // One paint pass erases the hidden control and leaves it clean.
    dialog.UpdateWindow();
    EXPECT_EQ(c->GetRedrawStatus(), Z);
}

TEST_F(DialogTest, TextAndTooltipBuffersAreAlwaysTerminated)
{
    TestDialog dialog(-1);
    ProbeCtrl c(&dialog, 10, WYNRect(0, 0, 10, 10));
    c.SetText(u"Hello");
    WCHAR buffer[8];
    for (const auto& [size, want] : std::vector<std::pair<int, std::u16string>>{{1, u""}, {3, u"He"}, {8, u"Hello"}}) {
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        c.GetText(buffer, size);
        EXPECT_EQ(std::u16string(buffer), want) << size;
    }
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(c.GetTooltip(buffer, 8, WYNPoint()), 0);
    EXPECT_EQ(buffer[0], u'#');  // left alone without a tooltip
    c.SetTooltip(u"A long tip");
    EXPECT_EQ(c.GetTooltip(buffer, 5, WYNPoint()), 1);
    EXPECT_EQ(std::u16string(buffer), u"A lo");
}

TEST_F(DialogTest, ControlPositionsAndAnchors)
{
    TestDialog dialog(-1);
    dialog.InitialSetup();
    ProbeCtrl c(&dialog, 10, WYNRect(20, 30, 60, 50));
    c.SetControlPos(5, 6, 0, 0, WYNControl::kKeepSize);
    EXPECT_EQ(c.GetControlRect(), WYNRect(5, 6, 45, 26));
    c.SetControlPos(0, 0, 10, 12, WYNControl::kKeepPosition);
    EXPECT_EQ(c.GetControlRect(), WYNRect(5, 6, 15, 18));
    c.FlipControl();
    EXPECT_EQ(c.GetControlRect(), WYNRect(6, 5, 18, 15));

    // A dialog grows by 5 (odd sizes are rounded up to 6) or shrinks by 6.
    struct Case {
        int flags, grow;
        WYNRect want;
    } cases[] = {
        {0x4000, 6, WYNRect(46, 40, 66, 60)},  {0x8000, 6, WYNRect(43, 40, 63, 60)},
        {0xC000, 6, WYNRect(40, 40, 66, 60)},  {0x10000, 6, WYNRect(40, 46, 60, 66)},
        {0x20000, 6, WYNRect(40, 43, 60, 63)}, {0x30000, 6, WYNRect(40, 40, 60, 66)},
        {0xC000 | 0x10000, 6, WYNRect(40, 46, 66, 66)},
        {0x8000, -6, WYNRect(37, 40, 57, 60)}, {0, 6, WYNRect(40, 40, 60, 60)},
    };
    for (const Case& k : cases) {
        TestDialog d(-1);
        d.InitialSetup();
        auto* a = new ProbeCtrl(&d, 10, WYNRect(40, 40, 60, 60));
        a->SetFlags(k.flags);
        d.AddControl(a);
        WYNRect r;
        d.GetWindowRect(&r);
        d.SetWindowPos(nullptr, 0, 0, r.Width() + (k.grow > 0 ? 5 : k.grow), r.Height() + (k.grow > 0 ? 5 : k.grow),
                       0x6, false);
        EXPECT_EQ(a->GetControlRect(), k.want) << std::hex << k.flags << " " << std::dec << k.grow;
    }
}

TEST_F(DialogTest, ControlTimersRunUnderTheControlID)
{
    TestDialog dialog(-1);
    auto* c = new ProbeCtrl(&dialog, 123, WYNRect(0, 0, 5, 5));
    dialog.AddControl(c);
    ASSERT_TRUE(c->SetTimer(10));
    ASSERT_EQ(app->m_aTimers.size(), 1u);
    EXPECT_EQ(app->m_aTimers[0]->id, 123);
    dialog.OnTimer(123);
    dialog.OnTimer(999);  // no control has it
    EXPECT_EQ(c->log, "tick ");
    EXPECT_TRUE(c->KillTimer());
    EXPECT_TRUE(app->m_aTimers.empty());
}

// A damaged record's opacity is taken into 0..1 (0 meaning none set): its text draws as a
// label's of the nearest sound value does.
TEST_F(DialogTest, LabelOpacityFromARecordStaysInRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct {
        float stored, kept;
    } cases[] = {{0.5f, 0.5f}, {1e30f, 1.0f}, {inf, 1.0f}, {-3.0f, 0.0f}, {-inf, 0.0f}, {nan, 0.0f}};
    auto paint = [](float opacity) {
        ControlRecord rec = ControlRecord::Make(2);
        rec.id = 40;
        rec.right = 80, rec.bottom = 20;
        rec.text = u"WWW";
        std::memcpy(&rec.extra.Find("opacity")->word, &opacity, sizeof opacity);
        TestDialog dialog(-1);
        dialog.InitialSetup();
        auto* label = new WYNLabelCtrl(&dialog, rec);  // the dialog takes it
        dialog.UpdateWindow();
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 80; ++x)
                pixels.push_back(dialog.Rgb(x, y));
        return std::make_pair(label->GetOpacity(), pixels);
    };
    const std::vector<uint32_t> full = paint(1.0f).second;
    ASSERT_NE(std::count(full.begin(), full.end(), full[0]), long(full.size()));  // the text shows
    for (const auto& k : cases) {
        const auto [kept, pixels] = paint(k.stored);
        EXPECT_EQ(kept, k.kept) << k.stored;
        EXPECT_TRUE(pixels == paint(k.kept).second) << k.stored;
    }
}

// The label's lines at a width of 60 pixels of the fixture's font 0.
TEST_F(DialogTest, LabelWrapTable)
{
    WYNFont* font = app->GetFont(0);
    ASSERT_GT(font->height, 0);
    const int w = font->GetCharWidth(u'W');
    struct Case {
        int width;
        std::u16string text;
        std::vector<std::u16string> lines;
    } cases[] = {
        {60, u"", {}},
        {60, u"Hi", {u"Hi"}},
        {60, u"Hi\nyou", {u"Hi\n", u"you"}},               // a line feed ends a line and stays in it
        {60, u"a\n\nb", {u"a\n", u"\n", u"b"}},
        {w * 6, u"WW WW WW WW", {u"WW WW", u"WW WW"}},     // broken at the last blank that fits
        {w * 3, u"WWWWW", {u"WWW", u"WW"}},          // no break point: the line is cut
        {w - 1, u"WW", {u"W", u"W"}},                      // no unit fits: one at a time, no loop
        {w * 2, u"WW    W", {u"WW   ", u"W"}},             // the blanks at a break stay with its line
    };
    for (const Case& k : cases) {
        const auto lines = WYNLabelCtrl::WrapLines(*font, k.width, k.text.c_str());
        EXPECT_EQ(lines, k.lines) << std::string(k.text.begin(), k.text.end()) << " at " << k.width;
    }
}

TEST_F(DialogTest, LabelWrapsOnlyFromTwoLinesTall)
{
    TestDialog dialog(-1);
    dialog.InitialSetup();
    WYNFont* font = app->GetFont(0);
    const int h = font->height;
    // One font height less than two lines draws the text once, unwrapped; two lines wrap.
    for (int height : {2 * h - 1, 2 * h, 3 * h + 1}) {
        auto* probe = new ProbeCtrl(&dialog, 40, WYNRect(8, 8, 8 + font->GetCharWidth(u'W') * 2, 8 + height));
        dialog.AddControl(probe);
        auto* label = new WYNLabelCtrl(probe);  // takes the probe's place
        label->SetText(u"WW WW WW");
        dialog.UpdateWindow();
        int rows = 0;
        for (int line = 0; line < 3; ++line) {
            bool ink = false;
            for (int y = 8 + line * h; y < 8 + (line + 1) * h && y < 8 + height; ++y)
                for (int x = 8; x < 8 + font->GetCharWidth(u'W') * 2; ++x)
                    ink = ink || dialog.Rgb(x, y) == 0x2D2F3Eu || (dialog.Rgb(x, y) >> 16) < 150;
            rows += ink;
        }
        EXPECT_EQ(rows, height < 2 * h ? 1 : height == 2 * h ? 1 : 3) << height;
        dialog.RemoveControl(label);
        delete label;
    }
}

}  // namespace
