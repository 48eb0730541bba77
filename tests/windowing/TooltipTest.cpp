/*
 * Tests the application's single tooltip window, app->m_Tooltip, against the fixture's driven
 * clock. A window with the tip text "Tip" is hovered through simulated mouse input, and the tip's
 * visibility, rectangle and pixels are read back. The cases cover the rest before a tip shows and
 * how long it lives, and what keeps it hidden. They also cover the fast reshow shortly after a
 * hide, suppression through HideTooltip with a length, and the close notices sent to clients. The
 * last cases check sizing by lines, pinning at the screen edge, and the window's group, attributes
 * and colours.
 */
#include "WindowTestSupport.h"

#include "WYNFont.h"
#include "WYNPicture.h"
#include "WYNTrueColorDC.h"

#include <cstdlib>

namespace {

using namespace wndtest;
using macsim::TestApi;

class TooltipTest : public WindowTest {
protected:
    void SetUp() override
    {
        withFixtureSet = true;
        WindowTest::SetUp();
        window = std::make_unique<TraceWnd>();  // made once the application exists, so it is listed
        window->tooltip = u"Tip";
        window->Create(nullptr, nullptr, WYNWnd::kStyleVisible, kTopRect);
        Pump();
    }
    // A tip counts as shown only when its window exists and is visible.
    bool Shown() const
    {
        WindowRef tip = app->m_Tooltip.GetHWND();
        return tip && IsWindowVisible(tip);
    }
    WYNRect TipRect() const
    {
        WYNRect r;
        app->m_Tooltip.GetWindowRect(&r);
        return r;
    }
    void TearDown() override
    {
        window.reset();
        WindowTest::TearDown();
    }
    int LineHeight() { return app->GetFont(0)->height; }
    std::unique_ptr<TraceWnd> window;
};

TEST_F(TooltipTest, ShowsAfterRestingAndLeavesAfterItsLife)
{
    TestApi::MouseMove(At(150, 150));
    Pump();
    // The rest before a tip shows lies between 0.59 and 0.61 s.
    Advance(0.59);
    EXPECT_FALSE(Shown());
    Advance(0.02);
    ASSERT_TRUE(Shown());
    // The tip sits 10 pixels right of and 20 below the pointer at 150, 150.
    EXPECT_EQ(TipRect().left, 160);
    EXPECT_EQ(TipRect().top, 170);
    // The tip is shown by 0.61 s, still up at 5.51 s and gone at 5.62 s, a life of about five
    // seconds.
    Advance(4.9);
    EXPECT_TRUE(Shown());
    Advance(0.11);
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(app->m_Tooltip.JustClosed());  // a timed-out tooltip makes the next one wait
    // After a timeout, a 2-pixel move must wait the full rest again.
    TestApi::MouseMove(At(152, 150));
    Pump();
    EXPECT_FALSE(Shown());
    Advance(0.61);
    EXPECT_TRUE(Shown());
}

TEST_F(TooltipTest, MovingAwayOrPressingKeepsItHidden)
{
    struct Case {
        const char* name;
        std::function<void()> during;
    } cases[] = {
        {"mouse left the window", [] { macsim::InputEvents::Warp(At(600, 600)); }},
        {"moved more than 14 pixels", [] { macsim::InputEvents::Warp(At(165, 150)); }},
        {"button held", [] { TestApi::MouseDown(At(150, 150)); }},
    };
    for (const Case& c : cases) {
        TestApi::MouseMove(At(150, 150));
        Pump();
        c.during();
        Pump();
        Advance(1.3);  // two rests
        EXPECT_FALSE(Shown()) << c.name;
        TestApi::MouseUp(At(600, 600));
        Pump();
    }
    TestApi::MouseMove(At(150, 150));
    Pump();
    // Both axes sit at the 14-pixel limit and still count as near, though the straight-line
    // distance is about 19.8.
    macsim::InputEvents::Warp(At(164, 136));  // 14 pixels is still near
    Advance(0.61);
    EXPECT_TRUE(Shown());
}

TEST_F(TooltipTest, AfterAHideTheNextShowsAtOnceForThreeHundredMilliseconds)
{
    struct Case {
        double after;
        bool atOnce;
    } cases[] = {{0.1, true}, {0.29, true}, {0.31, false}};
    for (const Case& c : cases) {
        TestApi::MouseMove(At(150, 150));
        Pump();
        Advance(0.61);
        ASSERT_TRUE(Shown());
        window->CloseTooltip();  // hidden, not timed out
        Advance(c.after);
        TestApi::MouseMove(At(151, 151));
        Pump();
        // Within 0.3 s of a hide, the next move shows the tip without a rest; at 0.31 s it must
        // rest again.
        EXPECT_EQ(Shown(), c.atOnce) << c.after;
        window->CloseTooltip();
        // This way each round starts with the full rest rather than the fast reshow.
        window->PreventFastTooltipPopup();
        Advance(1);
    }
}

TEST_F(TooltipTest, ASuppressionSilencesEveryShowForItsLength)
{
    uint32_t length = 500;
    // A length of 500 suppresses every show; the checks at 0.49 and 0.51 s place its end between
    // them.
    app->m_Tooltip.HideTooltip(&length);
    WYNPoint at(150, 150);
    Advance(0.49);
    app->m_Tooltip.ShowTooltip(window.get(), at, u"x", nullptr);
    EXPECT_FALSE(Shown());
    Advance(0.02);
    app->m_Tooltip.ShowTooltip(window.get(), at, u"x", nullptr);
    EXPECT_TRUE(Shown());
}

TEST_F(TooltipTest, ANewClientHearsTheOldOneLeaveFirst)
{
    struct Client : WYNTooltipClient {
        explicit Client(std::vector<std::string>* log, const char* name) : log(log), name(name) {}
        void NotifyCloseTooltip() override { log->push_back(std::string(name) + " closed"); }
        std::vector<std::string>* log;
        const char* name;
    };
    std::vector<std::string> log;
    Client first(&log, "first"), second(&log, "second");
    app->m_Tooltip.ShowTooltip(window.get(), WYNPoint(150, 150), u"one", &first);
    app->m_Tooltip.ShowTooltip(window.get(), WYNPoint(150, 150), u"two", &second);
    app->m_Tooltip.HideTooltip(nullptr);
    // The first client hears its close when the second takes over, before the second hears its own
    // at the hide.
    EXPECT_EQ(log, (std::vector<std::string>{"first closed", "second closed"}));
}

TEST_F(TooltipTest, TextFormsAndPlacementAtTheScreenEdge)
{
    WYNFont* font = app->GetFont(0);
    int h = LineHeight();
    ASSERT_GT(h, 0);
    WYNPicture lead(WYNTooltip::kLinePicture, 0);
    ASSERT_GT(lead.width, 1);
    // The widest line in every case below is three Ws.
    int wWide = font->GetCharWidth('W') * 3;
    struct Case {
        const char* name;
        std::u16string text;
        WYNPoint at;
        WYNRect expected;
    } cases[] = {
        {"three lines", u"WWW\rW\rWW", WYNPoint(150, 150), WYNRect(160, 170, 160 + wWide + 4, 170 + 3 * h + 4)},
        {"line feed: two lines with pictures", u"W\rW\nWWW", WYNPoint(150, 150),
         WYNRect(160, 170, 160 + wWide + lead.width + 8, 170 + 2 * h + 4)},
        {"right edge", u"WWW", WYNPoint(1019, 150), WYNRect(1024 - wWide - 4, 170, 1024, 170 + h + 4)},
        {"bottom edge", u"WWW", WYNPoint(150, 760), WYNRect(160, 768 - h - 4, 160 + wWide + 4, 768)},
    };
    TraceWnd big;
    big.Create(nullptr, nullptr, WYNWnd::kStyleVisible, WYNRect(0, 0, 1024, 768));
    for (const Case& c : cases) {
        app->m_Tooltip.ShowTooltip(&big, c.at, c.text.c_str(), nullptr);
        EXPECT_TRUE(Shown()) << c.name;
        EXPECT_EQ(TipRect(), c.expected) << c.name;
        app->m_Tooltip.HideTooltip(nullptr);
    }
}

TEST_F(TooltipTest, PaintsBlackTextOnPaleYellowInAFrame)
{
    app->m_Tooltip.ShowTooltip(window.get(), WYNPoint(150, 150), u"Tip\rSecond line\twith a tab", nullptr);
    ASSERT_TRUE(Shown());
    WindowRef tip = app->m_Tooltip.GetHWND();
    SInt32 level = 0;
    GetWindowGroupLevel(GetWindowGroup(tip), &level);
    EXPECT_EQ(level, kModalWindowLevel);  // the alert group, above dialogs
    WindowAttributes attributes = 0;
    GetWindowAttributes(tip, &attributes);
    EXPECT_TRUE(attributes & kWindowIgnoreClicksAttribute);
    EXPECT_TRUE(attributes & kWindowNoActivatesAttribute);
    EXPECT_TRUE(window->IsActive());
    macsim::ScreenImage pixels = TestApi::WindowPixels(tip);
    ASSERT_GT(pixels.width, 4);
    // Masks off the top byte and compares colour only.
    auto at = [&](int x, int y) { return pixels.pixels[size_t(y) * pixels.width + x] & 0xFFFFFF; };
    EXPECT_EQ(at(0, 0), 0x000000u);
    // The frame is one pixel wide: the column just inside the right edge already has the fill
    // 0xFFFFE1.
    EXPECT_EQ(at(pixels.width - 1, 1), 0x000000u);
    EXPECT_EQ(at(pixels.width - 2, 1), 0xFFFFE1u);
    bool ink = false;
    // Anything other than the fill inside a 2-pixel margin counts as the text's ink.
    for (int y = 2; y < pixels.height - 2; ++y)
        for (int x = 2; x < pixels.width - 2; ++x)
            ink |= at(x, y) != 0xFFFFE1u;
    EXPECT_TRUE(ink);
    if (const char* shots = std::getenv("MACSIM_SHOTS"))
        TestApi::WriteScreenshot(std::string(shots) + "/tooltip.png");
}

}  // namespace
