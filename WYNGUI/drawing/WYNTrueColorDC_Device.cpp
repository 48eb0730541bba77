// The way pixels reach the screen: a rectangle converted to a QuickDraw offscreen world and
// copied to a window port under the device lock; the screen read back; the OpenGL path.
#include "WYNTrueColorDC.h"

#include "CSingleLock.h"
#include "PixelTransfer.h"
#include "PortBlit.h"
#include "WYNOpenGLWindow.h"

#include <algorithm>
#include <vector>

namespace {

WYNTrueColorDC::ClientToScreenHook gClientToScreen = nullptr;

// The offscreen world every copy to a port passes through, used from its top-left corner,
// a band of rows at a time. Making one allocates and clears its pixels, which cost as much
// as the copy itself, so it is kept (under the device lock) and replaced only by a larger
// one; a band of at most kBandBytes stays in the cache between its conversion and its copy,
// and a full-screen copy needs no screen-sized world of its own.
constexpr int kBandBytes = 256 * 1024;
GWorldPtr gTransferWorld = nullptr;
int gTransferWidth = 0, gTransferHeight = 0;

GWorldPtr TransferWorld(int w, int h)
{
    if (gTransferWorld && w <= gTransferWidth && h <= gTransferHeight)
        return gTransferWorld;
    w = std::max(w, gTransferWidth);
    h = std::max(h, gTransferHeight);
    if (gTransferWorld)
        DisposeGWorld(gTransferWorld);
    gTransferWorld = nullptr;
    gTransferWidth = gTransferHeight = 0;
    const Rect bounds = QuickDrawRect(0, 0, w, h);
    if (NewGWorld(&gTransferWorld, 32, &bounds, nullptr, nullptr, 0) != noErr || !gTransferWorld) {
        gTransferWorld = nullptr;
        return nullptr;
    }
    gTransferWidth = w;
    gTransferHeight = h;
    return gTransferWorld;
}

}  // namespace

void WYNTrueColorDC::SetClientToScreenHook(ClientToScreenHook hook) { gClientToScreen = hook; }

void WYNTrueColorDC::SetToDevice(GrafPtr port, const WYNRect* rect, int dx, int dy)
{
    CSingleLock lock(&csSetToDevice);
    lock.Lock();
    if (!rect || !port || !bits)
        return;
    const WYNRect r = ClipToSurface(*rect);
    if (r.IsEmpty())
        return;
    const int w = r.Width(), h = r.Height();
    const int band = std::clamp(kBandBytes / (4 * w), 1, h);
    GWorldPtr world = TransferWorld(w, band);
    if (!world)
        return;
    PixMapHandle pm = GetGWorldPixMap(world);
    for (int top = 0; top < h; top += band) {
        const int rows = std::min(band, h - top);
        if (!LockPixels(pm))
            return;
        BYTE* base = static_cast<BYTE*>(GetPixBaseAddr(pm));
        const SInt32 worldRowBytes = GetPixRowBytes(pm);
        for (int i = 0; i < rows; ++i)
            wyndraw::PortRowFromSurface(base + ptrdiff_t(i) * worldRowBytes, Pixel(r.left, r.top + top + i), w);
        UnlockPixels(pm);
        const int y = r.top + top + dy;
        CopyWorldToPort(world, QuickDrawRect(0, 0, w, rows), port,
                        QuickDrawRect(r.left + dx, y, r.right + dx, y + rows));
    }
}

void WYNTrueColorDC::GetBackground(WYNWnd* window, const WYNRect* rect, WYNPoint*)
{
    if (!rect || !bits)
        return;
    WYNPoint origin(rect->left, rect->top);
    if (gClientToScreen && window)
        origin = gClientToScreen(window, origin);
    const int w = rect->Width(), h = rect->Height();
    if (w <= 0 || h <= 0)
        return;

    CSingleLock lock(&csSetToDevice);
    lock.Lock();
    GWorldPtr world = nullptr;
    const Rect bounds = QuickDrawRect(0, 0, w, h);
    if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) != noErr || !world)
        return;
    GDHandle screen = GetMainDevice();
    const Rect from = QuickDrawRect(origin.x, origin.y, origin.x + w, origin.y + h);
    CopyBits(*(*screen)->gdPMap, GetPortBitMapForCopyBits(world), &from, &bounds, srcCopy, nullptr);
    PixMapHandle pm = GetGWorldPixMap(world);
    const BYTE* base = static_cast<const BYTE*>(GetPixBaseAddr(pm));
    const SInt32 rowBytes = GetPixRowBytes(pm);
    // Screen pixels are (fourth, red, green, blue); only those landing on the surface move.
    for (int i = 0; i < h; ++i) {
        const int y = rect->top + i;
        if (y < 0 || y >= height)
            continue;
        for (int j = 0; j < w; ++j) {
            const int x = rect->left + j;
            if (x < 0 || x >= width)
                continue;
            const BYTE* s = base + ptrdiff_t(i) * rowBytes + 4 * j;
            BYTE* d = Pixel(x, y);
            d[0] = s[3];
            d[1] = s[2];
            d[2] = s[1];
            d[3] = 0;
        }
    }
    DisposeGWorld(world);
}

void WYNTrueColorDC::SetToOpenGLDevice(WYNOpenGLWindow* window, const WYNRect* rect, int dx, int dy)
{
    if (!window || !rect || !bits)
        return;
    const WYNRect r = ClipToSurface(*rect);
    if (r.IsEmpty())
        return;
    window->MakeCurrent(true);
    const WYNRect client = window->GetClientRect();
    const int w = r.Width(), h = r.Height();
    // Three bytes a pixel (red, green, blue), rows padded to 4 bytes, bottom row first.
    const int rowBytes = (w * 3 + 3) & ~3;
    std::vector<BYTE> rgb(size_t(rowBytes) * size_t(h), 0);
    for (int i = 0; i < h; ++i) {
        const BYTE* s = Pixel(r.left, r.bottom - 1 - i);
        BYTE* d = rgb.data() + size_t(i) * size_t(rowBytes);
        for (int x = 0; x < w; ++x, s += 4, d += 3) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
    window->DrawPixels(r.left + dx, client.Height() - r.bottom - dy, w, h, rgb.data());
    window->MakeCurrent(false);
    window->Flush();
}
