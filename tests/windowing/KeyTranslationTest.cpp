/*
 * Tests the keyboard layer in two steps. ConvertReceivedCharToUINT is driven by a table mapping a
 * Mac character, key code and modifiers to a handler key, a text flag and a text character.
 * KeyDispatchTest feeds simulated raw key and modifier events through the application's event
 * handling into a TraceWnd and compares its trace strings: "key N", "char N", "up N", with " rN"
 * for the Nth repeat. SetUp pumps after creating the window and clears the trace, so each test
 * sees only its own input. TearDown resets the system version so it does not reach later tests.
 */
#include "ConvertReceivedCharToUINT.h"
#include "WindowTestSupport.h"

namespace {

using namespace wndtest;

TEST(KeyTranslation, MacKeysBecomeFrameworkKeys)
{
    // Zero stands both for no handler key and for no separate text character.
    const UINT none = 0;
    struct Case {
        const char* name;
        UniChar c;
        UInt32 keyCode;
        UInt32 modifiers;
        UINT handlerKey;  // after upper-casing
        bool text;
        UINT textChar;
    } cases[] = {
        {"letter", 'a', 0x00, 0, 'A', true, none},
        {"option letter keeps its character", 0xE5, 0x00, optionKey, 0xE5, false, none},
        {"option a", 'a', 0x00, optionKey, 'a', false, none},
        {"digit", '7', 0x1A, 0, '7', true, none},
        {"keypad 5", '5', 0x57, 0, 0x65, true, '5'},
        {"keypad 0", '0', 0x52, 0, 0x60, true, '0'},
        {"control keypad 4", '4', 0x56, controlKey, 0x64, false, '4'},
        {"option keypad 9", '9', 0x5C, optionKey, 0x69, false, '9'},
        {"keypad *", '*', 0x43, 0, 0x6A, true, '*'},
        {"keypad +", '+', 0x45, 0, 0x6B, true, '+'},
        {"keypad -", '-', 0x4E, 0, 0x6D, true, '-'},
        {"keypad /", '/', 0x4B, 0, 0x6F, true, '/'},
        {"F1", 0x10, 0x7A, 0, 0x70, false, none},
        {"F5", 0x10, 0x60, 0, 0x74, false, none},
        {"F12", 0x10, 0x6F, 0, 0x7B, false, none},
        {"F13", 0x10, 0x69, 0, UINT(-1), false, none},
        {"unknown function key", 0x10, 0x6A, 0, none, false, none},
        {"left", 0x1C, 0x7B, 0, 7, false, none},
        {"right", 0x1D, 0x7C, 0, 11, false, none},
        {"up", 0x1E, 0x7E, 0, 10, false, none},
        {"down", 0x1F, 0x7D, 0, 12, false, none},
        {"page up", 0x0B, 0x74, 0, 3, false, none},
        {"page down", 0x0C, 0x79, 0, 4, false, none},
        {"end", 0x04, 0x77, 0, 5, false, none},
        {"home", 0x01, 0x73, 0, 6, false, none},
        {"forward delete", 0x7F, 0x75, 0, 0x2E, false, none},
        {"enter", 0x03, 0x4C, 0, 13, false, none},
        {"return", 0x0D, 0x24, 0, 13, false, none},
        {"backspace", 0x08, 0x33, 0, 8, false, none},
        {"tab", 0x09, 0x30, 0, 9, false, none},
        {"escape", 0x1B, 0x35, 0, 0x1B, false, none},
        {"e acute on the digit row", 0xE9, 0x13, 0, '2', true, 0xE9},
        {"a grave on the digit row", 0xE0, 0x1D, 0, '0', true, 0xE0},
        {"command c", 'c', 0x08, cmdKey, 'C', true, 3},
        {"command a", 'a', 0x00, cmdKey, 'A', true, 1},
        {"command v", 'v', 0x09, cmdKey, 'V', true, 0x16},
        {"command z", 'z', 0x06, cmdKey, 'Z', true, 0x1A},
        {"command q is no text", 'q', 0x0C, cmdKey, 'Q', false, none},
        {"command keypad 3", '3', 0x55, cmdKey, 0x63, true, '3'},
        {"command keypad *", '*', 0x43, cmdKey, 0x6A, false, none},
        {"control c", 0x03, 0x08, controlKey, 'C', false, none},
        {"control a", 0x01, 0x00, controlKey, 'A', false, none},
        {"control space stays", ' ', 0x31, controlKey, ' ', false, none},
    };
    // The table shows the rules. Keypad digits map to 0x60 plus the digit and keep the digit as
    // textChar, while control or option clears isText but leaves textChar. Command letters type
    // their control character (command c gives 3), except command q. Accented characters on the
    // digit row give the digit as the key and the accent as text. F13 gives UINT(-1) but an
    // unknown function key gives 0.
    for (const Case& c : cases) {
        // Each conversion stands alone, so the cases can run in any order.
        ReceivedKey got = ConvertReceivedCharToUINT(c.c, c.keyCode, c.modifiers);
        EXPECT_EQ(KeyHandlerCode(got), c.handlerKey) << c.name;
        EXPECT_EQ(got.isText, c.text) << c.name;
        EXPECT_EQ(got.textChar, c.textChar) << c.name;
    }
}

class KeyDispatchTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window.Create(nullptr, nullptr, WYNWnd::kStyleVisible, kTopRect);
        Pump();
        window.trace.clear();
        app->InitMacApplication();
        gMoreCSSystemVersion = 0x1040;  // text comes through the application's text input
    }
    void TearDown() override
    {
        gMoreCSSystemVersion = 0;
        WindowTest::TearDown();
    }
    TraceWnd window;
};

TEST_F(KeyDispatchTest, KeysModifiersAndRepeatsReachTheWindow)
{
    using macsim::InputEvents;
    struct Case {
        const char* name;
        std::function<void()> input;
        std::vector<std::string> seen;
    } cases[] = {
        {"backspace is a key and a character",
         [] {
             InputEvents::Key(kEventRawKeyDown, 0x33, 0x08, 0);
             InputEvents::Key(kEventRawKeyUp, 0x33, 0x08, 0);
         },
         {"key 8", "char 8", "up 8"}},
        {"shift pressed and released",
         [] {
             InputEvents::Modifiers(shiftKey);
             InputEvents::Modifiers(0);
         },
         {"key 16", "up 16"}},
        {"command acts as control", [] { InputEvents::Modifiers(cmdKey); InputEvents::Modifiers(0); },
         {"key 17", "up 17"}},
        {"option", [] { InputEvents::Modifiers(optionKey); InputEvents::Modifiers(0); }, {"key 18", "up 18"}},
        {"one change reported per event", [] { InputEvents::Modifiers(shiftKey | cmdKey); }, {"key 16"}},
        {"caps lock is no key", [] { InputEvents::Modifiers(shiftKey | cmdKey | alphaLock); }, {}},
        {"command c gives the letter, key up too",
         [] {
             InputEvents::Key(kEventRawKeyDown, 0x08, 'c', cmdKey);
             InputEvents::Key(kEventRawKeyUp, 0x08, 'c', cmdKey);
         },
         {"key 67", "up 67"}},
        {"a held key counts its repeats",
         [] {
             InputEvents::Key(kEventRawKeyDown, 0x7B, 0x1C, 0);
             InputEvents::Key(kEventRawKeyRepeat, 0x7B, 0x1C, 0);
             InputEvents::Key(kEventRawKeyRepeat, 0x7B, 0x1C, 0);
             InputEvents::Key(kEventRawKeyUp, 0x7B, 0x1C, 0);
             // After the key up the repeat count starts again, so this press traces a plain "key
             // 7".
             InputEvents::Key(kEventRawKeyDown, 0x7B, 0x1C, 0);
         },
         {"key 7", "key 7 r1", "key 7 r2", "up 7", "key 7"}},
    };
    // The cases share one window and whatever modifier state the last event left. "caps lock is no
    // key" adds only alphaLock to the shift and command already held from the case before, so
    // nothing is reported; reordering these cases changes what they see.
    for (const Case& c : cases) {
        window.trace.clear();
        c.input();
        Pump();
        EXPECT_EQ(window.trace, c.seen) << c.name;
    }
}

TEST_F(KeyDispatchTest, SystemsBefore10_1TypeTextFromTheKeyItself)
{
    gMoreCSSystemVersion = 0x1000;
    macsim::InputEvents::Key(kEventRawKeyDown, 0x08, 'c', cmdKey);
    macsim::InputEvents::Key(kEventRawKeyDown, 0x00, 'a', 0);
    Pump();
    // On this older version the raw key event itself yields the char: command c gives control
    // character 3 and a gives 97, while the newer version in SetUp gives no char for command c.
    EXPECT_EQ(window.trace, (std::vector<std::string>{"key 67", "char 3", "key 65", "char 97"}));
}

TEST_F(KeyDispatchTest, TypedTextArrivesOnceThroughTheApplication)
{
    macsim::InputEvents::Key(kEventRawKeyDown, 0x00, 'a', 0, u'a');
    Pump();
    EXPECT_EQ(window.trace, (std::vector<std::string>{"key 65"}));  // no focus: text goes to the frame
    WYNWnd::SetFocus(&window);
    window.trace.clear();
    // Keypad 1 (0x53) gives handler key 97, that is 0x60 plus 1, and the text '1' arrives once, as
    // char 49.
    macsim::InputEvents::Key(kEventRawKeyDown, 0x53, '1', 0, u'1');
    Pump();
    EXPECT_EQ(window.trace, (std::vector<std::string>{"key 97", "char 49"}));
}

TEST_F(KeyDispatchTest, KeysGoToTheFocusWindow)
{
    TraceWnd focus;
    focus.Create(nullptr, nullptr, 0, WYNRect(400, 100, 500, 200));
    WYNWnd::SetFocus(&focus);
    macsim::InputEvents::Key(kEventRawKeyDown, 0x35, 0x1B, 0);
    Pump();
    // Only the focus window sees the escape key; the frame's trace stays empty.
    EXPECT_TRUE(window.trace.empty());
    EXPECT_EQ(focus.trace, (std::vector<std::string>{"key 27"}));
}

}  // namespace
