/*
 * Tests the simulated QuickDraw: 32-bit offscreen worlds, pen modes and clipping, lines and
 * polygons, CopyBits, the port change hook under threads, alerts and the cursor log. Each World
 * wraps a fresh GWorld that later drawing calls act on without a SetPort. Picture gives one
 * character per pixel with "|" after each row; in these expectations "." is white, "#" black and
 * "?" the red background. At and Set take (h, v) in the world's own coordinates and read or write
 * 0xAARRGGBB values.
 */
#include "QuickDraw.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

namespace {

using World = wyntest::TestWorld;

const RGBColor kBlack{0, 0, 0};
const RGBColor kRed{0xFF00, 0, 0};

TEST(QuickDrawWorlds, NewGWorldMakesWhitePixelsInItsOwnCoordinates)
{
    World w(Rect{10, 20, 13, 24});  // 4 x 3 pixels with their origin at (20, 10)
    PixMapHandle pm = GetGWorldPixMap(w.get());
    ASSERT_TRUE(pm && LockPixels(pm));
    // 4 pixels of 4 bytes each give 16 row bytes.
    EXPECT_EQ(GetPixRowBytes(pm), 16);
    EXPECT_EQ(GetPixDepth(pm), 32);
    Rect port;
    GetPortBounds(w.get(), &port);
    EXPECT_TRUE(EqualRect(&port, &(*pm)->bounds));
    EXPECT_EQ(w.Picture(), "....|....|....|");

    RGBForeColor(&kRed);
    SetCPixel(23, 12, &kRed);
    // The 8-bit channel is stored with alpha 0xFF; 0xFF00 red is read back below as 0xFFFF because
    // the byte is spread over both halves.
    EXPECT_EQ(w.At(23, 12), 0xFFFF0000u);
    RGBColor got;
    GetCPixel(23, 12, &got);
    EXPECT_EQ(got.red, 0xFFFF);
    SetCPixel(24, 12, &kRed);  // just outside: ignored
    GetCPixel(24, 12, &got);
    EXPECT_EQ(got.red | got.green | got.blue, 0);
}

TEST(QuickDrawWorlds, BadRequestsFailCleanly)
{
    // Starts out non-null so that the test can see a failed NewGWorld write nullptr.
    GWorldPtr world = reinterpret_cast<GWorldPtr>(1);
    Rect ok{0, 0, 4, 4}, inverted{5, 5, 0, 0}, huge{-32768, -32768, 32767, 32767};
    // Depth 8 and an inverted rectangle are refused with paramErr. A rectangle too large to
    // allocate gives memFullErr, which QDError also reports.
    EXPECT_EQ(NewGWorld(&world, 8, &ok, nullptr, nullptr, 0), paramErr);
    EXPECT_EQ(world, nullptr);
    EXPECT_EQ(NewGWorld(&world, 32, &inverted, nullptr, nullptr, 0), paramErr);
    EXPECT_EQ(NewGWorld(&world, 32, &huge, nullptr, nullptr, 0), memFullErr);
    EXPECT_EQ(QDError(), memFullErr);
    EXPECT_FALSE(IsValidPort(world));
    // world is still not a valid port here, and updating it gives gwFlagErr.
    EXPECT_EQ(UpdateGWorld(&world, 32, &ok, nullptr, nullptr, 0), gwFlagErr);
}

TEST(QuickDrawWorlds, UpdateGWorldKeepsSharedPixels)
{
    World w(Rect{0, 0, 2, 3});
    w.Set(0, 0, 0xFF010203);
    w.Set(2, 1, 0xFF040506);
    GWorldPtr world = w.get();
    Rect same{0, 0, 2, 3}, bigger{0, 0, 3, 4}, huge{-32768, -32768, 32767, 32767};
    // An unchanged size returns no flags. Growing from 3 x 2 to 4 x 3 returns reallocPix and keeps
    // old pixels at their coordinates, and the new column and row are white.
    EXPECT_EQ(UpdateGWorld(&world, 32, &same, nullptr, nullptr, 0), 0u);
    EXPECT_EQ(UpdateGWorld(&world, 32, &bigger, nullptr, nullptr, 0), reallocPix);
    EXPECT_EQ(w.At(0, 0), 0xFF010203u);
    EXPECT_EQ(w.At(2, 1), 0xFF040506u);
    EXPECT_EQ(w.At(3, 2), 0xFFFFFFFFu);
    EXPECT_EQ(GetPixRowBytes(GetGWorldPixMap(world)), 16);
    // A failed update leaves the world as it was.
    EXPECT_EQ(UpdateGWorld(&world, 32, &huge, nullptr, nullptr, 0), gwFlagErr);
    EXPECT_EQ(w.At(2, 1), 0xFF040506u);
}

TEST(QuickDrawWorlds, CurrentPortFallsBackToTheScreen)
{
    // With no world set, the current port is the 1024 x 768 screen, whose pixel map is the main
    // device's.
    GrafPtr screen;
    GetPort(&screen);
    Rect b;
    GetPortBounds(screen, &b);
    EXPECT_EQ(b.right, 1024);
    EXPECT_EQ(b.bottom, 768);
    EXPECT_EQ(GetPortPixMap(screen), (*GetMainDevice())->gdPMap);

    Rect r{0, 0, 2, 2};
    GWorldPtr world;
    ASSERT_EQ(NewGWorld(&world, 0, &r, nullptr, nullptr, 0), noErr);
    SetPort(world);
    // Point is {v, h}, so the origin is v 100, h 50, and local (v 1, h 2) maps to global (v 101, h
    // 52).
    macsim::SetPortGlobalOrigin(world, Point{100, 50});
    Point pt{1, 2};
    LocalToGlobal(&pt);
    EXPECT_EQ(pt.h, 52);
    EXPECT_EQ(pt.v, 101);
    // Disposing the current world makes GetPort fall back to the screen.
    DisposeGWorld(world);
    GrafPtr now;
    GetPort(&now);
    EXPECT_EQ(now, screen);
}

TEST(QuickDrawPainting, PenModesAgainstPattern)
{
    // Pattern rows alternate 0xF0 and 0x0F; the port starts white. Background is red.
    Pattern pat;
    for (int i = 0; i < 8; ++i) pat.pat[i] = i % 2 ? 0x0F : 0xF0;
    // Row 0 uses 0xF0, so in patCopy its first 4 pixels take the black foreground and the last 4
    // the red background. patOr and patXor blacken or invert only set bits over white. patBic
    // turns set bits red. notPatCopy swaps the two.
    struct Case {
        SInt16 mode;
        const char* expected;  // the top-left 8 x 2 pixels
    } cases[] = {
        {patCopy, "####????|????####|"},
        {patOr, "####....|....####|"},
        {patXor, "####....|....####|"},
        {patBic, "????....|....????|"},
        {notPatCopy, "????####|####????|"},
        {srcCopy, "####????|????####|"},  // source modes act as pattern modes
    };
    for (const Case& c : cases) {
        // Each mode gets a fresh white world, 8 wide and 2 tall, and the colours, pattern and mode
        // are set again.
        World w(Rect{0, 0, 2, 8});
        RGBForeColor(&kBlack);
        RGBBackColor(&kRed);
        PenPat(&pat);
        PenMode(c.mode);
        Rect r{0, 0, 2, 8};
        PaintRect(&r);
        EXPECT_EQ(w.Picture(), c.expected) << "mode " << c.mode;
    }
}

TEST(QuickDrawPainting, DrawingIsClippedToPortAndPixelMap)
{
    World w(Rect{0, 0, 4, 4});
    // top 1, left 1, bottom 4, right 3: rows 1 to 3 and columns 1 to 2 inside the 4 x 4 map.
    Rect portBounds{1, 1, 4, 3};
    SetPortBounds(w.get(), &portBounds);
    Rect all{-100, -100, 100, 100};
    PaintRect(&all);
    EXPECT_EQ(w.Picture(), "....|.##.|.##.|.##.|");
    // The XOR line inverts the already black pixels on the diagonal back to white.
    MoveTo(-40, -40);
    PenMode(patXor);
    LineTo(40, 40);  // crosses the port diagonally; only (1,1), (2,2) are inside
    EXPECT_EQ(w.Picture(), "....|..#.|.#..|.##.|");  // (3, 3) lies outside the port bounds
}

TEST(QuickDrawPainting, ThickXorShapesInvertEachPixelOnce)
{
    World w(Rect{0, 0, 6, 6});
    PenMode(patXor);
    PenSize(2, 2);
    Rect r{0, 0, 6, 6};
    // The 2-pixel sides overlap at the corners, yet every corner pixel ends black, so XOR is
    // applied once per pixel rather than once per side.
    FrameRect(&r);
    EXPECT_EQ(w.Picture(), "######|######|##..##|##..##|######|######|");

    // 5 wide and 4 tall.
    World line(Rect{0, 0, 4, 5});
    PenMode(patXor);
    PenSize(2, 2);
    MoveTo(0, 0);
    LineTo(3, 1);  // the pen positions overlap; none of them may cancel out
    EXPECT_EQ(line.Picture(), "###..|#####|..###|.....|");
}

TEST(QuickDrawPainting, LinesIncludeBothEnds)
{
    World w(Rect{0, 0, 3, 5});
    MoveTo(4, 2);
    LineTo(0, 0);
    const std::string backward = w.Picture();
    // The line from (4,2) to (0,0) sets (0,0), (1,1), (2,1), (3,2) and (4,2), both end points
    // included.
    EXPECT_EQ(backward, "#....|.##..|...##|");
    // Erasing the whole map bounds makes every pixel white again.
    EraseRect(&(*GetGWorldPixMap(w.get()))->bounds);
    MoveTo(0, 0);
    LineTo(4, 2);
    EXPECT_EQ(w.Picture(), backward);  // the same pixels whichever way it is drawn
    Point pen;
    GetPen(&pen);
    // The pen is left at the end point of the line.
    EXPECT_EQ(pen.h, 4);
    EXPECT_EQ(pen.v, 2);
    PenSize(0, 0);  // an empty pen draws nothing
    LineTo(4, 0);
    EXPECT_EQ(w.At(4, 0), 0xFFFFFFFFu);
}

TEST(QuickDrawPainting, PolygonsFillPixelCentresAndRecordWithoutDrawing)
{
    World w(Rect{0, 0, 5, 6});
    PolyHandle tri = OpenPoly();
    MoveTo(0, 0);
    LineTo(6, 0);
    LineTo(0, 6);
    LineTo(0, 0);
    ClosePoly();
    EXPECT_EQ(w.Picture(), "......|......|......|......|......|");  // recording draws nothing
    PaintPoly(tri);
    // A pixel is filled when its centre lies inside the triangle, that is when h + v + 1 < 6: row
    // 0 gets h 0 to 4, row 4 only h 0. (5,0) has its centre on the edge and stays white.
    EXPECT_EQ(w.Picture(), "#####.|####..|###...|##....|#.....|");
    // Shifting 10 to the right puts the triangle wholly past the 6-pixel width.
    OffsetPoly(tri, 10, 0);  // moved off the port: nothing more is drawn
    ErasePoly(tri);
    EXPECT_EQ(w.At(0, 0), 0xFF000000u);
    KillPoly(tri);

    // A frame follows the recorded lines with the pen.
    World f(Rect{0, 0, 3, 3});
    PolyHandle box = OpenPoly();
    MoveTo(0, 0);
    LineTo(2, 0);
    LineTo(2, 2);
    ClosePoly();
    FramePoly(box);
    // Only the two recorded segments are drawn; ClosePoly adds no edge back to (0,0), so the left
    // column below the top stays white.
    EXPECT_EQ(f.Picture(), "###|..#|..#|");
    KillPoly(box);
}

TEST(QuickDrawCopyBits, CopiesClipsAndCombines)
{
    World src(Rect{0, 0, 2, 2});
    src.Set(0, 0, 0x11223344);
    src.Set(1, 0, 0xFF0000FF);
    src.Set(0, 1, 0xFF00FF00);
    src.Set(1, 1, 0xFFFF0000);
    World dst(Rect{0, 0, 3, 3});

    // The source rectangle reaches past the source map and the destination past its map.
    Rect sr{-1, -1, 2, 2}, dr{1, 1, 4, 4};
    CopyBits(src.map(), dst.map(), &sr, &dr, srcCopy, nullptr);
    // srcCopy also copies the source alpha, 0x11.
    EXPECT_EQ(dst.At(2, 2), 0x11223344u);
    EXPECT_EQ(dst.At(2, 1), 0xFFFFFFFFu);  // its source pixel lies outside the source
    EXPECT_EQ(dst.At(1, 1), 0xFFFFFFFFu);

    Rect one{0, 0, 1, 1}, at{0, 0, 1, 1};
    CopyBits(src.map(), dst.map(), &one, &at, srcXor, nullptr);
    // White 0xFFFFFF xor 0x223344 gives 0xDDCCBB, and the destination keeps its alpha 0xFF.
    EXPECT_EQ(dst.At(0, 0), 0xFFDDCCBBu);  // colour bytes xored, destination alpha kept
    CopyBits(src.map(), dst.map(), &one, &at, notSrcCopy, nullptr);
    // notSrcCopy inverts the source colour, giving 0xDDCCBB, and takes the source alpha 0x11.
    EXPECT_EQ(dst.At(0, 0), 0x11DDCCBBu);

    // A mask region limits the copy to its rectangles.
    World masked(Rect{0, 0, 2, 2});
    RgnHandle mask = NewRgn();
    // left 1, top 0, right 2, bottom 2: only column h 1 is copied, so (0,0) stays white and (1,1)
    // becomes red.
    SetRectRgn(mask, 1, 0, 2, 2);
    Rect whole{0, 0, 2, 2};
    CopyBits(src.map(), masked.map(), &whole, &whole, srcCopy, mask);
    EXPECT_EQ(masked.At(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(masked.At(1, 1), 0xFFFF0000u);
    DisposeRgn(mask);
}

TEST(QuickDrawCopyBits, ScalesAndCopiesWithinOneMap)
{
    World src(Rect{0, 0, 1, 2});
    src.Set(0, 0, 0xFF000000);
    World big(Rect{0, 0, 2, 4});
    Rect sr{0, 0, 1, 2}, dr{0, 0, 2, 4};
    CopyBits(src.map(), big.map(), &sr, &dr, srcCopy, nullptr);
    // Source is 2 wide and 1 tall and the destination 4 wide and 2 tall, so the black pixel at
    // (0,0) becomes a 2 x 2 block.
    EXPECT_EQ(big.Picture(), "##..|##..|");

    // Overlapping rows of the same map: the copy reads the pixels as they were.
    World scroll(Rect{0, 0, 4, 1});
    for (int v = 0; v < 4; ++v) scroll.Set(0, v, 0xFF000000u | UInt32(v));
    Rect from{0, 0, 3, 1}, to{1, 0, 4, 1};
    CopyBits(scroll.map(), scroll.map(), &from, &to, srcCopy, nullptr);
    EXPECT_EQ(scroll.At(0, 1), 0xFF000000u);
    EXPECT_EQ(scroll.At(0, 2), 0xFF000001u);
    EXPECT_EQ(scroll.At(0, 3), 0xFF000002u);
}

TEST(QuickDrawCopyBits, WorkerBlitsWhileMainThreadPaints)
{
    Rect r{0, 0, 64, 64};
    GWorldPtr window, source;
    ASSERT_EQ(NewGWorld(&window, 32, &r, nullptr, nullptr, 0), noErr);
    ASSERT_EQ(NewGWorld(&source, 32, &r, nullptr, nullptr, 0), noErr);
    std::atomic<int> changes{0};
    // Counts only reports about window that pass the width test; the test expects one per worker
    // copy, 200 in all.
    macsim::SetPortChangeHook([&](CGrafPtr port, const Rect& rect) {
        if (port == window && rect.right - rect.left == 32) ++changes;
    });
    std::thread worker([&] {
        Rect half{0, 0, 64, 32};
        for (int i = 0; i < 200; ++i)
            CopyBits(GetPortBitMapForCopyBits(source), GetPortBitMapForCopyBits(window), &half,
                     &half, srcCopy, nullptr);
    });
    for (int i = 0; i < 200; ++i) {
        GWorldPtr saved;
        GDHandle device;
        GetGWorld(&saved, &device);
        // The main thread swaps the current world to source, paints it with a changing red, and
        // restores the world while the worker keeps copying from it.
        SetGWorld(source, nullptr);
        RGBColor c{UInt16(i << 8), 0, 0};
        RGBForeColor(&c);
        Rect left{0, 0, 64, 32};
        PaintRect(&left);
        SetGWorld(saved, device);
        // Holds the recursive pixel mutex while touching window's pixels, as direct pixel access
        // does.
        std::lock_guard<std::recursive_mutex> lock(macsim::PixelMutex());
        (void)GetPixBaseAddr(GetGWorldPixMap(window));
    }
    worker.join();
    // Removed before the captured locals go out of scope.
    macsim::SetPortChangeHook({});
    EXPECT_EQ(changes.load(), 200);
    DisposeGWorld(window);
    DisposeGWorld(source);
}

TEST(QuickDrawAlerts, AnsweredByQueueHandlerOrDefault)
{
    macsim::ClearAlerts();
    // Pascal strings: the first byte is the length, 5 for "Oops!".
    const unsigned char message[] = "\x05Oops!";
    const unsigned char explanation[] = "\x03Why";
    SInt16 hit = 0;
    // The queued answer is used up by the next alert. The alert after it has no queued answer or
    // handler and gets the OK button.
    macsim::QueueAlertAnswer(2);
    ASSERT_EQ(StandardAlert(kAlertStopAlert, message, explanation, nullptr, &hit), noErr);
    EXPECT_EQ(hit, 2);
    ASSERT_EQ(StandardAlert(kAlertNoteAlert, message, nullptr, nullptr, &hit), noErr);
    EXPECT_EQ(hit, kAlertStdAlertOKButton);
    // Once a handler is set, it chooses the button; it is cleared again below.
    macsim::SetAlertHandler([](const macsim::AlertRecord& r) {
        return SInt16(r.type == kAlertCautionAlert ? 3 : 0);
    });
    ASSERT_EQ(StandardAlert(kAlertCautionAlert, nullptr, nullptr, nullptr, &hit), noErr);
    EXPECT_EQ(hit, 3);
    macsim::SetAlertHandler({});
    // A null item-hit pointer is refused with paramErr.
    EXPECT_EQ(StandardAlert(kAlertStopAlert, message, nullptr, nullptr, nullptr), paramErr);

    const auto shown = macsim::RecordedAlerts();
    ASSERT_EQ(shown.size(), 3u);  // the refused call shows nothing
    EXPECT_EQ(shown[0].message, "Oops!");
    EXPECT_EQ(shown[0].explanation, "Why");
    EXPECT_EQ(shown[1].type, kAlertNoteAlert);
    // An absent explanation is recorded as an empty string.
    EXPECT_EQ(shown[1].explanation, "");
    macsim::ClearAlerts();
}

TEST(QuickDrawCursor, CallsAreRecorded)
{
    macsim::ResetCursor();
    SetThemeCursor(kThemeIBeamCursor);
    HideCursor();
    // One hide and two shows end at level 0: the extra show does not carry the level past visible.
    ShowCursor();
    ShowCursor();
    QDDisplayWaitCursor(true);
    Cursor c{};
    // Point is {v, h}, so the hot spot's h is 4.
    c.hotSpot = Point{3, 4};
    SetCursor(&c);
    const macsim::CursorState s = macsim::CurrentCursor();
    EXPECT_EQ(s.kind, macsim::CursorState::Kind::custom);
    EXPECT_EQ(s.custom.hotSpot.h, 4);
    EXPECT_EQ(s.hideLevel, 0);
    EXPECT_TRUE(s.waitCursor);
    const std::vector<std::string> expected{"SetThemeCursor 4", "HideCursor", "ShowCursor",
                                            "ShowCursor", "QDDisplayWaitCursor 1", "SetCursor"};
    // Each call is logged in order as text; the theme cursor and the wait flag are logged with
    // their numeric arguments.
    EXPECT_EQ(macsim::CursorCalls(), expected);
    macsim::ResetCursor();
}

}  // namespace
