// A framework window shown through a real X server paints there what it drew.
#include "WindowTestSupport.h"

#include "Display.h"
#include "WYNTrueColorDC.h"

#ifdef WINDOWING_TEST_X11

#include "PrivateXServer.h"

// Renames Xlib's Cursor type during these includes so it does not clash with the Cursor name
// already declared by the earlier headers.
#define Cursor X11Cursor
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef Cursor

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using namespace wndtest;

// Packed as RGB these are 0x285AC8 and 0xE61E1E, the values the test reads back from the screen.
const CLR kPaper(40, 90, 200);
const CLR kMark(230, 30, 30);

// Paints a blue client area with a red square at (20, 20)-(60, 60).
class PaintedWnd : public WYNWnd {
public:
    PaintedWnd() : WYNWnd(nullptr, -1) {}
    // Draws into an off-screen true-colour surface the size of the client area and copies it to
    // the window's port in one step, then counts the paint.
    void UpdateWindow() override
    {
        WYNRect client;
        GetClientRect(&client);
        WYNTrueColorDC surface(&client, false);
        surface.FillRect(&client, kPaper);
        WYNRect mark(20, 20, 60, 60);
        surface.FillRect(&mark, kMark);
        surface.SetToDevice(GetWindowPort(m_hWnd), &client, 0, 0);
        ++paints;
        WYNWnd::UpdateWindow();
    }
    int paints = 0;
};

// Reads one pixel of the root window and keeps its low 24 bits, giving 0 when the image cannot be
// read.
unsigned long RootPixel(::Display* x, int h, int v)
{
    XImage* image = XGetImage(x, DefaultRootWindow(x), h, v, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

using X11WindowTest = WindowTest;

TEST_F(X11WindowTest, AShownWindowPaintsWhatItDrewOnTheXScreen)
{
    macsimtest::PrivateXServer server;
    std::string name = server.Name();
    // Falls back to the DISPLAY variable when no private server could be started.
    if (name.empty() && std::getenv("DISPLAY"))
        name = std::getenv("DISPLAY");
    ::Display* x = name.empty() ? nullptr : XOpenDisplay(name.c_str());
    if (!x)
        GTEST_SKIP() << "no X server could be started";
    ASSERT_TRUE(macsim::Display::Get().UseX11(name));
    // Waits up to 5000 for the display to be shown before any window is made.
    ASSERT_TRUE(macsim::Display::Get().WaitUntilShown(5000));

    PaintedWnd window;
    ASSERT_TRUE(window.Create(nullptr, nullptr, WYNWnd::kStyleVisible, WYNRect(100, 100, 300, 250)));
    unsigned long mark = 0, paper = 0;
    // Polls up to 300 times with 10 ms sleeps, stopping as soon as both pixels match. Screen (130,
    // 130) is client (30, 30), inside the square; (250, 200) is client (150, 100), on the paper.
    for (int i = 0; i < 300 && (mark != 0xE61E1E || paper != 0x285AC8); ++i) {
        Pump();
        mark = RootPixel(x, 130, 130);
        paper = RootPixel(x, 250, 200);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GE(window.paints, 1);
    EXPECT_EQ(mark, 0xE61E1Eu);
    EXPECT_EQ(paper, 0x285AC8u);
    if (const char* shots = std::getenv("MACSIM_SHOTS"))
        macsim::TestApi::WriteScreenshot(std::string(shots) + "/x11-window.png");
    // Goes back to headless output before the X connection is closed.
    macsim::Display::Get().UseHeadless();
    XCloseDisplay(x);
}

}  // namespace

#endif
