/*
 * Implements TestApi, the calls a test or a script uses to act as the user and to inspect the
 * window server. Mouse calls keep a shared click history to number multiple clicks. Key calls
 * press and release the modifier keys around each stroke, all through InputEvents. Answers for
 * alerts, pop-ups and file dialogs are handed to their modules, while choose-folder answers wait
 * in a queue here under TestState's mutex. Window queries read the WindowServer under its
 * recursive lock. DispatchPending drains the main event queue and uses DispatchedUpdates to stop
 * resending updates that handlers leave unchanged.
 */
#include "TestApi.h"

#include "AlertWindow.h"

#include "AppServices.h"
#include "AppleEvents.h"
#include "Drag.h"
#include "EventClock.h"
#include "EventLoop.h"
#include "EventRouting.h"
#include "EventTarget.h"
#include "InputEvents.h"
#include "MacKeys.h"
#include "MacText.h"
#include "Navigation.h"
#include "PointerAssociation.h"
#include "Processes.h"
#include "Scrap.h"
#include "TextServices.h"
#include "Timers.h"
#include "WindowServer.h"

#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>

namespace macsim {
namespace {

// State shared by every thread that calls the API; each field is read and written only under
// mutex.
struct TestState {
    std::mutex mutex;
    std::deque<std::string> folders;
    // Far in the past, so the first click never counts as a repeat.
    EventTime lastClickTime = -1e9;
    Point lastClick{-100, -100};
    UInt32 clickCount = 0;
};

TestState& State()
{
    static TestState state;
    return state;
}

// Presses or releases the modifier keys one after the other, as a user would.
void ChangeModifiers(UInt32 from, UInt32 to)
{
    // Each changed modifier goes out as its own event carrying the running state, e.g. from Shift
    // to Command: first 0 (Shift released), then Command pressed.
    UInt32 now = from;
    for (UInt32 bit : {shiftKey, cmdKey, optionKey, controlKey}) {
        if ((from & bit) != (to & bit)) {
            now = (now & ~bit) | (to & bit);
            InputEvents::Modifiers(now);
        }
    }
}

// The keys held before the stroke are those injected so far: a script may run ahead of
// the application, which has not yet read the modifiers' last change.
void KeyStroke(UInt32 keyCode, UInt8 charCode, UInt32 modifiers, char16_t unicode)
{
    UInt32 before = InputEvents::InjectedModifiers();
    // Modifiers are brought to the stroke's set before the key and back to the earlier set after
    // it, so a stroke leaves the held keys as it found them.
    ChangeModifiers(before, modifiers);
    InputEvents::Key(kEventRawKeyDown, keyCode, charCode, modifiers, unicode);
    InputEvents::Key(kEventRawKeyUp, keyCode, charCode, modifiers, unicode);
    ChangeModifiers(modifiers, before);
}

// The update region of each window as it was when its update event was last dispatched. A
// window whose region is still the same was not validated by its handlers: sending its
// update again would change nothing and never end.
class DispatchedUpdates {
public:
    DispatchedUpdates() = default;
    // Not copyable: the map owns its regions and the destructor disposes each one, so a copy would
    // dispose them twice.
    DispatchedUpdates(const DispatchedUpdates&) = delete;
    DispatchedUpdates& operator=(const DispatchedUpdates&) = delete;
    ~DispatchedUpdates()
    {
        for (auto& entry : regions_)
            DisposeRgn(entry.second);
    }

    // The caller holds the window server's lock.
    bool Unchanged(WindowRef window) const
    {
        auto found = regions_.find(window);
        // A window with no recorded region never counts as unchanged, so its first update always
        // goes out.
        return found != regions_.end() && EqualRgn(found->second, window->update);
    }

    // Sends the window's update event, noting its region first.
    void Dispatch(WindowRef window, EventRef event)
    {
        {
            WindowServer& server = WindowServer::Get();
            std::lock_guard<std::recursive_mutex> lock(server.Mutex());
            // The region is copied before sending so that, after the handlers ran, comparison
            // shows whether they validated anything. The lock is released before the event is
            // sent.
            if (server.IsLive(window)) {
                RgnHandle& region = regions_[window];
                if (!region)
                    region = NewRgn();
                CopyRgn(window->update, region);
            }
        }
        SendEventToEventTarget(event, GetEventDispatcherTarget());
    }

private:
    std::map<WindowRef, RgnHandle> regions_;
};

// The window of an update event; null for any other event.
WindowRef UpdatedWindow(EventRef event)
{
    WindowRef window = nullptr;
    // Class and kind are checked before the parameter is read; any failure yields null and the
    // event is treated as an ordinary one.
    if (GetEventClass(event) != kEventClassWindow || GetEventKind(event) != kEventWindowUpdate ||
        GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof window, nullptr, &window) !=
            noErr)
        return nullptr;
    return window;
}

// The front window that needs an update whose region changed since its last dispatch.
WindowRef NextChangedUpdate(const DispatchedUpdates& dispatched)
{
    WindowServer& server = WindowServer::Get();
    std::lock_guard<std::recursive_mutex> lock(server.Mutex());
    // Searches front to back, passing over hidden, collapsed and no-update windows, empty regions,
    // and regions that have not changed since their last dispatch.
    for (WindowRef window : server.Order())
        if (server.Shown(window) && !window->collapsed && !(window->attributes & kWindowNoUpdatesAttribute) &&
            !EmptyRgn(window->update) && !dispatched.Unchanged(window))
            return window;
    return nullptr;
}

}  // namespace

void TestApi::Reset()
{
    WindowServer::Get().Reset();
    ResetMenus();
    EventLoopTimers::Reset();
    ResetEventLoop();
    ResetProcessTargets();
    ResetAppleEvents();
    ForgetLaunchedApplications();
    ForgetChooseFolderDialogs();
    ResetAppServices();
    ClearCurrentScrap();  // no test sees another's clipboard
    ForgetFileDialogs();
    ResetControls();
    ResetDrags();
    ResetRouting();
    InputEvents::Reset();
    PointerAssociation::Reset();
    TextServices::Reset();
    ClearAlerts();
    SetAlertHandler({});
    Display::Get().Reset();
    EventClock::Release();
    // lastClick is left as it was; because lastClickTime goes back to the far past, the next click
    // still counts as the first.
    std::lock_guard<std::mutex> lock(State().mutex);
    State().folders.clear();
    State().lastClickTime = -1e9;
    State().clickCount = 0;
}

void TestApi::MouseDown(Point where, UInt32 modifiers, EventMouseButton button)
{
    UInt32 clicks;
    {
        TestState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        EventTime now = EventClock::Now();
        // GetDblTime is in ticks (1/60 s) and EventTime in seconds, hence the *60. With a 30-tick
        // double time, clicks 0.4 s and at most 4 pixels apart give 24 < 30, so the count rises to
        // 2.
        bool again = (now - state.lastClickTime) * 60 < GetDblTime() && std::abs(where.h - state.lastClick.h) <= 4 &&
                     std::abs(where.v - state.lastClick.v) <= 4;
        state.clickCount = again ? state.clickCount + 1 : 1;
        state.lastClickTime = now;
        state.lastClick = where;
        clicks = state.clickCount;
    }
    // The click count is fixed under the lock, but the event is injected only after the lock is
    // released.
    InputEvents::MouseDown(where, button, modifiers, clicks);
}

void TestApi::MouseUp(Point where, UInt32 modifiers, EventMouseButton button)
{
    InputEvents::MouseUp(where, button, modifiers);
}

void TestApi::MouseMove(Point where, UInt32 modifiers) { InputEvents::MouseMove(where, modifiers); }

void TestApi::Click(Point where, UInt32 modifiers, EventMouseButton button)
{
    MouseDown(where, modifiers, button);
    MouseUp(where, modifiers, button);
}

void TestApi::Drag(Point from, Point to, UInt32 modifiers, int steps)
{
    MouseDown(from, modifiers);
    // A step count below 1 becomes 1, a single move straight to `to`.
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps; ++i)
        MouseMove(Point{SInt16(from.v + (to.v - from.v) * i / steps), SInt16(from.h + (to.h - from.h) * i / steps)},
                  modifiers);
    MouseUp(to, modifiers);
}

void TestApi::Wheel(Point where, SInt32 delta, UInt32 modifiers) { InputEvents::Wheel(where, delta, modifiers); }

bool TestApi::PressKey(const std::string& name, UInt32 modifiers)
{
    MacKey key;
    if (!FindMacKey(name, key))
        return false;
    // The shifted character is chosen when Shift is held; the same byte is also passed as the
    // Unicode character.
    UInt8 charCode = (modifiers & shiftKey) ? key.shiftedCharCode : key.charCode;
    KeyStroke(key.keyCode, charCode, modifiers, charCode);
    return true;
}

void TestApi::Type(const std::string& text)
{
    for (char16_t unit : Utf8ToUtf16(text)) {
        MacKey key;
        bool shift = false;
        // Only ASCII is looked up on the keyboard, which also says whether Shift is needed. Any
        // other UTF-16 unit goes out as a keyless stroke with no modifiers, so a character outside
        // the basic plane takes two strokes.
        if (unit < 0x80 && FindMacKeyForChar(char(unit), key, shift))
            KeyStroke(key.keyCode, UInt8(unit), shift ? UInt32(shiftKey) : 0u, unit);
        else
            KeyStroke(kNoMacKeyCode, 0, 0, unit);
    }
}

void TestApi::SetApplicationActive(bool active)
{
    EventRef event = nullptr;
    // Posted rather than sent, so handlers run when the main thread's loop receives it.
    CreateEvent(nullptr, kEventClassApplication, active ? kEventAppActivated : kEventAppDeactivated, 0, 0, &event);
    PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
    ReleaseEvent(event);
}

void TestApi::AnswerAlert(SInt16 item) { QueueAlertAnswer(item); }

WindowRef TestApi::ShownAlert() { return ShownAlertWindow(); }

bool TestApi::ClickAlertButton(SInt16 item)
{
    const Rect button = ShownAlertButton(item);
    if (EmptyRect(&button))
        return false;
    // Point is {v, h}; the centre is the integer midpoint of each axis.
    const Point centre{SInt16((button.top + button.bottom) / 2), SInt16((button.left + button.right) / 2)};
    // The pointer reaches the button before it is pressed, as it would for a user moving there.
    MouseMove(centre);
    Click(centre);
    return true;
}
void TestApi::AnswerPopUp(const PopUpAnswer& answer, PopUpAnswerUnusable unusable)
{
    QueuePopUpAnswer(answer, std::move(unusable));
}

void TestApi::AnswerChooseFolder(const std::string& macPath)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    // Answers are taken first in, first out by TakeChooseFolderAnswer, one per dialog.
    State().folders.push_back(macPath);
}

bool TestApi::TakeChooseFolderAnswer(std::string& macPath)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    if (State().folders.empty())
        return false;
    macPath = State().folders.front();
    State().folders.pop_front();
    return true;
}

void TestApi::AnswerFileDialog(const NavFileAnswer& answer) { QueueFileDialogAnswer(answer); }

std::vector<TestApi::WindowInfo> TestApi::Windows()
{
    WindowServer& server = WindowServer::Get();
    std::lock_guard<std::recursive_mutex> lock(server.Mutex());
    std::vector<WindowInfo> list;
    // Order() is front to back, so callers that return their first match get the frontmost window.
    for (WindowRef w : server.Order()) {
        WindowInfo info;
        info.window = w;
        info.title = w->title;
        info.windowClass = w->windowClass;
        info.bounds = w->content;
        info.structure = server.Structure(w);
        info.level = server.Level(w);
        info.visible = server.Shown(w);
        info.collapsed = w->collapsed;
        info.hilited = w->hilited;
        list.push_back(info);
    }
    return list;
}

WindowRef TestApi::FindWindow(const std::string& title)
{
    for (const WindowInfo& info : Windows())
        if (info.visible && info.title == title)
            return info.window;
    return nullptr;
}

WindowRef TestApi::FindDialog(SInt32 id)
{
    for (const WindowInfo& info : Windows()) {
        SInt32 value = 0;
        ByteCount size = 0;
        // A property of another size is not taken as a dialog id.
        if (info.visible &&
            GetWindowProperty(info.window, kDialogIdCreator, kDialogIdTag, sizeof value, &size, &value) == noErr &&
            size == sizeof value && value == id)
            return info.window;
    }
    return nullptr;
}

std::string TestApi::WindowText(WindowRef window)
{
    ByteCount size = 0;
    // The first call passes no buffer and only asks for the size; the second reads exactly that
    // many bytes.
    if (GetWindowProperty(window, kDialogIdCreator, kWindowTextTag, 0, &size, nullptr) != noErr)
        return std::string();
    std::string text(size, '\0');
    GetWindowProperty(window, kDialogIdCreator, kWindowTextTag, size, &size, text.data());
    return text;
}

std::string TestApi::FrontWindow(std::string& said)
{
    said.clear();
    for (const WindowInfo& info : Windows()) {
        if (!info.visible)
            continue;
        std::string named = "the window \"" + info.title + "\"";
        // A box made without a resource keeps the id -1: it has none to name.
        SInt32 id = -1;
        // The id stays -1 when the property is missing, so no dialog number is named.
        if (GetWindowProperty(info.window, kDialogIdCreator, kDialogIdTag, sizeof id, nullptr, &id) == noErr && id >= 0)
            named += " (dialog " + std::to_string(id) + ")";
        // The loop returns at the first visible window, so only the frontmost one is named.
        said = WindowText(info.window);
        return named;
    }
    return std::string();
}

ScreenImage TestApi::WindowPixels(WindowRef window)
{
    ScreenImage image;
    WindowServer& server = WindowServer::Get();
    std::lock_guard<std::recursive_mutex> windows(server.Mutex());
    if (!server.IsLive(window))
        return image;
    // The window server's lock is taken before the pixel lock and both are held for the copy, so
    // the window stays live while its port is read.
    std::lock_guard<std::recursive_mutex> pixels(PixelMutex());
    const PixMap& map = *GetPortBitMapForCopyBits(window->port);
    image.width = map.bounds.right - map.bounds.left;
    image.height = map.bounds.bottom - map.bounds.top;
    image.pixels.resize(size_t(image.width) * size_t(image.height));
    for (int v = 0; v < image.height; ++v)
        for (int h = 0; h < image.width; ++h) {
            // Each source pixel is 4 bytes in rows rowBytes apart; the bytes are packed first to
            // last into one UInt32, whatever the host's byte order.
            const UInt8* p = static_cast<const UInt8*>(map.baseAddr) + size_t(v) * size_t(map.rowBytes) + size_t(h) * 4;
            image.pixels[size_t(v) * size_t(image.width) + size_t(h)] =
                (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
        }
    return image;
}

ScreenImage TestApi::Screen() { return Display::Get().Screen(); }

bool TestApi::WriteScreenshot(const std::string& hostPath) { return Display::Get().WriteScreenshot(hostPath); }

int TestApi::DispatchPending()
{
    int count = 0;
    // Lives only for this call, so each call dispatches every pending update at least once.
    DispatchedUpdates dispatched;
    EventRef event = nullptr;
    // Waits for nothing; the loop ends as soon as the queue has no event.
    while (ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &event) == noErr) {
        WindowRef window = UpdatedWindow(event);
        // Events other than updates are dispatched and counted straight away.
        if (!window) {
            SendEventToEventTarget(event, GetEventDispatcherTarget());
            ReleaseEvent(event);
            ++count;
            continue;
        }
        bool unchanged;
        {
            // Unchanged reads the window's update region, which belongs to the window server, so
            // its lock is needed.
            std::lock_guard<std::recursive_mutex> lock(WindowServer::Get().Mutex());
            unchanged = dispatched.Unchanged(window);
        }
        if (unchanged) {
            // Updates come only once the queue is empty, the front window's first: the
            // windows behind an unhandled one still get theirs.
            ReleaseEvent(event);
            // The unhandled update is replaced by a fresh one for the next window whose region
            // changed; with none left, dispatching stops.
            window = NextChangedUpdate(dispatched);
            if (!window)
                break;
            CreateEvent(nullptr, kEventClassWindow, kEventWindowUpdate, 0, 0, &event);
            SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
        }
        dispatched.Dispatch(window, event);
        ReleaseEvent(event);
        // Update dispatches are counted together with all other events.
        ++count;
    }
    return count;
}

}  // namespace macsim
