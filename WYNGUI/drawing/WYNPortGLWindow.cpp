#include "WYNPortGLWindow.h"

#include "CSingleLock.h"
#include "WYNDeviceLock.h"

#include <mutex>

WYNRect WYNPortGLWindow::GetClientRect() const
{
    Rect r{};
    if (port_)
        GetPortBounds(port_, &r);
    return WYNRect(0, 0, r.right - r.left, r.bottom - r.top);
}

void WYNPortGLWindow::DrawPixels(int rasterX, int rasterY, int w, int h, const BYTE* rgbRows)
{
    if (!port_ || !current_ || w <= 0 || h <= 0)
        return;
    CSingleLock lock(&WYNDeviceLock());
    lock.Lock();
    std::lock_guard<std::recursive_mutex> pixels(macsim::PixelMutex());
    PixMapHandle pm = GetPortPixMap(port_);
    const PixMap& map = **pm;
    const int mapW = map.bounds.right - map.bounds.left, mapH = map.bounds.bottom - map.bounds.top;
    const int rowBytes = (w * 3 + 3) & ~3;
    BYTE* base = static_cast<BYTE*>(map.baseAddr);
    // Raster rows count upward from the bottom of the client area.
    for (int i = 0; i < h; ++i) {
        const int y = mapH - 1 - (rasterY + i);
        if (y < 0 || y >= mapH)
            continue;
        const BYTE* s = rgbRows + ptrdiff_t(i) * rowBytes;
        for (int x = 0; x < w; ++x, s += 3) {
            const int px = rasterX + x;
            if (px < 0 || px >= mapW)
                continue;
            BYTE* d = base + ptrdiff_t(y) * map.rowBytes + 4 * px;
            d[0] = 255, d[1] = s[0], d[2] = s[1], d[3] = s[2];
        }
    }
}
