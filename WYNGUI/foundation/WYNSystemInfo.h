// Win32-shaped queries about the machine and the user: processors, memory, time, the
// system's language, key and mouse state, screen metrics, and a few calls that stand for
// Windows services this system does not need. Each answers a neutral value (0, empty
// text, 100 for the memory figures) when the system cannot say.
#pragma once

#include "WYNGdi.h"
#include "WYNPoint.h"
#include "WYNSize.h"
#include "WYNString.h"
#include "WYNTypes.h"

#include <cstddef>

struct OpaqueWindowPtr;

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;  // 1 Sunday to 7 Saturday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;  // always 0
};

int GetNumberOfProcessors();
// A block of size bytes (the other arguments are not used) / frees it.
void* VirtualAlloc(void* address, size_t size, DWORD type, DWORD protection);
BOOL VirtualFree(void* block, size_t size, DWORD type);

// Milliseconds since the host started, as a 32-bit counter that wraps after 49.7 days.
DWORD GetTickCount();
// The current date as the system's short date text / the time with seconds, cut to fit
// size bytes with the terminator.
void strdate(char* out, size_t size);
void strtime(char* out, size_t size);
// The local date and time.
void GetSystemTime(SYSTEMTIME* time);

// "French", "German", "Japanese" or "English" after the language of the user's locale,
// cut to fit size units with the terminator.
void WYNGetCurrentLanguage(WCHAR* out, int size);

// Physical memory in use, in percent.
int GetMemoryUsage();
ULONGLONG GetAvailablePhysicalMemory();
ULONGLONG GetAvailableVirtualMemory();
ULONGLONG GetTotalPhysicalMemory();
ULONGLONG GetTotalVirtualMemory();

// -1 while the key is down, else 0: 1 and 2 the mouse button, 16 Shift, 17 Command,
// 18 Option, 27 Escape and 32 Space (each alone among its neighbours of the key map).
int16_t GetAsyncKeyState(int key);
// 1 screen width; 2 and 6 its height; 3, 4, 5: 4; 7, 8: 3; 9: 19; others 0.
int GetSystemMetrics(int index);
WYNSize GetScreenSize();
int Win32();
int Macos();
// "MacOSX " and the system version in hexadecimal ("MacOSX 1049").
WYNString GetOS();

// The mouse position in global coordinates; 1.
int WYNGetCursorPos(WYNPoint* point);
void WYNGetCursorPos(WYNPoint& point);
// The mouse position in the current port's coordinates.
WYNPoint GetMousePosition();
// The window under a global point, null over none.
OpaqueWindowPtr* WYNWindowFromPoint(const WYNPoint& point);
int WYNGetMBarHeight();

// The GDI emulation's viewport origin, the previous one as a point when asked for.
BOOL WYNSetViewportOrgEx(CGrafPtr port, int x, int y, WYNPoint* previous);
// A brush of the 8-byte pattern (one byte a row, high bit leftmost).
void CreateWYNPatternBrush(HBRUSH* brush, const BYTE pattern[8]);

// Stand-ins for Windows services: they do nothing, or answer 0.
void WYNOleUninitialize();
void WYNRevokeDragDrop(void* window);
void WYNSetPriorityClass(void* process, DWORD priority);
void* WYNGetCurrentProcess();
