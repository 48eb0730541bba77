/*
 * Answers Win32-style queries about the machine, the user and input from host services: POSIX
 * clocks and time, the locale, host memory page counts, Carbon event and window calls, and the
 * main display's bounds. The functions stand alone, except that GetSystemMetrics reuses
 * GetScreenSize and the cursor functions share FromMac's point conversion. Memory figures fall
 * back to kUnknownMemory when the host cannot report its pages. Several calls at the end accept
 * their arguments and do nothing.
 */
#include "WYNSystemInfo.h"

#include "EventClock.h"
#include "Gestalt.h"
#include "InputEvents.h"
#include "KeyMap.h"
#include "Locale.h"
#include "Menus.h"
#include "Multiprocessing.h"
#include "Windows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

namespace {

// Page counts from HostMemoryPages are turned into bytes by this factor.
constexpr ULONGLONG kPageSize = 4096;
constexpr ULONGLONG kUnknownMemory = 100;

// Modifier bits of GetCurrentKeyModifiers, and key-map words of Escape and Space.
constexpr UInt32 kShiftBit = 0x0200, kCommandBit = 0x0100, kOptionBit = 0x0800;
// GetAsyncKeyState compares a whole word of the key map with these, so the key reads as down only
// when no other key of that word is down too.
constexpr UInt32 kEscapeWord = 0x00002000, kSpaceWord = 0x00000200;

void FormatNow(const char* format, char* out, size_t size)
{
    if (!out || size == 0)
        return;
    time_t now = std::time(nullptr);
    struct tm local;
    // strftime answers 0 when the text and its terminator do not fit, and then the output is left
    // empty rather than cut.
    if (!localtime_r(&now, &local) || std::strftime(out, size, format, &local) == 0)
        out[0] = 0;
}

// Point holds the vertical coordinate before the horizontal one; WYNPoint is built x first.
WYNPoint FromMac(Point p) { return WYNPoint(p.h, p.v); }

}  // namespace

int GetNumberOfProcessors() { return int(MPProcessors()); }

void* VirtualAlloc(void*, size_t size, DWORD, DWORD) { return new (std::nothrow) char[size]; }

BOOL VirtualFree(void* block, size_t, DWORD)
{
    delete[] static_cast<char*>(block);
    return TRUE;
}

DWORD GetTickCount()
{
    // Counted in 64 bits and cut to 32, so it wraps like the Windows counter and never
    // stops or overflows. A test's driven clock moves it too.
    if (macsim::EventClock::IsDriven())
        return DWORD(UInt64(macsim::EventClock::Now() * 1000.0));
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Example: 5 s and 250,000,000 ns give 5250 ms; the cast to DWORD keeps the low 32 bits.
    UInt64 ms = UInt64(now.tv_sec) * 1000u + UInt64(now.tv_nsec) / 1000000u;
    return DWORD(ms);
}

void strdate(char* out, size_t size) { FormatNow("%x", out, size); }

void strtime(char* out, size_t size) { FormatNow("%X", out, size); }

void GetSystemTime(SYSTEMTIME* out)
{
    if (!out)
        return;
    time_t now = std::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    out->wYear = WORD(local.tm_year + 1900);
    out->wMonth = WORD(local.tm_mon + 1);
    // tm_mon counts from 0 and tm_wday from 0 for Sunday, so both are shifted by one: tm_wday 6
    // becomes 7, Saturday.
    out->wDayOfWeek = WORD(local.tm_wday + 1);
    out->wDay = WORD(local.tm_mday);
    out->wHour = WORD(local.tm_hour);
    out->wMinute = WORD(local.tm_min);
    out->wSecond = WORD(local.tm_sec);
    out->wMilliseconds = 0;
}

void WYNGetCurrentLanguage(WCHAR* out, int size)
{
    if (!out || size <= 0)
        return;
    char language[16] = "";
    LocaleRef locale = nullptr;
    // When the locale cannot be had, language stays empty and the name falls through to English.
    if (LocaleRefFromLocaleString("", &locale) == noErr)
        LocaleRefGetPartString(locale, kLocaleLanguageMask, sizeof language, language);
    std::u16string name = u"English";
    if (!std::strcmp(language, "fr"))
        name = u"French";
    else if (!std::strcmp(language, "de"))
        name = u"German";
    else if (!std::strcmp(language, "ja"))
        name = u"Japanese";
    // Cut to size - 1 units: size 4 turns "French" into "Fre", with the terminator in out[3].
    size_t n = std::min(name.size(), size_t(size) - 1);
    std::copy(name.begin(), name.begin() + long(n), out);
    out[n] = 0;
}

int GetMemoryUsage()
{
    macsim::MemoryPages pages;
    if (!macsim::HostMemoryPages(pages))
        return int(kUnknownMemory);
    UInt64 all = pages.free + pages.active + pages.inactive + pages.wired;
    // The percent of counted pages that are not free: 250 free of 1000 gives 75, and zero pages
    // answers 100.
    return all ? int(100 * (all - pages.free) / all) : int(kUnknownMemory);
}

ULONGLONG GetAvailablePhysicalMemory()
{
    macsim::MemoryPages pages;
    return macsim::HostMemoryPages(pages) ? pages.free * kPageSize : kUnknownMemory;
}

// No separate virtual figure is read; the physical one is reused.
ULONGLONG GetAvailableVirtualMemory() { return GetAvailablePhysicalMemory(); }

ULONGLONG GetTotalPhysicalMemory()
{
    macsim::MemoryPages pages;
    if (!macsim::HostMemoryPages(pages))
        return kUnknownMemory;
    return (pages.free + pages.active + pages.inactive + pages.wired) * kPageSize;
}

ULONGLONG GetTotalVirtualMemory() { return GetTotalPhysicalMemory(); }

int16_t GetAsyncKeyState(int key)
{
    bool down = false;
    KeyMap keys;
    switch (key) {
    case 1:
    // The codes are those of Windows virtual keys; both mouse codes read the single Button state,
    // and 17 reads Command.
    case 2: down = Button(); break;
    case 16: down = GetCurrentKeyModifiers() & kShiftBit; break;
    case 17: down = GetCurrentKeyModifiers() & kCommandBit; break;
    case 18: down = GetCurrentKeyModifiers() & kOptionBit; break;
    case 27:
    case 32:
        GetKeys(keys);
        down = keys[1] == (key == 27 ? kEscapeWord : kSpaceWord);
        break;
    default: break;
    }
    // -1 has the sign bit set, which is the bit Windows callers test for a key that is down.
    return down ? -1 : 0;
}

int GetSystemMetrics(int index)
{
    switch (index) {
    // Screen sizes are queried from the main display on each call; the other indexes answer fixed
    // numbers.
    case 1: return GetScreenSize().cx;
    case 2:
    case 6: return GetScreenSize().cy;
    case 3:
    case 4:
    case 5: return 4;
    case 7:
    case 8: return 3;
    case 9: return 19;
    default: return 0;
    }
}

WYNSize GetScreenSize()
{
    CGRect bounds = CGDisplayBounds(CGMainDisplayID());
    // The display bounds are truncated to whole pixels.
    return WYNSize(int32_t(bounds.size.width), int32_t(bounds.size.height));
}

int Win32() { return 0; }

int Macos() { return 1; }

WYNString GetOS()
{
    SInt32 version = 0;
    // If Gestalt fails, version stays 0 and the text reads "MacOSX 0".
    Gestalt(gestaltSystemVersion, &version);
    char text[32];
    std::snprintf(text, sizeof text, "MacOSX %X", unsigned(version));
    return WYNString(text);
}

int WYNGetCursorPos(WYNPoint* point)
{
    if (point)
        WYNGetCursorPos(*point);
    // Always 1; a null point is simply ignored.
    return 1;
}

void WYNGetCursorPos(WYNPoint& point)
{
    Point where{};
    GetGlobalMouse(&where);
    point = FromMac(where);
}

WYNPoint GetMousePosition()
{
    Point where{};
    GetMouse(&where);
    return FromMac(where);
}

OpaqueWindowPtr* WYNWindowFromPoint(const WYNPoint& point)
{
    WindowRef window = nullptr;
    // Point is built vertical first, so point.y goes in the first field; both coordinates are cut
    // to 16 bits.
    FindWindow(Point{SInt16(point.y), SInt16(point.x)}, &window);
    return window;
}

int WYNGetMBarHeight() { return GetMBarHeight(); }

BOOL WYNSetViewportOrgEx(CGrafPtr port, int x, int y, WYNPoint* previous)
{
    Point old{};
    BOOL done = SetViewportOrgEx(port, x, y, &old);
    if (previous)
        *previous = FromMac(old);
    return done;
}

void CreateWYNPatternBrush(HBRUSH* brush, const BYTE pattern[8])
{
    if (brush && pattern)
        std::memcpy(brush->pattern, pattern, sizeof brush->pattern);
}

void WYNOleUninitialize() {}

void WYNRevokeDragDrop(void*) {}

void WYNSetPriorityClass(void*, DWORD) {}

void* WYNGetCurrentProcess() { return nullptr; }
