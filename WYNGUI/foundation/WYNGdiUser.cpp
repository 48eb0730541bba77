// The user-interface calls of the GDI emulation: the system alert and the cursor.
#include "WYNGdi.h"

#include "EventClock.h"
#include "EventLoop.h"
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

BOOL DragDetect(void* window, WYNPoint point)
{
    constexpr int kSlop = 5;       // pixels
    constexpr UInt32 kDelay = 5;   // ticks
    // A driven clock only moves while the wait jumps it, so input that never comes ends
    // the wait there instead of holding the test forever.
    constexpr EventTime kDrivenPatience = 10.0;
    static const EventTypeSpec kMouse[] = {
        {kEventClassMouse, kEventMouseMoved}, {kEventClassMouse, kEventMouseDragged}, {kEventClassMouse, kEventMouseUp}};
    // A window's caller gives the press's screen point: with input already queued the
    // mouse at the call may be far past the press.
    Point start;
    if (window)
        start = Point{SInt16(point.y), SInt16(point.x)};
    else
        GetGlobalMouse(&start);
    const UInt32 startTicks = TickCount();
    const EventTime startTime = GetCurrentEventTime();
    bool moved = false;
    for (;;) {
        // The moves and the release already queued come in their order, so a release made
        // after a move does not hide the move. The release itself stays queued for the
        // window that gets it.
        EventRef next = nullptr;
        const OSStatus status = ReceiveNextEvent(3, kMouse, moved ? kEventDurationNoWait : 1.0 / 60, false, &next);
        if (status == eventLoopQuitErr) return FALSE;
        Point now;
        if (status == noErr && next) {
            if (GetEventKind(next) == kEventMouseUp) return FALSE;
            GetEventParameter(next, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof now, nullptr, &now);
            RemoveEventFromQueue(GetMainEventQueue(), next);
        } else {
            if (!Button()) return FALSE;
            GetGlobalMouse(&now);
        }
        moved = moved || std::abs(now.h - start.h) > kSlop || std::abs(now.v - start.v) > kSlop;
        const bool driven = macsim::EventClock::IsDriven();
        // Waiting out the delay on a driven clock jumps it there, as the event loop does.
        if (moved && driven && TickCount() - startTicks <= kDelay)
            macsim::EventClock::AdvanceTo(startTime + (kDelay + 1.5) / 60);
        if (moved && TickCount() - startTicks > kDelay) return TRUE;
        if (driven && GetCurrentEventTime() >= startTime + kDrivenPatience) return FALSE;
        if (moved) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
