// QuickDraw of the simulated Mac: ports and offscreen worlds over 32-bit memory pixel maps,
// pen and colour state, rectangles, lines, polygons, CopyBits, graphics devices and the
// cursor. A window's port is an ordinary port made by NewGWorld; the window server shows
// its pixels.
//
// Pixels are 32-bit in big-endian ARGB order: each pixel is the bytes (alpha, red, green,
// blue), rows top-down, the pixel at local (h, v) at
// baseAddr + (v - bounds.top) * rowBytes + (h - bounds.left) * 4.
//
// Every call is safe from any thread: ports, pixel maps, pen state and the current port are
// guarded by one recursive lock, so a worker may CopyBits into a window's port while the
// main thread draws or the window server reads it (under PixelMutex()).
//
// Every write is clipped to the destination pixel map, and drawing on a port also to the
// port's bounds; nothing is ever written outside a pixel map.
#pragma once

#include "Alerts.h"
#include "MacTypes.h"
#include "Regions.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

typedef SInt16 QDErr;

struct RGBColor {
    UInt16 red;
    UInt16 green;
    UInt16 blue;
};

// Eight rows of eight pixels, the high bit of a row its leftmost pixel; a set bit draws the
// foreground colour.
struct Pattern {
    UInt8 pat[8];
};

// Transfer modes of the pen and of CopyBits. The pen treats a source mode as its pattern
// counterpart; CopyBits does the reverse. Modes beyond these draw as the plain copy.
enum : SInt16 {
    srcCopy = 0,
    srcOr = 1,
    srcXor = 2,
    srcBic = 3,
    notSrcCopy = 4,
    notSrcOr = 5,
    notSrcXor = 6,
    notSrcBic = 7,
    patCopy = 8,
    patOr = 9,
    patXor = 10,
    patBic = 11,
    notPatCopy = 12,
    notPatOr = 13,
    notPatXor = 14,
    notPatBic = 15,
    ditherCopy = 64,  // a flag, ignored
};

struct PenState {
    Point pnLoc;
    Point pnSize;
    SInt16 pnMode;
    Pattern pnPat;
};

struct ColorSpec {
    SInt16 value;
    RGBColor rgb;
};
// Direct 32-bit pixels use no colour table; a table passed in is copied and kept only so
// that a world made "like" another can be given the same one.
struct ColorTable {
    SInt32 ctSeed;
    SInt16 ctFlags;
    SInt16 ctSize;  // number of entries minus one
    ColorSpec ctTable[1];
};
typedef ColorTable* CTabPtr;
typedef CTabPtr* CTabHandle;

enum : OSType { k32ARGBPixelFormat = 0x00000020 };

struct PixMap {
    Ptr baseAddr;
    SInt32 rowBytes;  // a plain byte count
    Rect bounds;
    SInt16 pixelType;
    SInt16 pixelSize;  // always 32
    SInt16 cmpCount;
    SInt16 cmpSize;
    OSType pixelFormat;
    CTabHandle pmTable;
};
typedef PixMap* PixMapPtr;
typedef PixMapPtr* PixMapHandle;
// A pixel map can stand wherever a bit map is asked for (CopyBits).
typedef PixMap BitMap;
typedef BitMap* BitMapPtr;

struct GDevice {
    PixMapHandle gdPMap;
    Rect gdRect;  // global bounds of the device
};
typedef GDevice* GDPtr;
typedef GDPtr* GDHandle;

struct OpaqueGrafPtr;
typedef OpaqueGrafPtr* GrafPtr;
typedef GrafPtr CGrafPtr;
typedef CGrafPtr GWorldPtr;

struct OpaquePolyHandle;
typedef OpaquePolyHandle* PolyHandle;

typedef UInt32 GWorldFlags;
enum : GWorldFlags {
    pixPurge = 1u << 0,
    noNewDevice = 1u << 1,
    useTempMem = 1u << 2,
    keepLocal = 1u << 3,
    pixelsLocked = 1u << 7,
    reallocPix = 1u << 0,   // UpdateGWorld: the pixels were reallocated
    gwFlagErr = 1u << 31,   // UpdateGWorld: it failed (see QDError)
};

// ---- Offscreen worlds and ports ----

// A new world over a 32-bit pixel map with the given bounds (its local coordinates), pixels
// opaque white. depth 0 or 32; anything else is paramErr, as are inverted bounds; memFullErr
// when the pixels cannot be allocated. cTable is copied when given; gdh and flags are
// ignored. The world's pen, colours and port bounds are those of a fresh port.
QDErr NewGWorld(GWorldPtr* offscreen, SInt16 pixelDepth, const Rect* bounds, CTabHandle cTable,
                GDHandle gdh, GWorldFlags flags);
// Gives the world new bounds, keeping the pixels the old and new bounds share (in pixel
// map coordinates from the top-left corner); the rest becomes opaque white. Answers
// reallocPix when the pixels moved, 0 when nothing changed, gwFlagErr (QDError() says why)
// when it failed, leaving the world as it was.
GWorldFlags UpdateGWorld(GWorldPtr* offscreen, SInt16 pixelDepth, const Rect* bounds,
                         CTabHandle cTable, GDHandle gdh, GWorldFlags flags);
// Disposes of the world and its pixels. A world that is the current port stops being so
// (the screen port becomes current).
void DisposeGWorld(GWorldPtr offscreen);
// The error of the last failed NewGWorld/UpdateGWorld on this thread, noErr otherwise.
QDErr QDError();

// The current port and device. The current port starts as the screen port (the main
// device's pixel map, global coordinates); SetPort(nullptr) goes back to it.
void GetGWorld(CGrafPtr* port, GDHandle* gdh);
void SetGWorld(CGrafPtr port, GDHandle gdh);
void GetPort(GrafPtr* port);
void SetPort(GrafPtr port);
Boolean IsValidPort(CGrafPtr port);

PixMapHandle GetGWorldPixMap(GWorldPtr offscreen);
PixMapHandle GetPortPixMap(CGrafPtr port);
const BitMap* GetPortBitMapForCopyBits(CGrafPtr port);
// The port's bounds clip every drawing call on it; they start as the pixel map's bounds.
Rect* GetPortBounds(CGrafPtr port, Rect* rect);
void SetPortBounds(CGrafPtr port, const Rect* rect);
OSErr LockPortBits(GrafPtr port);
OSErr UnlockPortBits(GrafPtr port);

// Pixels never move while a port lives, so locking always succeeds; the calls are kept so
// that code written for purgeable pixels reads naturally.
Boolean LockPixels(PixMapHandle pm);
void UnlockPixels(PixMapHandle pm);
Ptr GetPixBaseAddr(PixMapHandle pm);
SInt32 GetPixRowBytes(PixMapHandle pm);
Rect* GetPixBounds(PixMapHandle pm, Rect* bounds);
SInt16 GetPixDepth(PixMapHandle pm);

// A pixel map record without pixels: 32-bit, bounds empty, baseAddr null; the caller sets
// baseAddr, rowBytes and bounds and keeps ownership of the pixels.
PixMapHandle NewPixMap();
void DisposePixMap(PixMapHandle pm);

// Local and global coordinates of the current port differ by the port's global origin,
// which the window server sets for a window's port (0, 0 for any other port).
void LocalToGlobal(Point* pt);
void GlobalToLocal(Point* pt);

// ---- Graphics devices ----

// The main device's pixel map is the screen (1024 x 768 until macsim::SetScreenBounds);
// the window server composes windows into it.
GDHandle GetMainDevice();
GDHandle GetGDevice();
void SetGDevice(GDHandle gdh);

// ---- Colours and pen of the current port ----

void RGBForeColor(const RGBColor* color);
void RGBBackColor(const RGBColor* color);
void GetForeColor(RGBColor* color);
void GetBackColor(RGBColor* color);

void PenSize(SInt16 width, SInt16 height);
void PenMode(SInt16 mode);
void PenPat(const Pattern* pat);
// Size 1 x 1, mode patCopy, pattern black.
void PenNormal();
void GetPen(Point* pt);
void GetPenState(PenState* state);
void SetPenState(const PenState* state);

Pattern* GetQDGlobalsBlack(Pattern* pat);
Pattern* GetQDGlobalsWhite(Pattern* pat);
Pattern* GetQDGlobalsGray(Pattern* pat);
Pattern* GetQDGlobalsLightGray(Pattern* pat);
Pattern* GetQDGlobalsDarkGray(Pattern* pat);

// ---- Drawing on the current port ----

// Lines draw the pen rectangle (pen size, hanging below and right of each point) at every
// point of the line, both ends included, with the pen's pattern and mode; each pixel is
// drawn once even where the pen positions overlap.
void MoveTo(SInt16 h, SInt16 v);
void Move(SInt16 dh, SInt16 dv);
void LineTo(SInt16 h, SInt16 v);
void Line(SInt16 dh, SInt16 dv);

void PaintRect(const Rect* r);        // pen pattern and mode
void FrameRect(const Rect* r);        // the pen-sized border inside r
void EraseRect(const Rect* r);        // background colour
void InvertRect(const Rect* r);       // colour bits inverted, alpha kept
void FillRect(const Rect* r, const Pattern* pat);  // the pattern in patCopy mode

void PaintRgn(RgnHandle rgn);
void EraseRgn(RgnHandle rgn);
void InvertRgn(RgnHandle rgn);
void FillRgn(RgnHandle rgn, const Pattern* pat);

void SetCPixel(SInt16 h, SInt16 v, const RGBColor* color);
// Black for a pixel outside the port's pixel map.
void GetCPixel(SInt16 h, SInt16 v, RGBColor* color);

// Polygons: OpenPoly starts recording on the current port (lines are recorded, not drawn)
// until ClosePoly. The first MoveTo or LineTo start gives the first vertex. Painting fills
// every pixel whose centre lies inside (even-odd rule); framing draws the recorded lines
// with the pen.
PolyHandle OpenPoly();
void ClosePoly();
void KillPoly(PolyHandle poly);
void OffsetPoly(PolyHandle poly, SInt16 dh, SInt16 dv);
void PaintPoly(PolyHandle poly);
void FramePoly(PolyHandle poly);
void FillPoly(PolyHandle poly, const Pattern* pat);
void ErasePoly(PolyHandle poly);

// ---- Copying pixels ----

// Copies srcRect of src to dstRect of dst (each in its map's own coordinates), scaling by
// nearest pixel when the sizes differ. Only pixels inside dst's bounds, inside maskRgn
// (dst coordinates) when given, and whose source lies inside src's bounds are written.
// srcCopy copies whole pixels; srcOr, srcXor and srcBic combine the colour bytes bit by bit
// and keep the destination's alpha; the not- modes invert the source colour first. The
// foreground colour does not tint the copy. src and dst may share pixels.
void CopyBits(const BitMap* src, const BitMap* dst, const Rect* srcRect, const Rect* dstRect,
              SInt16 mode, RgnHandle maskRgn);

// ---- Geometry ----

void SetRect(Rect* r, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
void OffsetRect(Rect* r, SInt16 dh, SInt16 dv);
void InsetRect(Rect* r, SInt16 dh, SInt16 dv);
// The intersection; {0, 0, 0, 0} and false when it is empty.
Boolean SectRect(const Rect* a, const Rect* b, Rect* dst);
void UnionRect(const Rect* a, const Rect* b, Rect* dst);
Boolean PtInRect(Point pt, const Rect* r);
Boolean EmptyRect(const Rect* r);
Boolean EqualRect(const Rect* a, const Rect* b);
void SetPt(Point* pt, SInt16 h, SInt16 v);

// ---- Cursor (recorded; the display draws nothing but may show it) ----

struct Cursor {
    UInt16 data[16];
    UInt16 mask[16];
    Point hotSpot;
};

typedef UInt32 ThemeCursor;
enum : ThemeCursor {
    kThemeArrowCursor = 0,
    kThemeCopyArrowCursor = 1,
    kThemeAliasArrowCursor = 2,
    kThemeContextualMenuArrowCursor = 3,
    kThemeIBeamCursor = 4,
    kThemeCrossCursor = 5,
    kThemePlusCursor = 6,
    kThemeWatchCursor = 7,
    kThemeClosedHandCursor = 8,
    kThemeOpenHandCursor = 9,
    kThemePointingHandCursor = 10,
    kThemeCountingUpHandCursor = 11,
    kThemeCountingDownHandCursor = 12,
    kThemeCountingUpAndDownHandCursor = 13,
    kThemeSpinningCursor = 14,
    kThemeResizeLeftCursor = 15,
    kThemeResizeRightCursor = 16,
    kThemeResizeLeftRightCursor = 17,
};

void InitCursor();  // the arrow, shown
void SetCursor(const Cursor* crsr);
OSStatus SetThemeCursor(ThemeCursor cursor);
void HideCursor();
void ShowCursor();
void ObscureCursor();
// Starts (true) or stops (false) the animated wait cursor.
OSStatus QDDisplayWaitCursor(Boolean on);

namespace macsim {

// The lock that guards every pixel map of ports and the main device. QuickDraw calls take
// it themselves; the window server holds it while it reads a port's pixels.
std::recursive_mutex& PixelMutex();

// Called after every change to a port's pixels, outside PixelMutex, with the port and the
// changed rectangle in its local coordinates; the window server uses it to refresh the
// screen. Pass {} to remove it.
void SetPortChangeHook(std::function<void(CGrafPtr, const Rect&)> hook);

// The window server's link between a port and its window, and the port's global origin
// (for LocalToGlobal). A port that no window owns has owner null and origin (0, 0).
void SetPortOwner(CGrafPtr port, void* owner);
void* PortOwner(CGrafPtr port);
void SetPortGlobalOrigin(CGrafPtr port, Point topLeft);
// Limits drawing into the port to the rectangles (local coordinates) while a window update
// runs; null lifts the limit.
void SetPortUpdateClip(CGrafPtr port, const std::vector<Rect>* rects);
Point PortGlobalOrigin(CGrafPtr port);

// Resizes the screen (the main device's pixel map), keeping what fits.
bool SetScreenBounds(const Rect& bounds);

// The cursor as the calls above left it.
struct CursorState {
    enum class Kind { arrow, theme, custom };
    Kind kind = Kind::arrow;
    ThemeCursor theme = kThemeArrowCursor;
    Cursor custom{};
    int hideLevel = 0;  // > 0 while hidden
    bool obscured = false;
    bool waitCursor = false;
};
CursorState CurrentCursor();
// One line per cursor call since the last reset, as "SetThemeCursor 4", "SetCursor",
// "InitCursor", "HideCursor", "ShowCursor", "ObscureCursor", "QDDisplayWaitCursor 1".
std::vector<std::string> CursorCalls();
// Back to the arrow, shown, with an empty call list.
void ResetCursor();

}  // namespace macsim
