// Window titles as CFStrings, collapsing every window at once, the tick count on a driven
// clock, and drawing clipped to the update area while a window updates.
#include "EventFixture.h"

#include "EventClock.h"
#include "Ticks.h"
#include "TestApi.h"
#include "Windows.h"

namespace {

using WindowAdditionsTest = macsimtest::EventFixture;

TEST_F(WindowAdditionsTest, TitlesTravelAsCFStrings)
{
    Rect bounds{50, 50, 100, 100};
    WindowRef window = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bounds, &window), noErr);
    const UniChar text[] = {u'S', u'e', u't', u'u', u'p', u' ', 0x00E9, 0xD800};  // é, then a lone surrogate
    // The count of 8 includes the unpaired surrogate at the end, so the characters are not
    // well-formed UTF-16.
    CFStringRef title = CFStringCreateWithCharacters(nullptr, text, 8);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(SetWindowTitleWithCFString(window, title), noErr);
    CFRelease(title);
    CFStringRef back = nullptr;
    ASSERT_EQ(CopyWindowTitleAsCFString(window, &back), noErr);
    // The title is read back as UTF-8 text, and the unpaired surrogate made neither the set nor
    // the copy fail.
    EXPECT_EQ(macsim::TextOfCFString(back), "Setup \xC3\xA9\xEF\xBF\xBD");
    CFRelease(back);
    EXPECT_EQ(SetWindowTitleWithCFString(window, nullptr), paramErr);
    // Null characters with a nonzero count give no string at all.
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
    // A document window and a floating window both collapse, so the call is not limited to one
    // class.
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
    // Driving the clock to 100 seconds gives 6000 ticks at 60 per second; half a second more adds
    // 30, for 6030.
    EXPECT_EQ(TickCount(), 6000u);
    macsim::EventClock::Advance(0.5);
    EXPECT_EQ(TickCount(), 6030u);
}

}  // namespace

namespace {

TEST_F(WindowAdditionsTest, DrawingDuringAnUpdateStaysInsideTheUpdateArea)
{
    Rect bounds{0, 0, 40, 40};
    WindowRef window = nullptr;
    ASSERT_EQ(CreateNewWindow(kPlainWindowClass, 0, &bounds, &window), noErr);
    Rect all{0, 0, 40, 40};
    // Validating the whole window first leaves only the square from 10 to 20 each way in the
    // update region.
    ValidWindowRect(window, &all);
    Rect dirty{10, 10, 20, 20};
    InvalWindowRect(window, &dirty);

    // A red source the size of the window, copied whole.
    GWorldPtr red = nullptr;
    ASSERT_EQ(NewGWorld(&red, 32, &all, nullptr, nullptr, 0), noErr);
    SetGWorld(red, nullptr);
    RGBColor redColour{0xFFFF, 0, 0};
    RGBForeColor(&redColour);
    PaintRect(&all);

    BeginUpdate(window);
    RGBColor green{0, 0xFFFF, 0};
    RGBForeColor(&green);
    PaintRect(&all);  // the current port is the window's
    EndUpdate(window);
    macsim::ScreenImage painted = macsim::TestApi::WindowPixels(window);
    // Only the point inside the dirty square turns green, since 5,5 and 25,15 lie outside it:
    // BeginUpdate clipped the drawing to the update region.
    EXPECT_EQ(painted.At(15, 15) & 0xFFFFFF, 0x00FF00u);
    EXPECT_NE(painted.At(5, 5) & 0xFFFFFF, 0x00FF00u);
    EXPECT_NE(painted.At(25, 15) & 0xFFFFFF, 0x00FF00u);

    InvalWindowRect(window, &dirty);
    BeginUpdate(window);
    // The copy of the whole red source into the window port is clipped the same way, so 15,15
    // turns red but 30,30 does not.
    CopyBits(GetPortBitMapForCopyBits(red), GetPortBitMapForCopyBits(GetWindowPort(window)), &all, &all, srcCopy,
             nullptr);
    EndUpdate(window);
    macsim::ScreenImage copied = macsim::TestApi::WindowPixels(window);
    EXPECT_EQ(copied.At(15, 15) & 0xFFFFFF, 0xFF0000u);
    EXPECT_NE(copied.At(30, 30) & 0xFFFFFF, 0xFF0000u);

    SetPortWindowPort(window);  // outside an update the whole window takes drawing again
    // The window port still has the green set during the first update, so 30,30 now turns green
    // too.
    PaintRect(&all);
    EXPECT_EQ(macsim::TestApi::WindowPixels(window).At(30, 30) & 0xFFFFFF, 0x00FF00u);
    DisposeGWorld(red);
    DisposeWindow(window);
}

}  // namespace
