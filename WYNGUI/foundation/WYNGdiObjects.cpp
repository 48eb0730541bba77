// Pens, brushes and the objects of the GDI emulation.
#include "WYNGdi.h"

#include "CSingleLock.h"
#include "WYNDeviceLock.h"

#include <cstring>

// Zeroed by the member initialisers before any SelectObject. DrawPolygon reads them for its fill
// and its frame.
HPEN CurrentPen;
HBRUSH CurrentBrush;

namespace {

void SetColor(WYNGdiRecord& record, COLORREF color)
{
    // COLORREF is 0x00BBGGRR, and each byte becomes the high byte of a 16-bit channel: 0x00FF8000
    // gives red 0x0000, green 0x8000 and blue 0xFF00.
    record.red = UInt16((color & 0xFF) << 8);
    record.green = UInt16(((color >> 8) & 0xFF) << 8);
    record.blue = UInt16(((color >> 16) & 0xFF) << 8);
}

void SetPattern(WYNGdiRecord& record, const UInt8 (&rows)[8])
{
    std::memcpy(record.pattern, rows, sizeof record.pattern);
}

const UInt8 kSolid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Makes the record the current port's pen and answers the previous colour and pattern.
WYNGdiRecord Select(const WYNGdiRecord& record)
{
    // Works on whichever port is current when called, since the port arguments of SelectObject are
    // not used. The previous width is taken from the pen's horizontal size only.
    WYNGdiRecord previous;
    RGBColor fore;
    GetForeColor(&fore);
    PenState pen;
    GetPenState(&pen);
    previous.red = fore.red;
    previous.green = fore.green;
    previous.blue = fore.blue;
    std::memcpy(previous.pattern, pen.pnPat.pat, sizeof previous.pattern);
    previous.width = pen.pnSize.h;

    const RGBColor color{record.red, record.green, record.blue};
    RGBForeColor(&color);
    PenSize(SInt16(record.width), SInt16(record.width));
    Pattern pat;
    std::memcpy(pat.pat, record.pattern, sizeof pat.pat);
    PenPat(&pat);
    return previous;
}

}  // namespace

HPEN CreatePen(int style, int width, COLORREF color)
{
    HPEN pen;
    SetColor(pen, color);
    pen.width = width == 0 ? 1 : width;
    if (style == 3) {
        Pattern grey;
        GetQDGlobalsLightGray(&grey);
        std::memcpy(pen.pattern, grey.pat, sizeof pen.pattern);
    } else {
        SetPattern(pen, kSolid);
    }
    return pen;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    HBRUSH brush;
    SetColor(brush, color);
    SetPattern(brush, kSolid);
    brush.width = 1;
    return brush;
}

HBRUSH CreateHatchBrush(int style, COLORREF color)
{
    static const UInt8 kHatches[6][8] = {
        {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // horizontal
        {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10},  // vertical
        {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal
        {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
        {0x10, 0x10, 0x10, 0xFF, 0x10, 0x10, 0x10, 0x10},  // cross
        {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
    };
    HBRUSH brush;
    SetColor(brush, color);
    // Styles outside 0 to 5 would index past the table, so they fall back to solid.
    SetPattern(brush, style >= 0 && style < 6 ? kHatches[style] : kSolid);
    brush.width = 1;
    return brush;
}

HBRUSH GetStockObject(int index)
{
    HBRUSH brush;
    const UInt16 level = index == 0 ? 0xFFFF : index == 2 ? 0xCCCC : 0;
    brush.red = brush.green = brush.blue = level;
    SetPattern(brush, kSolid);
    brush.width = 1;
    return brush;
}

HPEN SelectObject(CGrafPtr, HPEN pen)
{
    // The globals are read by DrawPolygon under the device lock, perhaps on another thread.
    CSingleLock lock(&WYNDeviceLock());
    // CurrentPen is written under the lock before the port changes, so DrawPolygon never reads a
    // half-written record.
    lock.Lock();
    CurrentPen = pen;
    HPEN previous;
    static_cast<WYNGdiRecord&>(previous) = Select(pen);
    std::memset(previous.pattern, 0, sizeof previous.pattern);
    return previous;
}

HBRUSH SelectObject(CGrafPtr, HBRUSH brush)
{
    CSingleLock lock(&WYNDeviceLock());
    lock.Lock();
    CurrentBrush = brush;
    HBRUSH previous;
    // The returned brush keeps the port's previous pen pattern, unlike the pen overload, which
    // clears it.
    static_cast<WYNGdiRecord&>(previous) = Select(brush);
    return previous;
}

HBITMAP SelectObject(CGrafPtr port, HBITMAP)
{
    // Only makes port current. It neither takes the device lock nor changes CurrentPen or
    // CurrentBrush.
    SetGWorld(port, nullptr);
    return nullptr;
}

// Pens, brushes and bitmap handles own nothing here, so deleting one does nothing and reports
// success.
BOOL DeleteObject(HPEN) { return TRUE; }
BOOL DeleteObject(HBRUSH) { return TRUE; }
BOOL DeleteObject(HBITMAP) { return TRUE; }

GWorldPtr CreateCompatibleDC(CGrafPtr port)
{
    PixMapHandle pm = GetPortPixMap(port);
    if (!pm) return nullptr;
    GWorldPtr world = nullptr;
    // The world copies the pixel map's depth, bounds and colour table. The caller owns it and
    // gives it back with DeleteDC, which disposes it.
    if (NewGWorld(&world, GetPixDepth(pm), &(*pm)->bounds, (*pm)->pmTable, nullptr, 0) != noErr)
        return nullptr;
    return world;
}

HBITMAP CreateCompatibleBitmap(CGrafPtr, int, int) { return nullptr; }

int GetObject(HBITMAP, int, void*) { return 0; }

BOOL DeleteDC(GWorldPtr world)
{
    DisposeGWorld(world);
    return TRUE;
}
