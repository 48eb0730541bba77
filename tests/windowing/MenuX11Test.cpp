// A pop-up menu shown on an X11 display and answered by a click injected through the X
// server. Skipped when no X server can be had.
#include "MenuTestSupport.h"

#include "Display.h"
#include "WYNMenu.h"

#ifdef WYN_TEST_XTEST

#include "PrivateXServer.h"

// X11 names its cursor type as QuickDraw does; the X one is renamed in this file.
#define Cursor X11Cursor
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#undef Cursor

#include <thread>

namespace {

using namespace menutest;

class MenuX11Test : public MenuTest {};

// Whether the X screen shows white at the point within a few seconds: the pop-up's
// background, right of its item bars.
bool WaitForWhite(::Display* input, int x, int y)
{
    Window root = DefaultRootWindow(input);
    for (int i = 0; i < 500; ++i) {
        if (XImage* image = XGetImage(input, root, x, y, 1, 1, AllPlanes, ZPixmap)) {
            unsigned long pixel = XGetPixel(image, 0, 0);
            XDestroyImage(image);
            if ((pixel & 0xFFFFFF) == 0xFFFFFF)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_F(MenuX11Test, PopupIsAnsweredByAClickOnTheScreen)
{
    macsimtest::PrivateXServer server;
    ::Display* input = server.Name().empty() ? nullptr : XOpenDisplay(server.Name().c_str());
    int event, error, major, minor;
    if (!input || !XTestQueryExtension(input, &event, &error, &major, &minor)) {
        if (input)
            XCloseDisplay(input);
        GTEST_SKIP() << "no X server with XTest could be started";
    }
    MakeFixtureApp();
    ASSERT_TRUE(macsim::Display::Get().UseX11(server.Name()));
    ASSERT_TRUE(macsim::Display::Get().WaitUntilShown(5000));
    CommandWnd window;
    window.handles = {100, 101, 102, 103};
    window.states[101] = [](WYNCmdUI* ui) { ui->Enable(false); };
    WYNMenu menu(1, nullptr, true);

    // Rows of 18 pixels from the point: Edit..., Reset (disabled), -, Copy, Paste.
    const struct {
        int row;  // -1: outside the menu
        int chosen;
    } cases[] = {{3, 102}, {0, 100}, {1, 0}, {2, 0}, {-1, 0}};
    for (const auto& c : cases) {
        window.commands.clear();
        bool drawn = false;
        std::thread click([&] {
            drawn = WaitForWhite(input, 200 + 150, 100 + 1);
            int x = c.row < 0 ? 500 : 200 + 20, y = c.row < 0 ? 500 : 100 + 18 * c.row + 9;
            XTestFakeMotionEvent(input, DefaultScreen(input), x, y, CurrentTime);
            XTestFakeButtonEvent(input, 1, True, CurrentTime);
            XTestFakeButtonEvent(input, 1, False, CurrentTime);
            XFlush(input);
        });
        int chosen = menu.TrackPopupMenu(&window, Point{100, 200});
        click.join();
        EXPECT_TRUE(drawn) << c.row;
        EXPECT_EQ(chosen, c.chosen) << c.row;
        EXPECT_EQ(window.commands, c.chosen ? std::vector<int>{c.chosen} : std::vector<int>{}) << c.row;
    }
    macsim::Display::Get().UseHeadless();
    XCloseDisplay(input);
}

}  // namespace

#endif
