#include "DisplayX11.h"

#ifdef MACSIM_HAVE_X11

#include "AppleEvents.h"
#include "CarbonEvents.h"
#include "InputEvents.h"
#include "MacKeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace macsim {
namespace {

// Control acts as the Command key, as Linux users expect of Control-C; Alt is Option.
UInt32 MacModifiers(unsigned int state)
{
    UInt32 m = 0;
    if (state & ShiftMask)
        m |= shiftKey;
    if (state & ControlMask)
        m |= cmdKey;
    if (state & Mod1Mask)
        m |= optionKey;
    if (state & Mod4Mask)
        m |= controlKey;
    if (state & LockMask)
        m |= alphaLock;
    return m;
}

UInt32 ModifierOfKey(KeySym sym)
{
    switch (sym) {
    case XK_Shift_L:
    case XK_Shift_R:
        return shiftKey;
    case XK_Control_L:
    case XK_Control_R:
        return cmdKey;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
        return optionKey;
    case XK_Super_L:
    case XK_Super_R:
        return controlKey;
    default:
        return 0;
    }
}

// How long letting the screen go waits for its thread. A thread that has not ended by
// then is held up by an X server that does not read (stopped, or busy with other
// clients): it is left to end by itself, and the process does not wait on that server.
constexpr auto kStopPatience = std::chrono::milliseconds(200);

sigset_t PipeSignal()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
}

// While held, a write of this thread to a connection whose server has gone fails with EPIPE
// instead of raising SIGPIPE, whose default action would end the program. Blocking it on the
// threads that talk to the server, rather than ignoring it in the process, leaves the
// programs the process starts with the disposition they expect. One raised meanwhile is
// taken here, so that it does not come once the thread lets it through again.
class PipeSignalHeld {
public:
    PipeSignalHeld()
    {
        const sigset_t pipe = PipeSignal();
        pthread_sigmask(SIG_BLOCK, &pipe, &before_);
    }
    ~PipeSignalHeld()
    {
        const sigset_t pipe = PipeSignal();
        const timespec none{0, 0};
        if (!sigismember(&before_, SIGPIPE))
            while (sigtimedwait(&pipe, nullptr, &none) == SIGPIPE) {
            }
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

private:
    sigset_t before_;
};

class X11Screen final : public DisplayX11, public std::enable_shared_from_this<X11Screen> {
public:
    X11Screen(::Display* dpy, TakeChanged take, ReadScreen read, LostServer lost)
        : dpy_(dpy), take_(take), read_(read), lost_(lost)
    {
    }

    bool Create()
    {
        // Xlib's own handler of a lost server ends the process before the exit handler runs.
        XSetIOErrorHandler([](::Display*) { return 0; });
        XSetIOErrorExitHandler(dpy_, OnLostServer, this);
        int screen = DefaultScreen(dpy_);
        XVisualInfo info;
        if (!XMatchVisualInfo(dpy_, screen, 24, TrueColor, &info) || info.red_mask != 0xFF0000 ||
            info.green_mask != 0xFF00 || info.blue_mask != 0xFF) {
            std::fprintf(stderr, "macsim: the X display has no 24-bit true-colour visual\n");
            return false;
        }
        visual_ = info.visual;
        width_ = DisplayWidth(dpy_, screen);
        height_ = DisplayHeight(dpy_, screen);
        if (width_ > 32767 || height_ > 32767)
            return false;
        XSetWindowAttributes attrs{};
        attrs.colormap = XCreateColormap(dpy_, RootWindow(dpy_, screen), visual_, AllocNone);
        attrs.background_pixel = 0;
        attrs.border_pixel = 0;
        attrs.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                           PointerMotionMask | KeyPressMask | KeyReleaseMask;
        window_ = XCreateWindow(dpy_, RootWindow(dpy_, screen), 0, 0, unsigned(width_), unsigned(height_), 0, 24,
                                InputOutput, visual_, CWColormap | CWBackPixel | CWBorderPixel | CWEventMask,
                                &attrs);
        XStoreName(dpy_, window_, "macsim");
        deleteAtom_ = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(dpy_, window_, &deleteAtom_, 1);
        gc_ = XCreateGC(dpy_, window_, 0, nullptr);
        // Held keys repeat as presses without releases in between.
        XkbSetDetectableAutoRepeat(dpy_, True, nullptr);
        XMapWindow(dpy_, window_);
        XFlush(dpy_);
        // A server that went away meanwhile answers no more: no screen.
        if (gone_ || pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
            return false;
        // The thread keeps what it uses until it ends, even after it was let go.
        thread_ = std::thread([self = shared_from_this()] { self->Run(); });
        return true;
    }

    // The thread closes the connection itself when it stops; this one closes it when the
    // thread never ran.
    ~X11Screen() override
    {
        if (dpy_)
            Close();
        if (wake_[0] >= 0) {
            close(wake_[0]);
            close(wake_[1]);
        }
    }

    // Stops the thread: it calls back into the process no more, and is waited for at most
    // kStopPatience.
    void Stop()
    {
        stop_ = true;
        Wake();
        std::unique_lock<std::mutex> lock(mutex_);
        const bool ended = changed_.wait_for(lock, kStopPatience, [this] { return ended_; });
        lock.unlock();
        if (ended)
            thread_.join();
        else
            thread_.detach();
    }

    Rect ScreenBounds() const override { return Rect{0, 0, SInt16(height_), SInt16(width_)}; }
    unsigned long WindowId() const override { return window_; }
    bool Lost() const override { return gone_; }

    bool WaitUntilShown(int milliseconds) override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return shown_; });
    }

    void Wake() override
    {
        if (wake_[1] >= 0) {
            char byte = 1;
            ssize_t ignored = write(wake_[1], &byte, 1);  // a full pipe already wakes the thread
            (void)ignored;
        }
    }

private:
    // The X server went away: Xlib calls on the connection do nothing from here on, and the
    // thread ends. The process is told when the screen was in use; one let go, or not yet
    // shown, says nothing: the process may go on for long after it let the screen go.
    static void OnLostServer(::Display* dpy, void* data)
    {
        auto* self = static_cast<X11Screen*>(data);
        if (self->gone_.exchange(true) || self->stop_ || !self->running_)
            return;
        self->lost_(DisplayString(dpy));
    }

    void Run()
    {
        running_ = true;
        // For the thread's life: it is the one that writes to the server.
        const PipeSignalHeld held;
        pollfd fds[2] = {{ConnectionNumber(dpy_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
        while (!stop_ && !gone_) {
            // Changes to show wake the thread through the pipe; the time-out is a safety net.
            if (!XPending(dpy_))
                poll(fds, 2, 250);
            char drain[64];
            while (read(wake_[0], drain, sizeof drain) > 0) {
            }
            // Once stopped, nothing is handed to the process: it may be ending.
            while (!stop_ && !gone_ && XPending(dpy_)) {
                XEvent event;
                XNextEvent(dpy_, &event);
                Handle(event);
            }
            Rect area;
            if (!stop_ && !gone_ && IsShown() && take_(area))
                Put(area);
        }
        Close();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ended_ = true;
        }
        changed_.notify_all();
    }

    void Close()
    {
        if (gc_)
            XFreeGC(dpy_, gc_);
        if (window_)
            XDestroyWindow(dpy_, window_);
        XCloseDisplay(dpy_);
        dpy_ = nullptr;
    }

    bool IsShown()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return shown_;
    }

    void Put(Rect area)
    {
        if (stop_)
            return;
        area.left = std::max<SInt16>(area.left, 0);
        area.top = std::max<SInt16>(area.top, 0);
        area.right = std::min<SInt16>(area.right, SInt16(width_));
        area.bottom = std::min<SInt16>(area.bottom, SInt16(height_));
        int w = area.right - area.left, h = area.bottom - area.top;
        if (w <= 0 || h <= 0)
            return;
        std::vector<UInt32> pixels(size_t(w) * size_t(h));
        read_(area, pixels.data());
        for (UInt32& p : pixels)
            p &= 0x00FFFFFF;
        XImage* image = XCreateImage(dpy_, visual_, 24, ZPixmap, 0, reinterpret_cast<char*>(pixels.data()),
                                     unsigned(w), unsigned(h), 32, w * 4);
        if (!image)
            return;
        image->byte_order = LSBFirst;  // the pixels are host-order 32-bit words
        XPutImage(dpy_, window_, gc_, image, 0, 0, area.left, area.top, unsigned(w), unsigned(h));
        image->data = nullptr;  // the vector owns the pixels
        XDestroyImage(image);
        XFlush(dpy_);
    }

    void Handle(XEvent& event)
    {
        switch (event.type) {
        case MapNotify: {
            std::lock_guard<std::mutex> lock(mutex_);
            shown_ = true;
            changed_.notify_all();
            break;
        }
        case Expose:
            Put(Rect{SInt16(event.xexpose.y), SInt16(event.xexpose.x), SInt16(event.xexpose.y + event.xexpose.height),
                     SInt16(event.xexpose.x + event.xexpose.width)});
            break;
        case ButtonPress:
        case ButtonRelease:
            Button(event.xbutton);
            break;
        case MotionNotify:
            InputEvents::MouseMove(Point{SInt16(event.xmotion.y), SInt16(event.xmotion.x)},
                                   MacModifiers(event.xmotion.state));
            break;
        case KeyPress:
        case KeyRelease:
            Key(event.xkey);
            break;
        case ClientMessage:
            if (Atom(event.xclient.data.l[0]) == deleteAtom_)
                PostAppleEvent(kCoreEventClass, kAEQuitApplication);
            break;
        default:
            break;
        }
    }

    void Button(const XButtonEvent& e)
    {
        Point where{SInt16(e.y), SInt16(e.x)};
        UInt32 modifiers = MacModifiers(e.state);
        if (e.button == 4 || e.button == 5) {
            if (e.type == ButtonPress)
                InputEvents::Wheel(where, e.button == 4 ? 1 : -1, modifiers);
            return;
        }
        EventMouseButton button = e.button == 1   ? kEventMouseButtonPrimary
                                  : e.button == 3 ? kEventMouseButtonSecondary
                                                  : kEventMouseButtonTertiary;
        if (e.type == ButtonRelease) {
            InputEvents::MouseUp(where, button, modifiers);
            return;
        }
        bool again = e.time - lastClickTime_ < 500 && std::abs(e.x - lastClick_.h) <= 4 &&
                     std::abs(e.y - lastClick_.v) <= 4;
        clickCount_ = again ? clickCount_ + 1 : 1;
        lastClickTime_ = e.time;
        lastClick_ = where;
        InputEvents::MouseDown(where, button, modifiers, clickCount_);
    }

    void Key(XKeyEvent& e)
    {
        KeySym sym = XLookupKeysym(&e, 0);
        UInt32 modifiers = MacModifiers(e.state);
        if (UInt32 mask = ModifierOfKey(sym)) {
            // The state of an X key event is the one before the event.
            InputEvents::Modifiers(e.type == KeyPress ? (modifiers | mask) : (modifiers & ~mask));
            return;
        }
        char text[8] = {};
        KeySym typed;
        int n = XLookupString(&e, text, sizeof text, &typed, nullptr);
        const char* name = XKeysymToString(sym);
        MacKey key;
        if (!name || !FindMacKey(name, key)) {
            // A key the US keyboard lacks still types its Latin-1 character.
            if (n != 1 || UInt8(text[0]) < 0x20)
                return;
            key = {kNoMacKeyCode, 0, 0};
        }
        UInt8 charCode = (modifiers & shiftKey) ? key.shiftedCharCode : key.charCode;
        char16_t unicode = n == 1 ? char16_t(UInt8(text[0])) : char16_t(charCode);
        if (e.type == KeyRelease) {
            held_.erase(std::remove(held_.begin(), held_.end(), e.keycode), held_.end());
            InputEvents::Key(kEventRawKeyUp, key.keyCode, charCode, modifiers, unicode);
            return;
        }
        bool repeat = std::find(held_.begin(), held_.end(), e.keycode) != held_.end();
        if (!repeat)
            held_.push_back(e.keycode);
        InputEvents::Key(repeat ? kEventRawKeyRepeat : kEventRawKeyDown, key.keyCode, charCode, modifiers, unicode);
    }

    ::Display* dpy_;
    TakeChanged take_;
    ReadScreen read_;
    LostServer lost_;
    Visual* visual_ = nullptr;
    ::Window window_ = 0;
    GC gc_ = nullptr;
    Atom deleteAtom_ = 0;
    int width_ = 0;
    int height_ = 0;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};  // the thread runs: the screen is in use
    std::atomic<bool> gone_{false};     // the X server went away
    std::mutex mutex_;
    std::condition_variable changed_;
    bool shown_ = false;
    bool ended_ = false;  // the thread stopped and closed the connection
    // Thread-local state of the X thread.
    Time lastClickTime_ = 0;
    Point lastClick_{-100, -100};
    UInt32 clickCount_ = 0;
    std::vector<unsigned int> held_;
};

}  // namespace

std::shared_ptr<DisplayX11> DisplayX11::Open(const std::string& displayName, TakeChanged takeChanged,
                                             ReadScreen readScreen, LostServer lostServer)
{
    // The connection is made and the window created on this thread.
    PipeSignalHeld held;
    ::Display* dpy = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!dpy)
        return nullptr;
    auto screen = std::make_shared<X11Screen>(dpy, takeChanged, readScreen, lostServer);
    if (!screen->Create())
        return nullptr;
    // The display's hold on the screen: letting it go stops the thread.
    return std::shared_ptr<DisplayX11>(screen.get(), [screen](DisplayX11*) mutable {
        screen->Stop();
        screen.reset();
    });
}

}  // namespace macsim

#else

namespace macsim {

std::shared_ptr<DisplayX11> DisplayX11::Open(const std::string&, TakeChanged, ReadScreen, LostServer)
{
    return nullptr;
}

}  // namespace macsim

#endif
