/*
 * Composes the simulated screen and hands it to an X11 window, or keeps it in memory when
 * headless. Drawing into a window's port reaches Invalidate through the port-change hook and grows
 * dirty_. Compose paints the desktop, the windows back to front with their title bars, and the
 * menu bar into the main device's pixel map, then adds the painted area to changed_, which the X11
 * side takes and reads. Start picks X11 or headless once, from MACSIM_DISPLAY and DISPLAY. dirty_,
 * changed_ and menuBar_ are guarded by dirtyMutex_, drawnTitles_ and started_ by composeMutex_,
 * the pixels by PixelMutex, and x11_ is read and replaced atomically.
 */
#include "Display.h"

#include "DisplayX11.h"
#include "EventQueue.h"
#include "FileChanges.h"
#include "InputEvents.h"
#include "Menus.h"
#include "PngFile.h"
#include "RunWatch.h"
#include "ScreenChrome.h"
#include "WindowServer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <map>
#include <sys/stat.h>

namespace macsim {
namespace {

// The colour painted wherever no window covers the area being composed.
constexpr UInt32 kDesktop = 0xFF3A6EA5;
// A window with any of these boxes has its title bar laid out with boxes.
constexpr WindowAttributes kBoxAttributes =
    kWindowCloseBoxAttribute | kWindowCollapseBoxAttribute | kWindowFullZoomAttribute;

// Inverted rectangles count as empty too, and so does Rect{}, the cleared value of dirty_ and
// changed_.
bool IsEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// Skips an empty side so that a cleared rectangle at the origin cannot stretch the union: uniting
// {0,0,0,0} with {10,10,20,20} gives {10,10,20,20}, not {0,0,20,20}.
Rect Unite(const Rect& a, const Rect& b)
{
    if (IsEmpty(a))
        return b;
    if (IsEmpty(b))
        return a;
    Rect u;
    UnionRect(&a, &b, &u);
    return u;
}

Rect Intersect(const Rect& a, const Rect& b)
{
    Rect r;
    SectRect(&a, &b, &r);
    return r;
}

// The band of the structure above the content, across the structure's full width; it has no height
// when the content starts at the structure's top.
Rect TitleBar(const WindowServer& server, WindowRef window)
{
    Rect structure = server.Structure(window);
    return Rect{structure.top, structure.left, window->content.top, structure.right};
}

// Screen changes drawn into a window's port, from any thread.
void PortChanged(CGrafPtr port, const Rect& local)
{
    // A port with no owning window is not on screen, so drawing into it changes nothing there.
    if (!PortOwner(port))
        return;
    Point origin = PortGlobalOrigin(port);
    Rect global = local;
    OffsetRect(&global, origin.h, origin.v);
    Display::Get().Invalidate(global);
}

enum class Mode { kDefault, kHeadless, kX11 };

// MACSIM_DISPLAY. Any value but the documented ones ends the process with status 2: taken
// as headless without a word, a misspelt "x11" would leave the person at the screen
// without a window to answer.
Mode ModeFromEnvironment()
{
    const char* value = std::getenv("MACSIM_DISPLAY");
    if (!value || !*value)
        return Mode::kDefault;
    if (std::strcmp(value, "headless") == 0)
        return Mode::kHeadless;
    if (std::strcmp(value, "x11") == 0)
        return Mode::kX11;
    std::fprintf(stderr,
                 "macsim: MACSIM_DISPLAY must be headless or x11 (or empty: x11 when DISPLAY is set), not \"%s\"\n",
                 value);
    // _Exit does not flush stdio buffers, so the message is flushed first.
    std::fflush(nullptr);
    std::_Exit(2);
}

// Read once before main, so that a bad value stops the program before it starts its work.
const bool gModeChecked = (ModeFromEnvironment(), true);

}  // namespace

Display& Display::Get()
{
    static Display display;
    return display;
}

// What the X11 thread uses is made first, so that it is destroyed after the display, whose
// destruction stops that thread.
Display::Display()
{
    WindowServer::Get();
    EventQueue::Main();
    GetMainDevice();
    GetDblTime();
}
Display::~Display() = default;

void Display::Start()
{
    bool wantX11;
    {
        std::lock_guard<std::mutex> lock(composeMutex_);
        // started_ is tested and set under composeMutex_, so only one caller chooses the display.
        if (started_)
            return;
        started_ = true;
        SetPortChangeHook(PortChanged);
        // Read again: a test process chooses its display after main began.
        const Mode mode = ModeFromEnvironment();
        const char* display = std::getenv("DISPLAY");
        wantX11 = mode == Mode::kX11 || (mode == Mode::kDefault && display && *display);
    }
    // UseX11 locks composeMutex_ itself, which is not recursive, so it is called after the lock
    // above is released.
    if (wantX11 && !UseX11("")) {
        // A program whose windows nobody can see would wait for a user for ever.
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr,
                     "macsim: no X server answers on the display \"%s\"; start one, or set "
                     "MACSIM_DISPLAY=headless to run without a screen\n",
                     display ? display : "");
        std::fflush(nullptr);
        std::exit(2);
    }
}

bool Display::UseX11(const std::string& displayName)
{
    // Called from the X11 side: composing first brings pending dirty areas into the pixels, and
    // the changed area is then taken and cleared.
    auto take = [this](Rect& area) {
        Compose();
        return TakeChangedArea(area);
    };
    // Each pixel's four bytes, in memory order, become one UInt32 with the first byte highest:
    // bytes 11 22 33 44 give 0x11223344. Offsets are taken from screen.bounds, so area must lie
    // within the screen.
    auto read = [](const Rect& area, UInt32* pixels) {
        std::lock_guard<std::recursive_mutex> lock(PixelMutex());
        PixMap& screen = **(*GetMainDevice())->gdPMap;
        int width = area.right - area.left;
        for (int v = area.top; v < area.bottom; ++v)
            for (int h = area.left; h < area.right; ++h) {
                const UInt8* p = static_cast<const UInt8*>(screen.baseAddr) +
                                 size_t(v - screen.bounds.top) * size_t(screen.rowBytes) +
                                 size_t(h - screen.bounds.left) * 4;
                pixels[size_t(v - area.top) * size_t(width) + size_t(h - area.left)] =
                    (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
            }
    };
    {
        std::lock_guard<std::mutex> lock(composeMutex_);
        started_ = true;
        SetPortChangeHook(PortChanged);
    }
    // The old connection is dropped before the new one opens; if Open fails, the display is left
    // with no X11 connection.
    std::atomic_store(&x11_, std::shared_ptr<DisplayX11>());
    // Nobody sees the screen any more, nor can answer it: the run ends as a failure.
    auto lost = [](const std::string& name) {
        RunWatch::EndForFailure("the X server of the display \"" + name + "\" went away");
    };
    std::shared_ptr<DisplayX11> x11 = DisplayX11::Open(displayName, take, read, lost);
    if (!x11)
        return false;
    // The screen takes the X server's size before the connection is published, and the whole range
    // is invalidated so that the first frame is complete. Compose clips it to the screen.
    SetScreenBounds(x11->ScreenBounds());
    std::atomic_store(&x11_, x11);
    Invalidate(Rect{-32768, -32768, 32767, 32767});
    return true;
}

void Display::UseHeadless()
{
    std::atomic_store(&x11_, std::shared_ptr<DisplayX11>());
    // Rects are top, left, bottom, right, so the headless screen is 1024 wide and 768 high.
    SetScreenBounds(Rect{0, 0, 768, 1024});
    Invalidate(Rect{-32768, -32768, 32767, 32767});
}

bool Display::IsX11() const
{
    auto x11 = std::atomic_load(&x11_);
    // A connection whose server went away no longer counts as X11.
    return x11 && !x11->Lost();
}

bool Display::WaitUntilShown(int milliseconds)
{
    auto x11 = std::atomic_load(&x11_);
    return x11 && x11->WaitUntilShown(milliseconds);
}

// Only records the area and wakes the X11 thread. Headless, areas pile up until Screen or
// WriteScreenshot composes.
void Display::Invalidate(const Rect& global)
{
    {
        std::lock_guard<std::mutex> lock(dirtyMutex_);
        dirty_ = Unite(dirty_, global);
    }
    if (auto x11 = std::atomic_load(&x11_))
        x11->Wake();
}

// changed_ holds composed pixels not yet taken by the X11 side, while dirty_ holds areas not yet
// composed.
void Display::MarkScreenChanged(const Rect& global)
{
    std::lock_guard<std::mutex> lock(dirtyMutex_);
    changed_ = Unite(changed_, global);
}

bool Display::TakeChangedArea(Rect& area)
{
    std::lock_guard<std::mutex> lock(dirtyMutex_);
    area = changed_;
    changed_ = Rect{};
    return !IsEmpty(area);
}

// hold_ counts nested holds. Only the release that brings it to zero wakes the X11 side, so it
// composes what piled up meanwhile, and a Release with no hold does nothing.
void Display::Hold() { ++hold_; }

void Display::Release()
{
    if (hold_ > 0 && --hold_ == 0)
        if (auto x11 = std::atomic_load(&x11_))
            x11->Wake();
}

void Display::Compose()
{
    // The dirty area is left untouched while held, so nothing is lost.
    if (hold_ > 0)
        return;
    std::lock_guard<std::mutex> composing(composeMutex_);
    WindowServer& server = WindowServer::Get();
    std::lock_guard<std::recursive_mutex> windows(server.Mutex());
    Rect area;
    MenuBarText menuBar;
    {
        std::lock_guard<std::mutex> lock(dirtyMutex_);
        // Taken and cleared under dirtyMutex_: invalidations that arrive during this pass go to
        // the next one. menuBar_ is copied at the same moment.
        area = dirty_;
        dirty_ = Rect{};
        menuBar = menuBar_;
    }
    const auto& order = server.Order();
    // Titles are set without telling the screen; a changed one redraws its bar.
    std::map<WindowRef, std::string> titles;
    // Titles are compared with those last drawn. A shown window with a bar that is new or retitled
    // adds its bar to the area.
    for (WindowRef window : order) {
        if (!server.Shown(window) || server.TitleBarHeight(window) == 0)
            continue;
        auto drawn = drawnTitles_.find(window);
        if (drawn == drawnTitles_.end() || drawn->second != window->title)
            area = Unite(area, TitleBar(server, window));
        titles[window] = window->title;
    }
    Rect bounds;
    {
        std::lock_guard<std::recursive_mutex> pixels(PixelMutex());
        bounds = (**(*GetMainDevice())->gdPMap).bounds;
    }
    area = Intersect(area, bounds);
    // Returns before drawnTitles_ is replaced, so a title change outside the screen is seen again
    // on the next pass.
    if (IsEmpty(area))
        return;
    drawnTitles_ = std::move(titles);
    // The bars' texts are rendered before the pixels are locked (ScreenChrome.h).
    std::map<WindowRef, BarLayout> titleBars;
    // Only bars that meet the area are laid out.
    for (WindowRef window : order) {
        Rect title = TitleBar(server, window);
        if (server.Shown(window) && !IsEmpty(Intersect(area, title)))
            titleBars[window] = LayOutTitleBar(title, window->title, window->hilited,
                                               (window->attributes & kBoxAttributes) != 0);
    }
    BarLayout menuBarLayout;
    if (IsMenuBarVisible())
        menuBarLayout = LayOutMenuBar(
            Rect{bounds.top, bounds.left, SInt16(bounds.top + GetMBarHeight()), bounds.right}, menuBar);

    std::lock_guard<std::recursive_mutex> pixels(PixelMutex());
    PixMap& screen = **(*GetMainDevice())->gdPMap;
    // Clipped again under this lock, because the pixel lock was released after bounds was read.
    area = Intersect(area, screen.bounds);
    FillScreen(screen, area, kDesktop);
    // Order lists the front window first, so walking it backwards paints back windows first and
    // front ones over them.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        WindowRef window = *it;
        if (!server.Shown(window))
            continue;
        auto title = titleBars.find(window);
        if (title != titleBars.end())
            DrawBar(screen, area, title->second);
        // A collapsed window shows only its bar.
        if (window->collapsed)
            continue;
        Rect target = Intersect(area, window->content);
        if (IsEmpty(target))
            continue;
        Rect source = target;
        // The source is in the port's local coordinates: with content at left 100 and top 50,
        // target {60,120,80,200} reads source {10,20,30,100}.
        OffsetRect(&source, SInt16(-window->content.left), SInt16(-window->content.top));
        CopyBits(GetPortBitMapForCopyBits(window->port), &screen, &source, &target, srcCopy, nullptr);
    }
    // The menu bar is painted last, above every window.
    DrawBar(screen, area, menuBarLayout);
    MarkScreenChanged(area);
}

void Display::NoteMenuBar()
{
    MenuBarText now = CurrentMenuBarText();
    // The larger of the old and new heights is invalidated, so a bar that shrinks from 22 to 20
    // rows still has all 22 redrawn.
    SInt16 height = now.height;
    {
        std::lock_guard<std::mutex> lock(dirtyMutex_);
        if (now == menuBar_)
            return;
        height = std::max(height, menuBar_.height);
        menuBar_ = std::move(now);
    }
    // Shown or hidden, the bar's band changes either way.
    Rect screen;
    {
        std::lock_guard<std::recursive_mutex> lock(PixelMutex());
        screen = (*GetMainDevice())->gdRect;
    }
    Invalidate(Rect{screen.top, screen.left, SInt16(screen.top + height), screen.right});
}

ScreenImage Display::Screen()
{
    // Start and Compose come first, so the image holds every pending change even when headless.
    // Rows step by rowBytes, which may exceed width times four.
    Start();
    Compose();
    std::lock_guard<std::recursive_mutex> lock(PixelMutex());
    PixMap& screen = **(*GetMainDevice())->gdPMap;
    ScreenImage image;
    image.width = screen.bounds.right - screen.bounds.left;
    image.height = screen.bounds.bottom - screen.bounds.top;
    image.pixels.resize(size_t(image.width) * size_t(image.height));
    for (int v = 0; v < image.height; ++v) {
        const UInt8* row = static_cast<const UInt8*>(screen.baseAddr) + size_t(v) * size_t(screen.rowBytes);
        for (int h = 0; h < image.width; ++h) {
            const UInt8* p = row + size_t(h) * 4;
            image.pixels[size_t(v) * size_t(image.width) + size_t(h)] =
                (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
        }
    }
    return image;
}

void Display::WindowShownFirstTime()
{
    // Counted only while MACSIM_SHOTS is set. The count is atomic because Idle takes it.
    const char* shots = std::getenv("MACSIM_SHOTS");
    if (shots && *shots)
        ++pendingShots_;
}

void Display::Idle()
{
    NoteMenuBar();
    // Taking and clearing the count in one step leaves shots counted during the writing for the
    // next Idle.
    int pending = pendingShots_.exchange(0);
    if (pending == 0)
        return;
    const char* shots = std::getenv("MACSIM_SHOTS");
    if (!shots || !*shots)
        return;
    // An existing folder is accepted. Any other failure drops the shots already taken from the
    // count.
    if (host::mkdir(shots, 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "macsim: cannot create the screenshot folder %s: %s\n", shots, std::strerror(errno));
        return;
    }
    // One shot for each window shown, so that the numbers count the windows.
    for (int i = 0; i < pending; ++i) {
        char name[32];
        // The first shot after a Reset is "/screen-001.png", and the number keeps rising across
        // Idle calls.
        std::snprintf(name, sizeof name, "/screen-%03d.png", ++shotNumber_);
        WriteScreenshot(std::string(shots) + name);
    }
}

bool Display::WriteScreenshot(const std::string& hostPath)
{
    Start();
    Compose();
    std::string error;
    std::lock_guard<std::recursive_mutex> lock(PixelMutex());
    // The pixel lock is held through WritePng, so nothing draws into the screen while it is
    // written.
    if (WritePng(hostPath, **(*GetMainDevice())->gdPMap, &error))
        return true;
    std::fprintf(stderr, "macsim: cannot write the screenshot %s: %s\n", hostPath.c_str(), error.c_str());
    return false;
}

void Display::Reset()
{
    // A test ends on a headless screen whatever the previous one chose, with holds, pending shots
    // and the menu bar text cleared.
    if (IsX11())
        UseHeadless();
    hold_ = 0;
    pendingShots_ = 0;
    // The next test's screenshots are numbered from its own first window.
    shotNumber_ = 0;
    {
        std::lock_guard<std::mutex> lock(dirtyMutex_);
        menuBar_ = MenuBarText{};
    }
    {
        std::lock_guard<std::mutex> lock(composeMutex_);
        drawnTitles_.clear();
    }
    // Everything is invalidated so that the next Compose repaints the whole screen.
    Invalidate(Rect{-32768, -32768, 32767, 32767});
}

}  // namespace macsim
