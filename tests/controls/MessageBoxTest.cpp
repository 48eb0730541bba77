// The framework's message boxes: button sets, answers by click and by key, layout, the
// key drain, remembered answers and the window and application wrappers.
#include "ButtonTestSupport.h"
#include "AppServices.h"
#include "EventClock.h"
#include "EventLoop.h"
#include "InputEvents.h"
#include "PngFile.h"
#include "QuickDraw.h"
#include "TestApi.h"
#include "Timers.h"
#include "WYNApplication.h"
#include "WYNCheckBoxCtrl.h"
#include "WYNFont.h"
#include "WYNMessageBox.h"
#include "WYNMessageBoxCheck.h"
#include "WYNMessageBoxHook.h"
#include "WYNApplicationStatics.h"
#include "WYNStream.h"

#include <cstdlib>

namespace {

using buttontest::Centre;

// What a test does inside the box's modal loop: a click on a button (its id), a key
// (negative: -key), or nothing.
struct Act {
    // Id of the button to click, or 0 for no click.
    int button = 0;
    // Key code sent as one key-down, or 0 for none.
    UINT key = 0;
    bool tick = false;  // tick the check box first
};

// Runs the act on the first idle pass; a box that is still open a few passes later is
// ended with Escape, so an act that chose nothing answers the cancel result.
template <class Box>
class Driven : public Box {
public:
    // Takes the act first and forwards every other argument to the box's own constructor.
    template <class... Args>
    explicit Driven(Act act, Args&&... args) : Box(std::forward<Args>(args)...), m_act(act)
    {
    }
    // Pass 1 runs the act in the order tick, click, key, so the tick is already set when a click
    // or key ends the box; pass 4 sends Escape to any box still open.
    int OnModalDialogIdle() override
    {
        ++passes;
        if (passes == 1) {
            if (m_act.tick)
                this->CheckDlgButton(WYNMessageBoxCheckDlg::kCheckBoxID, 1);
            if (m_act.button) {
                const WYNPoint p = Centre(*this->GetControlFromID(m_act.button));
                this->OnWYNMouseMove(0, p);  // the captured button lets go...
                this->OnWYNMouseMove(0, p);  // ...and the one under the pointer takes over
                this->OnWYNLButtonDown(1, p);
                this->OnWYNLButtonUp(0, p);
            }
            if (m_act.key)
                this->OnWYNKeyDown(m_act.key, 0, 0);
        } else if (passes == 4) {
            this->OnWYNKeyDown(27, 0, 0);
        }
        return 0;
    }
    // Counts the ends so a test can check that one answer ends the box exactly once.
    void EndDialog(int result) override
    {
        ++ends;
        Box::EndDialog(result);
    }
    // passes counts idle calls for the schedule above; ends counts EndDialog calls.
    int passes = 0, ends = 0;

private:
    Act m_act;
};

// Runs a plain box with the given flags and act and returns what the box wrote through its result
// pointer.
int RunBox(UINT flags, Act act, int helpId = -1)
{
    int result = 0;
    Driven<WYNMessageBoxDlg> box(act, nullptr, u"Go on?", u"Test", flags, &result, helpId);
    // The answer arrives through &result, not through what DoModal returns.
    box.DoModal(int(0x80000000), 0);
    return result;
}

class MessageBoxTest : public dlgtest::DialogTest {
protected:
    // Keeps the display's size as a Rect of top, left, bottom, right, so TearDown can put the
    // screen back after tests that shrink it.
    void SetUp() override
    {
        DialogTest::SetUp();
        const CGRect display = CGDisplayBounds(CGMainDisplayID());
        m_screen = Rect{0, 0, SInt16(display.size.height), SInt16(display.size.width)};
    }
    void TearDown() override
    {
        // Tests set bAutoCloseDialog to end boxes in their set-up; clearing it here keeps it from
        // reaching the next test.
        WYNMessageBoxDlg::bAutoCloseDialog = 0;
        macsim::SetScreenBounds(m_screen);
        DialogTest::TearDown();
    }
    Rect m_screen{};
};

// For each set: the button ids in order, the captured one, and the answers by key; a click on any
// button answers its id minus 101, so 102 gives 1 and 107 gives 6.
TEST_F(MessageBoxTest, EverySetAnswersByClickReturnAndEscape)
{
    struct Case {
        UINT set;
        std::vector<int> buttons;
        int captured, onReturn, onEscape;
    } cases[] = {
        {0x0001, {102}, 102, 1, 1},
        {0x0003, {102, 103}, 102, 1, 2},
        {0x000C, {107, 108}, 107, 6, 7},
        {0x000E, {107, 108, 103}, 107, 6, 2},
        {0x0016, {107, 111, 103}, 107, 6, 2},
        {0x001C, {107, 111, 108}, 107, 6, 7},
        {0x001E, {107, 111, 108, 103}, 107, 6, 2},
        {0x002A, {108, 112, 103}, 108, 7, 2},
        {0x003C, {107, 111, 108, 112}, 107, 6, 7},
        {0x003E, {107, 111, 108, 112, 103}, 107, 6, 2},
        {0x0082, {105, 103}, 105, 4, 2},
        {0x00C2, {104, 105, 106}, 105, 3, 2},
        {0x0201, {102, 110}, 102, 1, 1},
        {0x0203, {102, 103, 110}, 102, 1, 2},
        {0x040A, {108, 103, 107}, 107, 7, 2},
        {0x0099, {102}, 102, 1, 7},  // an unknown set: one OK button, answers by the bits
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.set);
        EXPECT_EQ(WYNMessageBoxDlg::ButtonsOf(k.set), k.buttons);
        EXPECT_EQ(WYNMessageBoxDlg::CapturedButtonOf(k.set), k.captured);
        for (int id : k.buttons)
            EXPECT_EQ(RunBox(k.set, {id, 0}), id - 101) << id;
        // Return answers onReturn and Escape answers onEscape; with 0x0003 these are 1 and 2.
        EXPECT_EQ(RunBox(k.set, {0, 13}), k.onReturn);
        EXPECT_EQ(RunBox(k.set, {0, 27}), k.onEscape);
        // Space answers as Return does.
        EXPECT_EQ(RunBox(k.set, {0, ' '}), k.onReturn);
    }
}

// Letters match in either case; a letter with no button in the set does nothing, so the Escape of
// idle pass 4 gives the cancel answer, as 'Y' on 0x2A gives 2.
TEST_F(MessageBoxTest, LettersChooseTheirButtons)
{
    struct Case {
        UINT set;
        UINT key;
        int result;
    } cases[] = {
        {0x0C, 'Y', 6}, {0x0C, 'y', 6}, {0x0C, 'S', 6}, {0x0C, 'n', 7}, {0x0C, 'D', 7},
        {0x0C, 'O', 7},  // no OK button: the key does nothing and Escape ends the box
        {0x3E, 'A', 10}, {0x3E, 'N', 7}, {0x3E, 'c', 2}, {0x2A, 'a', 11}, {0x2A, 'Y', 2},
        {0xC2, 'A', 3},  {0xC2, 'r', 4}, {0xC2, 'I', 5}, {0x03, 'o', 1},  {0x201, 'H', 9},
    };
    for (const Case& k : cases)
        EXPECT_EQ(RunBox(k.set, {0, k.key}), k.result) << std::hex << k.set << " " << char(k.key);
}

TEST_F(MessageBoxTest, HelpButtonOpensTheHelpPageOfTheBox)
{
    // The help file must exist at this path for the help button to launch it.
    wyntest::WriteFile("/Applications/Help/Res_csh.htm", "<html></html>");
    // Clicking 110 answers 9 and opens one page, whose launch file points at the help file with
    // anchor 12, the box's help id.
    EXPECT_EQ(RunBox(0x201, {110, 0}, 12), 9);
    ASSERT_EQ(macsim::OpenedURLs().size(), 1u);
    EXPECT_NE(wyntest::ReadFile("/Applications/Temp/filetolaunch.htm").find("Res_csh.htm#12"), std::string::npos);
    // OK opens nothing, so the count of opened pages stays at one.
    EXPECT_EQ(RunBox(0x201, {102, 0}, 12), 1);
    EXPECT_EQ(macsim::OpenedURLs().size(), 1u);
}

TEST_F(MessageBoxTest, LayoutFollowsTextScreenAndSet)
{
    struct Case {
        const WCHAR* text;
        UINT flags;
        int screenW, screenH;
        int width;  // -1: not checked
        int height;
    } cases[] = {
        {u"Short", 0x1, 1024, 768, 220, 120},
        {u"Short", 0x1E, 1024, 768, 292, 120},
        {u"Short", 0x3E, 1024, 768, 364, 120},
        {nullptr, 0x1, 800, 600, 400, -1},  // long: half the screen
        {nullptr, 0x1, 3000, 2000, 512, -1},  // half of at most 1024
        {nullptr, 0x1, 8, 20, 4, 4},        // no room for text at all: clamped, no crash
        {u"", 0x1, 1024, 768, 220, 120},
    };
    // Long text for the cases whose text is null.
    const std::u16string longText(3000, u'W');
    for (const Case& k : cases) {
        int result = 0;
        WYNMessageBoxDlg box(nullptr, k.text ? k.text : longText.c_str(), u"", k.flags, &result, -1);
        // Widths: one button gives 220, the four-button set 0x1E 292 and the five-button set 0x3E
        // 364, 72 more for the fifth button; long text takes half the screen width, 800 giving
        // 400, capped at half of 1024, so 3000 gives 512.
        const WYNSize size = box.ComputeSize(k.screenW, k.screenH);
        EXPECT_EQ(size.cx, k.width) << k.screenW;
        if (k.height >= 0) {
            EXPECT_EQ(size.cy, k.height) << k.screenW;
        }
        // In every case the height stays within the screen height less 16, or within 120 where
        // that is larger.
        EXPECT_LE(size.cy, std::max(120, k.screenH - 16));
    }
    // More lines make the box taller.
    int result = 0;
    WYNMessageBoxDlg one(nullptr, u"One", u"", 1, &result, -1), three(nullptr, u"One\nTwo\nThree", u"", 1, &result, -1);
    // Height is 81 plus one glyph height per line, at least 120: a glyph of 16 would give 129 for
    // three lines and 97 for one, raised to 120.
    const int glyph = app->GetFont(0)->height;
    EXPECT_EQ(three.ComputeSize(1024, 768).cy, std::max(120, 3 * glyph + 81));
    EXPECT_EQ(one.ComputeSize(1024, 768).cy, std::max(120, glyph + 81));
}

TEST_F(MessageBoxTest, ShortBoxIsCentredWithItsButtonsAtTheRight)
{
    struct Case {
        UINT set;
        std::vector<int> widths;
    } cases[] = {{0x0E, {60, 60, 60}}, {0x40A, {78, 60, 60}}};
    const CGRect display = CGDisplayBounds(CGMainDisplayID());
    for (const Case& k : cases) {
        int result = 0;
        WYNRect window;
        // Ended by its set-up; the geometry stays to be read back.
        WYNMessageBoxDlg again(nullptr, u"Short", u"Test", k.set, &result, -1);
        // Auto close ends DoModal during set-up; it is cleared at once so later boxes in this test
        // run their modal loop.
        WYNMessageBoxDlg::bAutoCloseDialog = 1;
        again.DoModal(int(0x80000000), 0);
        WYNMessageBoxDlg::bAutoCloseDialog = 0;
        again.GetWindowRect(&window);
        EXPECT_EQ(window.Width(), 220);
        EXPECT_EQ(window.Height(), 120);
        // Centred on the display: on a 1024 by 768 display the box sits at 402, 324.
        EXPECT_EQ(window.left, (int(display.size.width) - 220) / 2);
        EXPECT_EQ(window.top, (int(display.size.height) - 120) / 2);
        // Buttons are laid from 8 pixels inside the right edge, right to left, each 21 high with
        // its bottom 8 above the box's; for 0x0E the three 60-wide buttons span 152 to 212, 80 to
        // 140 and 8 to 68, 12 apart.
        int right = 220 - 8;
        const std::vector<int> ids = WYNMessageBoxDlg::ButtonsOf(k.set);
        for (size_t i = ids.size(); i-- > 0;) {
            WYNControl* b = again.GetControlFromID(ids[i]);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->GetControlRect(), WYNRect(right - k.widths[i], 120 - 29, right, 120 - 8)) << ids[i];
            right -= k.widths[i] + 12;
        }
        // Left to right in the list, so Tab walks them in reading order.
        std::vector<int> order;
        for (WYNControl* c : again.Controls())
            if (c->GetControlID() >= 102)
                order.push_back(c->GetControlID());
        EXPECT_EQ(order, ids);
        EXPECT_EQ(std::u16string(again.GetControlFromID(ids.back())->GetText()),
                  k.set == 0x40A ? u"Yes, go on" : u"Cancel");
        // Neither set gets an icon control.
        EXPECT_FALSE(again.HasControlWithID(WYNMessageBoxDlg::kIconID));
    }
}

// Flags without buttons become one OK button, and the icon goes with them.
TEST_F(MessageBoxTest, WrapperAnswersAndRestoresTheTimersAndTheCursor)
{
    // Under auto close each box answers as its captured button would: 0x0C and 0x40082 give 6 and
    // 4 from buttons 107 and 105, 0x2A gives 7 from 108.
    WYNMessageBoxDlg::bAutoCloseDialog = 1;
    struct Case {
        UINT flags;
        int result;
    } cases[] = {{0x40000, 1}, {0x0C, 6}, {0x2A, 7}, {0x40082, 4}};
    for (const Case& k : cases) {
        EXPECT_EQ(WYNMessageBox(nullptr, u"Text", u"Caption", k.flags, -1), k.result) << k.flags;
        // After each box the wrapper must have unblocked timers and left event processing.
        EXPECT_EQ(bBlockTimers, 0);
        EXPECT_EQ(app->m_bInEventProcessing, 0);
    }
}

// Keys from before the box are thrown away; a key that keeps repeating cannot hold the
// box back for ever.
TEST_F(MessageBoxTest, KeyDrainDiscardsKeysAndEndsUnderAutoRepeat)
{
    WYNMessageBoxDlg::bAutoCloseDialog = 1;
    // A press and release of a key queued before the box must be gone from the queue afterwards,
    // and the drain must take under a second.
    macsim::InputEvents::Key(kEventRawKeyDown, 16, 'y', 0);
    macsim::InputEvents::Key(kEventRawKeyUp, 16, 'y', 0);
    EventTime start = GetCurrentEventTime();
    EXPECT_EQ(WYNMessageBox(nullptr, u"Text", u"", 0x0C, -1), 6);
    EventRef left = nullptr;
    static const EventTypeSpec keys[] = {{kEventClassKeyboard, kEventRawKeyDown},
                                         {kEventClassKeyboard, kEventRawKeyUp}};
    // A pull with no wait finds no key event left.
    EXPECT_NE(ReceiveNextEvent(2, keys, kEventDurationNoWait, true, &left), noErr);
    EXPECT_LT(GetCurrentEventTime() - start, 1.0);

    // A timer posting a repeat of the key every 0.1 s keeps keys arriving, so the drain ends only
    // by its limit, kMaxKeyDrainSeconds, and within a second after it.
    EventLoopTimerRef repeat = nullptr;
    auto post = [](EventLoopTimerRef, void*) { macsim::InputEvents::Key(kEventRawKeyRepeat, 16, 'y', 0); };
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.1, 0.1, post, nullptr, &repeat), noErr);
    start = GetCurrentEventTime();
    EXPECT_EQ(WYNMessageBox(nullptr, u"Text", u"", 0x0C, -1), 6);
    const EventTime spent = GetCurrentEventTime() - start;
    RemoveEventLoopTimer(repeat);
    EXPECT_GE(spent, kMaxKeyDrainSeconds);
    EXPECT_LT(spent, kMaxKeyDrainSeconds + 1.0);
}

TEST_F(MessageBoxTest, FormattedMessagesAreCutAtAWholeCharacter)
{
    // The format is "<", the argument, "> " and "end": "short" gives 11 units and a long argument
    // is cut to kMessageUnits - 1 units; with kMessageUnits - 3 x's, "<" and the x's take
    // kMessageUnits - 2 units and the pair would need two more, so it is dropped, while one x
    // fewer lets the pair end exactly at kMessageUnits - 1.
    struct Case {
        std::u16string argument;
        size_t length;
    } cases[] = {
        {u"short", 11},
        {std::u16string(6000, u'x'), size_t(kMessageUnits - 1)},
        {std::u16string(kMessageUnits - 3, u'x') + u"\U0001F600", size_t(kMessageUnits - 2)},  // the pair would be cut
        {std::u16string(kMessageUnits - 4, u'x') + u"\U0001F600", size_t(kMessageUnits - 1)},  // the pair just fits
    };
    for (const Case& k : cases) {
        const WYNString text = WYNFormatMessageText(u"<%s> %s", k.argument.c_str(), u"end");
        EXPECT_EQ(size_t(text.GetLength()), k.length) << k.argument.size();
    }
    // A box over such a text on a tiny screen shows and ends.
    macsim::SetScreenBounds(Rect{0, 0, 30, 10});
    WYNMessageBoxDlg::bAutoCloseDialog = 1;
    // 20000 characters on a screen 10 wide and 30 high; under auto close the box must still answer
    // 6.
    const std::u16string huge(20000, u'W');
    EXPECT_EQ(WYNMessageBox(nullptr, huge.c_str(), u"", 0x0C, -1), 6);
}

// ---- Remembered answers ----

int RunCheckBox(const char* key, UINT flags, Act act, int answer, int* ends = nullptr)
{
    // Runs a box with a check box under key; when it is ticked, answer -1 stores the chosen result
    // and any other answer is stored as given; ends reports how many times EndDialog ran.
    int result = 0;
    Driven<WYNMessageBoxCheckDlg> box(act, key, nullptr, u"Again?", u"Test", u"Do not ask", flags, &result, -1, answer);
    box.DoModal(int(0x80000000), 0);
    if (ends)
        *ends = box.ends;
    return result;
}

TEST_F(MessageBoxTest, TickedAnswerIsRememberedAndSkipsTheNextBox)
{
    struct Case {
        Act act;
        int answer;
        int result;
        sMsgBoxCheckState stored;
    } cases[] = {
        {{107, 0, true}, -1, 6, {true, 6}},
        {{108, 0, true}, -1, 7, {true, 7}},
        {{103, 0, true}, -1, 2, {true, 2}},  // the Cancel button: remembered, ended once
        {{0, 13, true}, -1, 6, {true, 6}},
        {{107, 0, true}, 42, 6, {true, 42}},  // a given answer is stored whatever is chosen
        {{0, 27, true}, -1, 2, {false, -1}},  // Escape never stores
        {{107, 0, false}, -1, 6, {false, -1}},
    };
    // Each case starts from cleared states, so one case's stored answer cannot skip the next
    // case's box.
    for (const Case& k : cases) {
        WYNResetMessageBoxCheckStates();
        int ends = 0;
        EXPECT_EQ(RunCheckBox("key", 0x0E, k.act, k.answer, &ends), k.result);
        // Every act, stored or not, ends the box once.
        EXPECT_EQ(ends, 1);
        const sMsgBoxCheckState s = WYNGetMessageboxCheckState("key");
        EXPECT_EQ(s.remembered, k.stored.remembered) << k.act.button << " " << k.act.key;
        EXPECT_EQ(s.answer, k.stored.answer);
        if (s.remembered) {
            // No act and no Escape: the box ends in its set-up with the remembered answer.
            EXPECT_EQ(WYNMessageBoxCheck("key", nullptr, u"Again?", u"", u"", 0x0E, -1, -1), k.stored.answer);
        }
    }
    WYNResetMessageBoxCheckStates();
    EXPECT_FALSE(WYNGetMessageboxCheckState("key").remembered);
}

TEST_F(MessageBoxTest, CheckBoxSitsLeftOfTheFirstButton)
{
    int result = 0;
    // The act {0, 27} ends the box with Escape, after which its controls can still be read.
    Driven<WYNMessageBoxCheckDlg> box({0, 27}, "k", nullptr, u"Text", u"", u"Do not ask", 0x0E, &result, -1, -1);
    box.DoModal(int(0x80000000), 0);
    auto* check = dynamic_cast<WYNCheckBoxCtrl*>(box.GetControlFromID(WYNMessageBoxCheckDlg::kCheckBoxID));
    ASSERT_NE(check, nullptr);
    const WYNRect first = box.GetControlFromID(107)->GetControlRect();
    // The check box runs from x 20 to 15 left of the first button, 4 inside that button's top and
    // bottom.
    EXPECT_EQ(check->GetControlRect(), WYNRect(20, first.top + 4, first.left - 15, first.bottom - 4));
    EXPECT_EQ(std::u16string(check->GetText()), u"Do not ask");
}

TEST_F(MessageBoxTest, StateFileKeepsOneRecordPerKeyInPlace)
{
    WYNSetMessageBoxCheckState("first", {true, 6});
    WYNSetMessageBoxCheckState("second", {true, 7});
    const WYNString path = app->GetModuleFolder() + CheckStatesFileName;
    // Reads the file's size, then from byte 1 on each key and its state in turn until either read
    // fails, giving the keys in file order.
    auto records = [&](int64_t* size) {
        WYNStream s(eStreamFileReadHeader, path, 1);
        *size = s.GetFileSize();
        s.Seek(1, eSeekBegin);
        std::vector<std::u16string> keys;
        std::u16string key;
        sMsgBoxCheckState state;
        while (s.ReadString(key) && state.Read(&s))
            keys.push_back(key);
        s.CloseFile();
        return keys;
    };
    int64_t before = 0, after = 0;
    EXPECT_EQ(records(&before), (std::vector<std::u16string>{u"first", u"second"}));
    // Setting a key that is already there keeps the key order and the file size, so its record is
    // rewritten where it stands rather than added.
    WYNSetMessageBoxCheckState("first", {false, 2});
    EXPECT_EQ(records(&after), (std::vector<std::u16string>{u"first", u"second"}));
    EXPECT_EQ(after, before);
    EXPECT_EQ(WYNGetMessageboxCheckState("first").answer, 2);
    EXPECT_FALSE(WYNGetMessageboxCheckState("first").remembered);
    EXPECT_EQ(WYNGetMessageboxCheckState("second").answer, 7);
    // A key never set answers -1.
    EXPECT_EQ(WYNGetMessageboxCheckState("third").answer, -1);
    WYNResetMessageBoxCheckStates();
    EXPECT_FALSE(WYNGetMessageboxCheckState("second").remembered);
}

// The window and application forms reach the box with the application name as caption.
TEST_F(MessageBoxTest, WindowAndApplicationMessagesReachTheBox)
{
    // Auto close lets every form answer with its set's captured button: 0x0C gives 6, 0x2A 7, 0x03
    // 1 and 0x82 4.
    WYNMessageBoxDlg::bAutoCloseDialog = 1;
    dlgtest::TestDialog window(-1);
    ASSERT_EQ(window.Create(0, 0), 1);
    EXPECT_EQ(window.Message(u"Text", 0x0C), 6);
    EXPECT_EQ(window.Message(72, 0x2A), 7);
    EXPECT_EQ(window.Message(71, u"x", 0x03), 1);
    EXPECT_EQ(app->Message(u"Text", 0x0C, -1), 6);
    EXPECT_EQ(app->Message(71, u"x", u"y", 0x82, -1), 4);
    // A remembered key answers its stored 7; a new key answers 6 from the box.
    WYNSetMessageBoxCheckState("asked", {true, 7});
    EXPECT_EQ(app->MessageCheck("asked", 72, 0x0C, -1, -1), 7);
    EXPECT_EQ(app->MessageCheck("new", u"Text", 0x0C, -1, -1), 6);
    EXPECT_EQ(app->WndForMessage(), nullptr);
}

// Reads, while it is open, what a box says through the test API and what its buttons say.
class ReadBox : public WYNMessageBoxDlg {
public:
    using WYNMessageBoxDlg::WYNMessageBoxDlg;
    // Reads the window text through the test API and the label of each button listed for the set,
    // taken from the low 16 bits of the flags, then cancels so DoModal returns.
    int OnModalDialogIdle() override
    {
        said = macsim::TestApi::WindowText(GetHWND());
        for (int id : ButtonsOf(m_nBoxFlags & 0xFFFF))
            labels.push_back(std::u16string(GetControlFromID(id)->GetText()));
        OnCancel();
        return 0;
    }
    std::string said;
    std::vector<std::u16string> labels;
};

// A product whose strings lack the buttons' labels still shows boxes a user can answer.
TEST_F(MessageBoxTest, LabelsMissingFromTheStringsAreSaidInEnglish)
{
    // A new application whose strings hold only id 5, as "Sure", replaces the fixture's.
    app.reset();
    MakeApp({{5, u"Sure"}});
    struct Case {
        UINT set;
        std::vector<std::u16string> labels;
    } cases[] = {
        {0x0003, {u"OK", u"Cancel"}},
        {0x040A, {u"No", u"Cancel", u"Sure"}},  // the product's own word where it has one
        {0x003E, {u"Yes", u"Yes to all", u"No", u"No to all", u"Cancel"}},
        {0x00C2, {u"Abort", u"Retry", u"Ignore"}},
        {0x0203, {u"OK", u"Cancel", u"Help"}},
    };
    // Only the last button of 0x040A takes string 5; every other label falls back to English.
    for (const Case& k : cases) {
        int result = 0;
        ReadBox box(nullptr, u"Disk full.\nTry again?", u"Wyn installer", k.set, &result, -1);
        box.DoModal(int(0x80000000), 0);
        EXPECT_EQ(box.labels, k.labels) << k.set;
        EXPECT_EQ(box.said, "Disk full.\nTry again?") << k.set;
    }
}

// ---- The look of one box ----

// Takes a picture of the box as its modal loop first idles, then ends it.
class PhotographedBox : public WYNMessageBoxDlg {
public:
    using WYNMessageBoxDlg::WYNMessageBoxDlg;
    int OnModalDialogIdle() override
    {
        // Copies the box's drawing pixel by pixel: an opaque alpha, then the pixel's first three
        // bytes in reverse order; it then cancels so DoModal returns.
        WYNTrueColorDC dc(this);
        image.width = dc.width;
        image.height = dc.height;
        for (int y = 0; y < dc.height; ++y)
            for (int x = 0; x < dc.width; ++x) {
                const BYTE* p = dc.Pixel(x, y);
                image.argb.insert(image.argb.end(), {255, p[2], p[1], p[0]});
            }
        OnCancel();
        return 0;
    }
    macsim::PngImage image;
};

TEST_F(MessageBoxTest, BoxMatchesTheReferencePicture)
{
    int result = 0;
    // Cancelled on its first idle, the box answers 2.
    PhotographedBox box(nullptr, u"The file already exists.\nReplace it?", u"Wyn installer", 0x1000E, &result, -1);
    box.DoModal(int(0x80000000), 0);
    EXPECT_EQ(result, 2);
    const macsim::PngImage& got = box.image;
    const std::string reference = wyntest::FixturePath("controls/messagebox.png");
    // With WYN_UPDATE_REFERENCE set, the picture becomes the new reference and nothing is
    // compared.
    if (std::getenv("WYN_UPDATE_REFERENCE")) {
        ASSERT_TRUE(macsim::WritePng(reference, got));
        return;
    }
    macsim::PngImage want;
    std::string error;
    const bool read = macsim::ReadPng(reference, want, &error);
    // A reference that cannot be read, or that differs in size or in any pixel, fails the test and
    // leaves the drawn picture in messagebox-got.png.
    if (!read || want.width != got.width || want.height != got.height || want.argb != got.argb) {
        macsim::WritePng("messagebox-got.png", got);
        FAIL() << "the box differs from " << reference << "; what was drawn is in messagebox-got.png";
    }
}

}  // namespace
