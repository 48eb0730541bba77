// The Win32 GDI and user-interface calls the framework keeps, carried out with QuickDraw on
// a port instead of a device context: pens and brushes, fills, polygons, pixels, copies
// between ports, a device-independent bitmap blit, the viewport origin, and the system
// alert, cursor clipping and drag detection.
//
// Every call that draws into or copies to a port holds the device lock (WYNDeviceLock.h),
// so a worker thread may use them while the main thread blits.
#pragma once

#include "QuickDraw.h"
#include "WYNPoint.h"
#include "WYNRect.h"
#include "WYNTypes.h"

typedef DWORD COLORREF;  // 0x00BBGGRR

// A pen or brush is a plain record passed by value; nothing is allocated for it.
struct WYNGdiRecord {
    UInt16 red = 0;  // QuickDraw colour: the channel byte in the high byte
    UInt16 green = 0;
    UInt16 blue = 0;
    UInt8 pattern[8] = {};  // one byte a row of 8 pixels, high bit leftmost
    int32_t width = 0;      // pen and pattern size in pixels
};
struct HPEN : WYNGdiRecord {};
struct HBRUSH : WYNGdiRecord {};
// Bitmap objects hold nothing: a compatible device context is an offscreen world.
typedef PixMapHandle HBITMAP;

// The pen and the brush last selected; all zero at start.
extern HPEN CurrentPen;
extern HBRUSH CurrentBrush;

struct BITMAPINFOHEADER {
    DWORD biSize = 40;
    LONG biWidth = 0;
    LONG biHeight = 0;  // rows are stored bottom-up
    WORD biPlanes = 1;
    WORD biBitCount = 0;  // 24 and 32 are colour; anything else is read as 8-bit grey
    DWORD biCompression = 0;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

// The raster operation that makes PatBlt invert instead of copy.
constexpr DWORD PATINVERT = 0x5A0049;

// ---- Objects ----

// style 3 draws light grey, every other style solid; width 0 becomes 1.
HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
// style 0 horizontal, 1 vertical, 2 forward diagonal, 3 backward diagonal, 4 cross,
// 5 diagonal cross; any other style is solid.
HBRUSH CreateHatchBrush(int style, COLORREF color);
// 0 white, 1 black, 2 grey (0xCCCC); any other index black.
HBRUSH GetStockObject(int index);
// Pen and brush go to the current port (foreground colour, pen size width x width, pen
// pattern). The pen returned holds the previous colour and an empty pattern; the brush
// returned the previous colour and pen pattern.
HPEN SelectObject(CGrafPtr port, HPEN pen);
HBRUSH SelectObject(CGrafPtr port, HBRUSH brush);
// Makes port the current graphics world; returns null.
HBITMAP SelectObject(CGrafPtr port, HBITMAP bitmap);
BOOL DeleteObject(HPEN pen);
BOOL DeleteObject(HBRUSH brush);
BOOL DeleteObject(HBITMAP bitmap);
// A new offscreen world with the bounds, depth and colour table of the port's pixel map;
// null on failure.
GWorldPtr CreateCompatibleDC(CGrafPtr port);
HBITMAP CreateCompatibleBitmap(CGrafPtr port, int width, int height);
int GetObject(HBITMAP bitmap, int size, void* buffer);
BOOL DeleteDC(GWorldPtr world);

// ---- Drawing (the port's pen state and foreground colour are restored afterwards) ----

// Rectangles are in the port's local coordinates, clamped to 16 bits.
void FillRect(CGrafPtr port, const WYNRect* rect, HBRUSH brush);
// Fills the polygon through the n points with CurrentBrush's colour and pattern and frames
// it, closed, with CurrentPen's colour and the port's pen.
void DrawPolygon(CGrafPtr port, const WYNPoint* points, int n);
// One pixel in the colour with a normal pen; returns the colour.
COLORREF SetPixel(CGrafPtr port, int x, int y, COLORREF color);
// QuickDraw's move and line on the current port.
void WYNMoveTo(int x, int y);
void WYNLineTo(int x, int y);
// A plain copy of (xs, ys, w, h) of src to (x, y) of dst; the operation is not used.
BOOL BitBlt(CGrafPtr dst, int x, int y, int w, int h, CGrafPtr src, int xs, int ys,
            DWORD operation);
// Paints the rectangle with the current port's pen state and copies it to the port,
// inverting (PATINVERT) or copying (any other operation).
BOOL PatBlt(CGrafPtr port, int x, int y, int w, int h, DWORD operation);
// Copies (xs, ys, w, h) of a bottom-up bitmap of 24-bit, 32-bit or 8-bit grey pixels to
// (x, y) from the port's top-left corner. The part of the rectangle outside the bitmap
// the header describes is left out. startScan, scanCount and usage are not used. Returns
// the number of rows copied.
int SetDIBitsToDevice(CGrafPtr port, int x, int y, DWORD w, DWORD h, int xs, int ys,
                      UINT startScan, UINT scanCount, const void* bits, const BITMAPINFO* info,
                      UINT usage);
// Moves the top-left corner of the port's bounds to (x, y) / by (dx, dy), leaving the
// bottom-right corner; the previous corner goes to *previous when given.
BOOL SetViewportOrgEx(CGrafPtr port, int x, int y, Point* previous);
BOOL OffsetViewportOrgEx(CGrafPtr port, int dx, int dy, Point* previous);

// ---- User interface ----

// A stop alert with the caption as its message and the text as its explanation (each cut
// to 255 bytes of UTF-8, between whole characters); returns the number of the button hit.
// window and flags are not used.
int MessageBox(void* window, LPCWSTR text, LPCWSTR caption, UINT flags);
// Does nothing on this platform.
BOOL ClipCursor(const WYNRect* rect);
// Follows the mouse from the press (the screen point, given with a window; else the mouse
// at the call) through the queued and arriving moves: TRUE once it has gone more than 5
// pixels away on either axis and more than 5 ticks have passed, FALSE at the release,
// which stays queued. A driven clock is moved on by the wait itself.
BOOL DragDetect(void* window, WYNPoint point);
