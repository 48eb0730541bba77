// The menu bar and the window titles the screen draws, and the fitting of a title to its bar.
#include "EventFixture.h"

#include "Menus.h"
#include "ProcessInfo.h"
#include "SystemText.h"
#include "TestApi.h"
#include "Windows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using macsim::ScreenImage;
using macsim::TestApi;
using ScreenChromeTest = macsimtest::EventFixture;

// These are opaque ARGB backgrounds, with alpha in the top byte and red next, as Darkest reads
// them; TextSpan counts any other pixel as drawn text.
constexpr UInt32 kMenuBar = 0xFFF2F2F2;
constexpr UInt32 kTitleActive = 0xFFC8C8C8;
constexpr UInt32 kTitleInactive = 0xFFE8E8E8;

bool HaveFont() { return macsim::SystemTextWidth("M") > 0; }

// The columns [first, last] in which some pixel of the rows [top, bottom) differs from
// the background; first > last when none does.
struct Span {
    int first = 1 << 30;
    int last = -1;
    bool Empty() const { return first > last; }
};
// Scans every pixel of the rectangle, right edge exclusive, widening the span to each column that
// holds a differing pixel; a title 60 pixels wide starting at 620 gives first 620 and last 679.
Span TextSpan(const ScreenImage& screen, int left, int right, int top, int bottom, UInt32 background)
{
    Span span;
    for (int v = top; v < bottom; ++v)
        for (int h = left; h < right; ++h)
            if (screen.At(h, v) != background) {
                span.first = std::min(span.first, h);
                span.last = std::max(span.last, h);
            }
    return span;
}

// The darkest red channel in the rows, as a measure of how dark the text is.
int Darkest(const ScreenImage& screen, int left, int right, int top, int bottom)
{
    int darkest = 255;
    for (int v = top; v < bottom; ++v)
        for (int h = left; h < right; ++h)
            darkest = std::min(darkest, int((screen.At(h, v) >> 16) & 0xFF));
    return darkest;
}

WindowRef TitledWindow(const char* title, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom)
{
    Rect bounds{top, left, bottom, right};
    WindowRef window = nullptr;
    EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bounds, &window), noErr);
    CFStringRef text = CFStringCreateWithCString(nullptr, title, kCFStringEncodingUTF8);
    SetWindowTitleWithCFString(window, text);
    CFRelease(text);
    ShowWindow(window);
    return window;
}

TEST(SystemText, FitsTextToAWidth)
{
    if (!HaveFont())
        GTEST_SKIP() << "no host font";
    const std::string title = "Installer options";
    const int whole = macsim::SystemTextWidth(title);
    // U+2026 is the horizontal ellipsis, three bytes in UTF-8, which a cut text must end with.
    const std::string ellipsis = "\u2026";
    // Widths run from roomy to too small. Exactly the whole width still fits uncut, and one pixel
    // less forces a cut. The accented text has two-byte characters where the cut falls, and a
    // width of 2 leaves no room even for the ellipsis.
    const struct {
        std::string text;
        int width;
        bool cut;    // answered shorter, ending with the ellipsis
        bool empty;  // nothing fits
    } cases[] = {
        {title, whole + 40, false, false},
        {title, whole, false, false},
        {title, whole - 1, true, false},
        {title, whole / 2, true, false},
        {"\u00c9t\u00e9 \u00e9t\u00e9 \u00e9t\u00e9", macsim::SystemTextWidth("\u00c9t\u00e9 \u00e9") + 3, true, false},
        {title, 2, false, true},
        {"", 0, false, false},
    };
    for (const auto& c : cases) {
        const std::string fitted = macsim::FitSystemText(c.text, c.width);
        SCOPED_TRACE(c.text + " in " + std::to_string(c.width) + ": " + fitted);
        EXPECT_LE(macsim::SystemTextWidth(fitted), c.width);
        if (c.empty) {
            EXPECT_EQ(fitted, "");
        } else if (!c.cut) {
            EXPECT_EQ(fitted, c.text);
        } else {
            ASSERT_GT(fitted.size(), ellipsis.size());
            const std::string kept = fitted.substr(0, fitted.size() - ellipsis.size());
            EXPECT_EQ(fitted.substr(kept.size()), ellipsis);
            EXPECT_EQ(c.text.compare(0, kept.size(), kept), 0);  // a whole-character prefix
            // The byte after the kept prefix must not be a UTF-8 continuation byte (10xxxxxx), or
            // the cut would have split a character.
            EXPECT_NE(c.text[kept.size()] & 0xC0, 0x80);
            // As long as fits: one more character would not.
            size_t next = kept.size() + 1;
            while (next < c.text.size() && (c.text[next] & 0xC0) == 0x80)
                ++next;
            EXPECT_GT(macsim::SystemTextWidth(c.text.substr(0, next) + ellipsis), c.width);
        }
    }
    // The form with true measures "Setup" one pixel wider; the menu bar places its menus by that
    // wider width of the application name.
    EXPECT_EQ(macsim::SystemTextWidth("Setup", true), macsim::SystemTextWidth("Setup") + 1);
}

TEST_F(ScreenChromeTest, TitleIsCentredInItsBar)
{
    if (!HaveFont())
        GTEST_SKIP() << "no host font";
    WindowRef back = TitledWindow("Read Me", 100, 100, 400, 300);
    WindowRef front = TitledWindow("Read Me", 500, 100, 800, 300);
    SelectWindow(front);
    ScreenImage screen = TestApi::Screen();
    // The bar is rows 78..99, its last one the edge line.
    const Span active = TextSpan(screen, 500, 800, 78, 99, kTitleActive);
    const Span inactive = TextSpan(screen, 100, 400, 78, 99, kTitleInactive);
    ASSERT_FALSE(active.Empty());
    ASSERT_FALSE(inactive.Empty());
    // first + last is twice the text's centre; the bar spans 500 to 800, so a centred title sums
    // to about 1300, give or take 3.
    EXPECT_NEAR(active.first + active.last, 500 + 800, 3);
    EXPECT_NEAR(active.last - active.first + 1, macsim::SystemTextWidth("Read Me"), 2);
    EXPECT_EQ(active.first - 500, inactive.first - 100);
    EXPECT_LT(Darkest(screen, 500, 800, 78, 99), Darkest(screen, 100, 400, 78, 99));

    // A title set while shown is drawn; an empty one leaves the bar plain.
    SetWTitle(front, reinterpret_cast<ConstStr255Param>("\x1D" "A much longer title than this"));
    Span longer = TextSpan(TestApi::Screen(), 500, 800, 78, 99, kTitleActive);
    EXPECT_GT(longer.last - longer.first, active.last - active.first);
    // A zero length byte gives an empty title, leaving nothing but the inactive background in that
    // bar.
    SetWTitle(back, reinterpret_cast<ConstStr255Param>("\x00"));
    EXPECT_TRUE(TextSpan(TestApi::Screen(), 100, 400, 78, 99, kTitleInactive).Empty());
}

TEST_F(ScreenChromeTest, LongTitleStaysInsideItsBar)
{
    if (!HaveFont())
        GTEST_SKIP() << "no host font";
    const struct {
        WindowAttributes attributes;
        int margin;  // kept clear at both ends
    } cases[] = {{0, 8}, {kWindowCloseBoxAttribute | kWindowCollapseBoxAttribute, 68}};
    for (const auto& c : cases) {
        TestApi::Reset();
        Rect bounds{100, 100, 200, 300};
        WindowRef window = nullptr;
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, c.attributes, &bounds, &window), noErr);
        SetWTitle(window,
                  reinterpret_cast<ConstStr255Param>("\x2F" "A title far too long for a window of this width"));
        ShowWindow(window);
        const ScreenImage screen = TestApi::Screen();
        // The background is read from the bar's top-left pixel rather than from a constant, so
        // either title-bar colour serves.
        const Span span = TextSpan(screen, 100, 300, 78, 99, screen.At(100, 78));
        ASSERT_FALSE(span.Empty()) << c.margin;
        // One pixel of slack is allowed on the left: with a margin of 68, the text may start at
        // column 167.
        EXPECT_GE(span.first, 100 + c.margin - 1) << c.margin;
        EXPECT_LE(span.last, 300 - c.margin) << c.margin;
    }
}

TEST_F(ScreenChromeTest, MenuBarShowsTheApplicationAndItsMenus)
{
    if (!HaveFont())
        GTEST_SKIP() << "no host font";
    // Each probe dispatches pending events first, then scans the 21 rows above the line under the
    // bar, across 1024 columns.
    auto bar = [] {
        TestApi::DispatchPending();  // the bar is taken as the application goes idle
        return TextSpan(TestApi::Screen(), 0, 1024, 0, 21, kMenuBar);
    };
    EXPECT_TRUE(bar().Empty());  // nobody to name, no menus

    // This executable path names the application "Setup", which then heads the bar at about column
    // 12.
    macsim::SetOwnExecutablePath("/Applications/Setup.app/Contents/MacOS/Setup");
    const Span name = bar();
    ASSERT_FALSE(name.Empty());
    EXPECT_NEAR(name.first, 12, 2);
    EXPECT_NEAR(name.last + 1, 12 + macsim::SystemTextWidth("Setup", true), 2);

    MenuRef file = NewMenu(1, reinterpret_cast<ConstStr255Param>("\x04" "File"));
    MenuRef edit = NewMenu(2, reinterpret_cast<ConstStr255Param>("\x04" "Edit"));
    InsertMenu(file, 0);
    InsertMenu(edit, 0);
    const Span menus = bar();
    EXPECT_EQ(menus.first, name.first);
    // The menus follow the name at 20-pixel gaps, so the span ends at 12 + name width + 20 + width
    // of File + 20 + width of Edit.
    EXPECT_NEAR(menus.last + 1,
                12 + macsim::SystemTextWidth("Setup", true) + 20 + macsim::SystemTextWidth("File") + 20 +
                    macsim::SystemTextWidth("Edit"),
                3);
    const ScreenImage screen = TestApi::Screen();
    EXPECT_EQ(screen.At(700, 10), kMenuBar);
    EXPECT_NE(screen.At(700, 21), kMenuBar);  // the line under the bar

    // With the menus cleared the name still stands, so the span ends where it did before any menu
    // was inserted.
    ClearMenuBar();
    EXPECT_EQ(bar().last, name.last);
    HideMenuBar();
    TestApi::DispatchPending();
    // A hidden bar shows the desktop: a pixel inside the name matches one far below the bar.
    EXPECT_EQ(TestApi::Screen().At(name.first + 2, 10), TestApi::Screen().At(700, 400));  // the desktop
    ShowMenuBar();
    EXPECT_EQ(bar().last, name.last);
    macsim::SetOwnExecutablePath("");
    DisposeMenu(file);
    DisposeMenu(edit);
}

// How a window's update handler treats its update region.
enum class Handling { Ignores, Validates, ValidatesByThirds, ValidatesAndInvalidatesAgain };

struct UpdateLog {
    Handling handling = Handling::Ignores;
    int updates = 0;
    // Each call counts the update, then acts by handling: it leaves the update region as is,
    // empties it, empties one third, or empties it and dirties the whole port again.
    static OSStatus Handle(EventHandlerCallRef, EventRef event, void* data)
    {
        auto* log = static_cast<UpdateLog*>(data);
        WindowRef window = nullptr;
        GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof window, nullptr, &window);
        Rect all;
        GetWindowPortBounds(window, &all);
        // The count so far picks this call's third: a port 300 pixels tall gives third 100, so
        // calls one to three validate rows 0-100, 100-200 and 200-300.
        const SInt16 third = SInt16((all.bottom - all.top) / 3);
        Rect part{SInt16(log->updates * third), all.left, SInt16((log->updates + 1) * third), all.right};
        ++log->updates;
        switch (log->handling) {
        case Handling::Ignores:
            break;
        case Handling::Validates:
            BeginUpdate(window);
            EndUpdate(window);
            break;
        case Handling::ValidatesByThirds:
            ValidWindowRect(window, &part);
            break;
        case Handling::ValidatesAndInvalidatesAgain:
            BeginUpdate(window);
            EndUpdate(window);
            InvalWindowRect(window, &all);
            break;
        }
        return noErr;
    }
};

TEST_F(ScreenChromeTest, DispatchingEndsWhenAnUpdateRegionStopsChanging)
{
    const EventTypeSpec update = {kEventClassWindow, kEventWindowUpdate};
    const struct {
        Handling front;
        int updates;  // of the front window in one call
    } cases[] = {
        {Handling::Ignores, 1},
        {Handling::Validates, 1},
        {Handling::ValidatesByThirds, 3},  // each a real change
        {Handling::ValidatesAndInvalidatesAgain, 1},
    };
    for (const auto& c : cases) {
        TestApi::Reset();
        UpdateLog frontLog, backLog;
        frontLog.handling = c.front;
        backLog.handling = Handling::Validates;
        WindowRef back = TitledWindow("Back", 300, 300, 500, 500);
        WindowRef front = TitledWindow("Front", 100, 100, 400, 400);  // updated first
        InstallEventHandler(GetWindowEventTarget(front), UpdateLog::Handle, 1, &update, &frontLog, nullptr);
        InstallEventHandler(GetWindowEventTarget(back), UpdateLog::Handle, 1, &update, &backLog, nullptr);

        // One call goes on dispatching while an update changes a region. The third-by-third
        // handler shrinks it each time and so gets three updates. A handler that leaves the region
        // as it was gets only one.
        const int dispatched = TestApi::DispatchPending();
        SCOPED_TRACE(int(c.front));
        EXPECT_EQ(frontLog.updates, c.updates);
        EXPECT_EQ(backLog.updates, 1);  // not starved by the front window
        EXPECT_GE(dispatched, c.updates + 1);
        Rect region;
        GetWindowBounds(back, kWindowUpdateRgn, &region);
        EXPECT_TRUE(EmptyRect(&region));

        // The next call delivers what is still to update, once more.
        const bool pending = c.front == Handling::Ignores || c.front == Handling::ValidatesAndInvalidatesAgain;
        TestApi::DispatchPending();
        EXPECT_EQ(frontLog.updates, c.updates + (pending ? 1 : 0));
        EXPECT_EQ(backLog.updates, 1);
    }
}

}  // namespace
