/*
 * Checks the system-information layer against the simulated Mac environment: the tick counter, the
 * language taken from locale variables, key and cursor-position state fed through simulated Carbon
 * events, screen metrics and memory figures, and the cursors WYNSetCursor sends to the system.
 * Tests reset the simulated input and cursor state before they start. Afterwards they restore
 * environment variables and the cursor picture source, because that state outlives each test.
 */
#include "CarbonEvents.h"
#include "InputEvents.h"
#include "KeyMap.h"
#include "QuickDraw.h"
#include "TestRoot.h"
#include "WYNCursor.h"
#include "WYNSystemInfo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Language()
{
    WCHAR out[16];
    WYNGetCurrentLanguage(out, 16);
    return WYNString(out).ToString();
}

// Hands the event layer a keyboard event carrying these modifier keys.
void TakeModifiers(UInt32 modifiers)
{
    EventRef event = nullptr;
    // Builds a raw modifier-change keyboard event and passes it straight to the input layer, then
    // releases it, so the test sets modifier state without a keyboard.
    CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyModifiersChanged, 0, 0, &event);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    macsim::InputEvents::Received(event);
    ReleaseEvent(event);
}

// A picture with an arrow-like pattern: transparent everywhere but a black first row, an
// inverting pixel at (1, 1), and the hot spot at (2, 3).
bool Picture(int id, uint32_t pixels[256])
{
    if (id != 138)
        return false;
    // Pixels are 16 rows of 16 in row order, so (row, column) sits at row * 16 + column.
    for (int i = 0; i < 256; ++i)
        pixels[i] = 0xFFFF80;  // blue 0x80: transparent
    for (int col = 0; col < 16; ++col)
        pixels[col] = 0x000000;  // black
    pixels[16 + 1] = 0xFFFFFF;     // inverting
    pixels[2 * 16 + 3] = 0x800000;  // hot spot, black
    return true;
}

}  // namespace

TEST(SystemInfo, TickCountFollowsTheMonotonicClock)
{
    DWORD first = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    DWORD elapsed = GetTickCount() - first;  // unsigned: right across a wrap too
    EXPECT_GE(elapsed, 50u);
    EXPECT_LT(elapsed, 5000u);
}

TEST(SystemInfo, LanguageOfTheLocale)
{
    struct Case {
        const char* override;
        const char* lang;
        const char* expected;
    } cases[] = {
        {nullptr, "fr_FR.UTF-8", "French"}, {nullptr, "de_DE", "German"}, {nullptr, "ja_JP.eucJP", "Japanese"},
        {nullptr, "C", "English"},          {nullptr, "it_IT", "English"}, {"de", "fr_FR", "German"},
    };
    // LANG is saved and restored because the cases change it for the whole process.
    std::string savedLang = std::getenv("LANG") ? std::getenv("LANG") : "";
    for (const Case& c : cases) {
        // MACSIM_LANGUAGE, when set, wins over LANG: the last case gives German under a French
        // locale, while an unlisted locale such as it_IT falls back to English.
        c.override ? setenv("MACSIM_LANGUAGE", c.override, 1) : unsetenv("MACSIM_LANGUAGE");
        setenv("LANG", c.lang, 1);
        // LC_ALL takes precedence over LANG, so it is cleared for LANG to decide.
        unsetenv("LC_ALL");
        EXPECT_EQ(c.expected, Language()) << c.lang;
    }
    unsetenv("MACSIM_LANGUAGE");
    setenv("LANG", "en_GB", 1);
    WCHAR tiny[4];
    // A 4-unit buffer keeps three letters and the terminator.
    WYNGetCurrentLanguage(tiny, 4);
    EXPECT_EQ(u"Eng", std::u16string(tiny));
    savedLang.empty() ? unsetenv("LANG") : setenv("LANG", savedLang.c_str(), 1);
}

TEST(SystemInfo, KeysButtonsAndMetrics)
{
    macsim::InputEvents::Reset();
    macsim::ReleaseAllKeys();
    for (int key : {1, 16, 17, 18, 27, 32, 65})
        EXPECT_EQ(0, GetAsyncKeyState(key)) << key;  // nothing pressed

    // Shift and option show up as keys 16 and 18, pressed reporting -1; control, 17, stays up.
    TakeModifiers(shiftKey | optionKey);
    EXPECT_EQ(-1, GetAsyncKeyState(16));
    EXPECT_EQ(0, GetAsyncKeyState(17));
    EXPECT_EQ(-1, GetAsyncKeyState(18));
    TakeModifiers(0);

    macsim::SetKeyDown(53, true);  // Escape
    EXPECT_EQ(-1, GetAsyncKeyState(27));
    macsim::SetKeyDown(49, true);  // Space too: neither is alone in its word any more
    EXPECT_EQ(0, GetAsyncKeyState(27));
    EXPECT_EQ(0, GetAsyncKeyState(32));
    macsim::SetKeyDown(53, false);
    EXPECT_EQ(-1, GetAsyncKeyState(32));
    macsim::ReleaseAllKeys();

    // QuickDraw's Point holds v then h, so v 40, h 30 becomes x 30, y 40.
    macsim::InputEvents::Warp(Point{40, 30});
    WYNPoint where;
    EXPECT_EQ(1, WYNGetCursorPos(&where));
    EXPECT_EQ(WYNPoint(30, 40), where);
    macsim::InputEvents::Reset();

    WYNSize screen = GetScreenSize();
    EXPECT_EQ(screen.cx, GetSystemMetrics(1));
    EXPECT_EQ(screen.cy, GetSystemMetrics(6));
    EXPECT_EQ(19, GetSystemMetrics(9));
    EXPECT_EQ(0, GetSystemMetrics(0));
    EXPECT_EQ(u"MacOSX 1049", std::u16string(static_cast<const WCHAR*>(GetOS())));

    EXPECT_GT(GetTotalPhysicalMemory(), GetAvailablePhysicalMemory());
    EXPECT_GE(GetMemoryUsage(), 0);
    EXPECT_LE(GetMemoryUsage(), 100);
}

TEST(SystemInfo, CursorChangesOnlyWhenTheIdChanges)
{
    macsim::ResetCursor();
    WYNResetCursorState();
    WYNSetCursorPictureSource(Picture);
    // WYNSetCursor returns the previous id, 0 after the reset. Repeating an id returns that id and
    // sends nothing to the system.
    EXPECT_EQ(0, WYNSetCursor(1));
    EXPECT_EQ(1, WYNSetCursor(1));  // same id: nothing reaches the system
    EXPECT_EQ(1, WYNSetCursor(3));
    EXPECT_EQ(3, WYNSetCursor(14));
    EXPECT_EQ(3, WYNSetCursor(2));  // 14 does not become the previous id
    EXPECT_EQ(2, WYNSetCursor(4));
    EXPECT_EQ((std::vector<std::string>{"SetThemeCursor 0", "QDDisplayWaitCursor 1", "QDDisplayWaitCursor 0",
                                        "SetCursor", "SetThemeCursor 4", "SetCursor"}),
              macsim::CursorCalls());

    // Row 0 is black, so data and mask are both full. In row 1 the inverting pixel at column 1
    // gives data bit 0x8000 >> 1 = 0x4000 and no mask bit. Row 2's mask bit 0x8000 >> 3 = 0x1000
    // is the black hot-spot pixel, which also sets hotSpot v 2, h 3.
    Cursor built = macsim::CurrentCursor().custom;
    EXPECT_EQ(0xFFFF, built.data[0]);
    EXPECT_EQ(0xFFFF, built.mask[0]);
    EXPECT_EQ(0x4000, built.data[1]);  // only the inverting pixel keeps its data bit
    EXPECT_EQ(0x0000, built.mask[1]);
    EXPECT_EQ(0x1000, built.mask[2]);
    EXPECT_EQ(2, built.hotSpot.v);
    EXPECT_EQ(3, built.hotSpot.h);

    macsim::ResetCursor();
    // A second hide while hidden adds no call, and one show undoes both.
    WYNShowCursor(false);
    WYNShowCursor(false);
    WYNShowCursor(true);
    EXPECT_EQ((std::vector<std::string>{"HideCursor", "ShowCursor"}), macsim::CursorCalls());
    // Cleared so later tests build no cursors from this picture source.
    WYNSetCursorPictureSource(nullptr);
    WYNResetCursorState();
    macsim::ResetCursor();
}
