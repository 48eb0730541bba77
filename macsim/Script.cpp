#include "Script.h"

#include "AppleEvents.h"
#include "Display.h"
#include "Journal.h"
#include "MountTable.h"
#include "Navigation.h"
#include "Posix.h"
#include "RunWatch.h"
#include "TestApi.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <sys/stat.h>

namespace macsim {
namespace {

// The number of words (after the verb) each action takes, without modifiers.
struct Verb {
    const char* name;
    size_t minWords;
    size_t maxWords;
    bool modifiers;
};

const Verb kVerbs[] = {
    {"wait-window", 1, 2, false}, {"click", 2, 2, true}, {"click-in", 3, 3, true}, {"down", 2, 2, true},
    {"up", 2, 2, true},           {"move", 2, 2, true},  {"drag", 4, 4, true},     {"wheel", 3, 3, false},
    {"key", 1, 1, true},          {"type", 1, 1, false}, {"alert", 1, 2, false},   {"popup", 1, 1, false},
    {"choose-folder", 1, 1, false}, {"shot", 1, 1, false}, {"sleep", 1, 1, false}, {"quit", 0, 0, false},
    {"mount", 2, 4, false}, {"file-dialog", 1, 64, false}, {"wait-dialog", 1, 2, false},
    {"click-in-dialog", 3, 3, true}, {"room", 2, 2, false}, {"read-text", 1, 2, false}, {"wait-gone", 1, 2, false},
};

// What a volume given its room by a script holds: far more than any test writes.
constexpr UInt64 kRoomCapacity = UInt64(1) << 50;

// The longest wait and the longest sleep: an hour.
constexpr long kMostSeconds = 3600;
constexpr long kMostMilliseconds = kMostSeconds * 1000;

const Verb* FindVerb(const std::string& name)
{
    for (const Verb& verb : kVerbs)
        if (name == verb.name)
            return &verb;
    return nullptr;
}

bool ModifierBit(const std::string& word, UInt32& bit)
{
    static const std::pair<const char*, UInt32> names[] = {
        {"shift", shiftKey}, {"cmd", cmdKey}, {"option", optionKey}, {"control", controlKey}};
    for (auto& [name, value] : names)
        if (word == name) {
            bit = value;
            return true;
        }
    return false;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Splits a line into words; quoted words keep their blanks. False for an open quote.
// A '#' starts a comment at the start of a line, and at the start of a later word unless
// a digit follows it: there #12 is a word, a number (popup #12, a file dialog's click #2).
bool SplitWords(const std::string& line, std::vector<std::string>& words)
{
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        if (line[i] == '#' && (words.empty() || i + 1 == line.size() || !IsDigit(line[i + 1])))
            break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < line.size())
                    c = line[i++];
                word += c;
            }
            if (!closed)
                return false;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                word += line[i++];
        }
        words.push_back(word);
    }
    return true;
}

bool ToInt(const std::string& word, long low, long high, long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtol(word.c_str(), &end, 10);
    return !word.empty() && *end == '\0' && errno != ERANGE && value >= low && value <= high;
}

// The numbers each verb expects, by position of the word, before the modifiers.
size_t NumberCount(const std::string& verb)
{
    if (verb == "click" || verb == "down" || verb == "up" || verb == "move")
        return 2;
    if (verb == "drag")
        return 4;
    if (verb == "wheel")
        return 3;
    if (verb == "alert")
        return 1;
    return 0;
}

// A count of seconds or milliseconds; the reason gives the range, so that a count too large
// does not read as a word that is no number.
bool Count(const std::string& word, long most, const std::string& unit, std::string& reason)
{
    long value;
    if (ToInt(word, 0, most, value))
        return true;
    reason = "not a number of " + unit + " from 0 to " + std::to_string(most) + ": " + word;
    return false;
}

// An answer's path is one of the simulated Mac as a user sees it in a terminal, never the
// backslash form the framework shows. what says which verb takes the path, and as what.
bool PathFromTheTop(const std::string& word, const std::string& what, std::string& reason)
{
    if (!word.empty() && word[0] == '/')
        return true;
    reason = what + " from the top, such as /Volumes/Disc/Folder, not \"" + word +
             "\" (the backslash form is not taken; in quotes a backslash escapes the next character)";
    return false;
}

bool IsFileDialogStep(const std::string& word) { return word == "filter" || word == "click" || word == "text"; }

// file-dialog cancel | open "/item"... | save "/folder" "name", then the steps:
// filter N, click "control", text "control" "text".
bool FileDialogAnswer(const std::vector<std::string>& words, NavFileAnswer& answer, std::string& reason)
{
    answer = NavFileAnswer{};
    const std::string& mode = words[0];
    size_t i = 1;
    if (mode == "open") {
        for (; i < words.size() && !IsFileDialogStep(words[i]); ++i) {
            if (!PathFromTheTop(words[i], "file-dialog open takes the paths of items", reason))
                return false;
            answer.choose.push_back(words[i]);
        }
        if (answer.choose.empty()) {
            reason = "file-dialog open names no item";
            return false;
        }
    } else if (mode == "save") {
        if (words.size() < 3 || words[2].empty()) {
            reason = "file-dialog save takes a folder and a name";
            return false;
        }
        if (!PathFromTheTop(words[1], "file-dialog save takes a folder's path", reason))
            return false;
        answer.choose.push_back(words[1]);
        answer.saveName = words[2];
        i = 3;
    } else if (mode != "cancel") {
        reason = "file-dialog takes cancel, open or save, not " + mode;
        return false;
    }
    while (i < words.size()) {
        const std::string& step = words[i];
        long number;
        if (step == "filter" && i + 1 < words.size() && ToInt(words[i + 1], 0, 1000, number)) {
            answer.steps.push_back(FilterStep(SInt32(number)));
            i += 2;
        } else if (step == "click" && i + 1 < words.size()) {
            answer.steps.push_back(ClickStep(words[i + 1]));
            i += 2;
        } else if (step == "text" && i + 2 < words.size()) {
            answer.steps.push_back(SetTextStep(words[i + 1], words[i + 2]));
            i += 3;
        } else {
            reason = "not a file-dialog step: " + step;
            return false;
        }
    }
    return true;
}

bool CheckAction(const Verb& verb, Script::Action& action, std::string& reason)
{
    size_t plain = action.words.size();
    UInt32 bit;
    if (verb.modifiers)
        while (plain > verb.minWords && ModifierBit(action.words[plain - 1], bit))
            --plain;
    if (plain < verb.minWords || plain > verb.maxWords) {
        reason = "wrong number of words for " + action.verb;
        return false;
    }
    long value;
    const bool inWindow = action.verb == "click-in" || action.verb == "click-in-dialog";
    size_t first = inWindow ? 1 : 0;
    size_t count = inWindow ? 2 : NumberCount(action.verb);
    const bool dialog = action.verb == "wait-dialog" || action.verb == "click-in-dialog";
    if (dialog && !ToInt(action.words[0], 0, 0x7FFFFFFF, value)) {
        reason = "not a dialog id: " + action.words[0];
        return false;
    }
    for (size_t k = first; k < first + count; ++k)
        if (!ToInt(action.words[k], -32768, 32767, value)) {
            reason = "not a number: " + action.words[k];
            return false;
        }
    const bool waits = action.verb == "wait-window" || action.verb == "wait-dialog" || action.verb == "read-text" ||
                       action.verb == "wait-gone" || action.verb == "alert";
    if (waits && plain == 2 && !Count(action.words[1], kMostSeconds, "seconds", reason))
        return false;
    if (action.verb == "sleep" && !Count(action.words[0], kMostMilliseconds, "milliseconds", reason))
        return false;
    // A volume's figures are 64-bit: a larger room could not be told, and would wrap.
    if (action.verb == "room" && !Count(action.words[1], INT64_MAX, "bytes", reason))
        return false;
    if (action.verb == "choose-folder" && action.words[0] != "cancel" &&
        !PathFromTheTop(action.words[0], "choose-folder takes cancel or a folder's path", reason))
        return false;
    if (action.verb == "popup" && action.words[0].size() > 1 && action.words[0][0] == '#' &&
        !ToInt(action.words[0].substr(1), 1, 0xFFFFFFFFL, value)) {
        reason = "not a menu command number: " + action.words[0];
        return false;
    }
    NavFileAnswer answer;
    if (action.verb == "file-dialog" && !FileDialogAnswer(action.words, answer, reason))
        return false;
    if (action.verb == "shot" && (action.words[0].empty() || action.words[0].find('/') != std::string::npos ||
                                  action.words[0] == "." || action.words[0] == "..")) {
        // Screenshots stay inside the screenshot folder.
        reason = "a screenshot name is a plain file name: " + action.words[0];
        return false;
    }
    return true;
}

UInt32 Modifiers(const Script::Action& action)
{
    UInt32 modifiers = 0, bit;
    for (const std::string& word : action.words)
        if (ModifierBit(word, bit))
            modifiers |= bit;
    return modifiers;
}

SInt16 Number(const Script::Action& action, size_t index) { return SInt16(std::atol(action.words[index].c_str())); }

Point At(const Script::Action& action, size_t index)
{
    return Point{Number(action, index + 1), Number(action, index)};
}

// The whole file at a host path; false with the system's reason. Every read is checked: a
// folder opens as a file does, and only its read fails.
bool ReadText(const char* path, std::string& text, std::string& reason)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        reason = std::strerror(errno);
        return false;
    }
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    const int error = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (error)
        reason = std::strerror(error);
    return !error;
}

// Reads and parses the script at path; on failure the message names the file, the line
// and the reason.
bool ReadScript(const char* path, std::vector<Script::Action>& actions, std::string& error)
{
    std::string text, reason;
    if (!ReadText(path, text, reason)) {
        error = std::string("cannot read the script ") + path + ": " + reason;
        return false;
    }
    if (!Script::Parse(text, actions, error)) {
        error = std::string("script ") + path + ", " + error;
        return false;
    }
    return true;
}

const bool gScriptChecked = (Script::RefuseUnusable(), true);

// An answer naming a folder (or, for an item to open, anything) names one that is there;
// false with the reason.
bool Existing(const std::string& path, bool folder, std::string& reason)
{
    struct stat st;
    if (macsim::stat(path.c_str(), &st) != 0) {
        reason = std::string(folder ? "no folder " : "nothing at ") + path + " on the simulated Mac";
        return false;
    }
    if (folder && !S_ISDIR(st.st_mode)) {
        reason = path + " is a file, not a folder";
        return false;
    }
    return true;
}

// The items a file dialog's answer opens, or the folder it saves into, are there.
bool ExistingChoices(const std::vector<std::string>& words, const NavFileAnswer& answer, std::string& reason)
{
    for (const std::string& item : answer.choose)
        if (!Existing(item, words[0] == "save", reason))
            return false;
    return true;
}

// What is on screen, said after the reason a step about windows failed: the window the
// run waits on instead, and what it says.
std::string OnScreen()
{
    std::string said;
    const std::string window = TestApi::FrontWindow(said);
    if (window.empty())
        return "; no window is on screen";
    return "; on screen is " + window + (said.empty() ? "" : ", which says: \"" + said + "\"");
}

// How long a box waiting for its answer stays in front before a wait for another window
// gives up: the box the step before answered takes a moment to go.
constexpr auto kBoxStays = std::chrono::seconds(2);

// The box in front that waits for a person's answer, a message box or an alert (the windows
// that keep what they say); null when the front window is no such box. A progress box,
// which the program closes itself, keeps no text. Without a person at a screen only the
// script can answer it, and no window behind it comes before it is answered.
WindowRef BoxWaitingForAnswer()
{
    if (Display::Get().IsX11())
        return nullptr;
    for (const TestApi::WindowInfo& info : TestApi::Windows())
        if (info.visible)
            return TestApi::WindowText(info.window).empty() ? nullptr : info.window;
    return nullptr;
}

// Why an alert step found no alert: the program's own message box is a window, answered
// as windows are.
std::string NoAlertReason()
{
    for (const TestApi::WindowInfo& info : TestApi::Windows())
        if (info.visible && !TestApi::WindowText(info.window).empty())
            return "no alert appeared; the window \"" + info.title +
                   "\" on screen is the program's own message box, not a system alert: answer it with "
                   "key Return (its default button) or click-in \"" + info.title + "\" X Y";
    return "no alert appeared" + OnScreen();
}

}  // namespace

bool Script::Parse(const std::string& text, std::vector<Action>& actions, std::string& error)
{
    actions.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::vector<std::string> words;
        std::string reason;
        if (!SplitWords(line, words)) {
            reason = "a quote is not closed";
        } else if (words.empty()) {
            continue;
        } else {
            Action action{words[0], std::vector<std::string>(words.begin() + 1, words.end()), number};
            const Verb* verb = FindVerb(action.verb);
            if (!verb)
                reason = "unknown action " + action.verb;
            else if (CheckAction(*verb, action, reason))
                actions.push_back(action);
        }
        if (!reason.empty()) {
            error = "line " + std::to_string(number) + ": " + reason;
            actions.clear();
            return false;
        }
    }
    return true;
}

namespace {

// The script MACSIM_SCRIPT started; it lives as long as the process.
struct EnvironmentScript {
    std::mutex mutex;
    std::string started;
    std::unique_ptr<Script> script;
};

EnvironmentScript& TheEnvironmentScript()
{
    static EnvironmentScript environment;
    return environment;
}

}  // namespace

void Script::RefuseUnusable()
{
    // A script that cannot be read or parsed could not drive the run: the program is
    // refused before it starts its work.
    const char* path = std::getenv("MACSIM_SCRIPT");
    std::vector<Action> actions;
    std::string error;
    if (path && *path && !ReadScript(path, actions, error)) {
        std::fprintf(stderr, "macsim: %s\n", error.c_str());
        std::fflush(nullptr);
        std::_Exit(RunWatch::kUnanswered);
    }
}

void Script::StartFromEnvironment()
{
    // A script runs once per process; a test that names another file gets it run as well.
    EnvironmentScript& environment = TheEnvironmentScript();
    std::lock_guard<std::mutex> lock(environment.mutex);
    std::string& started = environment.started;
    std::unique_ptr<Script>& script = environment.script;
    const char* path = std::getenv("MACSIM_SCRIPT");
    if (!path || !*path || started == path)
        return;
    started = path;
    std::vector<Action> actions;
    std::string error;
    if (!ReadScript(path, actions, error)) {
        std::fprintf(stderr, "macsim: %s\n", error.c_str());
        return;
    }
    // The script lives as long as the process; its thread ends with its last action.
    script = std::make_unique<Script>(std::move(actions));
}

void Script::StopFromEnvironment()
{
    EnvironmentScript& environment = TheEnvironmentScript();
    std::lock_guard<std::mutex> lock(environment.mutex);
    environment.script.reset();
}

void Script::CutShortFromEnvironment()
{
    EnvironmentScript& environment = TheEnvironmentScript();
    std::lock_guard<std::mutex> lock(environment.mutex);
    if (environment.script)
        environment.script->CutShort();
}

Script::Script(std::vector<Action> actions) : actions_(std::move(actions))
{
    RunWatch::ScriptStarted();
    thread_ = std::thread([this] { Run(); });
}

Script::~Script()
{
    // A process that ends while its script still waits for a window ends now, not when the
    // wait times out.
    CutShort();
    if (thread_.joinable())
        thread_.join();
}

void Script::CutShort()
{
    {
        std::lock_guard<std::mutex> lock(stopMutex_);
        stop_ = true;
    }
    stopped_.notify_all();
}

bool Script::Pause(std::chrono::milliseconds time)
{
    std::unique_lock<std::mutex> lock(stopMutex_);
    return !stopped_.wait_for(lock, time, [this] { return stop_.load(); });
}

bool Script::Wait(std::string& error)
{
    if (thread_.joinable())
        thread_.join();
    error = error_;
    return ok_;
}

void Script::Late::Fail(int line, const std::string& reason)
{
    const std::string failure = "line " + std::to_string(line) + ": " + reason;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (running) {
            if (error.empty())
                error = failure;
            return;
        }
    }
    std::fprintf(stderr, "macsim: script %s\n", failure.c_str());
    RunWatch::ScriptEnded(false);
}

bool Script::Late::Take(std::string& failure)
{
    std::lock_guard<std::mutex> lock(mutex);
    failure = error;
    return !error.empty();
}

void Script::Run()
{
    std::string failure;
    int line = 0;
    for (const Action& action : actions_) {
        line = action.line;
        if (stop_ || late_->Take(failure))
            break;
        std::string reason;
        if (!Perform(action, reason)) {
            if (!stop_ && !late_->Take(failure))
                failure = "line " + std::to_string(action.line) + ": " + reason;
            break;
        }
    }
    {
        // A late failure that came after the last step still fails the script; one that
        // comes later still is said by Late::Fail.
        std::lock_guard<std::mutex> lock(late_->mutex);
        late_->running = false;
        if (failure.empty())
            failure = late_->error;
    }
    if (stop_) {
        // Cut short: the run ends by the signal that cut it, which says so.
        ok_ = false;
        error_ = "line " + std::to_string(line) + ": cut short";
        RunWatch::ScriptEnded(true);
        return;
    }
    ok_ = failure.empty();
    error_ = failure;
    if (!ok_)
        std::fprintf(stderr, "macsim: script %s\n", error_.c_str());
    RunWatch::ScriptEnded(ok_);
}

bool Script::Perform(const Action& action, std::string& error)
{
    const std::string& verb = action.verb;
    UInt32 modifiers = Modifiers(action);
    const bool dialog = verb == "wait-dialog" || verb == "click-in-dialog";
    auto find = [&] {
        return dialog ? TestApi::FindDialog(SInt32(std::atol(action.words[0].c_str())))
                      : TestApi::FindWindow(action.words[0]);
    };
    auto named = [&] { return dialog ? "dialog " + action.words[0] : "window \"" + action.words[0] + "\""; };
    // Waits until there, for the seconds the action's second word gives (default 10); a
    // wait for a window to appear gives up once a box waiting for its answer stays in front.
    auto waitFor = [&](const std::function<bool()>& there, const std::string& failure, bool appear) {
        const long seconds = action.words.size() > 1 ? std::atol(action.words[1].c_str()) : 10;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        std::string late;
        WindowRef box = nullptr;
        auto boxSince = std::chrono::steady_clock::now();
        while (!there()) {
            if (stop_ || late_->Take(late))
                return false;
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline) {
                error = failure.empty() ? failure : failure + OnScreen();
                return false;
            }
            WindowRef front = appear ? BoxWaitingForAnswer() : nullptr;
            if (front != box) {
                box = front;
                boxSince = now;
            } else if (box && now - boxSince >= kBoxStays) {
                error = "no " + named() + " can appear before the box in front is answered" + OnScreen();
                return false;
            }
            if (!Pause(std::chrono::milliseconds(2)))
                return false;
        }
        return true;
    };
    if (verb == "wait-window" || verb == "wait-dialog" || verb == "read-text") {
        if (!waitFor([&] { return find() != nullptr; }, "no " + named() + " appeared", true))
            return false;
        if (verb == "read-text")
            JournalAct({"window-text", action.words[0], TestApi::WindowText(find())});
    } else if (verb == "wait-gone") {
        if (!waitFor([&] { return find() == nullptr; }, "the " + named() + " is still there", false))
            return false;
    } else if (verb == "click-in" || verb == "click-in-dialog") {
        WindowRef window = find();
        Rect content;
        if (!window || GetWindowBounds(window, kWindowContentRgn, &content) != noErr) {
            error = "no " + named() + OnScreen();
            return false;
        }
        // The pointer arrives before it presses, as a user's does: controls that follow the
        // pointer see it over them first.
        const Point at{SInt16(content.top + Number(action, 2)), SInt16(content.left + Number(action, 1))};
        TestApi::MouseMove(at, modifiers);
        TestApi::Click(at, modifiers);
    } else if (verb == "click") {
        TestApi::Click(At(action, 0), modifiers);
    } else if (verb == "down") {
        TestApi::MouseDown(At(action, 0), modifiers);
    } else if (verb == "up") {
        TestApi::MouseUp(At(action, 0), modifiers);
    } else if (verb == "move") {
        TestApi::MouseMove(At(action, 0), modifiers);
    } else if (verb == "drag") {
        TestApi::Drag(At(action, 0), At(action, 2), modifiers);
    } else if (verb == "wheel") {
        TestApi::Wheel(At(action, 0), Number(action, 2));
    } else if (verb == "key") {
        if (!TestApi::PressKey(action.words[0], modifiers)) {
            error = "unknown key " + action.words[0];
            return false;
        }
    } else if (verb == "type") {
        TestApi::Type(action.words[0]);
    } else if (verb == "alert") {
        if (!waitFor([] { return TestApi::ShownAlert() != nullptr; }, "", false)) {
            if (!stop_)
                error = NoAlertReason();
            return false;
        }
        if (!TestApi::ClickAlertButton(Number(action, 0))) {
            error = "the alert has no button " + action.words[0];
            return false;
        }
    } else if (verb == "popup") {
        const std::string& word = action.words[0];
        PopUpAnswer answer;
        if (word.size() > 1 && word[0] == '#')
            answer.command = MenuCommand(std::strtoul(word.c_str() + 1, nullptr, 10));
        else if (word != "none")
            answer.text = word;
        TestApi::AnswerPopUp(answer, [late = late_, line = action.line](const std::string& why) { late->Fail(line, why); });
    } else if (verb == "choose-folder") {
        const std::string& folder = action.words[0];
        if (folder != "cancel" && !Existing(folder, true, error))
            return false;
        TestApi::AnswerChooseFolder(folder == "cancel" ? std::string() : folder);
    } else if (verb == "file-dialog") {
        NavFileAnswer answer;
        FileDialogAnswer(action.words, answer, error);
        if (!ExistingChoices(action.words, answer, error))
            return false;
        TestApi::AnswerFileDialog(answer);
    } else if (verb == "mount") {
        const auto& w = action.words;
        if (int err = MountTable::Mount(w[0], w[1], w.size() < 3 || w[2] != "fixed", w.size() > 3 ? w[3] : "")) {
            error = "cannot mount " + w[0] + " at " + w[1] + ": " + std::strerror(err);
            return false;
        }
    } else if (verb == "room") {
        const auto& w = action.words;
        int err = MountTable::SetCapacity(w[0], kRoomCapacity);
        if (!err)
            err = MountTable::SetFreeSpace(w[0], UInt64(std::strtoll(w[1].c_str(), nullptr, 10)));
        if (err) {
            error = "cannot limit the room of " + w[0] + ": " + std::strerror(err);
            return false;
        }
    } else if (verb == "shot") {
        const char* folder = std::getenv("MACSIM_SHOTS");
        if (!folder || !*folder) {
            error = "MACSIM_SHOTS names no folder for the screenshot";
            return false;
        }
        if (!TestApi::WriteScreenshot(std::string(folder) + "/" + action.words[0])) {
            error = "cannot write the screenshot " + action.words[0];
            return false;
        }
    } else if (verb == "sleep") {
        if (!Pause(std::chrono::milliseconds(std::atol(action.words[0].c_str()))))
            return false;
    } else if (verb == "quit") {
        PostAppleEvent(kCoreEventClass, kAEQuitApplication);
    }
    return true;
}

}  // namespace macsim
