// Window titles as CFStrings, collapsing every window at once, and the tick count on a
// driven clock.
#include "EventFixture.h"

#include "EventClock.h"
#include "Ticks.h"
#include "Windows.h"

namespace {

using WindowAdditionsTest = macsimtest::EventFixture;

TEST_F(WindowAdditionsTest, TitlesTravelAsCFStrings)
{
    Rect bounds{50, 50, 100, 100};
    WindowRef window = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bounds, &window), noErr);
    const UniChar text[] = {u'S', u'e', u't', u'u', u'p', u' ', 0x00E9, 0xD800};  // é, then a lone surrogate
    CFStringRef title = CFStringCreateWithCharacters(nullptr, text, 8);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(SetWindowTitleWithCFString(window, title), noErr);
    CFRelease(title);
    CFStringRef back = nullptr;
    ASSERT_EQ(CopyWindowTitleAsCFString(window, &back), noErr);
    EXPECT_EQ(macsim::TextOfCFString(back), "Setup \xC3\xA9\xEF\xBF\xBD");
    CFRelease(back);
    EXPECT_EQ(SetWindowTitleWithCFString(window, nullptr), paramErr);
    EXPECT_EQ(CFStringCreateWithCharacters(nullptr, nullptr, 3), nullptr);
    DisposeWindow(window);
    EXPECT_EQ(CopyWindowTitleAsCFString(window, &back), paramErr);
}

TEST_F(WindowAdditionsTest, CollapseAllWindowsReachesEveryWindow)
{
    Rect bounds{50, 50, 100, 100};
    WindowRef a = nullptr, b = nullptr;
    CreateNewWindow(kDocumentWindowClass, 0, &bounds, &a);
    CreateNewWindow(kFloatingWindowClass, 0, &bounds, &b);
    EXPECT_EQ(CollapseAllWindows(true), noErr);
    EXPECT_TRUE(IsWindowCollapsed(a));
    EXPECT_TRUE(IsWindowCollapsed(b));
    CollapseAllWindows(false);
    EXPECT_FALSE(IsWindowCollapsed(a));
    DisposeWindow(a);
    DisposeWindow(b);
}

TEST_F(WindowAdditionsTest, TicksFollowADrivenClock)
{
    macsim::EventClock::Drive(100.0);
    EXPECT_EQ(TickCount(), 6000u);
    macsim::EventClock::Advance(0.5);
    EXPECT_EQ(TickCount(), 6030u);
}

}  // namespace
