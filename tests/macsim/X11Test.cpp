// The X11 display: a window of the window server shown through an X server, and a click
// injected through that server arriving as a platform event. The test starts its own Xvfb
// (or uses $DISPLAY when Xvfb cannot run) and is skipped when no X server can be had.
#include "EventFixture.h"

#include "Display.h"
#include "EventLoop.h"
#include "PrivateXServer.h"
#include "Windows.h"

#include <gtest/gtest.h>

#ifdef MACSIM_TEST_X11

// X11 names its cursor type as QuickDraw does; the X one is renamed in this file.
#define Cursor X11Cursor
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Cursor

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

struct Seen {
    std::string trace;
    Point local{0, 0};
    static OSStatus Run(EventHandlerCallRef, EventRef event, void* data)
    {
        auto* self = static_cast<Seen*>(data);
        if (GetEventClass(event) == kEventClassMouse) {
            GetEventParameter(event, kEventParamWindowMouseLocation, typeQDPoint, nullptr, sizeof self->local, nullptr,
                              &self->local);
            self->trace += GetEventKind(event) == kEventMouseDown ? "down " : "up ";
        } else {
            char c = 0;
            UInt32 code = 0;
            GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &c);
            GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, 4, nullptr, &code);
            self->trace += "key " + std::string(1, c) + "/" + std::to_string(code) + " ";
        }
        return noErr;
    }
};

// Dispatches events for up to the time-out until the trace holds what is expected.
bool DispatchUntil(const Seen& seen, const std::string& expected, double seconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (seen.trace != expected && std::chrono::steady_clock::now() < deadline) {
        EventRef event = nullptr;
        if (ReceiveNextEvent(0, nullptr, 0.05, true, &event) == noErr) {
            SendEventToEventTarget(event, GetEventDispatcherTarget());
            ReleaseEvent(event);
        }
    }
    return seen.trace == expected;
}

using X11Test = macsimtest::EventFixture;

TEST_F(X11Test, ClickThroughTheXServerReachesTheWindow)
{
    macsimtest::PrivateXServer server;
    std::string name = server.Name();
    if (name.empty() && std::getenv("DISPLAY"))
        name = std::getenv("DISPLAY");
    ::Display* input = name.empty() ? nullptr : XOpenDisplay(name.c_str());
    if (!input)
        GTEST_SKIP() << "no X server could be started";
    int event, error, major, minor;
    if (!XTestQueryExtension(input, &event, &error, &major, &minor)) {
        XCloseDisplay(input);
        GTEST_SKIP() << "the X server has no XTest";
    }
    ASSERT_TRUE(macsim::Display::Get().UseX11(name));
    ASSERT_TRUE(macsim::Display::Get().WaitUntilShown(5000));
    CGRect screen = CGDisplayBounds(CGMainDisplayID());
    EXPECT_EQ(screen.size.width, DisplayWidth(input, DefaultScreen(input)));

    Rect bounds{100, 100, 300, 300};
    WindowRef window = nullptr;
    ASSERT_EQ(CreateNewWindow(kPlainWindowClass, 0, &bounds, &window), noErr);
    ShowWindow(window);
    SetPortWindowPort(window);
    RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    Rect all{0, 0, 200, 200};
    PaintRect(&all);
    Seen seen;
    const EventTypeSpec types[] = {{kEventClassMouse, kEventMouseDown},
                                   {kEventClassMouse, kEventMouseUp},
                                   {kEventClassKeyboard, kEventRawKeyDown}};
    InstallEventHandler(GetWindowEventTarget(window), Seen::Run, 3, types, &seen, nullptr);

    XTestFakeMotionEvent(input, DefaultScreen(input), 150, 160, CurrentTime);
    XTestFakeButtonEvent(input, 1, True, CurrentTime);
    XTestFakeButtonEvent(input, 1, False, CurrentTime);
    XFlush(input);
    EXPECT_TRUE(DispatchUntil(seen, "down up ", 5.0)) << seen.trace;
    EXPECT_EQ(seen.local.h, 50);
    EXPECT_EQ(seen.local.v, 60);

    KeyCode a = XKeysymToKeycode(input, XK_a);
    XTestFakeKeyEvent(input, a, True, CurrentTime);
    XTestFakeKeyEvent(input, a, False, CurrentTime);
    XFlush(input);
    EXPECT_TRUE(DispatchUntil(seen, "down up key a/0 ", 5.0)) << seen.trace;

    // The painted window reaches the X window.
    unsigned long shown = 0;
    Window root = DefaultRootWindow(input);
    for (int i = 0; i < 200 && (shown & 0xFFFFFF) != 0xFF0000; ++i) {
        XImage* image = XGetImage(input, root, 150, 160, 1, 1, AllPlanes, ZPixmap);
        if (image) {
            shown = XGetPixel(image, 0, 0);
            XDestroyImage(image);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(shown & 0xFFFFFF, 0xFF0000u);
    macsim::Display::Get().UseHeadless();
    XCloseDisplay(input);
}

}  // namespace

#else

TEST(X11Test, ClickThroughTheXServerReachesTheWindow) { GTEST_SKIP() << "built without libX11 and XTest"; }

#endif
