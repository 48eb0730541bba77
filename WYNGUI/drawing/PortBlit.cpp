/*
 * Turns int rectangles into QuickDraw's 16-bit ones and copies an offscreen world into a port,
 * saving the current world before the copy and restoring it afterwards.
 */
#include "PortBlit.h"

#include <algorithm>

namespace {

SInt16 Clamp16(int v) { return SInt16(std::clamp(v, -32768, 32767)); }

}  // namespace

Rect QuickDrawRect(int left, int top, int right, int bottom)
{
    Rect r;
    r.left = Clamp16(left);
    r.top = Clamp16(top);
    r.right = Clamp16(right);
    r.bottom = Clamp16(bottom);
    return r;
}

void CopyWorldToPort(GWorldPtr world, const Rect& from, CGrafPtr port, const Rect& to)
{
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(port, nullptr);
    const RGBColor black = {0, 0, 0};
    RGBForeColor(&black);
    // If the port's bits cannot be locked, nothing is copied, but the saved world is still
    // restored.
    if (LockPortBits(port) == noErr) {
        CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(port), &from, &to, srcCopy, nullptr);
        UnlockPortBits(port);
    }
    SetGWorld(savedPort, savedDevice);
}
