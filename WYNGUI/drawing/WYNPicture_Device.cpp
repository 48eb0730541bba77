// A picture copied straight to a QuickDraw port.
#include "WYNPicture.h"

#include "CSingleLock.h"
#include "PortBlit.h"
#include "WYNDeviceLock.h"

#include <mutex>

void WYNPicture::SetToDevice(GrafPtr port, const WYNRect* rect, int dx, int dy) const
{
    // The device lock serialises this with the other blits that write to ports.
    CSingleLock lock(&WYNDeviceLock());
    lock.Lock();
    if (!port || !rect || !bits || (flags & kOneByte))
        return;
    const WYNRect r = WYNRect::Intersection(*rect, WYNRect(0, 0, width, height));
    if (r.IsEmpty())
        return;

    // One world kept for the life of the process, moved to each call's rectangle.
    static GWorldPtr worldPtr = nullptr;
    // The shared world is resized to the clipped rectangle on each call; if it cannot be made or
    // updated, nothing is drawn.
    const Rect bounds = QuickDrawRect(r.left, r.top, r.right, r.bottom);
    if (!worldPtr) {
        if (NewGWorld(&worldPtr, 32, &bounds, nullptr, nullptr, 0) != noErr || !worldPtr) {
            worldPtr = nullptr;
            return;
        }
    } else if (UpdateGWorld(&worldPtr, 32, &bounds, nullptr, nullptr, 0) & gwFlagErr) {
        return;
    }
    PixMapHandle pm = GetGWorldPixMap(worldPtr);
    if (!LockPixels(pm))
        return;
    BYTE* base = static_cast<BYTE*>(GetPixBaseAddr(pm));
    const SInt32 worldRowBytes = GetPixRowBytes(pm);
    {
        // Reads of the port's pixels are done under the pixel mutex.
        std::lock_guard<std::recursive_mutex> pixels(macsim::PixelMutex());
        const PixMap& target = **GetPortPixMap(port);
        const BYTE* portBase = static_cast<const BYTE*>(target.baseAddr);
        const bool blend = flags & kTransparency;
        for (int row = r.top; row < r.bottom; ++row) {
            const BYTE* s = Pixel(r.left, row);
            BYTE* d = base + ptrdiff_t(row - r.top) * worldRowBytes;
            for (int col = r.left; col < r.right; ++col, s += 4, d += 4) {
                // Source bytes are blue, green, red, then the fourth byte; the world takes a first
                // byte of 255 followed by red, green, blue.
                int b = s[0], g = s[1], red = s[2];
                const int px = col + dx, py = row + dy;
                // Only destination pixels inside the port's bounds are mixed. The fourth source
                // byte weights the port's colour: 0 keeps the picture's and 255 takes nearly all
                // the port's.
                if (blend && px >= target.bounds.left && px < target.bounds.right && py >= target.bounds.top &&
                    py < target.bounds.bottom) {
                    const BYTE* p = portBase + ptrdiff_t(py - target.bounds.top) * target.rowBytes +
                                    4 * (px - target.bounds.left);
                    const int a = s[3];
                    red = (red * (255 - a) + p[1] * a) >> 8;
                    g = (g * (255 - a) + p[2] * a) >> 8;
                    b = (b * (255 - a) + p[3] * a) >> 8;
                }
                d[0] = 255, d[1] = BYTE(red), d[2] = BYTE(g), d[3] = BYTE(b);
            }
        }
    }
    // The pixels are unlocked before CopyWorldToPort copies the world to rect moved by (dx, dy).
    UnlockPixels(pm);

    CopyWorldToPort(worldPtr, bounds, port, QuickDrawRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy));
}
