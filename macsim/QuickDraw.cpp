// Ports, offscreen worlds, devices, colours and the pen. Painting lives in
// QuickDrawPaint.cpp and CopyBits in QuickDrawCopyBits.cpp; all share the port record of
// QuickDrawPort.h.
#include "QuickDraw.h"

#include "QuickDrawPort.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_set>

using macsim::qd::Area;
using macsim::qd::Guard;

namespace {

// Default screen size, used when the globals are first built; macsim::SetScreenBounds replaces it
// later.
constexpr SInt16 kScreenWidth = 1024;
constexpr SInt16 kScreenHeight = 768;
// Refuse worlds whose pixels would pass this many bytes: a damaged size must not exhaust
// the host's memory.
constexpr size_t kMaxPixelBytes = size_t(512) << 20;

// Each thread has its own copy, so QDError on one thread never reports another thread's NewGWorld
// or UpdateGWorld.
thread_local QDErr tLastError = noErr;

// QuickDraw's state lives on the heap and is never destroyed, so that a port disposed by
// another static's destructor at exit still finds it.
std::unordered_set<OpaqueGrafPtr*>& LivePorts()
{
    static auto* ports = new std::unordered_set<OpaqueGrafPtr*>;
    return *ports;
}

// A new pen is 1 x 1, mode patCopy, with every pattern bit set; location and all other fields
// start at zero.
PenState FreshPen()
{
    PenState pen{};
    pen.pnSize = Point{1, 1};
    pen.pnMode = patCopy;
    std::memset(pen.pnPat.pat, 0xFF, sizeof pen.pnPat.pat);
    return pen;
}

// Only depth 0 or 32 is accepted; pixels are 32-bit in either case.
bool ValidDepth(SInt16 depth) { return depth == 0 || depth == 32; }

// Allocates opaque white pixels for bounds; paramErr for inverted bounds, memFullErr when
// they cannot be had.
QDErr AllocatePixels(const Rect& bounds, PortPixels& pixels)
{
    // A zero-width or zero-height rectangle passes and yields an empty buffer, whose port then
    // gets a null baseAddr.
    if (bounds.right < bounds.left || bounds.bottom < bounds.top) return paramErr;
    const size_t width = size_t(bounds.right - bounds.left);
    const size_t height = size_t(bounds.bottom - bounds.top);
    // For example, the 1024 x 768 screen needs 1024 * 768 * 4 = 3,145,728 bytes, well under the
    // limit; the largest SInt16 spans go far over it and get memFullErr.
    const size_t bytes = width * height * 4;
    if (bytes > kMaxPixelBytes) return memFullErr;
    try {
        // Every byte 0xFF gives alpha, red, green and blue all at full, which is opaque white.
        pixels.assign(bytes, 0xFF);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}

// Gives the port its own copy of the table; a null handle or null master pointer removes any table
// the port had.
void CopyTable(OpaqueGrafPtr& port, CTabHandle table)
{
    if (!table || !*table) {
        port.tableBytes.clear();
        port.pixMap.pmTable = nullptr;
        return;
    }
    const ColorTable& src = **table;
    // ctSize counts entries minus one, and a negative count is clamped so at least one entry is
    // copied: ctSize 3 gives 4 entries.
    const size_t entries = size_t(std::max<SInt16>(src.ctSize, 0)) + 1;
    // ColorTable already holds one ColorSpec, so only the extra entries add to its size.
    const size_t bytes = sizeof(ColorTable) + (entries - 1) * sizeof(ColorSpec);
    std::vector<UInt8> copy(bytes);
    std::memcpy(copy.data(), &src, bytes);
    // The copy is made before the old bytes are released, so a port's own pmTable can be passed
    // back in.
    port.tableBytes.swap(copy);
    // pmTable points at tablePtr inside the port, so the handle stays valid for as long as the
    // port lives.
    port.tablePtr = reinterpret_cast<CTabPtr>(port.tableBytes.data());
    port.pixMap.pmTable = &port.tablePtr;
}

// Puts new pixels and bounds into a port, keeping the part both share from the top-left.
void AdoptPixels(OpaqueGrafPtr& port, const Rect& bounds, PortPixels& pixels)
{
    // pixels must already be sized for bounds (by AllocatePixels) and is returned holding the old
    // buffer, which the caller frees.
    const PixMap& old = port.pixMap;
    const int oldW = old.bounds.right - old.bounds.left, oldH = old.bounds.bottom - old.bounds.top;
    const int newW = bounds.right - bounds.left, newH = bounds.bottom - bounds.top;
    const int keepW = std::min(oldW, newW), keepH = std::min(oldH, newH);
    // Old rows are read with the old rowBytes and written with the new tight stride. Old 100 wide
    // by 50 high into new 80 by 60 copies 50 rows of 320 bytes; rows 50 to 59 stay white.
    for (int row = 0; row < keepH && keepW > 0; ++row)
        std::memcpy(pixels.data() + size_t(row) * newW * 4,
                    port.pixels.data() + size_t(row) * old.rowBytes, size_t(keepW) * 4);
    port.pixels.swap(pixels);
    port.pixMap.baseAddr = port.pixels.empty() ? nullptr : port.pixels.data();
    port.pixMap.rowBytes = newW * 4;
    port.pixMap.bounds = bounds;
    // Port bounds go back to the whole map, dropping any earlier SetPortBounds; pen, colours and
    // origin are kept.
    port.portRect = bounds;
}

void InitPort(OpaqueGrafPtr& port, const Rect& bounds, PortPixels& pixels)
{
    // pixMapPtr is the master pointer behind the handle GetGWorldPixMap returns.
    port.pixMapPtr = &port.pixMap;
    port.pixMap = PixMap{};
    port.pixMap.pixelType = 16;  // direct colour
    port.pixMap.pixelSize = 32;
    port.pixMap.cmpCount = 3;
    port.pixMap.cmpSize = 8;
    port.pixMap.pixelFormat = k32ARGBPixelFormat;
    port.pixMap.bounds = bounds;
    // Rows are packed with no padding: 4 bytes per pixel of width.
    port.pixMap.rowBytes = (bounds.right - bounds.left) * 4;
    // The port takes ownership of the buffer; the caller's vector is left holding the port's
    // previous, normally empty, one.
    port.pixels.swap(pixels);
    port.pixMap.baseAddr = port.pixels.empty() ? nullptr : port.pixels.data();
    port.portRect = bounds;
    port.pen = FreshPen();
    port.fore = RGBColor{0, 0, 0};
    port.back = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
}

// Screen port, main device and current port and device, built once by G().
struct Globals {
    OpaqueGrafPtr screen;
    GDevice device{};
    GDPtr devicePtr = &device;
    OpaqueGrafPtr* current = nullptr;
    GDHandle currentDevice = nullptr;

    Globals()
    {
        PortPixels pixels;
        const Rect bounds{0, 0, kScreenHeight, kScreenWidth};
        AllocatePixels(bounds, pixels);
        InitPort(screen, bounds, pixels);
        // The main device's pixel map is the screen port's own, reached through the screen's
        // master pointer.
        device.gdPMap = &screen.pixMapPtr;
        device.gdRect = bounds;
        current = &screen;
        currentDevice = &devicePtr;
        // The screen is registered so that IsLive and PortOfMap recognise it like any offscreen
        // world.
        LivePorts().insert(&screen);
    }
};

// Built on first use under PixelMutex (every caller holds it).
Globals& G()
{
    static auto* globals = new Globals;
    return *globals;
}

}  // namespace

namespace macsim {

std::recursive_mutex& PixelMutex()
{
    // Recursive so that a thread already holding it, such as the window server reading pixels, can
    // still make QuickDraw calls that take a Guard.
    static auto* mutex = new std::recursive_mutex;
    return *mutex;
}

namespace {

// A lock of its own, so the hook can be replaced without touching PixelMutex.
std::mutex& HookMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::function<void(CGrafPtr, const Rect&)>& Hook()
{
    static auto* hook = new std::function<void(CGrafPtr, const Rect&)>;
    return *hook;
}

}  // namespace

// Safe to call from inside the hook, since Guard's destructor calls a copy of it after releasing
// HookMutex.
void SetPortChangeHook(std::function<void(CGrafPtr, const Rect&)> hook)
{
    std::lock_guard<std::mutex> lock(HookMutex());
    Hook() = std::move(hook);
}

namespace qd {

Guard::Guard() : lock_(PixelMutex()) {}

Guard::~Guard()
{
    // The changed port and area are read before the lock is released.
    OpaqueGrafPtr* port = port_;
    const Rect rect = changed_.ToRect();
    // Released before the hook runs, so the hook may take locks of its own while other threads
    // draw.
    lock_.unlock();
    // Nothing was reported changed, so no hook call.
    if (!port) return;
    std::function<void(CGrafPtr, const Rect&)> hook;
    {
        std::lock_guard<std::mutex> lock(HookMutex());
        // A copy, so a concurrent SetPortChangeHook cannot replace the function while it runs.
        hook = Hook();
    }
    if (hook) hook(port, rect);
}

void Guard::Changed(OpaqueGrafPtr* port, const Area& area)
{
    // A null port (a map that belongs to no port) or an empty area reports nothing.
    if (!port || area.Empty()) return;
    // One call draws on one port; a second port would only come from a caller's hook.
    if (port_ && port_ != port) return;
    port_ = port;
    // Changes accumulate, so a call that alters several areas makes one hook call when the Guard
    // ends.
    changed_ = changed_.Union(area);
}

// Unguarded; the caller holds PixelMutex.
OpaqueGrafPtr* CurrentPort() { return G().current; }

// Scans every live port; a map from NewPixMap matches none and gives null.
OpaqueGrafPtr* PortOfMap(const PixMap* map)
{
    if (!map) return nullptr;
    // A port's map lives inside the port record, so its address names the port.
    for (OpaqueGrafPtr* port : LivePorts())
        if (&port->pixMap == map) return port;
    return nullptr;
}

bool IsLive(const OpaqueGrafPtr* port)
{
    // The pointer is only looked up, never dereferenced, so the pointer of a disposed world can be
    // tested.
    return port && LivePorts().count(const_cast<OpaqueGrafPtr*>(port)) != 0;
}

}  // namespace qd
}  // namespace macsim

using macsim::qd::IsLive;

QDErr NewGWorld(GWorldPtr* offscreen, SInt16 pixelDepth, const Rect* bounds, CTabHandle cTable,
                GDHandle, GWorldFlags)
{
    QDErr err = noErr;
    // Argument checks and the pixel allocation run before the lock is taken, so the lock is held
    // only to set up the port.
    if (!offscreen || !bounds || !ValidDepth(pixelDepth)) err = paramErr;
    PortPixels pixels;
    if (err == noErr) err = AllocatePixels(*bounds, pixels);
    OpaqueGrafPtr* port = nullptr;
    if (err == noErr) {
        port = new (std::nothrow) OpaqueGrafPtr;
        if (!port) err = memFullErr;
    }
    // Set on success as well, so QDError reports noErr after a good call.
    tLastError = err;
    if (err != noErr) {
        if (offscreen) *offscreen = nullptr;
        return err;
    }
    Guard guard;
    // Builds the globals, and with them the screen port, under the lock if this is the first
    // QuickDraw call.
    G();
    InitPort(*port, *bounds, pixels);
    CopyTable(*port, cTable);
    LivePorts().insert(port);
    *offscreen = port;
    return noErr;
}

GWorldFlags UpdateGWorld(GWorldPtr* offscreen, SInt16 pixelDepth, const Rect* bounds,
                         CTabHandle cTable, GDHandle, GWorldFlags)
{
    Guard guard;
    // Preset so every early return below leaves paramErr for QDError.
    tLastError = paramErr;
    // The screen is resized only through macsim::SetScreenBounds; pixelDepth is checked but
    // otherwise unused.
    if (!offscreen || !IsLive(*offscreen) || *offscreen == &G().screen || !bounds ||
        !ValidDepth(pixelDepth))
        return gwFlagErr;
    OpaqueGrafPtr& port = **offscreen;
    // The table is replaced only when one is given, before bounds are compared, so a table change
    // alone still answers 0.
    if (cTable) CopyTable(port, cTable);
    const Rect& old = port.pixMap.bounds;
    // Same bounds leave pixels untouched and answer 0 rather than reallocPix.
    if (old.top == bounds->top && old.left == bounds->left && old.bottom == bounds->bottom &&
        old.right == bounds->right) {
        tLastError = noErr;
        return 0;
    }
    PortPixels pixels;
    tLastError = AllocatePixels(*bounds, pixels);
    if (tLastError != noErr) return gwFlagErr;
    AdoptPixels(port, *bounds, pixels);
    return reallocPix;
}

void DisposeGWorld(GWorldPtr offscreen)
{
    Guard guard;
    // Unknown pointers and the screen are ignored, so disposing twice does nothing the second
    // time.
    if (!IsLive(offscreen) || offscreen == &G().screen) return;
    // The current port falls back to the screen before deletion, so it never points at freed
    // memory; the current device is unchanged.
    if (G().current == offscreen) G().current = &G().screen;
    LivePorts().erase(offscreen);
    delete offscreen;
}

QDErr QDError()
{
    return tLastError;
}

void GetGWorld(CGrafPtr* port, GDHandle* gdh)
{
    Guard guard;
    if (port) *port = G().current;
    if (gdh) *gdh = G().currentDevice;
}

void SetGWorld(CGrafPtr port, GDHandle gdh)
{
    Guard guard;
    // An unknown or null port makes the screen current; a null device selects the main device.
    G().current = IsLive(port) ? port : &G().screen;
    G().currentDevice = gdh ? gdh : &G().devicePtr;
}

void GetPort(GrafPtr* port)
{
    Guard guard;
    if (port) *port = G().current;
}

void SetPort(GrafPtr port)
{
    Guard guard;
    G().current = IsLive(port) ? port : &G().screen;
}

Boolean IsValidPort(CGrafPtr port)
{
    Guard guard;
    return IsLive(port);
}

PixMapHandle GetGWorldPixMap(GWorldPtr offscreen)
{
    Guard guard;
    // The handle points into the port record and stays valid until DisposeGWorld.
    return IsLive(offscreen) ? &offscreen->pixMapPtr : nullptr;
}

PixMapHandle GetPortPixMap(CGrafPtr port)
{
    return GetGWorldPixMap(port);
}

const BitMap* GetPortBitMapForCopyBits(CGrafPtr port)
{
    Guard guard;
    // This is the same map address PortOfMap looks for, so CopyBits into it honours the port's
    // update clip and reports to the hook.
    return IsLive(port) ? &port->pixMap : nullptr;
}

Rect* GetPortBounds(CGrafPtr port, Rect* rect)
{
    Guard guard;
    // An unknown port gives the zero rectangle.
    if (rect) *rect = IsLive(port) ? port->portRect : Rect{0, 0, 0, 0};
    return rect;
}

void SetPortBounds(CGrafPtr port, const Rect* rect)
{
    Guard guard;
    // Stored as given, with no check against the pixel map's bounds.
    if (IsLive(port) && rect) port->portRect = *rect;
}

OSErr LockPortBits(GrafPtr port)
{
    Guard guard;
    // Only reports whether the port is live; nothing is locked.
    return IsLive(port) ? noErr : paramErr;
}

OSErr UnlockPortBits(GrafPtr port)
{
    return LockPortBits(port);
}

Boolean LockPixels(PixMapHandle pm)
{
    // False only for a null handle or null master pointer.
    return pm && *pm;
}

void UnlockPixels(PixMapHandle) {}

Ptr GetPixBaseAddr(PixMapHandle pm)
{
    // Read under the lock because UpdateGWorld and SetScreenBounds swap a port's buffer.
    Guard guard;
    return pm && *pm ? (*pm)->baseAddr : nullptr;
}

SInt32 GetPixRowBytes(PixMapHandle pm)
{
    Guard guard;
    return pm && *pm ? (*pm)->rowBytes : 0;
}

Rect* GetPixBounds(PixMapHandle pm, Rect* bounds)
{
    Guard guard;
    if (bounds) *bounds = pm && *pm ? (*pm)->bounds : Rect{0, 0, 0, 0};
    return bounds;
}

SInt16 GetPixDepth(PixMapHandle pm)
{
    Guard guard;
    return pm && *pm ? (*pm)->pixelSize : 0;
}

namespace {
// A loose pixel map and its master pointer, allocated together.
struct LoosePixMap {
    // The map is the first member, so its address is the record's address, which DisposePixMap
    // relies on.
    PixMap map{};
    PixMapPtr ptr = &map;
};
}  // namespace

PixMapHandle NewPixMap()
{
    // Null on allocation failure; bounds, baseAddr and rowBytes start zero.
    auto* loose = new (std::nothrow) LoosePixMap;
    if (!loose) return nullptr;
    loose->map.pixelType = 16;
    loose->map.pixelSize = 32;
    loose->map.cmpCount = 3;
    loose->map.cmpSize = 8;
    loose->map.pixelFormat = k32ARGBPixelFormat;
    return &loose->ptr;
}

void DisposePixMap(PixMapHandle pm)
{
    if (!pm) return;
    // *pm points at the map, the first member of the record that holds both.
    delete reinterpret_cast<LoosePixMap*>(*pm);
}

void LocalToGlobal(Point* pt)
{
    Guard guard;
    if (!pt) return;
    // The current port's global origin; 0, 0 unless the window server set one.
    const Point origin = G().current->origin;
    // Sums wrap in SInt16: with origin h 100, v 40, local (5, 7) becomes global (105, 47).
    pt->h = SInt16(pt->h + origin.h);
    pt->v = SInt16(pt->v + origin.v);
}

void GlobalToLocal(Point* pt)
{
    Guard guard;
    if (!pt) return;
    const Point origin = G().current->origin;
    pt->h = SInt16(pt->h - origin.h);
    pt->v = SInt16(pt->v - origin.v);
}

GDHandle GetMainDevice()
{
    Guard guard;
    return &G().devicePtr;
}

GDHandle GetGDevice()
{
    Guard guard;
    return G().currentDevice;
}

void SetGDevice(GDHandle gdh)
{
    Guard guard;
    // Null selects the main device, as in SetGWorld.
    G().currentDevice = gdh ? gdh : &G().devicePtr;
}

void RGBForeColor(const RGBColor* color)
{
    Guard guard;
    // Colours belong to the current port, so switching ports switches colours.
    if (color) G().current->fore = *color;
}

void RGBBackColor(const RGBColor* color)
{
    Guard guard;
    if (color) G().current->back = *color;
}

void GetForeColor(RGBColor* color)
{
    Guard guard;
    if (color) *color = G().current->fore;
}

void GetBackColor(RGBColor* color)
{
    Guard guard;
    if (color) *color = G().current->back;
}

void PenSize(SInt16 width, SInt16 height)
{
    Guard guard;
    // Point holds v before h, hence height first; negatives clamp to 0, so PenSize(-3, 2) gives
    // width 0 and height 2.
    G().current->pen.pnSize = Point{std::max<SInt16>(height, 0), std::max<SInt16>(width, 0)};
}

void PenMode(SInt16 mode)
{
    Guard guard;
    // Stored unchecked; out-of-range modes are interpreted at drawing time.
    G().current->pen.pnMode = mode;
}

void PenPat(const Pattern* pat)
{
    Guard guard;
    if (pat) G().current->pen.pnPat = *pat;
}

void PenNormal()
{
    Guard guard;
    // The pen's location survives the reset.
    const Point loc = G().current->pen.pnLoc;
    G().current->pen = FreshPen();
    G().current->pen.pnLoc = loc;
}

void GetPen(Point* pt)
{
    Guard guard;
    if (pt) *pt = G().current->pen.pnLoc;
}

void GetPenState(PenState* state)
{
    Guard guard;
    if (state) *state = G().current->pen;
}

void SetPenState(const PenState* state)
{
    Guard guard;
    if (state) G().current->pen = *state;
}

static Pattern* FillPattern(Pattern* pat, UInt8 even, UInt8 odd)
{
    if (!pat) return pat;
    // Rows 0, 2, 4 and 6 take even, rows 1, 3, 5 and 7 take odd.
    for (int row = 0; row < 8; ++row) pat->pat[row] = row % 2 ? odd : even;
    return pat;
}

Pattern* GetQDGlobalsBlack(Pattern* pat) { return FillPattern(pat, 0xFF, 0xFF); }
Pattern* GetQDGlobalsWhite(Pattern* pat) { return FillPattern(pat, 0x00, 0x00); }
Pattern* GetQDGlobalsGray(Pattern* pat) { return FillPattern(pat, 0xAA, 0x55); }
Pattern* GetQDGlobalsLightGray(Pattern* pat) { return FillPattern(pat, 0x88, 0x22); }
Pattern* GetQDGlobalsDarkGray(Pattern* pat) { return FillPattern(pat, 0x77, 0xDD); }

void SetRect(Rect* r, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom)
{
    // Rect stores top, left, bottom, right, so the arguments are reordered.
    if (r) *r = Rect{top, left, bottom, right};
}

void OffsetRect(Rect* r, SInt16 dh, SInt16 dv)
{
    if (!r) return;
    // Coordinates wrap in SInt16 rather than saturate.
    r->left = SInt16(r->left + dh);
    r->right = SInt16(r->right + dh);
    r->top = SInt16(r->top + dv);
    r->bottom = SInt16(r->bottom + dv);
}

void InsetRect(Rect* r, SInt16 dh, SInt16 dv)
{
    if (!r) return;
    r->left = SInt16(r->left + dh);
    r->right = SInt16(r->right - dh);
    r->top = SInt16(r->top + dv);
    r->bottom = SInt16(r->bottom - dv);
    // A negative inset grows the rectangle; one that collapses becomes all zeros. {0,0,10,10}
    // inset by 6 gives left 6 > right 4, so zero.
    if (r->left >= r->right || r->top >= r->bottom) *r = Rect{0, 0, 0, 0};
}

Boolean SectRect(const Rect* a, const Rect* b, Rect* dst)
{
    if (!a || !b) return false;
    const Rect r{std::max(a->top, b->top), std::max(a->left, b->left),
                 std::min(a->bottom, b->bottom), std::min(a->right, b->right)};
    // Rectangles that only touch share no pixel: {0,0,10,10} and {10,0,20,10} meet at an edge and
    // give false.
    const bool any = r.left < r.right && r.top < r.bottom;
    if (dst) *dst = any ? r : Rect{0, 0, 0, 0};
    return any;
}

void UnionRect(const Rect* a, const Rect* b, Rect* dst)
{
    if (!a || !b || !dst) return;
    *dst = Rect{std::min(a->top, b->top), std::min(a->left, b->left),
                std::max(a->bottom, b->bottom), std::max(a->right, b->right)};
}

Boolean PtInRect(Point pt, const Rect* r)
{
    // Right and bottom edges are exclusive, matching the pixels a rectangle covers.
    return r && pt.h >= r->left && pt.h < r->right && pt.v >= r->top && pt.v < r->bottom;
}

Boolean EmptyRect(const Rect* r)
{
    // A null rectangle counts as empty.
    return !r || r->left >= r->right || r->top >= r->bottom;
}

Boolean EqualRect(const Rect* a, const Rect* b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
           a->bottom == b->bottom;
}

void SetPt(Point* pt, SInt16 h, SInt16 v)
{
    // Point stores v before h.
    if (pt) *pt = Point{v, h};
}

namespace macsim {

void SetPortOwner(CGrafPtr port, void* owner)
{
    Guard guard;
    if (IsLive(port)) port->owner = owner;
}

void* PortOwner(CGrafPtr port)
{
    Guard guard;
    return IsLive(port) ? port->owner : nullptr;
}

void SetPortGlobalOrigin(CGrafPtr port, Point topLeft)
{
    Guard guard;
    if (IsLive(port)) port->origin = topLeft;
}

void SetPortUpdateClip(CGrafPtr port, const std::vector<Rect>* rects)
{
    Guard guard;
    if (!IsLive(port)) return;
    // The flag tells null, meaning no limit, apart from an empty list, which lets nothing be
    // drawn.
    port->clipped = rects != nullptr;
    port->clip = rects ? *rects : std::vector<Rect>();
}

Point PortGlobalOrigin(CGrafPtr port)
{
    Guard guard;
    return IsLive(port) ? port->origin : Point{0, 0};
}

bool SetScreenBounds(const Rect& bounds)
{
    Guard guard;
    PortPixels pixels;
    // On failure the screen keeps its old pixels and bounds.
    if (AllocatePixels(bounds, pixels) != noErr) return false;
    AdoptPixels(G().screen, bounds, pixels);
    G().device.gdRect = bounds;
    // The whole new screen is reported, reaching the hook once the Guard releases the lock.
    guard.Changed(&G().screen, Area{bounds.left, bounds.top, bounds.right, bounds.bottom});
    return true;
}

}  // namespace macsim
