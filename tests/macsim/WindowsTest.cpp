// The window server: routing of input across windows and levels, update events, the
// composed screen, pixels written from a worker thread, and screenshots.
#include "EventFixture.h"

#include "EventLoop.h"
#include "InputEvents.h"
#include "KeyMap.h"
#include "PngFile.h"
#include "TestApi.h"
#include "TestRoot.h"
#include "Windows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using macsim::TestApi;
using WindowsTest = macsimtest::EventFixture;

// Writes "name:event" for every mouse, key and window event reaching a target.
struct Recorder {
    // Entries from every watched target go into one string, so it shows both the order of events
    // and who received each.
    std::string trace;
    struct Tag {
        Recorder* recorder;
        std::string name;
        // Returned by the handler: noErr ends dispatch at this target, while eventNotHandledErr
        // lets the event go on to the next one.
        OSStatus answer = noErr;
    };
    static OSStatus Run(EventHandlerCallRef, EventRef event, void* data)
    {
        auto* tag = static_cast<Tag*>(data);
        const char* what = "?";
        switch (GetEventClass(event)) {
        case kEventClassMouse: {
            // Indexed by event kind: 1 down, 2 up, 5 move, 6 drag, 10 wheel; the modulo keeps any
            // kind inside the table's bounds.
            static const char* kinds[] = {"", "down", "up", "", "", "move", "drag", "", "", "", "wheel"};
            what = kinds[GetEventKind(event) % 11];
            break;
        }
        case kEventClassKeyboard:
            what = GetEventKind(event) == kEventRawKeyUp ? "keyup" : "key";
            break;
        case kEventClassTextInput:
            what = "text";
            break;
        case kEventClassWindow:
            what = GetEventKind(event) == kEventWindowUpdate ? "update" : "window";
            break;
        }
        // Classes the switch does not name, such as the command events that Watch also registers,
        // are written as "?".
        tag->recorder->trace += tag->name + ":" + what + " ";
        return tag->answer;
    }
    void Watch(EventTargetRef target, Tag& tag)
    {
        // Mouse moves, text input and modifier changes are not registered, so they never enter the
        // trace; in the mouse test, a move with the button held arrives as a drag.
        static const EventTypeSpec types[] = {
            {kEventClassMouse, kEventMouseDown},        {kEventClassMouse, kEventMouseUp},
            {kEventClassMouse, kEventMouseDragged},     {kEventClassMouse, kEventMouseWheelMoved},
            {kEventClassKeyboard, kEventRawKeyDown},    {kEventClassKeyboard, kEventRawKeyUp},
            {kEventClassWindow, kEventWindowUpdate},    {kEventClassCommand, kEventCommandProcess},
        };
        // The tag's address is the handler's user data, so the tag must outlive the installed
        // handler.
        InstallEventHandler(target, Run, sizeof types / sizeof types[0], types, &tag, nullptr);
    }
};

// Takes the edges as left, top, right, bottom and reorders them into Rect's top, left, bottom,
// right; the window is shown unless show is false.
WindowRef MakeWindow(WindowClass cls, WindowAttributes attrs, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom,
                     bool show = true)
{
    Rect bounds{top, left, bottom, right};
    WindowRef window = nullptr;
    EXPECT_EQ(CreateNewWindow(cls, attrs, &bounds, &window), noErr);
    if (show)
        ShowWindow(window);
    return window;
}

// Validates every window, so that only the events a test makes remain.
void DrainUpdates()
{
    EventRef event = nullptr;
    const EventTypeSpec update = {kEventClassWindow, kEventWindowUpdate};
    // Each waiting update is removed from the queue and answered with an empty
    // BeginUpdate/EndUpdate pair, which validates the window; the loop stops when none is left.
    while (ReceiveNextEvent(1, &update, kEventDurationNoWait, true, &event) == noErr) {
        WindowRef window;
        GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof window, nullptr, &window);
        BeginUpdate(window);
        EndUpdate(window);
        ReleaseEvent(event);
    }
}

// Point stores the vertical coordinate first, so this takes horizontal then vertical.
Point At(SInt16 h, SInt16 v) { return Point{v, h}; }

TEST_F(WindowsTest, MouseGoesToTheFrontWindowThatTakesClicksAndStaysWithThePress)
{
    Recorder rec;
    Recorder::Tag doc{&rec, "doc"}, modal{&rec, "modal"}, glass{&rec, "glass"}, app{&rec, "app"};
    WindowRef docWindow = MakeWindow(kDocumentWindowClass, 0, 100, 100, 400, 400);
    WindowRef modalWindow = MakeWindow(kModalWindowClass, 0, 200, 200, 300, 300);
    // Created last, but the modal level stands above the document level; a window that
    // ignores clicks is looked through even at the help level.
    WindowRef glassWindow = MakeWindow(kHelpWindowClass, kWindowIgnoreClicksAttribute, 0, 0, 1000, 700);
    MakeWindow(kDocumentWindowClass, 0, 150, 150, 250, 250);  // in front of doc, behind the modal
    rec.Watch(GetWindowEventTarget(docWindow), doc);
    rec.Watch(GetWindowEventTarget(modalWindow), modal);
    rec.Watch(GetWindowEventTarget(glassWindow), glass);
    rec.Watch(GetApplicationEventTarget(), app);
    DrainUpdates();

    struct Case {
        Point down, up;
        const char* expected;
    } cases[] = {
        {At(260, 260), At(260, 260), "modal:down modal:drag modal:up "},
        {At(350, 350), At(10, 650), "doc:down doc:drag doc:up "},  // released far outside
        {At(260, 260), At(350, 350), "modal:down modal:drag modal:up "},
        {At(10, 650), At(260, 260), "app:down app:drag app:up "},  // on the desktop
    };
    // At 260,260 the modal (200 to 300) is the front window that takes clicks: the help window
    // ignores clicks and the unwatched document ends at 250. A press at 350,350 hits only doc, and
    // the events stay with doc when the release is outside it. 10,650 is outside every window that
    // takes clicks, so the application gets it.
    for (const Case& c : cases) {
        rec.trace.clear();
        TestApi::MouseDown(c.down);
        TestApi::MouseMove(c.up);
        TestApi::MouseUp(c.up);
        TestApi::DispatchPending();
        EXPECT_EQ(rec.trace, c.expected);
    }
}

TEST_F(WindowsTest, WindowGroupGivesTheLevel)
{
    WindowRef raised = MakeWindow(kSheetWindowClass, 0, 100, 100, 200, 200);
    WindowRef later = MakeWindow(kSheetWindowClass, 0, 150, 150, 250, 250);
    WindowRef found = nullptr;
    // Both sheets are on the document level, so the later one is in front where they overlap at
    // 175,175.
    FindWindow(At(175, 175), &found);
    EXPECT_EQ(found, later);

    // Joining the floating class's group lifts the first sheet to the floating level, above the
    // other.
    ASSERT_EQ(SetWindowGroup(raised, GetWindowGroupOfClass(kFloatingWindowClass)), noErr);
    FindWindow(At(175, 175), &found);
    EXPECT_EQ(found, raised);
    // Windows lists the windows from front to back, each with its level.
    auto windows = TestApi::Windows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0].window, raised);
    EXPECT_EQ(windows[0].level, kFloatingWindowLevel);
    EXPECT_EQ(windows[1].level, kDocumentWindowLevel);

    // Bringing the other one forward stays within its level.
    SelectWindow(later);
    // Selecting the other sheet hilites it but cannot lift it above the floating level.
    EXPECT_EQ(TestApi::Windows()[0].window, raised);
    EXPECT_TRUE(IsWindowHilited(later));
}

TEST_F(WindowsTest, ACreatedGroupAtTheMainMenuLevelStandsAboveModalWindows)
{
    WindowRef menuLevel = MakeWindow(kPlainWindowClass, 0, 100, 100, 200, 200);
    WindowRef modal = MakeWindow(kModalWindowClass, 0, 150, 150, 250, 250);
    WindowGroupRef group = nullptr, other = nullptr;
    ASSERT_EQ(CreateWindowGroup(0, &group), noErr);
    ASSERT_EQ(CreateWindowGroup(0, &other), noErr);
    EXPECT_NE(group, other);
    SInt32 level = -1;
    // A newly created group starts at the document level.
    GetWindowGroupLevel(group, &level);
    EXPECT_EQ(level, kDocumentWindowLevel);
    // At the main menu level, this group's window stands in front of the modal window, even though
    // the modal was created later.
    SetWindowGroupLevel(group, CGWindowLevelForKey(kCGMainMenuWindowLevelKey));
    ASSERT_EQ(SetWindowGroup(menuLevel, group), noErr);
    EXPECT_EQ(TestApi::Windows()[0].window, menuLevel);
    EXPECT_EQ(TestApi::Windows()[1].window, modal);
    GetWindowGroupLevel(other, &level);
    EXPECT_EQ(level, kDocumentWindowLevel);  // groups do not share their level
}

// Order calls that name no place in the window's level leave the order as it was.
TEST_F(WindowsTest, OrderCallsWithoutAPlaceChangeNothing)
{
    WindowRef back = MakeWindow(kDocumentWindowClass, 0, 0, 0, 50, 50);
    WindowRef front = MakeWindow(kDocumentWindowClass, 0, 10, 10, 60, 60);
    WindowRef floating = MakeWindow(kFloatingWindowClass, 0, 20, 20, 70, 70);
    WindowRef gone = MakeWindow(kDocumentWindowClass, 0, 30, 30, 80, 80);
    // The disposed window is kept as a stale reference for the cases below.
    DisposeWindow(gone);
    auto order = [] {
        std::vector<WindowRef> windows;
        for (const auto& w : TestApi::Windows())
            windows.push_back(w.window);
        return windows;
    };
    const std::vector<WindowRef> before = order();
    // From front to back: the floating window above both documents, then the later document; the
    // disposed window is not listed.
    ASSERT_EQ(before, (std::vector<WindowRef>{floating, front, back}));
    struct Case {
        const char* what;
        std::function<void()> call;
    } cases[] = {
        {"behind itself", [&] { SendBehind(front, front); }},
        {"behind itself at the back", [&] { SendBehind(back, back); }},
        {"behind a disposed window", [&] { SendBehind(front, gone); }},
        {"behind another level", [&] { SendBehind(front, floating); }},
        {"floating behind a document", [&] { SendBehind(floating, back); }},
        {"disposed behind a window", [&] { SendBehind(gone, back); }},
        {"disposed to the front", [&] { BringToFront(gone); }},
        {"disposed selected", [&] { SelectWindow(gone); }},
        {"null to the front", [&] { BringToFront(nullptr); }},
    };
    // A failing case is named in the message.
    for (const Case& c : cases) {
        c.call();
        EXPECT_EQ(order(), before) << c.what;
    }
    // A valid request does move: front goes behind back within the document level.
    SendBehind(front, back);
    EXPECT_EQ(order(), (std::vector<WindowRef>{floating, back, front}));
    // A null behind-window sends back to the rear of its level, which restores the first order.
    SendBehind(back, nullptr);
    EXPECT_EQ(order(), (std::vector<WindowRef>{floating, front, back}));
}

TEST_F(WindowsTest, UnhandledWindowEventGoesOnToTheApplication)
{
    Recorder rec;
    // The window's tag answers eventNotHandledErr, so every event it sees also goes on to the
    // application handler.
    Recorder::Tag win{&rec, "win", eventNotHandledErr}, app{&rec, "app"};
    WindowRef window = MakeWindow(kDocumentWindowClass, 0, 100, 100, 200, 200);
    InstallStandardEventHandler(GetWindowEventTarget(window));
    rec.Watch(GetWindowEventTarget(window), win);
    rec.Watch(GetApplicationEventTarget(), app);
    DrainUpdates();
    TestApi::Click(At(150, 150));
    TestApi::DispatchPending();
    // Press and release each reach the window first and then the application.
    EXPECT_EQ(rec.trace, "win:down app:down win:up app:up ");
}

TEST_F(WindowsTest, KeysGoToTheFrontWindowThatCanBeActive)
{
    Recorder rec;
    Recorder::Tag doc{&rec, "doc"}, modal{&rec, "modal"}, app{&rec, "app"};
    WindowRef docWindow = MakeWindow(kDocumentWindowClass, 0, 100, 100, 400, 400);
    WindowRef modalWindow = MakeWindow(kMovableModalWindowClass, 0, 150, 150, 300, 300, false);
    MakeWindow(kFloatingWindowClass, kWindowNoActivatesAttribute, 0, 0, 50, 50);  // never takes keys
    rec.Watch(GetWindowEventTarget(docWindow), doc);
    rec.Watch(GetWindowEventTarget(modalWindow), modal);
    rec.Watch(GetApplicationEventTarget(), app);
    DrainUpdates();

    // With the modal still hidden, doc is the front window that can be active.
    TestApi::PressKey("a");
    TestApi::DispatchPending();
    // Once shown, the movable modal takes the keys.
    ShowWindow(modalWindow);
    DrainUpdates();
    TestApi::Type("B");  // Shift, then the key: the modifier change is not a key event
    TestApi::DispatchPending();
    // With both hidden, and the floating window unable to activate, keys go to the application
    // target.
    HideWindow(modalWindow);
    HideWindow(docWindow);
    TestApi::PressKey("Return");
    TestApi::DispatchPending();
    // After each key down the typed text goes to the application.
    EXPECT_EQ(rec.trace, "doc:key doc:keyup modal:key modal:keyup app:key app:keyup ");
}

TEST_F(WindowsTest, KeyEventsCarryMacCodesAndModifiersForPolling)
{
    struct KeySeen {
        UInt32 code = 0, modifiers = 0;
        char charCode = 0;
        UniChar text = 0;
        static OSStatus Run(EventHandlerCallRef, EventRef event, void* data)
        {
            auto* self = static_cast<KeySeen*>(data);
            // The text event is read as 2 bytes, one UTF-16 unit.
            if (GetEventClass(event) == kEventClassTextInput) {
                GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, 2, nullptr,
                                  &self->text);
                return noErr;
            }
            GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, 4, nullptr, &self->code);
            GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &self->charCode);
            GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, 4, nullptr, &self->modifiers);
            EXPECT_EQ(GetCurrentKeyModifiers(), self->modifiers);  // still held when the key arrives
            return noErr;
        }
    } seen;
    const EventTypeSpec types[] = {{kEventClassKeyboard, kEventRawKeyDown},
                                   {kEventClassTextInput, kEventTextInputUnicodeForKeyEvent}};
    InstallApplicationEventHandler(KeySeen::Run, 2, types, &seen, nullptr);

    struct Case {
        const char* key;
        UInt32 modifiers, code;
        char charCode;
    } cases[] = {
        {"Left", 0, 0x7B, 0x1C},     {"F1", 0, 0x7A, 0x10}, {"KP_5", 0, 0x57, '5'},
        {"c", cmdKey, 0x08, 'c'},    {"a", shiftKey, 0x00, 'A'}, {"Delete", 0, 0x75, 0x7F},
    };
    // Each case gives a key name, the modifiers pressed with it, and the key code and character
    // code the key-down event must carry; the text event must carry the same character.
    for (const Case& c : cases) {
        ASSERT_TRUE(TestApi::PressKey(c.key, c.modifiers));
        TestApi::DispatchPending();
        EXPECT_EQ(seen.code, c.code) << c.key;
        EXPECT_EQ(seen.charCode, c.charCode) << c.key;
        EXPECT_EQ(seen.modifiers, c.modifiers) << c.key;
        // The character code goes through UInt8 before widening, so a char with its high bit set
        // cannot become a negative value.
        EXPECT_EQ(seen.text, UniChar(UInt8(c.charCode))) << c.key;
        EXPECT_EQ(GetCurrentKeyModifiers(), 0u) << c.key;  // released after the key
    }
    // An unknown key name is refused instead of injected.
    EXPECT_FALSE(TestApi::PressKey("NoSuchKey"));
}

// A script runs ahead of the application: a key injected while the application has read the
// last key's shift press but not yet its release must not press shift again.
TEST_F(WindowsTest, KeysInjectedAheadOfTheApplicationLeaveNoModifierHeld)
{
    std::vector<UInt32> changes;
    auto record = [](EventHandlerCallRef, EventRef event, void* data) -> OSStatus {
        UInt32 modifiers = 0;
        GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, 4, nullptr, &modifiers);
        static_cast<std::vector<UInt32>*>(data)->push_back(modifiers);
        return noErr;
    };
    const EventTypeSpec changed = {kEventClassKeyboard, kEventRawKeyModifiersChanged};
    InstallApplicationEventHandler(record, 1, &changed, &changes, nullptr);

    // The loop dispatches queued events one at a time and stops right after the key down, which
    // leaves the shift release still waiting.
    TestApi::Type("U");
    EventRef event = nullptr;
    while (ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &event) == noErr) {
        const bool keyDown = GetEventClass(event) == kEventClassKeyboard && GetEventKind(event) == kEventRawKeyDown;
        SendEventToEventTarget(event, GetEventDispatcherTarget());
        ReleaseEvent(event);
        if (keyDown)
            break;
    }
    // The polled state shows shift held, as the application last saw it.
    ASSERT_EQ(GetCurrentKeyModifiers(), UInt32(shiftKey));

    ASSERT_TRUE(TestApi::PressKey("End"));
    TestApi::DispatchPending();
    // Only one shift press and one release reach the handler; a shift pressed again for End would
    // add another entry.
    EXPECT_EQ(changes, (std::vector<UInt32>{shiftKey, 0}));
    EXPECT_EQ(GetCurrentKeyModifiers(), 0u);
}

TEST_F(WindowsTest, KeyboardMapFollowsKeysDownAndUp)
{
    auto held = [](UInt32 code) {
        // Key k is bit k % 8 of byte k / 8, the bytes taken from big-endian words.
        KeyMap keys;
        GetKeys(keys);
        UInt32 word = keys[code / 32];
        // Example: escape, 0x35 or 53, is in word 1; 21 / 8 gives byte 2 of that word, so the
        // shift is (3 - 2) * 8 + 53 % 8 = 13.
        return (word >> ((3 - (code % 32) / 8) * 8 + code % 8)) & 1;
    };
    const UInt32 escape = 0x35;
    // InputEvents::Key updates the key map at once, before any dispatch, so held sees each change
    // directly.
    macsim::InputEvents::Key(kEventRawKeyDown, escape, 0x1B, 0);
    EXPECT_TRUE(held(escape));
    // A repeat leaves the key down.
    macsim::InputEvents::Key(kEventRawKeyRepeat, escape, 0x1B, 0);
    EXPECT_TRUE(held(escape));
    macsim::InputEvents::Key(kEventRawKeyUp, escape, 0x1B, 0);
    EXPECT_FALSE(held(escape));
    TestApi::DispatchPending();
}

TEST_F(WindowsTest, PollingSeesTheMouseAsInjected)
{
    TestApi::MouseDown(At(30, 40));
    // Button sees the injected press without any event being dispatched.
    EXPECT_TRUE(Button());
    TestApi::MouseMove(At(35, 45));
    Point where;
    GetGlobalMouse(&where);
    EXPECT_EQ(where.h, 35);
    EXPECT_EQ(where.v, 45);
    TestApi::MouseUp(At(35, 45));
    EXPECT_FALSE(StillDown());
    EXPECT_GT(GetDblTime(), 0u);
}

TEST_F(WindowsTest, InvalidatedVisibleWindowsGetOneUpdateEachUntilUpdated)
{
    Recorder rec;
    Recorder::Tag tag{&rec, "win"};
    WindowRef window = MakeWindow(kDocumentWindowClass, 0, 100, 100, 300, 200);
    WindowRef hidden = MakeWindow(kDocumentWindowClass, 0, 0, 0, 50, 50, false);
    rec.Watch(GetWindowEventTarget(window), tag);
    DrainUpdates();

    EventRef event = nullptr;
    // After draining, no event of any kind is waiting.
    EXPECT_EQ(ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &event), eventLoopTimedOutErr);

    Rect dirty{10, 20, 30, 40};  // top, left, bottom, right in port coordinates
    InvalWindowRect(window, &dirty);
    // The hidden window is invalidated too, but it must never produce an update.
    InvalWindowRect(hidden, &dirty);
    Rect update;
    GetWindowBounds(window, kWindowUpdateRgn, &update);
    // The port rectangle, 20 to 40 across and 10 to 30 down, is offset by the content origin
    // 100,100, which gives left 120 and top 110.
    EXPECT_EQ(update.left, 120);  // global
    EXPECT_EQ(update.top, 110);

    // Queued events come first; the update comes when nothing else waits.
    TestApi::PressKey("a");
    const EventTypeSpec update1 = {kEventClassWindow, kEventWindowUpdate};
    // The key event injected after the invalidation still comes out first.
    ASSERT_EQ(ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &event), noErr);
    EXPECT_EQ(GetEventClass(event), kEventClassKeyboard);
    ReleaseEvent(event);
    ASSERT_EQ(ReceiveNextEvent(1, &update1, kEventDurationNoWait, true, &event), noErr);
    WindowRef target;
    GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof target, nullptr, &target);
    EXPECT_EQ(target, window);
    BeginUpdate(window);
    EndUpdate(window);
    ReleaseEvent(event);
    // One BeginUpdate/EndUpdate pair clears the region, and the hidden window produced no update.
    EXPECT_EQ(ReceiveNextEvent(1, &update1, kEventDurationNoWait, true, &event), eventLoopTimedOutErr);

    // Validating part of it leaves the rest to update.
    InvalWindowRect(window, &dirty);
    Rect half{10, 20, 30, 30};
    // Validating columns 20 to 30 leaves 30 to 40, so the region's left edge moves to 100 + 30 =
    // 130.
    ValidWindowRect(window, &half);
    GetWindowBounds(window, kWindowUpdateRgn, &update);
    EXPECT_EQ(update.left, 130);
    ValidWindowRect(window, &dirty);
    // Validating the rest empties the region, so no update is queued.
    EXPECT_EQ(ReceiveNextEvent(1, &update1, kEventDurationNoWait, true, &event), eventLoopTimedOutErr);
}

TEST_F(WindowsTest, ScreenComposesByLevelAndOrder)
{
    auto paint = [](WindowRef window, UInt16 red, UInt16 green, UInt16 blue) {
        SetPortWindowPort(window);
        RGBColor color{red, green, blue};
        RGBForeColor(&color);
        Rect all;
        GetWindowPortBounds(window, &all);
        PaintRect(&all);
    };
    WindowRef modal = MakeWindow(kModalWindowClass, 0, 50, 50, 150, 150);
    WindowRef back = MakeWindow(kDocumentWindowClass, 0, 100, 100, 200, 200);
    WindowRef front = MakeWindow(kDocumentWindowClass, 0, 120, 120, 220, 220);
    paint(modal, 0xFFFF, 0, 0);
    paint(back, 0, 0xFFFF, 0);
    paint(front, 0, 0, 0xFFFF);

    // At takes x then y and returns alpha in the top byte, then red, green and blue.
    macsim::ScreenImage screen = TestApi::Screen();
    ASSERT_EQ(screen.width, 1024);
    ASSERT_EQ(screen.height, 768);
    // The modal covers 50 to 150, back 100 to 200 and front 120 to 220, each way; 140,140 lies in
    // all three.
    EXPECT_EQ(screen.At(140, 140), 0xFFFF0000u);  // the modal over both documents
    EXPECT_EQ(screen.At(160, 160), 0xFF0000FFu);  // the later document over the earlier
    // 110,180 is inside back only, since front starts at 120 across.
    EXPECT_EQ(screen.At(110, 180), 0xFF00FF00u);
    // y 90 is above back's content top of 100, so something other than its green paint is drawn
    // there.
    EXPECT_NE(screen.At(110, 90), 0xFF00FF00u);   // the title bar above the content

    // Selecting back brings it in front of the other document, and hiding the modal uncovers
    // 140,140.
    SelectWindow(back);
    HideWindow(modal);
    screen = TestApi::Screen();
    EXPECT_EQ(screen.At(160, 160), 0xFF00FF00u);
    EXPECT_NE(screen.At(140, 140), 0xFFFF0000u);
    EXPECT_EQ(screen.At(500, 5), screen.At(900, 5));  // the menu bar
    EXPECT_NE(screen.At(500, 5), screen.At(500, 600));
}

TEST_F(WindowsTest, WorkerBlitsWhileTheMainThreadPaintsAndComposes)
{
    // The content is 64 by 64 at global 0,30. The worker copies the 64-by-32 source into the top
    // half while the main thread paints the bottom half and composes the screen, so both threads
    // write the same window at once, though never the same pixels.
    WindowRef window = MakeWindow(kPlainWindowClass, 0, 0, 30, 64, 94);
    GWorldPtr source;
    Rect sourceBounds{0, 0, 32, 64};
    ASSERT_EQ(NewGWorld(&source, 32, &sourceBounds, nullptr, nullptr, 0), noErr);
    std::atomic<bool> stop{false};
    // The loop runs until stop is set; the join below ensures no copy is running when the screen
    // is last read and the GWorld disposed.
    std::thread worker([&] {
        Rect dst{0, 0, 32, 64};
        while (!stop)
            CopyBits(GetPortBitMapForCopyBits(source), GetPortBitMapForCopyBits(GetWindowPort(window)), &sourceBounds,
                     &dst, srcCopy, nullptr);
    });
    RGBColor red{0xFFFF, 0, 0};
    for (int i = 0; i < 50; ++i) {
        SetPortWindowPort(window);
        RGBForeColor(&red);
        Rect lower{32, 0, 64, 64};
        PaintRect(&lower);
        TestApi::Screen();
    }
    stop = true;
    worker.join();
    // Screen y 40 is port row 10, in the copied half; y 80 is row 50, in the painted half.
    macsim::ScreenImage screen = TestApi::Screen();
    EXPECT_EQ(screen.At(10, 40), 0xFFFFFFFFu);  // the worker's white source
    EXPECT_EQ(screen.At(10, 80), 0xFFFF0000u);  // the main thread's red
    DisposeGWorld(source);
}

TEST_F(WindowsTest, FindWindowNamesThePartUnderThePoint)
{
    // The standard document attributes give the window a close box, collapse box and grow box, so
    // every part in the table can be found.
    WindowRef window = MakeWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, 100, 100, 300, 300);
    struct Case {
        Point where;
        WindowPartCode part;
        bool inWindow;
    } cases[] = {
        {At(500, 10), inMenuBar, false}, {At(50, 500), inDesk, false},   {At(200, 200), inContent, true},
        {At(200, 85), inDrag, true},     {At(112, 85), inGoAway, true},  {At(132, 85), inCollapseBox, true},
        {At(295, 295), inGrow, true},
    };
    // With content from 100 to 300: y 10 is the menu bar, and 50,500 is outside the window. y 85
    // is the title bar above the content, where 112 and 132 across are the close and collapse
    // boxes. 295,295 is the grow area. Points outside the window leave found null.
    for (const Case& c : cases) {
        WindowRef found = nullptr;
        EXPECT_EQ(FindWindow(c.where, &found), c.part) << c.where.h << "," << c.where.v;
        EXPECT_EQ(found, c.inWindow ? window : nullptr);
    }
    CGRect display = CGDisplayBounds(CGMainDisplayID());
    EXPECT_EQ(display.size.width, 1024);
    EXPECT_EQ(display.size.height, 768);
}

TEST_F(WindowsTest, MovingAndSizingKeepThePortInStep)
{
    WindowRef window = MakeWindow(kDocumentWindowClass, 0, 10, 40, 110, 140);
    DrainUpdates();
    // MoveWindow takes the new content origin, h 200 then v 300; SizeWindow makes the content 50
    // by 60.
    MoveWindow(window, 200, 300, false);
    SizeWindow(window, 50, 60, true);
    Rect content, port;
    GetWindowBounds(window, kWindowContentRgn, &content);
    GetWindowPortBounds(window, &port);
    EXPECT_EQ(content.left, 200);
    EXPECT_EQ(content.top, 300);
    EXPECT_EQ(content.right, 250);
    EXPECT_EQ(content.bottom, 360);
    // The port rectangle keeps its origin at 0,0 and takes only the new size.
    EXPECT_EQ(port.right, 50);
    EXPECT_EQ(port.bottom, 60);
    SetPortWindowPort(window);
    Point p{0, 0};
    // The port's local origin maps to the content's global origin.
    LocalToGlobal(&p);
    EXPECT_EQ(p.h, 200);
    EXPECT_EQ(p.v, 300);
    EXPECT_EQ(TestApi::Windows().front().bounds.left, 200);
    DisposeWindow(window);
    // After disposal the reference is no longer valid, and the window server lists no windows.
    EXPECT_FALSE(IsValidWindowPtr(window));
    EXPECT_TRUE(TestApi::Windows().empty());
}

TEST_F(WindowsTest, ScreenshotIsWrittenAndReadsBack)
{
    WindowRef window = MakeWindow(kPlainWindowClass, 0, 10, 40, 20, 50);
    SetPortWindowPort(window);
    RGBColor green{0, 0xFFFF, 0};
    RGBForeColor(&green);
    Rect all{0, 0, 10, 10};
    PaintRect(&all);
    std::string path = wyntest::Root() + "/shot.png";
    ASSERT_TRUE(TestApi::WriteScreenshot(path));
    macsim::PngImage image;
    ASSERT_TRUE(macsim::ReadPng(path, image));
    EXPECT_EQ(image.width, 1024);
    EXPECT_EQ(image.height, 768);
    // Row 45, column 15 of the 1024-wide image, at four bytes per pixel, lies inside the content
    // from 10 to 20 across and 40 to 50 down.
    const UInt8* pixel = &image.argb[(size_t(45) * 1024 + 15) * 4];
    // The bytes are alpha, red, green, blue, so opaque green reads 255, 0, 255, 0.
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 255);
    EXPECT_EQ(pixel[3], 0);
}

}  // namespace
