/*
 * Tests how a true-colour surface reaches a port: clipped copies with an offset, copies in several
 * bands, reading the main device's pixels and writing them back, client coordinates from a hook,
 * transparent pictures, the OpenGL path and copies from two threads. Port wraps a 32-bit GWorld
 * and reads it under macsim::PixelMutex, the lock the tests also take when they write the main
 * device's pixel map by hand. Every expected pixel is read back as a Px in surface order, and
 * every pixel the device receives comes back with 255 as its fourth byte.
 */
#include "DrawingTestUtil.h"
#include "WYNPaintDC.h"
#include "WYNPortGLWindow.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

using namespace drawtest;

// A port of w × h whose pixels a test can read as surface-order bytes (blue, green, red,
// fourth).
class Port {
public:
    Port(int w, int h)
    {
        Rect r;
        SetRect(&r, 0, 0, SInt16(w), SInt16(h));
        EXPECT_EQ(NewGWorld(&world, 32, &r, nullptr, nullptr, 0), noErr);
    }
    ~Port() { DisposeGWorld(world); }
    // Dereferences the world's pixel-map handle and reads through the same path as the main-device
    // checks.
    Px At(int x, int y) const { return Read(**GetGWorldPixMap(world), x, y); }
    static Px Read(const PixMap& map, int x, int y)
    {
        std::lock_guard<std::recursive_mutex> lock(macsim::PixelMutex());
        // Rows are rowBytes apart and pixels 4 bytes wide; the ptrdiff_t cast keeps y times
        // rowBytes from overflowing int.
        const BYTE* p = static_cast<const BYTE*>(map.baseAddr) + ptrdiff_t(y) * map.rowBytes + 4 * x;
        // Memory holds the four bytes in reverse of surface order, so byte 3 is returned as blue
        // and byte 0 as the fourth.
        return {p[3], p[2], p[1], p[0]};
    }
    GWorldPtr world = nullptr;
};

// Blue holds the column, green the row and red 7, so any copied pixel shows which source pixel it
// came from.
void Number(WYNTrueColorDC& dc)
{
    for (int y = 0; y < dc.height; ++y)
        for (int x = 0; x < dc.width; ++x)
            dc.Pixel(x, y)[0] = BYTE(x), dc.Pixel(x, y)[1] = BYTE(y), dc.Pixel(x, y)[2] = 7, dc.Pixel(x, y)[3] = 0;
}

TEST(Device, SetToDeviceCopiesTheClippedRectangleWithAnOffset)
{
    WYNRect area(0, 0, 6, 5);
    WYNTrueColorDC dc(&area, false);
    Number(dc);
    Port port(12, 12);
    // The first copy goes to the holder's device and the last straight to the world; both are
    // accepted as targets.
    WYNPaintDC holder(port.world);
    // Clipped to the 6 × 5 surface this is (2, 3)-(6, 5); with offset (4, 1) source (2, 3) lands
    // on (6, 4) and source (5, 4) on (9, 5).
    WYNRect past(2, 3, 40, 40);
    dc.SetToDevice(holder.GetDC(), &past, 4, 1);
    EXPECT_EQ(port.At(6, 4), (Px{2, 3, 7, 255}));
    EXPECT_EQ(port.At(9, 5), (Px{5, 4, 7, 255}));
    EXPECT_EQ(port.At(10, 5), (Px{255, 255, 255, 255}));  // past the surface's last column
    EXPECT_EQ(port.At(6, 6), (Px{255, 255, 255, 255}));
    EXPECT_EQ(port.At(5, 4), (Px{255, 255, 255, 255}));
    // A rectangle with no width; the test only requires the call to return.
    WYNRect none(3, 3, 3, 9);
    dc.SetToDevice(port.world, &none, 0, 0);
}

// A copy taller than the transfer's band of rows (256 KB: 218 rows of 300 pixels) goes
// through in several bands; every row must land once, at its offset, the last band short.
TEST(Device, SetToDeviceCopiesARectangleTallerThanABandWhole)
{
    WYNRect area(0, 0, 300, 500);
    WYNTrueColorDC dc(&area, false);
    // Red carries the high byte of the row, so rows 0..255 and 256..499 stay distinct in spite of
    // the BYTE wrap.
    for (int y = 0; y < dc.height; ++y)
        for (int x = 0; x < dc.width; ++x)
            dc.Pixel(x, y)[0] = BYTE(x), dc.Pixel(x, y)[1] = BYTE(y), dc.Pixel(x, y)[2] = BYTE(y >> 8);
    Port port(310, 520);
    // Source row 0 is left out, so port row 10 stays white while rows 11..509 are filled.
    WYNRect rect(0, 1, 300, 500);
    dc.SetToDevice(port.world, &rect, 5, 10);
    // A count of mismatches keeps the failure output to one line over 161200 pixels; port (304,
    // 509) should hold source (299, 499), that is {43, 243, 1, 255}.
    int wrong = 0;
    for (int y = 0; y < 520; ++y)
        for (int x = 0; x < 310; ++x) {
            const bool inside = x >= 5 && x < 305 && y >= 11 && y < 510;
            const int sy = y - 10, sx = x - 5;
            const Px want = inside ? Px{BYTE(sx), BYTE(sy), BYTE(sy >> 8), 255} : Px{255, 255, 255, 255};
            wrong += port.At(x, y) == want ? 0 : 1;
        }
    EXPECT_EQ(wrong, 0);
}

TEST(Device, BackgroundReadAndWrittenBackIsUnchanged)
{
    GrafPtr screen = nullptr;
    // Clearing the port and reading it back gives the port that the last SetToDevice is sent to.
    SetPort(nullptr);
    GetPort(&screen);
    const PixMap& map = **(*GetMainDevice())->gdPMap;
    WYNRect rect(20, 30, 28, 34);
    {
        std::lock_guard<std::recursive_mutex> lock(macsim::PixelMutex());
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x) {
                // The bytes written are 255, x, y and x + y, so reading them back as blue, green,
                // red gives {x + y, y, x}.
                BYTE* p = static_cast<BYTE*>(map.baseAddr) + ptrdiff_t(y) * map.rowBytes + 4 * x;
                p[0] = 255, p[1] = BYTE(x), p[2] = BYTE(y), p[3] = BYTE(x + y);
            }
    }
    WYNRect area(0, 0, 40, 40);
    WYNTrueColorDC dc(&area, false);
    // With no window the rectangle is taken in main-device coordinates; the background comes in
    // with 0 as its fourth byte.
    dc.GetBackground(nullptr, &rect);
    EXPECT_EQ(At(dc, 21, 31), (Px{52, 31, 21, 0}));
    {
        std::lock_guard<std::recursive_mutex> lock(macsim::PixelMutex());
        BYTE* p = static_cast<BYTE*>(map.baseAddr) + ptrdiff_t(31) * map.rowBytes + 4 * 21;
        // Spoiling one device pixel after the read proves that the write-back takes its bytes from
        // the surface, not from the device.
        p[1] = p[2] = p[3] = 0;
    }
    dc.SetToDevice(screen, &rect, 0, 0);
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            EXPECT_EQ(Port::Read(map, x, y), (Px{BYTE(x + y), BYTE(y), BYTE(x), 255})) << x << "," << y;
}

TEST(Device, WindowClientCoordinatesComeFromTheWindowLayer)
{
    // The hook shifts client points by (100, 50), so client (1, 2) reads device pixel (101, 52).
    WYNTrueColorDC::SetClientToScreenHook(
        [](WYNWnd*, const WYNPoint& p) { return WYNPoint(p.x + 100, p.y + 50); });
    const PixMap& map = **(*GetMainDevice())->gdPMap;
    {
        std::lock_guard<std::recursive_mutex> lock(macsim::PixelMutex());
        BYTE* p = static_cast<BYTE*>(map.baseAddr) + ptrdiff_t(52) * map.rowBytes + 4 * 101;
        p[1] = 9, p[2] = 8, p[3] = 7;
    }
    WYNRect area(0, 0, 4, 4), rect(1, 2, 2, 3);
    WYNTrueColorDC dc(&area, false);
    // The surface's own address serves only as a non-null window handle; the hook ignores it.
    dc.GetBackground(reinterpret_cast<WYNWnd*>(&dc), &rect);
    EXPECT_EQ(At(dc, 1, 2), (Px{7, 8, 9, 0}));
    // The hook is cleared again so that later tests use the default mapping.
    WYNTrueColorDC::SetClientToScreenHook(nullptr);
}

TEST(Device, PictureBlendsItsTransparencyOverThePort)
{
    Port port(4, 4);
    // A fourth byte of 0 draws the pixel fully and 255 leaves the white port nearly as it was.
    WYNPicture p = MakePicture(2, 1, {{0, 0, 0, 0}, {0, 0, 0, 255}}, WYNPictureBits::kTransparency);
    WYNRect all(0, 0, 2, 1);
    p.SetToDevice(port.world, &all, 1, 1);
    EXPECT_EQ(port.At(1, 1), (Px{0, 0, 0, 255}));
    EXPECT_EQ(port.At(2, 1), (Px{254, 254, 254, 255}));  // (255 × 255) >> 8 of the white below
    WYNRect second(1, 0, 2, 1);
    p.SetToDevice(port.world, &second, 2, 3);  // the kept world moves to the new rectangle
    EXPECT_EQ(port.At(3, 3), (Px{254, 254, 254, 255}));
}

TEST(Device, OpenGLPathDrawsIntoThePort)
{
    Port port(8, 6);
    WYNPortGLWindow window(port.world);
    WYNRect area(0, 0, 4, 4);
    WYNTrueColorDC dc(&area, false);
    Number(dc);
    WYNRect rect(1, 1, 3, 3);
    // Rectangle (1, 1)-(3, 3) with offset (2, 1) puts source (1, 1) on port (3, 2); port (2, 2)
    // would be source (0, 1), outside the rectangle, so it stays white.
    dc.SetToOpenGLDevice(&window, &rect, 2, 1);
    EXPECT_EQ(port.At(3, 2), (Px{1, 1, 7, 255}));
    EXPECT_EQ(port.At(4, 3), (Px{2, 2, 7, 255}));
    EXPECT_EQ(port.At(2, 2), (Px{255, 255, 255, 255}));
    // After drawing, the window is no longer current and has been flushed exactly once.
    EXPECT_FALSE(window.IsCurrent());
    EXPECT_EQ(window.Flushes(), 1);
}

TEST(Device, BlitsFromTwoThreadsDoNotInterleave)
{
    Port port(16, 16);
    // Each thread fills a surface of its own and copies it over its own half of the port: columns
    // 0..7 with shade 10, columns 8..15 with shade 20.
    auto painter = [&](BYTE shade, int x) {
        WYNRect area(0, 0, 8, 16);
        WYNTrueColorDC dc(&area, false);
        dc.FillRect(&area, CLR(shade, shade, shade));
        for (int i = 0; i < 200; ++i)
            dc.SetToDevice(port.world, &area, x, 0);
    };
    std::thread a(painter, 10, 0), b(painter, 20, 8);
    a.join();
    b.join();
    EXPECT_EQ(port.At(3, 3), (Px{10, 10, 10, 255}));
    EXPECT_EQ(port.At(12, 3), (Px{20, 20, 20, 255}));
}

}  // namespace
