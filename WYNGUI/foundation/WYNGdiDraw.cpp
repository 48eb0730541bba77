// Drawing and copying on ports for the GDI emulation.
#include "WYNGdi.h"

#include "CSingleLock.h"
#include "WYNDeviceLock.h"

#include <algorithm>
#include <cstring>

namespace {

SInt16 Clamp16(LONGLONG v)
{
    // QuickDraw coordinates are 16-bit: 40000 becomes 32767 and -40000 becomes -32768.
    return SInt16(std::min<LONGLONG>(32767, std::max<LONGLONG>(-32768, v)));
}

Rect ToRect(LONGLONG left, LONGLONG top, LONGLONG right, LONGLONG bottom)
{
    // QuickDraw's Rect is ordered top, left, bottom, right.
    return Rect{Clamp16(top), Clamp16(left), Clamp16(bottom), Clamp16(right)};
}

RGBColor ColorOf(const WYNGdiRecord& record)
{
    return RGBColor{record.red, record.green, record.blue};
}

Pattern PatternOf(const WYNGdiRecord& record)
{
    Pattern pat;
    std::memcpy(pat.pat, record.pattern, sizeof pat.pat);
    return pat;
}

// Holds the device lock, makes port current and gives back the previous port, and the
// port's pen state and foreground colour, when it ends.
class PortScope {
public:
    // The lock is taken before the current world is touched, so no other locked caller sees the
    // switched port.
    explicit PortScope(CGrafPtr port) : lock_(&WYNDeviceLock())
    {
        lock_.Lock();
        GetGWorld(&savedPort_, &savedDevice_);
        SetGWorld(port, nullptr);
        GetPenState(&pen_);
        GetForeColor(&fore_);
    }
    // Pen and colour are restored while port is still current, and then the previous world comes
    // back. lock_ is declared first and destroyed last, so the lock is released only after
    // everything is restored.
    ~PortScope()
    {
        SetPenState(&pen_);
        RGBForeColor(&fore_);
        SetGWorld(savedPort_, savedDevice_);
    }
    PortScope(const PortScope&) = delete;
    PortScope& operator=(const PortScope&) = delete;

private:
    CSingleLock lock_;
    CGrafPtr savedPort_ = nullptr;
    GDHandle savedDevice_ = nullptr;
    PenState pen_{};
    RGBColor fore_{};
};

bool Usable(CGrafPtr port) { return port && IsValidPort(port); }

}  // namespace

void FillRect(CGrafPtr port, const WYNRect* rect, HBRUSH brush)
{
    if (!rect || !Usable(port)) return;
    PortScope scope(port);
    const RGBColor color = ColorOf(brush);
    const Pattern pat = PatternOf(brush);
    RGBForeColor(&color);
    PenPat(&pat);
    // The brush's width becomes the pen size, so PaintRect fills with its pattern at that size.
    // The scope undoes all three changes.
    PenSize(SInt16(brush.width), SInt16(brush.width));
    const Rect r = ToRect(rect->left, rect->top, rect->right, rect->bottom);
    PaintRect(&r);
}

void DrawPolygon(CGrafPtr port, const WYNPoint* points, int n)
{
    if (!points || n < 1 || !Usable(port)) return;
    PortScope scope(port);
    const WYNPoint& first = points[0];
    PolyHandle poly = OpenPoly();
    // Returning here still lets the scope restore port, pen and colour.
    if (!poly) return;
    // Vertices are recorded as offsets from the first point, and the polygon is then moved by it.
    // (10,20), (30,20), (30,50) become (0,0), (20,0), (20,30), offset by (10,20).
    MoveTo(0, 0);
    for (int i = 1; i < n; ++i)
        LineTo(Clamp16(LONGLONG(points[i].x) - first.x), Clamp16(LONGLONG(points[i].y) - first.y));
    LineTo(0, 0);  // a polygon's outline is closed
    ClosePoly();
    OffsetPoly(poly, Clamp16(first.x), Clamp16(first.y));

    const RGBColor fill = ColorOf(CurrentBrush);
    const Pattern fillPat = PatternOf(CurrentBrush);
    RGBForeColor(&fill);
    // Fill before frame, so the outline is drawn over the edge of the fill.
    FillPoly(poly, &fillPat);
    const RGBColor frame = ColorOf(CurrentPen);
    RGBForeColor(&frame);
    FramePoly(poly);
    KillPoly(poly);
}

COLORREF SetPixel(CGrafPtr port, int x, int y, COLORREF color)
{
    if (!Usable(port)) return color;
    PortScope scope(port);
    // A move and a line to the same point with the normal 1x1 pen set exactly one pixel. Each
    // COLORREF byte goes to the high byte of its channel, so 0x0000FF gives red 0xFF00.
    PenNormal();
    const RGBColor c{UInt16((color & 0xFF) << 8), UInt16(((color >> 8) & 0xFF) << 8),
                     UInt16(((color >> 16) & 0xFF) << 8)};
    RGBForeColor(&c);
    MoveTo(Clamp16(x), Clamp16(y));
    LineTo(Clamp16(x), Clamp16(y));
    return color;
}

void WYNMoveTo(int x, int y)
{
    CSingleLock lock(&WYNDeviceLock());
    lock.Lock();
    MoveTo(Clamp16(x), Clamp16(y));
}

void WYNLineTo(int x, int y)
{
    CSingleLock lock(&WYNDeviceLock());
    lock.Lock();
    LineTo(Clamp16(x), Clamp16(y));
}

BOOL BitBlt(CGrafPtr dst, int x, int y, int w, int h, CGrafPtr src, int xs, int ys, DWORD)
{
    CSingleLock lock(&WYNDeviceLock());
    lock.Lock();
    // Unusable ports give TRUE with nothing copied. Source and destination rectangles have the
    // same size, so CopyBits copies without scaling.
    if (!Usable(dst) || !Usable(src)) return TRUE;
    const Rect from = ToRect(xs, ys, LONGLONG(xs) + w, LONGLONG(ys) + h);
    const Rect to = ToRect(x, y, LONGLONG(x) + w, LONGLONG(y) + h);
    CopyBits(GetPortBitMapForCopyBits(src), GetPortBitMapForCopyBits(dst), &from, &to, srcCopy,
             nullptr);
    return TRUE;
}

BOOL PatBlt(CGrafPtr port, int x, int y, int w, int h, DWORD operation)
{
    // The port is written, so the device lock is held like every other port writer.
    CSingleLock lock(&WYNDeviceLock());
    lock.Lock();
    // The pen state and colours read below are those of the current port, which may differ from
    // port.
    if (!Usable(port) || w <= 0 || h <= 0) return TRUE;
    PenState pen;
    GetPenState(&pen);
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);

    // The world shares the port's coordinates, so the pattern lines up with the port's.
    const Rect area = ToRect(x, y, LONGLONG(x) + w, LONGLONG(y) + h);
    GWorldPtr world = nullptr;
    if (NewGWorld(&world, 32, &area, nullptr, nullptr, 0) != noErr) return TRUE;
    CGrafPtr savedPort;
    GDHandle savedDevice;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(world, nullptr);
    SetPenState(&pen);
    RGBForeColor(&fore);
    RGBBackColor(&back);
    PaintRect(&area);
    SetGWorld(savedPort, savedDevice);
    CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(port), &area, &area,
             operation == PATINVERT ? srcXor : srcCopy, nullptr);
    DisposeGWorld(world);
    return TRUE;
}

int SetDIBitsToDevice(CGrafPtr port, int x, int y, DWORD w, DWORD h, int xs, int ys, UINT, UINT,
                      const void* bits, const BITMAPINFO* info, UINT)
{
    CSingleLock lock(&WYNDeviceLock());
    lock.Lock();
    if (!Usable(port) || !bits || !info) return 0;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    const int bytesPerPixel = header.biBitCount == 24 ? 3 : header.biBitCount == 32 ? 4 : 1;
    // Rows are padded to 4 bytes: 3 pixels at 24 bits give (72 + 31) / 32 * 4 = 12 bytes. A
    // negative height counts only for its size, and rows are still read bottom-up.
    const LONGLONG rowBytes = (LONGLONG(header.biWidth) * header.biBitCount + 31) / 32 * 4;
    const LONGLONG rows = header.biHeight < 0 ? -LONGLONG(header.biHeight) : header.biHeight;
    if (header.biWidth <= 0 || rowBytes <= 0 || rows == 0) return 0;

    // Only what lies inside the bitmap the header describes is read: columns whose bytes
    // fit in a row, rows that exist. Reading the bitmap bottom-up, destination row i comes
    // from source row ys + h - 1 - i.
    const LONGLONG columns = std::min<LONGLONG>(header.biWidth, rowBytes / bytesPerPixel);
    LONGLONG left = std::max<LONGLONG>(xs, 0), right = std::min<LONGLONG>(LONGLONG(xs) + w, columns);
    LONGLONG lowRow = std::max<LONGLONG>(ys, 0), highRow = std::min<LONGLONG>(LONGLONG(ys) + h, rows);
    if (left >= right || lowRow >= highRow) return 0;
    // Capped because a QuickDraw Rect holds 16-bit sizes. The return value is this capped height.
    const int width = int(std::min<LONGLONG>(right - left, 32767));
    const int height = int(std::min<LONGLONG>(highRow - lowRow, 32767));
    // Destination offsets of the part kept.
    const LONGLONG dx = left - xs;
    // Destination rows above dy have no source row. With ys 0, h 10 and 6 rows, highRow is 6 and
    // dy is 4, so destination row 4 takes source row 5 and rows 0 to 3 stay untouched.
    const LONGLONG dy = LONGLONG(ys) + h - highRow;

    // The static world is resized to each call's size and is guarded by the device lock like the
    // ports.
    static GWorldPtr world = nullptr;  // one world serves every call
    const Rect bounds{0, 0, SInt16(height), SInt16(width)};
    if (!world) {
        if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) != noErr) return 0;
    } else if (UpdateGWorld(&world, 32, &bounds, nullptr, nullptr, 0) & gwFlagErr) {
        return 0;
    }
    PixMapHandle pm = GetGWorldPixMap(world);
    UInt8* out = static_cast<UInt8*>(GetPixBaseAddr(pm));
    const SInt32 outRowBytes = GetPixRowBytes(pm);
    const UInt8* in = static_cast<const UInt8*>(bits);
    for (int i = 0; i < height; ++i) {
        const UInt8* src = in + (highRow - 1 - i) * rowBytes + left * bytesPerPixel;
        UInt8* dst = out + size_t(i) * size_t(outRowBytes);
        for (int j = 0; j < width; ++j, src += bytesPerPixel, dst += 4) {
            // Each output pixel is alpha, red, green, blue. DIB pixels are blue, green, red, so
            // the bytes are swapped, and a grey byte fills all three channels.
            dst[0] = 0xFF;
            if (bytesPerPixel == 1) {
                dst[1] = dst[2] = dst[3] = src[0];
            } else {
                dst[1] = src[2];
                dst[2] = src[1];
                dst[3] = src[0];
            }
        }
    }
    Rect portBounds;
    GetPortBounds(port, &portBounds);
    // The port's bounds corner is added so that x and y count from its top-left corner even after
    // the viewport origin moved.
    const LONGLONG toLeft = LONGLONG(portBounds.left) + x + dx, toTop = LONGLONG(portBounds.top) + y + dy;
    const Rect to = ToRect(toLeft, toTop, toLeft + width, toTop + height);
    CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(port), &bounds, &to, srcCopy,
             nullptr);
    return height;
}

static BOOL MoveViewportCorner(CGrafPtr port, LONGLONG left, LONGLONG top, bool relative,
                               Point* previous)
{
    if (!Usable(port)) return FALSE;
    Rect bounds;
    GetPortBounds(port, &bounds);
    // previous gets the corner before the move, in QuickDraw's vertical-then-horizontal Point.
    if (previous) *previous = Point{bounds.top, bounds.left};
    // For an offset, the current corner is added first: a corner at (10,0) moved by (5,5) goes to
    // (15,5). The sums are clamped to 16 bits.
    if (relative) {
        left += bounds.left;
        top += bounds.top;
    }
    bounds.left = Clamp16(left);
    bounds.top = Clamp16(top);
    SetPortBounds(port, &bounds);
    return TRUE;
}

BOOL SetViewportOrgEx(CGrafPtr port, int x, int y, Point* previous)
{
    return MoveViewportCorner(port, x, y, false, previous);
}

BOOL OffsetViewportOrgEx(CGrafPtr port, int dx, int dy, Point* previous)
{
    return MoveViewportCorner(port, dx, dy, true, previous);
}
