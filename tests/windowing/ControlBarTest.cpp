// Tool and status bars docked in the frame window, their hints and their saved layout.
#include "../controls/DialogTestSupport.h"
#include "EcritLit.h"
#include "WYNFile.h"
#include "WYNMenu.h"
#include "WYNCmdUI.h"
#include "WYNControlBar.h"
#include "WYNIconButtonCtrl.h"
#include "WYNStatusBar.h"
#include "WYNStdio.h"
#include "WYNTrueColorDC.h"

namespace {

// Answers the state of command 500 (enabled) and handles command 501 without answering
// its state; 502 has no handler at all.
class CommandFrame : public WYNFrameWnd {
public:
    using WYNFrameWnd::WYNFrameWnd;
    int ProcessWYNMessage(int message, int id, void* param, bool execute) override
    {
        if (message == eMsgUpdateCmdUI && id == 500) {
            static_cast<WYNCmdUI*>(param)->Enable(true);
            return 1;
        }
        if (message == eMsgCommand && id == 501)
            return 1;
        return WYNFrameWnd::ProcessWYNMessage(message, id, param, execute);
    }
};

class CommandCtrl : public dlgtest::ProbeCtrl {
public:
    using ProbeCtrl::ProbeCtrl;
    bool IsCommandControl() const override { return true; }
};

class ControlBarTest : public dlgtest::DialogTest {
protected:
    void SetUp() override
    {
        dlgtest::DialogTest::SetUp();
        app->SetFrameWnd(&frame);
        frame.ShowWindow(5);
        frame.GetClientRect(&client);
    }
    void TearDown() override
    {
        app->SetFrameWnd(nullptr);
        dlgtest::DialogTest::TearDown();
    }
    // A bar of the given client size, added to the frame.
    template <typename Bar, typename... Args>
    Bar* Add(int width, int height, Args... args)
    {
        Bar* bar = new Bar(&frame, -1, args...);
        frame.AddControlBar(bar);
        bar->SetWindowPos(nullptr, 0, 0, width, height, WYNWnd::kNoMove | WYNWnd::kNoZOrder);
        return bar;
    }
    static WYNRect ClientRectIn(const WYNWnd& bar, const WYNWnd& frame)
    {
        WYNRect r;
        bar.GetWindowRect(&r);
        frame.ScreenToClient(&r);
        return r;
    }
    WYNString Folder() { return app->GetModuleFolder() + WYNString(u"ControlBar\\"); }

    CommandFrame frame{WYNSize(640, 480)};
    WYNRect client;
};

// A status bar with three panes (the others 100 and 80 wide).
WYNStatusBar* WithPanes(WYNStatusBar* bar)
{
    const WYNRect panes[] = {{4, 2, 54, 18}, {60, 2, 160, 18}, {170, 2, 250, 18}};
    for (const WYNRect& r : panes)
        bar->AddControl(new dlgtest::ProbeCtrl(bar, 20 + int(&r - panes), r, false));
    bar->InitDone();
    return bar;
}

TEST_F(ControlBarTest, BarsDockInListOrderAndLeaveTheRestToTheChild)
{
    WYNStatusBar* status = WithPanes(Add<WYNStatusBar>(100, 22));
    WYNControlBar* tools = Add<WYNControlBar>(100, 30, eBarTop);
    WYNControlBar* side = Add<WYNControlBar>(40, 100, eBarLeft);
    WYNControlBar* hidden = Add<WYNControlBar>(50, 100, eBarRight);
    hidden->DisplayBar(false);
    frame.PlaceElements();

    const int w = client.Width(), h = client.Height();
    EXPECT_EQ(ClientRectIn(*status, frame), WYNRect(0, h - 22, w, h));
    EXPECT_EQ(ClientRectIn(*tools, frame), WYNRect(0, 0, w, 30));
    EXPECT_EQ(ClientRectIn(*side, frame), WYNRect(0, 30, 40, h - 22));
    WYNRect rest;
    frame.GetChildRect(&rest);
    EXPECT_EQ(rest, WYNRect(40, 30, w, h - 22));
    EXPECT_FALSE(hidden->IsWindowVisible());

    // The first pane takes what the others leave: width - 21 - (100 + 2) - (80 + 2).
    status->SetWindowPos(nullptr, 0, 0, 500, 22, WYNWnd::kNoMove | WYNWnd::kNoZOrder);
    EXPECT_EQ(status->GetControlAt(0)->GetControlRect(), WYNRect(4, 2, 4 + 295, 18));
    EXPECT_EQ(status->GetControlAt(1)->GetControlRect(), WYNRect(4 + 295 + 2, 2, 4 + 295 + 102, 18));
    EXPECT_EQ(status->GetControlAt(2)->GetControlRect().Width(), 80);
    status->SetWindowPos(nullptr, 0, 0, 150, 22, WYNWnd::kNoMove | WYNWnd::kNoZOrder);
    EXPECT_EQ(status->GetControlAt(0)->GetControlRect().Width(), 20);  // never narrower

    // Showing the hidden bar lays the frame out again.
    hidden->DisplayBar(true);
    EXPECT_TRUE(hidden->IsWindowVisible());
    frame.GetChildRect(&rest);
    EXPECT_EQ(rest, WYNRect(40, 30, w - 50, h - 22));
}

TEST_F(ControlBarTest, HintsShowInTheFirstBarWhenItIsAStatusBar)
{
    WYNControlBar* first = Add<WYNControlBar>(100, 30, eBarTop);
    EXPECT_EQ(app->GetStatusBar(), nullptr);
    app->ShowHint(16);  // nowhere to show it: nothing happens
    frame.RemoveControlBar(first);  // the bar is the caller's again
    delete first;

    WYNStatusBar* status = WithPanes(Add<WYNStatusBar>(300, 22));
    WYNControlBar* tools = Add<WYNControlBar>(100, 30, eBarTop);
    ASSERT_EQ(app->GetStatusBar(), status);
    status->SetPaneText(0, u"Ready");
    const WYNString hint = app->GetString(16);
    ASSERT_GT(hint.GetLength(), 0);

    struct Step {
        std::function<void()> act;
        WYNString shown;
    } steps[] = {
        {[&] { tools->OnWYNHover(16, true); }, hint},
        {[&] { tools->OnWYNHover(16, false); }, WYNString(u"Ready")},
        {[&] { app->ShowHint(16); }, hint},
        {[&] { status->SetHintText(nullptr); }, WYNString(u"Ready")},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_TRUE(status->GetControlAt(0)->GetText() == s.shown);
    }
    WCHAR text[8];
    status->GetPaneText(0, text, 8);
    EXPECT_TRUE(WYNString(text) == WYNString(u"Ready"));
}

TEST_F(ControlBarTest, MenuItemsUnderThePointerShowTheirHint)
{
    WYNStatusBar* status = WithPanes(Add<WYNStatusBar>(300, 22));
    status->SetPaneText(0, u"Ready");
    const WYNString hint = app->GetString(16);
    status->SetHintText(u"before");
    frame.OnWYNMenuSelect(16, 0);  // the frame has no menu yet
    EXPECT_TRUE(status->GetControlAt(0)->GetText() == WYNString(u"before"));

    frame.SetMenu(new WYNMenu(nullptr, false));
    struct Case {
        UINT item, flags;
        WYNString shown;
    } cases[] = {
        {16, 0, hint},
        {0, 0, WYNString(u"")},
        {16, 0x10, WYNString(u"Ready")},        // a pop-up item: pane 0's own text
        {16, 0x800, WYNString(u"before")},      // separators leave the hint
        {16, 0xFFFFFFFFu, WYNString(u"before")},
        {5016, 0, WYNString(u"before")},        // beyond the menu commands
    };
    for (const Case& k : cases) {
        status->SetHintText(u"before");
        frame.OnWYNMenuSelect(k.item, k.flags);
        EXPECT_TRUE(status->GetControlAt(0)->GetText() == k.shown) << k.item << " " << k.flags;
    }
}

TEST_F(ControlBarTest, DroppedBarsTakeTheirPlaceNextToTheBarUnderThePointer)
{
    // Ranks 0 and 1 never move; the top bars a, b, c follow, d sits at the bottom.
    Add<WYNStatusBar>(300, 22);
    Add<WYNControlBar>(300, 20, eBarTop);
    WYNControlBar* a = Add<WYNControlBar>(300, 20, eBarTop);
    WYNControlBar* b = Add<WYNControlBar>(300, 20, eBarTop);
    WYNControlBar* c = Add<WYNControlBar>(300, 20, eBarTop);
    WYNControlBar* d = Add<WYNControlBar>(300, 20, eBarBottom);
    frame.PlaceElements();
    auto centre = [](WYNControlBar* bar) {
        WYNRect r;
        bar->GetWindowRect(&r);
        return WYNPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    auto order = [&] {
        std::string s;
        for (int i = 2; i < frame.GetControlBarCount(); ++i)
            s += char('a' + (frame.GetControlBarFromRank(i) == a ? 0 : frame.GetControlBarFromRank(i) == b ? 1
                                                                      : frame.GetControlBarFromRank(i) == c ? 2 : 3));
        return s;
    };
    struct Case {
        WYNControlBar* dragged;
        WYNControlBar* under;
        int placement;
        bool moves;
        const char* after;
    } cases[] = {
        {c, a, eBarTop, true, "cabd"},     // a came first: c goes before it
        {c, b, eBarTop, true, "abcd"},     // b came later: after it
        {a, d, eBarTop, false, "abcd"},    // another placement
        {a, a, eBarTop, false, "abcd"},    // over itself
    };
    const WYNPoint places[] = {centre(a), centre(b), centre(c), centre(d)};
    for (const Case& k : cases) {
        const WYNPoint at = places[k.under == a ? 0 : k.under == b ? 1 : k.under == c ? 2 : 3];
        EXPECT_EQ(frame.FindMeAPlace(k.dragged, at, k.placement), k.moves);
        EXPECT_EQ(order(), k.after);
    }
}

// A press on a bar's background, moves and a release at a screen point, as the mouse makes them.
void DragBar(WYNControlBar* bar, const WYNPoint& grab, const WYNPoint& to)
{
    WYNRect r;
    bar->GetWindowRect(&r);
    const Point from{SInt16(r.top + grab.y), SInt16(r.left + grab.x)};
    macsim::TestApi::MouseDown(from);
    for (int i = 1; i <= 4; ++i)
        macsim::TestApi::MouseMove(
            Point{SInt16(from.v + (to.y - from.v) * i / 4), SInt16(from.h + (to.x - from.h) * i / 4)});
    macsim::TestApi::MouseUp(Point{SInt16(to.y), SInt16(to.x)});
    macsim::TestApi::DispatchPending();
}

TEST_F(ControlBarTest, DraggedBarsFloatAndDockAgain)
{
    Add<WYNStatusBar>(300, 22);
    Add<WYNControlBar>(300, 30, eBarTop);
    WYNControlBar* a = Add<WYNControlBar>(300, 20, eBarTop);
    WYNControlBar* b = Add<WYNControlBar>(300, 24, eBarTop);
    frame.PlaceElements();
    macsim::TestApi::DispatchPending();
    WYNRect screenClient = client;
    frame.ClientToScreen(&screenClient);
    const int h = client.Height();
    WYNRect rest;

    // Let go outside the frame: a floats there, grabbed where it was, and leaves the frame.
    const WYNPoint grab(40, 10), away(screenClient.right + 50, screenClient.top + 100);
    DragBar(a, grab, away);
    EXPECT_FALSE(a->IsBarDragging());
    ASSERT_TRUE(a->IsPopup());
    WYNRect r;
    a->GetWindowRect(&r);
    EXPECT_EQ(WYNPoint(r.left, r.top), WYNPoint(away.x - grab.x, away.y - grab.y));
    EXPECT_EQ(r.Width(), client.Width());  // its size goes with it
    EXPECT_TRUE(a->IsWindowVisible());
    frame.GetChildRect(&rest);
    EXPECT_EQ(rest, WYNRect(0, 30 + 24, client.Width(), h - 22));
    frame.PlaceElements();  // a floating bar stays where it was let go
    a->GetWindowRect(&r);
    EXPECT_EQ(WYNPoint(r.left, r.top), WYNPoint(away.x - grab.x, away.y - grab.y));

    // Dropped on b it docks again, after b, which came after it.
    WYNRect over;
    b->GetWindowRect(&over);
    DragBar(a, WYNPoint(5, 5), WYNPoint(over.left + 60, over.top + 10));
    ASSERT_FALSE(a->IsPopup());
    EXPECT_EQ(frame.GetControlBarFromRank(2), b);
    EXPECT_EQ(frame.GetControlBarFromRank(3), a);
    EXPECT_EQ(ClientRectIn(*a, frame), WYNRect(0, 30 + 24, client.Width(), 30 + 24 + 20));
    frame.GetChildRect(&rest);
    EXPECT_EQ(rest, WYNRect(0, 30 + 24 + 20, client.Width(), h - 22));

    // Near the frame's left side it docks there, laid out in a column.
    DragBar(a, WYNPoint(5, 5), WYNPoint(screenClient.left + 4, screenClient.top + h / 2));
    EXPECT_EQ(a->GetPlacement(), eBarLeft);
    EXPECT_EQ(a->IsHorizontal(), 0);
    EXPECT_EQ(ClientRectIn(*a, frame).left, 0);
    EXPECT_EQ(ClientRectIn(*a, frame).top, 30 + 24);

    // A bar added floating is one from the start: the frame leaves it out of its layout.
    frame.GetChildRect(&rest);
    auto* floating = new WYNControlBar(&frame, -1, eBarTop);
    frame.AddPopupControlBar(floating);
    EXPECT_TRUE(floating->IsPopup());
    frame.PlaceElements();
    WYNRect still;
    frame.GetChildRect(&still);
    EXPECT_EQ(still, rest);
}

TEST_F(ControlBarTest, SquarizedBarsWrapTheirRunsOnlyWhenTheRequestMovesOne)
{
    // Runs of 40 (two icon buttons of one group), 30, 50 and 20 pixels, all 20 tall.
    WYNControlBar* bar = Add<WYNControlBar>(300, 40, eBarTop);
    int id = 700;
    for (int group : {1, 3}) {
        auto* icon = new WYNIconButtonCtrl(bar, id++, WYNRect(0, 0, 20, 20), 190, 0, false, -1, -1);
        icon->SetFlags(group << WYNIconButtonCtrl::kGroupShift);
        bar->AddControl(icon);
    }
    for (int w : {30, 50, 20})
        bar->AddControl(new dlgtest::ProbeCtrl(bar, id++, WYNRect(0, 0, w, 20), false));
    WYNControl* fifty = bar->GetControlAt(3);

    struct Case {
        int w, h, request;
        bool rows;
        WYNSize size;       // the bar's afterwards
        WYNPoint fiftyAt;   // where the 50-pixel run went
    } cases[] = {
        {300, 40, -100, true, {91, 53}, {15, 26}},   // shrinks enough for runs to go down
        {300, 40, 400, true, {161, 33}, {85, 6}},    // nothing would move up: one row as wide as it needs
        {300, 40, -30, true, {161, 33}, {85, 6}},    // narrower than the widest run
        {100, 40, 140, true, {91, 53}, {15, 26}},    // not enough for the 50 to move up
        {100, 40, 160, true, {161, 33}, {85, 6}},
        {100, 40, -60, true, {71, 93}, {15, 46}},    // the 20 no longer ends a row beside the 50
        {100, 40, -75, true, {91, 53}, {15, 26}},    // the 30 would still end the first row
        {100, 200, 0, true, {82, 65}, {6, 38}},      // taller than wide: from x 6, y 18
        {40, 300, 0, false, {33, 161}, {6, 85}},     // a column, flipped first
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.request);
        bar->SetWindowPos(nullptr, 0, 0, k.w, k.h, WYNWnd::kNoMove | WYNWnd::kNoZOrder);
        if (k.rows)
            bar->Squarize(k.request);
        else
            bar->SquarizeV(k.request);
        WYNRect r;
        bar->GetWindowRect(&r);
        EXPECT_EQ(WYNSize(r.Width(), r.Height()), WYNSize((k.size.cx + 1) & ~1, (k.size.cy + 1) & ~1));  // even
        const WYNRect f = fifty->GetControlRect();
        EXPECT_EQ(WYNPoint(f.left, f.top), k.fiftyAt);
        EXPECT_EQ(bar->IsHorizontal(), k.rows ? 1 : 0);
    }
    // Back in rows, the flipped controls are flipped again.
    bar->SetWindowPos(nullptr, 0, 0, 300, 40, WYNWnd::kNoMove | WYNWnd::kNoZOrder);
    bar->Squarize(0);
    EXPECT_EQ(fifty->GetControlRect().Width(), 50);
}

// The colour of a bar's back-buffer pixel as 0xRRGGBB.
uint32_t Rgb(WYNControlBar* bar, int x, int y)
{
    WYNTrueColorDC dc(bar);
    const BYTE* p = dc.Pixel(x, y);
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// Every channel within a step of the other's: a gradient's last pixel stops just short.
bool Near(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

TEST_F(ControlBarTest, DockedBarsShareOneGradientOverTheFrame)
{
    WYNControlBar* top = Add<WYNControlBar>(300, 20, eBarTop);
    WYNControlBar* bottom = Add<WYNControlBar>(300, 20, eBarBottom);
    frame.PlaceElements();
    for (WYNControlBar* bar : {top, bottom}) {
        WYNRect all;
        bar->GetClientRect(&all);
        WYNTrueColorDC dc(bar);
        bar->DoEraseBackground(&dc, &all);
    }
    const int w = client.Width();
    EXPECT_TRUE(Near(Rgb(top, 0, 0), 0xD4D6E5u));          // the frame's top-left corner
    EXPECT_TRUE(Near(Rgb(bottom, w - 1, 19), 0xF7F8FCu));  // its bottom-right corner
    // Where the top bar ends, the bottom bar has not begun: the middle lies between.
    const uint32_t topEnd = Rgb(top, w - 1, 19), bottomStart = Rgb(bottom, 0, 0);
    EXPECT_GT(topEnd & 0xFF, 0xE5u);
    EXPECT_LT(topEnd & 0xFF, 0xF8u);
    EXPECT_GT(bottomStart & 0xFF, 0xE5u);
    EXPECT_LT(bottomStart & 0xFF, 0xFCu);
}

TEST_F(ControlBarTest, IdlePassesEnableTheCommandsTheFrameOffers)
{
    WYNControlBar* tools = Add<WYNControlBar>(200, 30, eBarTop);
    struct Case {
        int command;
        bool enabledBefore;
        bool expected;
    } cases[] = {{500, false, true}, {501, true, true}, {502, true, false}};
    std::vector<WYNControl*> controls;
    for (const Case& k : cases) {
        auto* c = new CommandCtrl(tools, k.command, WYNRect(10, 4, 30, 24), false);
        tools->AddControl(c);
        c->Enable(k.enabledBefore);
        controls.push_back(c);
    }
    tools->AddControl(new dlgtest::ProbeCtrl(tools, 503, WYNRect(40, 4, 60, 24), false));  // no command
    app->OnIdle(0);
    for (size_t i = 0; i < controls.size(); ++i)
        EXPECT_EQ(controls[i]->IsEnabled() != 0, cases[i].expected) << cases[i].command;
    EXPECT_TRUE(tools->GetControlAt(3)->IsEnabled());
}

TEST_F(ControlBarTest, ButtonsWithoutTooltipsShowTheirMenuLabel)
{
    auto* menu = new WYNMenu(nullptr, false);
    menu->AddItem(600, u"Open", 0);
    frame.SetMenu(menu);
    WYNControlBar* tools = Add<WYNControlBar>(200, 30, eBarTop);
    auto* open = new dlgtest::ProbeCtrl(tools, 600, WYNRect(10, 4, 30, 24), false);
    auto* own = new dlgtest::ProbeCtrl(tools, 600, WYNRect(40, 4, 60, 24), false);
    own->SetTooltip(u"Mine");
    auto* none = new dlgtest::ProbeCtrl(tools, 601, WYNRect(70, 4, 90, 24), false);
    for (WYNControl* c : {open, own, none})
        tools->AddControl(c);

    struct Case {
        WYNPoint at;
        int index;
        const char16_t* text;
    } cases[] = {{{20, 14}, 0, u"Open"}, {{50, 14}, 1, u"Mine"}, {{80, 14}, -1, u""}, {{150, 14}, -1, u""}};
    for (const Case& k : cases) {
        WCHAR text[3] = {};  // cut short, always terminated
        int index = 99;
        const int got = tools->GetTooltipFromPoint(k.at, &index, text, 3);
        EXPECT_EQ(index, k.index);
        EXPECT_EQ(got != 0, k.index >= 0);
        EXPECT_EQ(std::u16string(text), std::u16string(k.text).substr(0, 2));
    }
}

TEST_F(ControlBarTest, LayoutIsSavedAndReadBack)
{
    WithPanes(Add<WYNStatusBar>(300, 22));
    WYNControlBar* tools = Add<WYNControlBar>(320, 30, eBarTop);
    tools->SetWindowText(u"Tools");
    WYNControlBar* side = Add<WYNControlBar>(40, 90, eBarRight);
    side->DisplayBar(false);
    frame.PlaceElements();

    // A bar file left from before goes; every bar is written anew.
    WYNCreateDirectory(Folder());
    FILE* stale = WYNfopen(Folder() + WYNString(u"persobar7.bar"), "wb");
    ASSERT_NE(stale, nullptr);
    std::fclose(stale);
    ASSERT_TRUE(frame.WriteResource());
    EXPECT_EQ(WYNfopen(Folder() + WYNString(u"persobar7.bar"), "rb"), nullptr);

    struct Header {
        int placement, format;
        BYTE displayed, popup, horizontal;
    } expected[] = {{eBarBottom, 2, 1, 0, 1}, {eBarTop, 0, 1, 0, 1}, {eBarRight, 0, 0, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        WYNString path = Folder() + WYNString(u"persobar");
        path += WCHAR(u'0' + i);
        path += u".bar";
        FILE* f = WYNfopen(path, "rb");
        ASSERT_NE(f, nullptr);
        Header h{};
        LitInt(f, h.placement, 0);
        LitInt(f, h.format, 0);
        LitBYTE(f, h.displayed, 0);
        LitBYTE(f, h.popup, 0);
        LitBYTE(f, h.horizontal, 0);
        EXPECT_EQ(h.placement, expected[i].placement);
        EXPECT_EQ(h.format, expected[i].format);
        EXPECT_EQ(h.displayed, expected[i].displayed);
        EXPECT_EQ(h.popup, expected[i].popup);
        EXPECT_EQ(h.horizontal, expected[i].horizontal);
        std::fseek(f, 0x100, SEEK_SET);
        int table = 0;
        LitInt(f, table, 0);
        EXPECT_EQ(table, 0x104);
        std::fclose(f);
    }

    // The tool bar read back from its file keeps its size and caption and docks the same.
    WYNFrameWnd again{WYNSize(640, 480)};
    ASSERT_TRUE(again.Create("Again", 0, WYNFrameWnd::rectDefault));
    auto* restored = new WYNControlBar(&again, -1, eBarTop, Folder() + WYNString(u"persobar1.bar"));
    again.AddControlBar(restored);
    again.PlaceElements();
    WYNRect r = ClientRectIn(*restored, again);
    EXPECT_EQ(r, WYNRect(0, 0, client.Width(), 30));
    EXPECT_TRUE(restored->GetWindowText() == WYNString(u"Tools"));
    EXPECT_EQ(tools->GetFormat(), 0);
}

// A bar file that is missing or damaged leaves the bar its dialog record, not an empty bar.
TEST_F(ControlBarTest, BarsWithoutAGoodFileFallBackToTheirDialogRecord)
{
    Add<WYNControlBar>(320, 30, eBarTop)->SetWindowText(u"Saved");
    ASSERT_TRUE(frame.WriteResource());
    const WYNString damaged = Folder() + WYNString(u"damaged.bar");
    FILE* f = WYNfopen(damaged, "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a bar", f);
    std::fclose(f);

    const struct {
        const char16_t* file;
        const char16_t* caption;
        int controls;
    } cases[] = {{u"persobar0.bar", u"Saved", 0},
                 {u"missing.bar", u"Static controls and buttons", 14},
                 {u"damaged.bar", u"Static controls and buttons", 14}};
    for (const auto& k : cases) {
        SCOPED_TRACE(WYNString(k.file).ToString());
        WYNFrameWnd other{WYNSize(640, 480)};
        ASSERT_TRUE(other.Create("Other", 0, WYNFrameWnd::rectDefault));
        auto* bar = new WYNControlBar(&other, 101, eBarTop, Folder() + WYNString(k.file));
        other.AddControlBar(bar);
        EXPECT_TRUE(bar->GetWindowText() == WYNString(k.caption));
        EXPECT_EQ(bar->GetControlCount(), k.controls);
        // Either way it takes the docked form: no frame, fixed in place.
        EXPECT_EQ(bar->GetDialogFlags() & (WYNDialog::kFrame | WYNDialog::kFixedPosition), WYNDialog::kFixedPosition);
    }
}

}  // namespace
