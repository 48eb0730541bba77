// The port record behind CGrafPtr and the helpers QuickDraw's sources share. Private to
// macsim's QuickDraw; nothing outside it includes this.
#pragma once

#include "LargePages.h"
#include "QuickDraw.h"

#include <algorithm>
#include <mutex>
#include <vector>

// A port's pixels: a screen-sized port's are mapped in large pages.
using PortPixels = std::vector<UInt8, macsim::LargePageAllocator<UInt8>>;

struct OpaqueGrafPtr {
    PixMap pixMap{};
    PixMapPtr pixMapPtr = nullptr;  // &pixMap: the master pointer of the port's PixMapHandle
    PortPixels pixels;
    std::vector<UInt8> tableBytes;  // copy of the colour table given at creation
    CTabPtr tablePtr = nullptr;
    Rect portRect{};
    PenState pen{};
    RGBColor fore{};
    RGBColor back{};
    void* owner = nullptr;
    Point origin{0, 0};
    // Between BeginUpdate and EndUpdate of its window: drawing stays inside these rectangles.
    bool clipped = false;
    std::vector<Rect> clip;
};

namespace macsim {
namespace qd {

// A rectangle in 32-bit coordinates, right and bottom exclusive, so that sums of 16-bit
// values never wrap.
struct Area {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    static Area Of(const Rect& r) { return Area{r.left, r.top, r.right, r.bottom}; }
    bool Empty() const { return left >= right || top >= bottom; }
    Area Intersect(const Area& o) const
    {
        return Area{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                    std::min(bottom, o.bottom)};
    }
    Area Union(const Area& o) const
    {
        if (Empty()) return o;
        if (o.Empty()) return *this;
        return Area{std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                    std::max(bottom, o.bottom)};
    }
    Rect ToRect() const
    {
        auto c = [](int v) { return SInt16(std::min(32767, std::max(-32768, v))); };
        return Rect{c(top), c(left), c(bottom), c(right)};
    }
};

// Holds PixelMutex for one QuickDraw call and, once released, tells the port change hook
// what the call drew.
class Guard {
public:
    Guard();
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    void Changed(OpaqueGrafPtr* port, const Area& area);

private:
    std::unique_lock<std::recursive_mutex> lock_;
    OpaqueGrafPtr* port_ = nullptr;
    Area changed_;
};

// These expect PixelMutex to be held.
OpaqueGrafPtr* CurrentPort();
bool IsLive(const OpaqueGrafPtr* port);
// The port whose pixel map this is; null for a loose map.
OpaqueGrafPtr* PortOfMap(const PixMap* map);

}  // namespace qd
}  // namespace macsim
