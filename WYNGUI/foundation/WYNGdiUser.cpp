// The user-interface calls of the GDI emulation: the system alert and the cursor.
#include "WYNGdi.h"

#include "InputEvents.h"
#include "TextEncoding.h"
#include "Ticks.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// A Pascal string of at most 255 bytes of the text's UTF-8 form.
void ToPascal(LPCWSTR text, Str255 out)
{
    char bytes[256] = {};
    if (text) UnicodeToSBCS(text, bytes, sizeof bytes);
    const size_t length = std::strlen(bytes);
    out[0] = UInt8(length);
    std::memcpy(out + 1, bytes, length);
}

}  // namespace

int MessageBox(void*, LPCWSTR text, LPCWSTR caption, UINT)
{
    Str255 message, explanation;
    ToPascal(caption, message);
    ToPascal(text, explanation);
    SInt16 hit = kAlertStdAlertOKButton;
    StandardAlert(kAlertStopAlert, message, explanation, nullptr, &hit);
    return hit;
}

BOOL ClipCursor(const WYNRect*)
{
    return TRUE;
}

BOOL DragDetect(void*, WYNPoint)
{
    constexpr int kSlop = 5;       // pixels
    constexpr UInt32 kDelay = 5;   // ticks
    Point start;
    GetGlobalMouse(&start);
    const UInt32 startTicks = TickCount();
    for (;;) {
        if (!Button()) return FALSE;
        Point now;
        GetGlobalMouse(&now);
        const bool moved = std::abs(now.h - start.h) > kSlop || std::abs(now.v - start.v) > kSlop;
        if (moved && TickCount() - startTicks > kDelay) return TRUE;
        // The mouse state is kept by the input side on its own; a short sleep keeps the
        // wait from spinning a core.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
