// The script runner: a whole headless run driven by MACSIM_SCRIPT, and the parsing of
// script files.
#include "EventFixture.h"

#include "AppleEvents.h"
#include "EventLoop.h"
#include "MacText.h"
#include "Menus.h"
#include "PngFile.h"
#include "Script.h"
#include "TestApi.h"
#include "TestRoot.h"
#include "Timers.h"
#include "Windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <thread>

namespace {

using ScriptTest = macsimtest::EventFixture;

// A small application: the window "First" opens "Second" when clicked; each window records
// its presses and keys, the application the text typed; the "quit" Apple event quits.
struct App {
    // Holds, for each window, the events it got in order, such as "key h " or "click 10,20 "; keys
    // are filed under the front window.
    std::map<WindowRef, std::string> received;
    // Collects the Unicode text typed, with control characters left out.
    std::string text;
    // Set by the watchdog when the run had to be stopped by time rather than by the quit event.
    bool timedOut = false;

    static WindowRef Open(App* app, const char* title, SInt16 left)
    {
        Rect bounds{100, left, 200, SInt16(left + 150)};
        WindowRef window = nullptr;
        CreateNewWindow(kDocumentWindowClass, 0, &bounds, &window);
        Str255 name;
        // Builds a Pascal string, a length byte and then the characters; the titles here are short
        // enough for one byte.
        name[0] = UInt8(std::strlen(title));
        std::memcpy(name + 1, title, name[0]);
        SetWTitle(window, name);
        const EventTypeSpec types[] = {{kEventClassMouse, kEventMouseDown},
                                       {kEventClassKeyboard, kEventRawKeyDown},
                                       {kEventClassWindow, kEventWindowUpdate}};
        InstallEventHandler(GetWindowEventTarget(window), WindowEvent, 3, types, app, nullptr);
        // The second window is told apart by the dialog id it keeps.
        const SInt32 dialogId = 13;
        if (std::strcmp(title, "Second") == 0)
            SetWindowProperty(window, macsim::TestApi::kDialogIdCreator, macsim::TestApi::kDialogIdTag,
                              sizeof dialogId, &dialogId);
        ShowWindow(window);
        return window;
    }

    static OSStatus WindowEvent(EventHandlerCallRef, EventRef event, void* data)
    {
        auto* app = static_cast<App*>(data);
        WindowRef window = nullptr;
        // Update events are only answered; BeginUpdate and EndUpdate empty the region so the same
        // update is not delivered again.
        if (GetEventClass(event) == kEventClassWindow) {
            GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof window, nullptr, &window);
            BeginUpdate(window);
            EndUpdate(window);
            return noErr;
        }
        GetEventParameter(event, kEventParamWindowRef, typeWindowRef, nullptr, sizeof window, nullptr, &window);
        if (GetEventClass(event) == kEventClassMouse) {
            Point local;
            GetEventParameter(event, kEventParamWindowMouseLocation, typeQDPoint, nullptr, sizeof local, nullptr,
                              &local);
            app->received[window] += "click " + std::to_string(local.h) + "," + std::to_string(local.v) + " ";
            // Second opens only on a click while just one window has a record. In the scripted run
            // the typed keys have already given First its entry, so its click opens Second. Later
            // clicks, with two entries, open nothing.
            if (app->received.size() == 1)
                Open(app, "Second", 400);
            return noErr;
        }
        // Keys carry no window; they reach the key window's handler.
        char c = 0;
        // Reads one byte of the character codes; Return arrives as '\r' and is recorded as the
        // word Return, as the script names it.
        GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &c);
        WindowRef front = FrontWindow();
        app->received[front] += std::string("key ") + (c == '\r' ? "Return" : std::string(1, c)) + " ";
        return noErr;
    }

    static OSStatus Text(EventHandlerCallRef, EventRef event, void* data)
    {
        UniChar unit = 0;
        GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, 2, nullptr, &unit);
        // Control characters such as Return fall below 0x20 and are dropped, so the text holds
        // "hiok" and not the Return.
        if (unit >= 0x20)
            static_cast<App*>(data)->text += char(unit);
        return noErr;
    }

    static OSErr Quit(const AppleEvent*, AppleEvent*, SRefCon)
    {
        // Answering the quit Apple event ends RunApplicationEventLoop, so the test goes on to
        // check what was received.
        QuitApplicationEventLoop();
        return noErr;
    }

    // A run that hangs would otherwise hang the test.
    static void Watchdog(EventLoopTimerRef, void* data)
    {
        static_cast<App*>(data)->timedOut = true;
        QuitApplicationEventLoop();
    }
};

TEST_F(ScriptTest, ScriptedRunOpensWindowsClicksAndTypes)
{
    // The script types into First and clicks it to open Second. It waits for Second by title and
    // by dialog id, then types and clicks there. Last it checks that no window named Third is
    // shown and quits.
    wyntest::WriteFile("/script.txt",
                       "# two windows, clicks and keys\n"
                       "wait-window \"First\"\n"
                       "type \"hi\"\n"
                       "click-in \"First\" 10 20\n"
                       "wait-window \"Second\" 5\n"
                       "wait-dialog 13 5\n"
                       "type \"ok\"\n"
                       "click-in-dialog 13 5 6\n"
                       "key Return\n"
                       "wait-gone \"Third\" 0\n"
                       "quit\n");
    std::string shots = wyntest::Root() + "/shots";
    // The script and shot folder are given through the environment before the loop runs and
    // removed after it, so later tests in this process are not scripted.
    setenv("MACSIM_SCRIPT", wyntest::HostPath("/script.txt").c_str(), 1);
    setenv("MACSIM_SHOTS", shots.c_str(), 1);

    // The handlers get &app as their data, so it must outlive RunApplicationEventLoop, which it
    // does as a local of the test.
    App app;
    WindowRef first = App::Open(&app, "First", 50);
    const EventTypeSpec text = {kEventClassTextInput, kEventTextInputUnicodeForKeyEvent};
    InstallApplicationEventHandler(App::Text, 1, &text, &app, nullptr);
    AEInstallEventHandler(kCoreEventClass, kAEQuitApplication, App::Quit, nullptr, false);
    EventLoopTimerRef watchdog;
    // Installs a one-shot timer with a 20-second delay and an interval of 0.
    InstallEventLoopTimer(GetMainEventLoop(), 20.0, 0, App::Watchdog, &app, &watchdog);
    RunApplicationEventLoop();
    unsetenv("MACSIM_SCRIPT");
    unsetenv("MACSIM_SHOTS");

    ASSERT_FALSE(app.timedOut);
    ASSERT_EQ(app.received.size(), 2u);
    // The keys typed before the click went to First as the front window; the click is given in
    // local coordinates 10,20.
    EXPECT_EQ(app.received[first], "key h key i click 10,20 ");
    WindowRef second = nullptr;
    // The window other than First is Second, found by elimination, since the test holds no
    // reference to it.
    for (auto& entry : app.received)
        if (entry.first != first)
            second = entry.first;
    // The 5,6 click reached Second through its dialog id, and Return went to it as the key window.
    EXPECT_EQ(app.received[second], "key o key k click 5,6 key Return ");
    EXPECT_EQ(app.text, "hiok");

    // One screenshot for each window shown.
    macsim::PngImage image;
    EXPECT_TRUE(macsim::ReadPng(shots + "/screen-001.png", image));
    EXPECT_TRUE(macsim::ReadPng(shots + "/screen-002.png", image));
    EXPECT_FALSE(macsim::ReadPng(shots + "/screen-003.png", image));
}

TEST_F(ScriptTest, BadLinesAreRefusedWithTheirLineNumber)
{
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"click 1\n", "line 1: wrong number of words for click"},
        {"\n# fine\nclick a 2\n", "line 3: not a number: a"},
        {"type \"open\n", "line 1: a quote is not closed"},
        {"jump 1 2\n", "line 1: unknown action jump"},
        {"shot \"../escape.png\"\n", "line 1: a screenshot name is a plain file name: ../escape.png"},
        {"click 1 99999\n", "line 1: not a number: 99999"},
        {"wait-window \"A\" soon\n", "line 1: not a number of seconds from 0 to 3600: soon"},
        {"wait-gone \"A\" 7200\n", "line 1: not a number of seconds from 0 to 3600: 7200"},
        {"sleep 3600001\n", "line 1: not a number of milliseconds from 0 to 3600000: 3600001"},
        {"sleep -5\n", "line 1: not a number of milliseconds from 0 to 3600000: -5"},
        {"sleep 1.5\n", "line 1: not a number of milliseconds from 0 to 3600000: 1.5"},
        {"file-dialog open\n", "line 1: file-dialog open names no item"},
        {"file-dialog save \"/Docs\"\n", "line 1: file-dialog save takes a folder and a name"},
        {"file-dialog maybe\n", "line 1: file-dialog takes cancel, open or save, not maybe"},
        {"file-dialog cancel filter all\n", "line 1: not a file-dialog step: filter"},
        {"file-dialog open \"/a\" click\n", "line 1: not a file-dialog step: click"},
        {"wait-dialog Next\n", "line 1: not a dialog id: Next"},
        {"click-in-dialog 13 4\n", "line 1: wrong number of words for click-in-dialog"},
        {"alert 1 soon\n", "line 1: not a number of seconds from 0 to 3600: soon"},
        {"read-text \"Box\" 1 2\n", "line 1: wrong number of words for read-text"},
        {"choose-folder \\Volumes\\X\n",
         "line 1: choose-folder takes cancel or a folder's path from the top, such as /Volumes/Disc/Folder, not "
         "\"\\Volumes\\X\" (the backslash form is not taken; in quotes a backslash escapes the next character)"},
        // In quotes the backslashes went: the explanation says why the path looks so.
        {"file-dialog open \"\\Volumes\\X\\a.txt\"\n",
         "line 1: file-dialog open takes the paths of items from the top, such as /Volumes/Disc/Folder, not "
         "\"VolumesXa.txt\" (the backslash form is not taken; in quotes a backslash escapes the next character)"},
        {"file-dialog open \"/Volumes/X/a.txt\" \\Volumes\\X\\b.txt\n",
         "line 1: file-dialog open takes the paths of items from the top, such as /Volumes/Disc/Folder, not "
         "\"\\Volumes\\X\\b.txt\" (the backslash form is not taken; in quotes a backslash escapes the next "
         "character)"},
        {"file-dialog save \\Volumes\\X \"new.txt\"\n",
         "line 1: file-dialog save takes a folder's path from the top, such as /Volumes/Disc/Folder, not "
         "\"\\Volumes\\X\" (the backslash form is not taken; in quotes a backslash escapes the next character)"},
        {"popup #12x\n", "line 1: not a menu command number: #12x"},
        {"popup #0\n", "line 1: not a menu command number: #0"},
        {"room \"/\" 18446744073709551615\n",
         "line 1: not a number of bytes from 0 to 9223372036854775807: 18446744073709551615"},
        {"room \"/\" -1\n", "line 1: not a number of bytes from 0 to 9223372036854775807: -1"},
    };
    for (const Case& c : cases) {
        std::vector<macsim::Script::Action> actions;
        std::string error;
        EXPECT_FALSE(macsim::Script::Parse(c.text, actions, error)) << c.text;
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(actions.empty());
    }
    std::vector<macsim::Script::Action> actions;
    std::string error;
    // A well-formed script with extra words after key, an escaped quote inside a quoted word, a
    // trailing comment, and a sleep within 0 to 3600000 milliseconds.
    ASSERT_TRUE(macsim::Script::Parse("key c cmd shift\npopup \"Say \\\"hi\\\"\"  # comment\nsleep 120000\n", actions, error))
        << error;
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0].words, (std::vector<std::string>{"c", "cmd", "shift"}));
    // Inside quotes a backslash escapes the next character, so the script's backslash-quote pairs
    // become plain quotes in the word.
    EXPECT_EQ(actions[1].words[0], "Say \"hi\"");
}

// A '#' at the start of a line is always a comment; after the verb, one before a digit
// starts a word: a number such as a pop-up's command.
TEST_F(ScriptTest, CommentsAndNumbersAfterAHash)
{
    const struct {
        const char* text;
        std::vector<std::vector<std::string>> lines;  // each action: verb, then words
    } cases[] = {
        {"popup #12\n", {{"popup", "#12"}}},
        {"popup #12  # the command 12\n", {{"popup", "#12"}}},
        {"#12 comes first\n  # indented\n#\nkey c cmd # copy\nmount \"D\" \"/Volumes/X\" #fixed\n",
         {{"key", "c", "cmd"}, {"mount", "D", "/Volumes/X"}}},
        {"key Return #\ntype \"# 1 #2\" #note\n", {{"key", "Return"}, {"type", "# 1 #2"}}},
        {"file-dialog cancel click #2 text #1 \"a\"\n", {{"file-dialog", "cancel", "click", "#2", "text", "#1", "a"}}},
    };
    // Flattens each parsed action into its verb followed by its words; a failed parse leaves lines
    // empty, and the error is printed with the mismatch.
    for (const auto& c : cases) {
        std::vector<macsim::Script::Action> actions;
        std::string error;
        std::vector<std::vector<std::string>> lines;
        if (macsim::Script::Parse(c.text, actions, error))
            for (const auto& action : actions) {
                lines.push_back({action.verb});
                lines.back().insert(lines.back().end(), action.words.begin(), action.words.end());
            }
        EXPECT_EQ(lines, c.lines) << c.text << error;
    }
}

// Taken, popup #N chooses the pop-up's item of that command.
TEST_F(ScriptTest, APopUpAnsweredByItsCommandNumber)
{
    MenuRef menu = nullptr;
    ASSERT_EQ(CreateNewMenu(301, 0, &menu), noErr);
    // Commands 11 and 12 go on items 1 and 2, so #12 must pick the second item, not the twelfth.
    const std::pair<const char*, MenuCommand> items[] = {{"Open", 11}, {"Close", 12}};
    for (const auto& [text, command] : items) {
        const std::u16string label = macsim::Utf8ToUtf16(text);
        AppendMenuItemTextWithUnicode(menu, reinterpret_cast<const UniChar*>(label.data()),
                                      UniCharCount(label.size()), 0, command, nullptr);
    }
    std::vector<macsim::Script::Action> actions;
    std::string error;
    ASSERT_TRUE(macsim::Script::Parse("popup #12 # Close\n", actions, error)) << error;
    macsim::Script script(actions);
    // Wait succeeds once the step has queued its answer, and the pop-up opened next takes that
    // answer.
    ASSERT_TRUE(script.Wait(error)) << error;
    // The low 16 bits of PopUpMenuSelect's result are the item chosen.
    EXPECT_EQ(PopUpMenuSelect(menu, 0, 0, 1) & 0xFFFF, 2);
}

// A script that cannot be read, a folder as well as a missing file, stops the program
// before main, as a script that does not parse does.
TEST(ScriptStart, AnUnreadableScriptIsRefusedBeforeTheProgramStarts)
{
    // Forked, not started again: the child refuses this test's paths, in this test's root.
    GTEST_FLAG_SET(death_test_style, "fast");
    // A real folder stands at the path, so that case is refused for being a folder, not for being
    // missing.
    std::filesystem::create_directories(wyntest::HostPath("/Scripts/Folder"));
    const struct {
        std::string path;
        std::string says;
    } cases[] = {
        {wyntest::HostPath("/Scripts/Missing.txt"), "No such file or directory"},
        {wyntest::HostPath("/Scripts/Folder"), "Is a directory"},
    };
    // In each forked child the variable is set, and RefuseUnusable must exit with code 3 and the
    // exact message; std::exit(0) is reached only if it returns, which fails the expected exit
    // code.
    for (const auto& c : cases)
        EXPECT_EXIT(
            {
                setenv("MACSIM_SCRIPT", c.path.c_str(), 1);
                macsim::Script::RefuseUnusable();
                std::exit(0);
            },
            testing::ExitedWithCode(3), "^macsim: cannot read the script " + c.path + ": " + c.says + "\n$");
}

TEST_F(ScriptTest, FailedWaitStopsTheScriptAndSaysWhy)
{
    std::vector<macsim::Script::Action> actions;
    std::string error;
    // A wait of 0 seconds fails at once when the window is absent, and the error then says what is
    // on screen.
    ASSERT_TRUE(macsim::Script::Parse("wait-window \"Never\" 0\nquit\n", actions, error));
    macsim::Script script(actions);
    EXPECT_FALSE(script.Wait(error));
    EXPECT_EQ(error, "line 1: no window \"Never\" appeared; no window is on screen");
    ASSERT_TRUE(macsim::Script::Parse("wait-dialog 13 0\n", actions, error));
    macsim::Script dialog(actions);
    EXPECT_FALSE(dialog.Wait(error));
    EXPECT_EQ(error, "line 1: no dialog 13 appeared; no window is on screen");
    ASSERT_TRUE(macsim::Script::Parse("wait-gone \"Second\" 0\n", actions, error));
    App app;
    // Second carries dialog 13, so the errors describe it as the window "Second" (dialog 13).
    App::Open(&app, "Second", 400);
    macsim::Script gone(actions);
    EXPECT_FALSE(gone.Wait(error));
    EXPECT_EQ(error, "line 1: the window \"Second\" is still there; on screen is the window \"Second\" (dialog 13)");
    // No alert is on screen, only Second, so the alert step fails at once.
    ASSERT_TRUE(macsim::Script::Parse("alert 1 0\n", actions, error));
    macsim::Script alert(actions);
    EXPECT_FALSE(alert.Wait(error));
    EXPECT_EQ(error, "line 1: no alert appeared; on screen is the window \"Second\" (dialog 13)");
}

// A stop signal cuts the script short: its sleep or wait ends at once, and no further step
// is taken.
TEST_F(ScriptTest, CutShortTheStepUnderWayEndsAndNoOtherFollows)
{
    // One step would last an hour and the other is a wait of 3600 seconds, the most the parser
    // takes; each is followed by a type step that must never run.
    for (const char* line : {"sleep 3600000", "wait-window \"Never\" 3600"}) {
        std::vector<macsim::Script::Action> actions;
        std::string error;
        ASSERT_TRUE(macsim::Script::Parse(std::string(line) + "\ntype \"a\"\n", actions, error));
        macsim::Script script(actions);
        // Most often the step is under way by then.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        script.CutShort();
        EXPECT_FALSE(script.Wait(error));
        EXPECT_EQ(error, "line 1: cut short") << line;
        // Nothing was typed.
        EXPECT_EQ(macsim::TestApi::DispatchPending(), 0) << line;
    }
}

TEST_F(ScriptTest, AnswersThatCannotBeGivenFailTheStep)
{
    // A file that the cases name both as an item and, wrongly, as a folder.
    wyntest::WriteFile("/Volumes/X/A file", "text");
    const struct {
        const char* line;
        const char* error;  // empty: the step is taken
    } cases[] = {
        {"choose-folder \"/Volumes/X\"", ""},
        {"choose-folder cancel", ""},
        {"choose-folder \"/Volumes/X/Missing\"", "line 1: no folder /Volumes/X/Missing on the simulated Mac"},
        {"choose-folder \"/Volumes/X/A file\"", "line 1: /Volumes/X/A file is a file, not a folder"},
        {"file-dialog open \"/Volumes/X/A file\" \"/Volumes/X\"", ""},
        {"file-dialog open \"/Volumes/X/Gone\"", "line 1: nothing at /Volumes/X/Gone on the simulated Mac"},
        {"file-dialog save \"/Volumes/X\" \"new.txt\"", ""},
        {"file-dialog save \"/Volumes/X/A file\" \"new.txt\"", "line 1: /Volumes/X/A file is a file, not a folder"},
    };
    for (const auto& c : cases) {
        std::vector<macsim::Script::Action> actions;
        std::string error;
        ASSERT_TRUE(macsim::Script::Parse(c.line, actions, error)) << error;
        macsim::Script script(actions);
        // !*c.error is true for an empty error, so Wait must succeed exactly in the cases that
        // list no error.
        EXPECT_EQ(script.Wait(error), !*c.error) << c.line;
        EXPECT_EQ(error, c.error) << c.line;
        if (std::strncmp(c.line, "choose-folder", 13) == 0) {
            std::string answer;
            // An answer, a folder or cancel, is left to be taken only when the choose-folder step
            // succeeded.
            EXPECT_EQ(macsim::TestApi::TakeChooseFolderAnswer(answer), !*c.error) << c.line;
        }
    }

    // An alert step meeting the program's own message box says how to answer that.
    App app;
    // Titled other than Second, the box has no dialog id; its text is kept as a window property
    // that the error messages quote.
    WindowRef box = App::Open(&app, "Wyn installer", 400);
    const std::string said = "Are you sure?";
    SetWindowProperty(box, macsim::TestApi::kDialogIdCreator, macsim::TestApi::kWindowTextTag,
                      ByteCount(said.size()), said.data());
    std::vector<macsim::Script::Action> actions;
    std::string error;
    ASSERT_TRUE(macsim::Script::Parse("alert 1 0\n", actions, error));
    macsim::Script alert(actions);
    EXPECT_FALSE(alert.Wait(error));
    EXPECT_EQ(error, "line 1: no alert appeared; the window \"Wyn installer\" on screen is the program's own "
                     "message box, not a system alert: answer it with key Return (its default button) or "
                     "click-in \"Wyn installer\" X Y");
    // A step about windows that failed says which one is on screen, and what it says.
    ASSERT_TRUE(macsim::Script::Parse("wait-dialog 15 0\n", actions, error));
    macsim::Script page(actions);
    EXPECT_FALSE(page.Wait(error));
    // A wait for dialog 15 fails as well, and the error quotes the box's text from that property.
    EXPECT_EQ(error, "line 1: no dialog 15 appeared; on screen is the window \"Wyn installer\", which says: "
                     "\"Are you sure?\"");
    // Nothing but the script answers the box: a wait for another window gives up long before
    // its time, and one for the box itself is met.
    for (const char* line : {"wait-dialog 15 10", "read-text \"Second\" 10", "wait-window \"Wyn installer\" 10"}) {
        ASSERT_TRUE(macsim::Script::Parse(line, actions, error));
        const auto start = std::chrono::steady_clock::now();
        macsim::Script behind(actions);
        const bool met = behind.Wait(error);
        // Each wait allows 10 seconds; ending in under 5 shows it gave up early instead of waiting
        // out its time.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << line;
        if (std::strncmp(line, "wait-window", 11) == 0) {
            EXPECT_TRUE(met) << error;
            continue;
        }
        EXPECT_FALSE(met) << line;
        // The sixth character tells the verbs apart, 'd' in wait-dialog and 't' in read-text;
        // wait-window was handled above.
        const std::string waited = line[5] == 'd' ? "dialog 15" : "window \"Second\"";
        // Both waits fail with the reason that the box in front must be answered first, and the
        // error quotes the box.
        EXPECT_EQ(error, "line 1: no " + waited + " can appear before the box in front is answered; on screen is "
                         "the window \"Wyn installer\", which says: \"Are you sure?\"");
    }
}

// A pop-up answer is used only once the pop-up opens: one naming no item the pop-up can
// choose fails its step then, stopping the wait the script is in, or, once the script has
// ended, failing it all the same.
TEST_F(ScriptTest, APopUpAnswerNamingNoItemFailsItsStep)
{
    MenuRef menu = nullptr;
    ASSERT_EQ(CreateNewMenu(300, 0, &menu), noErr);
    for (const char* text : {"Open", "Close"}) {
        const std::u16string label = macsim::Utf8ToUtf16(text);
        AppendMenuItemTextWithUnicode(menu, reinterpret_cast<const UniChar*>(label.data()),
                                      UniCharCount(label.size()), 0, 0, nullptr);
    }
    // Close is disabled for the second part, where an answer naming it cannot be given.
    DisableMenuItem(menu, 2);

    std::vector<macsim::Script::Action> actions;
    std::string error;
    // The pop-up answer comes first, then a long wait during which the pop-up is opened.
    ASSERT_TRUE(macsim::Script::Parse("popup \"Nope\"\nwait-window \"Never\" 20\n", actions, error));
    macsim::Script waiting(actions);
    // Wait runs on another thread, since the pop-up must be opened on this one while the script is
    // still waiting.
    auto ended = std::async(std::launch::async, [&] {
        std::string failure;
        waiting.Wait(failure);
        return failure;
    });
    // The pop-up opens (as often as it takes for the answer to be queued) while the script waits.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 2 ms, opening the pop-up each time, until the wait ends or 10 seconds pass; the
    // failed answer must end the 20-second wait early.
    while (ended.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < deadline)
        PopUpMenuSelect(menu, 0, 0, 1);
    EXPECT_EQ(ended.get(), "line 1: the pop-up menu has no item \"Nope\"");

    ASSERT_TRUE(macsim::Script::Parse("popup \"Close\"\n", actions, error));
    macsim::Script done(actions);
    // This script has already ended, so the bad answer shows only when the pop-up opens later: it
    // chooses nothing (0), and the failure goes to stderr with the script line.
    EXPECT_TRUE(done.Wait(error));
    testing::internal::CaptureStderr();
    EXPECT_EQ(PopUpMenuSelect(menu, 0, 0, 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "macsim: script line 1: the pop-up menu's item \"Close\" is disabled\n");
}

}  // namespace
