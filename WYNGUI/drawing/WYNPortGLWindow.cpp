#include "WYNPortGLWindow.h"

#include "CSingleLock.h"
#include "WYNDeviceLock.h"

#include <algorithm>

WYNRect WYNPortGLWindow::GetClientRect() const
{
    Rect r{};
    if (port_)
        GetPortBounds(port_, &r);
    return WYNRect(0, 0, r.right - r.left, r.bottom - r.top);
}

void WYNPortGLWindow::DrawPixels(int rasterX, int rasterY, int w, int h, const BYTE* rgbRows)
{
    if (!port_ || !current_ || w <= 0 || h <= 0 || w > 32767 || h > 32767)
        return;
    CSingleLock lock(&WYNDeviceLock());
    lock.Lock();
    // The rows go through an offscreen world and CopyBits, so the port sees an ordinary
    // change (the window server refreshes what it shows).
    GWorldPtr world = nullptr;
    Rect bounds;
    SetRect(&bounds, 0, 0, SInt16(w), SInt16(h));
    if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) != noErr || !world)
        return;
    PixMapHandle pm = GetGWorldPixMap(world);
    BYTE* base = static_cast<BYTE*>(GetPixBaseAddr(pm));
    const SInt32 worldRowBytes = GetPixRowBytes(pm);
    const int rowBytes = (w * 3 + 3) & ~3;
    for (int i = 0; i < h; ++i) {
        // Raster rows count upward from the bottom of the client area.
        const BYTE* s = rgbRows + ptrdiff_t(i) * rowBytes;
        BYTE* d = base + ptrdiff_t(h - 1 - i) * worldRowBytes;
        for (int x = 0; x < w; ++x, s += 3, d += 4)
            d[0] = 255, d[1] = s[0], d[2] = s[1], d[3] = s[2];
    }
    const int clientHeight = GetClientRect().Height();
    const int top = clientHeight - rasterY - h;
    Rect to;
    SetRect(&to, SInt16(std::clamp(rasterX, -32768, 32767 - w)), SInt16(std::clamp(top, -32768, 32767 - h)),
            SInt16(std::clamp(rasterX, -32768, 32767 - w) + w), SInt16(std::clamp(top, -32768, 32767 - h) + h));
    CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(port_), &bounds, &to, srcCopy, nullptr);
    DisposeGWorld(world);
}
