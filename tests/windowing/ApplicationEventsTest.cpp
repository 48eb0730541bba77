/*
 * Tests how the application handles events on the simulated Mac: typed and input-method text
 * reaching the focus window, accelerators posting commands to the frame and flashing a menu title,
 * activation reaching the frame, and system facts read at start. The fixture creates and
 * initialises the application before each test. Tests then point m_pFocusWnd or m_pFrameWnd at a
 * local window, feed events through the simulation and call DispatchPending to deliver them. Frame
 * pointers are reset to nullptr before the local frame goes out of scope.
 */
#include "AppTestSupport.h"

#include "InputEvents.h"
#include "Menus.h"
#include "TextServices.h"
#include "WYNCmdUI.h"

namespace {

using namespace apptest;
using macsim::TestApi;

class ApplicationEventsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        MakeApp();
        // Every test relies on InitMacApplication having succeeded; the assertion stops the test
        // otherwise.
        ASSERT_TRUE(app->InitMacApplication());
    }
};

TEST_F(ApplicationEventsTest, TypedTextReachesTheFocusWindow)
{
    RecordingWnd focus;
    app->m_pFocusWnd = &focus;
    TestApi::Type("Hi there!");
    TestApi::DispatchPending();
    EXPECT_EQ(focus.typed, u"Hi there!");

    focus.typed.clear();
    TestApi::PressKey("c", cmdKey);  // the copy command's control character
    TestApi::DispatchPending();
    EXPECT_EQ(focus.typed, u"\x03");
}

TEST_F(ApplicationEventsTest, ConfirmedJapaneseTextReachesTheFocusWindowOnce)
{
    RecordingWnd focus;
    app->m_pFocusWnd = &focus;
    // Initialisation opens a text services document whose refcon is the application and which uses
    // inline input rather than an input window.
    TSMDocumentID document = macsim::TextServices::ActiveDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(macsim::TextServices::DocumentRefCon(document), app.get());
    EXPECT_FALSE(macsim::TextServices::UsesInputWindow(document));

    // The first call leaves the text in composition; the later one, with a count of 3 for its
    // three characters and no ranges, delivers it exactly once.
    macsim::TextServices::Compose(u"にほんご", 0, {{0, 4, kSelectedRawText}});
    TestApi::DispatchPending();
    EXPECT_TRUE(focus.typed.empty());  // still being composed
    WindowRef inline_ = macsim::TextServices::InlineInputWindow(document);
    ASSERT_NE(inline_, nullptr);
    Rect bounds;
    GetWindowBounds(inline_, kWindowContentRgn, &bounds);
    // Over the focused control: left and right 3 to the right, top 2 down, the font's height.
    EXPECT_EQ(bounds.left, 153);
    EXPECT_EQ(bounds.top, 122);
    EXPECT_EQ(bounds.right, 253);
    EXPECT_EQ(bounds.bottom, 137);
    // The inline window must not take over the focus.
    EXPECT_EQ(app->m_pFocusWnd, &focus);

    macsim::TextServices::Compose(u"日本語", 3, {});
    TestApi::DispatchPending();
    EXPECT_EQ(focus.typed, u"日本語");
    EXPECT_EQ(macsim::TextServices::InlineInputWindow(document), nullptr);
    EXPECT_EQ(app->m_pFocusWnd, &focus);
}

TEST_F(ApplicationEventsTest, InputMethodEventsPassOnWithoutATextTakingWindow)
{
    RecordingWnd focus;
    // When GetInlineInputArea returns false, no inline window opens and nothing is typed into the
    // window.
    focus.takesText = false;
    app->m_pFocusWnd = &focus;
    macsim::TextServices::Compose(u"日本", 2, {});
    TestApi::DispatchPending();
    EXPECT_TRUE(focus.typed.empty());
    EXPECT_EQ(macsim::TextServices::InlineInputWindow(macsim::TextServices::ActiveDocument()), nullptr);
}

// A frame window that runs command 500 and disables command 501; like a frame with a
// message map of its own, it takes messages itself instead of passing them on.
class CommandFrame : public TestFrame {
public:
    // The frame gets its own Carbon window, so commands posted to it are delivered.
    CommandFrame()
    {
        Rect bounds{0, 0, 600, 800};
        CreateNewWindow(kDocumentWindowClass, 0, &bounds, &m_hWnd);
    }
    int ProcessWYNMessage(int message, int id, void* param, bool execute) override
    {
        return WYNMessageMapHelper::ProcessWYNMessage(message, id, param, execute);
    }
    int OnWYNCommand(int message, int id, void* param) override
    {
        if (message == eMsgUpdateCmdUI && id == 501)
            static_cast<WYNCmdUI*>(param)->Enable(false);
        if (message == eMsgMenuCommand)
            commands.push_back(id);
        // Returning 1 for state queries marks them answered, so 501 stays disabled instead of
        // falling back.
        return message == eMsgUpdateCmdUI || message == eMsgMenuCommand;
    }
    std::vector<int> commands;
};

TEST_F(ApplicationEventsTest, AcceleratorsPostEnabledCommandsToTheFrame)
{
    CommandFrame frame;
    app->m_pFrameWnd = &frame;
    app->Accelerators()->Add(WYNAccelerator('A', WYNAccelerator::kControl, 500, true, 0));
    app->Accelerators()->Add(WYNAccelerator('B', WYNAccelerator::kControl, 501, true, 0));
    struct Case {
        UINT key;
        UInt32 held;
        bool taken;
        std::vector<int> posted;
    } cases[] = {
        {'A', cmdKey, true, {500}},
        {'A', controlKey, true, {500}},
        {'B', cmdKey, true, {}},  // disabled: consumed, nothing posted
        {'C', cmdKey, false, {}},
        {'A', 0, false, {}},
        {'A', cmdKey | shiftKey, false, {}},
    };
    for (const Case& c : cases) {
        // ProcessAccelerators gets 0 as its second argument and the results still differ by held
        // keys, so the simulated modifiers must be set and dispatched first.
        macsim::InputEvents::Modifiers(c.held);
        TestApi::DispatchPending();
        frame.commands.clear();
        EXPECT_EQ(app->ProcessAccelerators(c.key, 0), c.taken) << char(c.key) << c.held;
        // Commands are posted rather than run, so the queue is drained before the recorded
        // commands are checked.
        while (app->ProcessWindowMessage(nullptr)) {
        }
        EXPECT_EQ(frame.commands, c.posted) << char(c.key) << c.held;
    }
    int key = 0, modifiers = 0;
    EXPECT_TRUE(app->GetAcceleratorFromCommandID(501, &key, &modifiers));
    EXPECT_EQ(key, 'B');
    // Held command and held control both matched kControl above, and the reverse lookup reports
    // kControl.
    EXPECT_EQ(modifiers, WYNAccelerator::kControl);
    EXPECT_FALSE(app->GetAcceleratorFromCommandID(502, &key, &modifiers));
    app->m_pFrameWnd = nullptr;
}

TEST_F(ApplicationEventsTest, AcceleratorFlashesItsMenuTitleForAFifthOfASecond)
{
    CommandFrame frame;
    app->m_pFrameWnd = &frame;
    app->Accelerators()->Add(WYNAccelerator('A', WYNAccelerator::kControl, 500, true, 0));
    MenuRef menu = nullptr;
    CreateNewMenu(7, 0, &menu);
    AppendMenuItemTextWithUnicode(menu, u"Run", 3, 0, 500, nullptr);
    InsertMenu(menu, 0);
    macsim::InputEvents::Modifiers(cmdKey);
    TestApi::DispatchPending();
    ASSERT_TRUE(app->ProcessAccelerators('A', 0));
    EXPECT_EQ(GetHilitedMenu(), 7);
    // At 0.19 s the title is still lit; the further 0.01 s reaches 0.2 s, and that dispatch turns
    // it off.
    macsim::EventClock::Advance(0.19);
    TestApi::DispatchPending();
    EXPECT_EQ(GetHilitedMenu(), 7);
    macsim::EventClock::Advance(0.01);
    TestApi::DispatchPending();
    EXPECT_EQ(GetHilitedMenu(), 0);
    app->m_pFrameWnd = nullptr;
    DisposeMenu(menu);
}

TEST_F(ApplicationEventsTest, ActivationReachesTheFrameAndHidesTheTooltip)
{
    struct Frame : TestFrame {
        void OnWYNActivate(bool active) override { states.push_back(active); }
        std::vector<bool> states;
    } frame;
    app->m_pFrameWnd = &frame;
    // Both changes reach the frame in order after a single dispatch, and m_bActive ends set.
    TestApi::SetApplicationActive(false);
    TestApi::SetApplicationActive(true);
    TestApi::DispatchPending();
    EXPECT_EQ(frame.states, (std::vector<bool>{false, true}));
    EXPECT_EQ(app->m_bActive, 1);
    app->m_pFrameWnd = nullptr;
}

TEST_F(ApplicationEventsTest, SystemFactsAtStart)
{
    EXPECT_EQ(gMoreCSSystemVersion, 0x1049);
    EXPECT_EQ(hasAltiVec, 0);
    struct Case {
        const char* locale;
        int language;
    } cases[] = {{"fr_CA", 1}, {"de", 2}, {"ja_JP", 3}, {"fra", 0}, {"en_US", 0}};
    for (const Case& c : cases) {
        setenv("MACSIM_LANGUAGE", c.locale, 1);
        // Rerunning initialisation reads the variable again, so each locale gets a fresh result.
        app->InitMacApplication();
        EXPECT_EQ(systemLanguage, c.language) << c.locale;
    }
    // The variable is removed so later tests do not inherit the last locale.
    unsetenv("MACSIM_LANGUAGE");
}

}  // namespace
