/*
 * Checks GDI-style calls layered on ports. COLORREF values (0x00BBGGRR) become pens and brushes
 * with 16-bit channels, and SelectObject changes the current port's pen or brush and answers the
 * previous one. Drawing calls put back the port's pen state, pixels and bitmaps are copied in,
 * viewport origins are moved, and a device lock keeps two threads on their own ports. TestWorld
 * serves as the port and renders pixels as text rows ending in "|". The last tests cover
 * MessageBox as a recorded alert and DragDetect against simulated mouse input.
 */
#include "WYNGdi.h"

#include "TestWorld.h"

#include "InputEvents.h"
#include "TestApi.h"
#include "Ticks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Port = wyntest::TestWorld;

// Builds the string from a length, so patterns containing zero bytes compare in full.
std::string Bytes(const UInt8* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

TEST(GdiObjects, PensBrushesAndStockObjects)
{
    // In 0x00BBGGRR, 0x000000FF is red, and its 8-bit 0xFF widens to 0xFF00; a width of 0 comes
    // back as 1.
    HPEN pen = CreatePen(0, 0, 0x000000FF);
    EXPECT_EQ(pen.width, 1);
    EXPECT_EQ(pen.red, 0xFF00);
    EXPECT_EQ(pen.green, 0);
    EXPECT_EQ(Bytes(pen.pattern, 8), std::string(8, '\xFF'));
    EXPECT_EQ(CreatePen(3, 4, 0).width, 4);
    EXPECT_EQ(Bytes(CreatePen(3, 4, 0).pattern, 8), "\x88\x22\x88\x22\x88\x22\x88\x22");

    // Each byte widens the same way: red 0x99 becomes 0x9900, green 0x66 becomes 0x6600 and blue
    // 0x33 becomes 0x3300.
    HBRUSH solid = CreateSolidBrush(0x00336699);  // 0x00BBGGRR
    EXPECT_EQ(solid.red, 0x9900);
    EXPECT_EQ(solid.green, 0x6600);
    EXPECT_EQ(solid.blue, 0x3300);
    EXPECT_EQ(solid.width, 1);

    const char* hatches[] = {
        "\x00\x00\x00\xFF\x00\x00\x00\x00", "\x10\x10\x10\x10\x10\x10\x10\x10",
        "\x80\x40\x20\x10\x08\x04\x02\x01", "\x01\x02\x04\x08\x10\x20\x40\x80",
        "\x10\x10\x10\xFF\x10\x10\x10\x10", "\x81\x42\x24\x18\x18\x24\x42\x81",
    };
    // Every hatch style from 0 to 5 must produce its own 8-row pattern exactly.
    for (int style = 0; style < 6; ++style)
        EXPECT_EQ(Bytes(CreateHatchBrush(style, 0).pattern, 8), std::string(hatches[style], 8))
            << "style " << style;

    EXPECT_EQ(GetStockObject(0).red, 0xFFFF);
    EXPECT_EQ(GetStockObject(1).blue, 0);
    EXPECT_EQ(GetStockObject(2).green, 0xCCCC);
}

TEST(GdiObjects, SelectObjectSetsTheCurrentPortAndAnswersThePrevious)
{
    Port port(Rect{0, 0, 4, 4});
    const RGBColor blue{0, 0, 0xFF00};
    RGBForeColor(&blue);
    // The answer describes the port's state before the call: blue from RGBForeColor and an
    // all-zero pattern. The global CurrentPen and the port's pen size take the new values.
    HPEN old = SelectObject(port.get(), CreatePen(0, 3, 0x0000FF));
    EXPECT_EQ(old.blue, 0xFF00);
    EXPECT_EQ(Bytes(old.pattern, 8), std::string(8, '\0'));
    EXPECT_EQ(CurrentPen.red, 0xFF00);
    PenState pen;
    GetPenState(&pen);
    EXPECT_EQ(pen.pnSize.h, 3);
    EXPECT_EQ(pen.pnSize.v, 3);

    HBRUSH previous = SelectObject(port.get(), CreateHatchBrush(0, 0));
    EXPECT_EQ(previous.red, 0xFF00);                                 // the pen's colour
    EXPECT_EQ(Bytes(previous.pattern, 8), std::string(8, '\xFF'));  // and pattern
    EXPECT_EQ(Bytes(CurrentBrush.pattern, 8), std::string("\0\0\0\xFF\0\0\0\0", 8));

    // Making a second port must not matter, because SelectObject makes its own port current;
    // selecting a null bitmap answers null.
    Port other(Rect{0, 0, 1, 1});
    EXPECT_EQ(SelectObject(port.get(), HBITMAP(nullptr)), nullptr);
    CGrafPtr current;
    GetPort(&current);
    EXPECT_EQ(current, port.get());
}

TEST(GdiDrawing, FillRectAndPolygonRestoreThePortsPen)
{
    // Rect is {top, left, bottom, right} while WYNRect is (left, top, right, bottom), so both
    // describe 4 rows of 8 pixels.
    Port port(Rect{0, 0, 4, 8});
    PenState before;
    GetPenState(&before);
    WYNRect r(0, 0, 8, 4);
    FillRect(port.get(), &r, CreateHatchBrush(1, 0x0000FF));  // vertical lines in red
    EXPECT_EQ(port.Picture(true), "...r....|...r....|...r....|...r....|");
    PenState after;
    GetPenState(&after);
    // The whole PenState must match byte for byte, so the brush's pattern and size must not stay
    // on the pen.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    RGBColor fore;
    GetForeColor(&fore);
    // The red of the brush must not remain as the fore colour.
    EXPECT_EQ(fore.red, 0);

    // The polygon is filled with the current brush and framed, closed, with the pen.
    Port poly(Rect{0, 0, 5, 5});
    SelectObject(poly.get(), CreateSolidBrush(0x0000FF));
    SelectObject(poly.get(), CreatePen(0, 1, 0x000000));
    const RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    const WYNPoint square[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    DrawPolygon(poly.get(), square, 4);
    // The square from 0 to 4 on a 5x5 port is framed on the outer ring, leaving a 3x3 interior
    // filled with the red brush.
    EXPECT_EQ(poly.Picture(true), "#####|#rrr#|#rrr#|#rrr#|#####|");
}

TEST(GdiDrawing, PixelsCopiesAndInvertingPatterns)
{
    Port src(Rect{0, 0, 2, 2});
    EXPECT_EQ(SetPixel(src.get(), 1, 0, 0x0000FF), COLORREF(0x0000FF));
    Port dst(Rect{0, 0, 3, 3});
    // The 2x2 source lands at (1,1), so its one red pixel at (1,0) shows at (2,1), the end of the
    // second row.
    EXPECT_TRUE(BitBlt(dst.get(), 1, 1, 2, 2, src.get(), 0, 0, 0));
    EXPECT_EQ(dst.Picture(true), "...|..r|...|");

    // Inverting with a 50 % grey brush twice gives the port back.
    Port screen(Rect{0, 0, 2, 4});
    HBRUSH grey{};
    const UInt8 rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    std::memcpy(grey.pattern, rows, 8);
    grey.width = 1;
    SelectObject(screen.get(), grey);
    // The port has 2 rows of 4 pixels; a second inversion with the same pattern cancels the first.
    EXPECT_TRUE(PatBlt(screen.get(), 0, 0, 4, 2, PATINVERT));
    EXPECT_EQ(screen.Picture(true), "#.#.|.#.#|");
    EXPECT_TRUE(PatBlt(screen.get(), 0, 0, 4, 2, PATINVERT));
    EXPECT_EQ(screen.Picture(true), "....|....|");
}

TEST(GdiDrawing, DeviceIndependentBitmaps)
{
    // An 8-bit grey bitmap 5 pixels wide has rows of 8 bytes, the bottom row first.
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 5;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biBitCount = 8;
    // Five pixels are padded to a row of 8 bytes; the 9s sit in the padding and must never appear.
    // The second buffer row becomes port row 0, so (0,0) is 0x55 and (1,1) is 0x11.
    std::vector<UInt8> grey = {0x00, 0x11, 0x22, 0x33, 0x44, 9, 9, 9,
                               0x55, 0x66, 0x77, 0x88, 0x99, 9, 9, 9};
    Port port(Rect{0, 0, 2, 5});
    EXPECT_EQ(SetDIBitsToDevice(port.get(), 0, 0, 5, 2, 0, 0, 0, 2, grey.data(), &info, 0), 2);
    EXPECT_EQ(port.Rgb(0, 0), 0x555555u);
    EXPECT_EQ(port.Rgb(4, 0), 0x999999u);
    EXPECT_EQ(port.Rgb(1, 1), 0x111111u);

    // 24-bit pixels are blue, green, red; a rectangle reaching past the bitmap reads only
    // what the bitmap holds (the buffer is exactly its size, so a stray read would show).
    info.bmiHeader.biWidth = 1;
    info.bmiHeader.biHeight = 1;
    info.bmiHeader.biBitCount = 24;
    // One 24-bit pixel needs 3 bytes, padded to 4; it is stored as 0x30, 0x20, 0x10 and read back
    // as 0x102030.
    std::vector<UInt8> colour = {0x30, 0x20, 0x10, 0x00};
    Port wide(Rect{0, 0, 3, 3});
    // Three lines are asked for, but the answer is 1 because the bitmap has only one row.
    EXPECT_EQ(SetDIBitsToDevice(wide.get(), 1, 1, 3, 3, 0, -2, 0, 3, colour.data(), &info, 0), 1);
    EXPECT_EQ(wide.Picture(true), "...|.?.|...|");  // source row 0 is destination row 0
    EXPECT_EQ(wide.Rgb(1, 1), 0x102030u);
}

TEST(GdiDrawing, ViewportOriginMovesThePortsTopLeft)
{
    Port port(Rect{0, 0, 10, 10});
    Point previous{};
    // Moving the origin to (2,3) shifts the bounds' left and top, while right stays at 10.
    EXPECT_TRUE(SetViewportOrgEx(port.get(), 2, 3, &previous));
    EXPECT_EQ(previous.h, 0);
    Rect b;
    GetPortBounds(port.get(), &b);
    EXPECT_EQ(b.left, 2);
    EXPECT_EQ(b.top, 3);
    EXPECT_EQ(b.right, 10);
    // The offset is relative: left goes from 2 to 3 and top from 3 to 2, and previous reports the
    // old top, 3.
    EXPECT_TRUE(OffsetViewportOrgEx(port.get(), 1, -1, &previous));
    EXPECT_EQ(previous.v, 3);
    GetPortBounds(port.get(), &b);
    EXPECT_EQ(b.left, 3);
    EXPECT_EQ(b.top, 2);
    EXPECT_EQ(b.bottom, 10);

    // The compatible world copies the port's pixel bounds, so its right edge is 10 as well.
    GWorldPtr twin = CreateCompatibleDC(port.get());
    ASSERT_NE(twin, nullptr);
    Rect tb;
    GetPixBounds(GetGWorldPixMap(twin), &tb);
    EXPECT_EQ(tb.right, 10);
    EXPECT_TRUE(DeleteDC(twin));
}

TEST(GdiDrawing, TwoThreadsDrawOnTheirOwnPorts)
{
    // Each call makes its port current for its duration; without the device lock one
    // thread's pixels would land on the other thread's port.
    Rect bounds{0, 0, 8, 8};
    GWorldPtr a, b;
    ASSERT_EQ(NewGWorld(&a, 32, &bounds, nullptr, nullptr, 0), noErr);
    ASSERT_EQ(NewGWorld(&b, 32, &bounds, nullptr, nullptr, 0), noErr);
    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int> strays{0};
    // The hook counts every time a port other than the calling thread's own becomes current.
    macsim::SetPortChangeHook([&](CGrafPtr port, const Rect&) {
        const bool onMain = std::this_thread::get_id() == mainThread;
        if (port != (onMain ? b : a)) ++strays;
    });
    std::thread worker([&] {
        // i % 8 and (i / 8) % 8 cycle through all 64 pixels of the 8x8 world.
        for (int i = 0; i < 2000; ++i) SetPixel(a, i % 8, (i / 8) % 8, 0x0000FF);
    });
    for (int i = 0; i < 2000; ++i) SetPixel(b, i % 8, (i / 8) % 8, 0x000000);
    worker.join();
    // The hook captures locals by reference, so it is cleared before they go out of scope and the
    // worlds are disposed.
    macsim::SetPortChangeHook({});
    EXPECT_EQ(strays.load(), 0);
    DisposeGWorld(a);
    DisposeGWorld(b);
}

// The caption becomes the alert's message and the text its explanation, and the queued answer 1 is
// what MessageBox returns.
TEST(GdiUser, MessageBoxIsAStopAlertCutTo255Bytes)
{
    macsim::ClearAlerts();
    macsim::QueueAlertAnswer(1);
    std::u16string longText(200, u'\u00E9');  // 400 bytes of UTF-8
    EXPECT_EQ(MessageBox(nullptr, longText.c_str(), u"Fatal", 0), 1);
    const auto shown = macsim::RecordedAlerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].type, kAlertStopAlert);
    EXPECT_EQ(shown[0].message, "Fatal");
    // Each é takes 2 bytes, so a cut at 255 would split a character; 127 whole characters give 254
    // bytes.
    EXPECT_EQ(shown[0].explanation.size(), 254u);  // whole characters only
    EXPECT_TRUE(ClipCursor(nullptr));
    macsim::ClearAlerts();
}

TEST(GdiUser, DragDetectNeedsMovementAndTime)
{
    macsim::TestApi::Reset();
    // Reset leaves the button up, so there is nothing to detect.
    EXPECT_FALSE(DragDetect(nullptr, WYNPoint()));  // the button is already up

    // Moved far enough at once: still no drag before 5 ticks have passed.
    macsim::InputEvents::MouseDown(Point{100, 100}, kEventMouseButtonPrimary, 0);
    // The mouse swings 12 pixels back and forth, so it is far from wherever the call
    // found it, however late the call starts.
    std::atomic<bool> done{false};
    std::thread mover([&done] {
        for (int i = 1; !done; ++i) {
            macsim::InputEvents::MouseMove(Point{SInt16(i % 2 ? 112 : 100), 100}, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    // The call must wait more than 5 ticks even though the mouse is already far enough away.
    const UInt32 start = TickCount();
    EXPECT_TRUE(DragDetect(nullptr, WYNPoint()));
    EXPECT_GT(TickCount() - start, 5u);
    done = true;
    mover.join();
    // Each Reset clears the mouse state, so one phase's button and position do not carry into the
    // next.
    macsim::TestApi::Reset();

    // Moving exactly 5 pixels is not a drag; the release ends the wait.
    macsim::InputEvents::MouseDown(Point{100, 100}, kEventMouseButtonPrimary, 0);
    std::thread user([] {
        // A move of 5 pixels on each axis stays at the threshold, so only the release, 150 ms
        // later, ends DragDetect.
        macsim::InputEvents::MouseMove(Point{105, 95}, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        macsim::InputEvents::MouseUp(Point{105, 95}, kEventMouseButtonPrimary, 0);
    });
    EXPECT_FALSE(DragDetect(nullptr, WYNPoint()));
    user.join();
    macsim::TestApi::Reset();
}

}  // namespace
