// The X11 display: a window of the window server shown through an X server, and a click
// injected through that server arriving as a platform event. The test starts its own Xvfb
// (or uses $DISPLAY when Xvfb cannot run) and is skipped when no X server can be had.
#include "EventFixture.h"

#include "Display.h"
#include "EventLoop.h"
#include "FolderChooser.h"
#include "Navigation.h"
#include "PrivateXServer.h"
#include "TestApi.h"
#include "TestRoot.h"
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
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <set>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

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

// A user at a private X display, clicking and typing through XTest; the display is
// headless again after it.
class XUser {
public:
    // Answers why there is no user when none can be had.
    std::string Start()
    {
        std::string name = server_.Name();
        if (name.empty() && std::getenv("DISPLAY"))
            name = std::getenv("DISPLAY");
        input_ = name.empty() ? nullptr : XOpenDisplay(name.c_str());
        if (!input_)
            return "no X server could be started";
        int event, error, major, minor;
        if (!XTestQueryExtension(input_, &event, &error, &major, &minor))
            return "the X server has no XTest";
        if (!macsim::Display::Get().UseX11(name) || !macsim::Display::Get().WaitUntilShown(5000))
            return "the display did not show";
        return "";
    }
    ~XUser()
    {
        macsim::Display::Get().UseHeadless();
        if (input_)
            XCloseDisplay(input_);
    }

    // Waits for the window to show; its content bounds, or empty ones after 10 s.
    static Rect WaitForWindow(const std::string& title)
    {
        WindowRef window = nullptr;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!(window = macsim::TestApi::FindWindow(title)) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Rect content{};
        if (window)
            GetWindowBounds(window, kWindowContentRgn, &content);
        return content;
    }

    // A click at the centre of a rectangle of a window's content.
    void Click(const Rect& content, const Rect& r)
    {
        XTestFakeMotionEvent(input_, DefaultScreen(input_), content.left + (r.left + r.right) / 2,
                             content.top + (r.top + r.bottom) / 2, CurrentTime);
        XTestFakeButtonEvent(input_, 1, True, CurrentTime);
        XTestFakeButtonEvent(input_, 1, False, CurrentTime);
        XFlush(input_);
    }

    void Key(KeySym sym)
    {
        KeyCode code = XKeysymToKeycode(input_, sym);
        XTestFakeKeyEvent(input_, code, True, CurrentTime);
        XTestFakeKeyEvent(input_, code, False, CurrentTime);
        XFlush(input_);
    }

private:
    macsimtest::PrivateXServer server_;
    ::Display* input_ = nullptr;
};

// A program lets its X11 screen go (it ends, or hands its run over) at once, even while the
// X server answers nothing: the screen's thread, held up writing to it, is not waited for.
TEST_F(X11Test, TheScreenIsLetGoWhileTheXServerAnswersNothing)
{
    macsimtest::PrivateXServer server;
    if (server.Name().empty())
        GTEST_SKIP() << "no X server could be started";
    ASSERT_TRUE(macsim::Display::Get().UseX11(server.Name()));
    ASSERT_TRUE(macsim::Display::Get().WaitUntilShown(5000));
    server.Pause();
    // The whole screen to show: more than the connection holds unread.
    macsim::Display::Get().Invalidate(Rect{-32768, -32768, 32767, 32767});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto letGo = std::async(std::launch::async, [] { macsim::Display::Get().UseHeadless(); });
    const bool done = letGo.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    server.Resume();
    letGo.get();
    EXPECT_TRUE(done) << "the screen waited on the X server";
    EXPECT_FALSE(macsim::Display::Get().IsX11());
}

// The threads of this process.
std::set<pid_t> Threads()
{
    std::set<pid_t> threads;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        threads.insert(pid_t(std::stol(task.path().filename().string())));
    return threads;
}

// A write to a connection whose server has gone raises SIGPIPE on the thread that wrote, the
// screen's; a server killed while that thread writes to it does so whenever the kill falls
// between the thread's look at the connection and its write. That signal ends nothing: the
// write fails, and the program goes on.
TEST_F(X11Test, AWriteToAServerThatWentAwayEndsNothing)
{
    macsimtest::PrivateXServer server;
    if (server.Name().empty())
        GTEST_SKIP() << "no X server could be started";
    const std::set<pid_t> before = Threads();
    ASSERT_TRUE(macsim::Display::Get().UseX11(server.Name()));
    ASSERT_TRUE(macsim::Display::Get().WaitUntilShown(5000));
    for (pid_t thread : Threads())
        if (!before.count(thread))
            syscall(SYS_tgkill, getpid(), thread, SIGPIPE);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(macsim::Display::Get().IsX11());
    macsim::Display::Get().UseHeadless();
}

// A screen in use whose server goes away ends the run as a failure, the program's way: the
// event loop serves the end (here, with no end handler, the process ends with status 2)
// instead of the screen's thread ending the process.
TEST_F(X11Test, AServerThatGoesAwayEndsTheRunAsAFailure)
{
    // The process ends: in a copy of the test program of its own, free of earlier tests' threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    macsimtest::PrivateXServer server;
    if (server.Name().empty())
        GTEST_SKIP() << "no X server could be started";
    EXPECT_EXIT(
        {
            macsim::Display::Get().UseX11(server.Name());
            macsim::Display::Get().WaitUntilShown(5000);
            server.Kill();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (std::chrono::steady_clock::now() < deadline) {
                EventRef event = nullptr;
                if (ReceiveNextEvent(0, nullptr, 0.05, true, &event) == noErr)
                    ReleaseEvent(event);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(2), "macsim: the X server of the display \":[0-9]+\" went away");
}

AEDesc FolderDesc(const char* path)
{
    FSRef ref;
    FSSpec spec;
    FSPathMakeRef(reinterpret_cast<const UInt8*>(path), &ref, nullptr);
    FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr);
    AEDesc desc{typeNull, nullptr};
    AECreateDesc(typeFSS, &spec, sizeof spec, &desc);
    return desc;
}

std::string FirstItem(const NavReplyRecord& reply)
{
    FSRef ref;
    UInt8 path[1100];
    if (AEGetNthPtr(&reply.selection, 1, typeFSRef, nullptr, nullptr, &ref, sizeof ref, nullptr) != noErr ||
        FSRefMakePath(&ref, path, sizeof path) != noErr)
        return "";
    return reinterpret_cast<char*>(path);
}

// A user at the X display picks a folder in the chooser window by clicks through the X
// server: into "Kalmo 3D", then "Plugins", then Choose.
TEST_F(X11Test, AFolderIsChosenByClicksInTheChooserWindow)
{
    wyntest::WriteFile("/Applications/Kalmo 3D/Plugins/readme", "");
    wyntest::WriteFile("/Applications/Other/x", "");
    XUser x;
    if (std::string why = x.Start(); !why.empty())
        GTEST_SKIP() << why;
    std::thread user([&] {
        Rect content = XUser::WaitForWindow("Pick");
        using Button = macsim::FolderChooser::Button;
        x.Click(content, macsim::FolderChooser::RowBounds(1));  // "..", "Kalmo 3D", "Other"
        x.Click(content, macsim::FolderChooser::ButtonBounds(Button::open));
        x.Click(content, macsim::FolderChooser::RowBounds(1));  // "..", "Plugins"
        x.Click(content, macsim::FolderChooser::ButtonBounds(Button::choose));
    });
    AEDesc location = FolderDesc("/Applications");
    NavDialogOptions options{};
    options.windowTitle[0] = 4;
    std::memcpy(options.windowTitle + 1, "Pick", 4);
    NavReplyRecord reply;
    EXPECT_EQ(noErr, NavChooseFolder(&location, &reply, &options, nullptr, nullptr, nullptr));
    user.join();
    ASSERT_TRUE(reply.validRecord);
    EXPECT_EQ("/Applications/Kalmo 3D/Plugins", FirstItem(reply));
    NavDisposeReply(&reply);
    AEDisposeDesc(&location);
    EXPECT_EQ(nullptr, macsim::TestApi::FindWindow("Pick"));
}

Boolean HideDocs(AEDesc* item, NavFileOrFolderInfo*, void*, NavFilterModes)
{
    FSRef ref;
    UInt8 path[1100];
    if (AEGetDescData(item, &ref, sizeof ref) != noErr || FSRefMakePath(&ref, path, sizeof path) != noErr)
        return true;
    std::string text = reinterpret_cast<char*>(path);
    return text.size() < 4 || text.compare(text.size() - 4, 4, ".doc") != 0;
}

// The file dialogs at the X display: a file opened one folder down, the list showing what
// the filter lets through; a name typed into a put dialog (a slip mended) and saved with
// Return.
TEST_F(X11Test, FileDialogsAreWorkedByClicksAndKeys)
{
    for (const char* path : {"/Docs/a.txt", "/Docs/B.doc", "/Docs/Sub/d.txt"})
        wyntest::WriteFile(path, "x");
    XUser x;
    if (std::string why = x.Start(); !why.empty())
        GTEST_SKIP() << why;
    NavDialogCreationOptions options;
    NavGetDefaultDialogCreationOptions(&options);
    AEDesc location = FolderDesc("/Docs");

    NavDialogRef open = nullptr;
    ASSERT_EQ(noErr, NavCreateGetFileDialog(&options, nullptr, nullptr, nullptr, HideDocs, nullptr, &open));
    NavCustomControl(open, kNavCtlSetLocation, &location);
    std::thread user([&] {
        Rect content = XUser::WaitForWindow("Open");
        x.Click(content, macsim::FileDialogRowBounds(open, 1));  // "..", "Sub", "a.txt": no "B.doc"
        x.Click(content, macsim::FileDialogPartBounds(open, macsim::FileDialogPart::action));
        x.Click(content, macsim::FileDialogRowBounds(open, 1));  // "..", "d.txt"
        x.Click(content, macsim::FileDialogPartBounds(open, macsim::FileDialogPart::action));
    });
    EXPECT_EQ(noErr, NavDialogRun(open));
    user.join();
    NavReplyRecord reply;
    NavDialogGetReply(open, &reply);
    EXPECT_TRUE(reply.validRecord);
    EXPECT_EQ("/Docs/Sub/d.txt", FirstItem(reply));
    NavDisposeReply(&reply);
    NavDialogDispose(open);

    NavDialogRef save = nullptr;
    ASSERT_EQ(noErr, NavCreatePutFileDialog(&options, 0, 0, nullptr, nullptr, &save));
    NavCustomControl(save, kNavCtlSetLocation, &location);
    user = std::thread([&] {
        XUser::WaitForWindow("Save");
        for (KeySym key : {XK_n, XK_e, XK_w, XK_x, XK_BackSpace, XK_period, XK_t, XK_x, XK_t, XK_Return})
            x.Key(key);
    });
    EXPECT_EQ(noErr, NavDialogRun(save));
    user.join();
    NavDialogGetReply(save, &reply);
    EXPECT_TRUE(reply.validRecord);
    EXPECT_EQ("/Docs", FirstItem(reply));
    EXPECT_EQ("new.txt", macsim::TextOfCFString(NavDialogGetSaveFileName(save)));
    NavDisposeReply(&reply);
    NavDialogDispose(save);
    AEDisposeDesc(&location);
}

}  // namespace

#else

TEST(X11Test, ClickThroughTheXServerReachesTheWindow) { GTEST_SKIP() << "built without libX11 and XTest"; }

#endif
