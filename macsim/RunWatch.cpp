#include "RunWatch.h"

#include "Display.h"
#include "EventQueue.h"
#include "TestApi.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace macsim {
namespace {

using Clock = std::chrono::steady_clock;

constexpr long kDefaultQuietSeconds = 30;
constexpr long kMostQuietSeconds = 86400;
// A main thread that stays out of its event loop this long is at work, not waiting.
constexpr auto kBusyAfter = std::chrono::seconds(1);
// How often the watch looks.
constexpr auto kLookEvery = std::chrono::milliseconds(200);

enum ScriptState { kNoScript, kScriptRunning, kScriptEnded };

struct State {
    std::mutex mutex;  // the handler; the watch's look, and the end of the process
    std::function<void()> handler;
    bool stopped = false;  // the process is ending: the watch looks no more
    std::once_flag watchStarted;
    std::atomic<bool> inProcess{false};
    std::atomic<bool> endAsked{false};
    std::atomic<int> work{0};
    std::atomic<int> script{kNoScript};
    std::atomic<bool> waiting{false};
    std::atomic<Clock::rep> lastHappened{Clock::now().time_since_epoch().count()};
    std::atomic<Clock::rep> waitEnded{Clock::now().time_since_epoch().count()};
};

// Never destroyed: the watch thread may look while the process ends.
State& S()
{
    static State* state = new State;
    return *state;
}

Clock::rep Now() { return Clock::now().time_since_epoch().count(); }

void Happened() { S().lastHappened = Now(); }

// MACSIM_QUIET_SECONDS, read once before main: a value that is not a number of seconds
// stops the program before it starts its work.
const long gQuietSeconds = [] {
    const char* value = std::getenv("MACSIM_QUIET_SECONDS");
    if (!value || !*value)
        return kDefaultQuietSeconds;
    char* end = nullptr;
    const long seconds = std::strtol(value, &end, 10);
    if (*end || seconds < 1 || seconds > kMostQuietSeconds) {
        std::fprintf(stderr, "macsim: MACSIM_QUIET_SECONDS must be a whole number of seconds from 1 to %ld, not \"%s\"\n",
                     kMostQuietSeconds, value);
        std::fflush(nullptr);
        std::_Exit(2);
    }
    return seconds;
}();

// The window the run waits on: the front visible one, with its dialog's resource id.
std::string WaitedOn()
{
    for (const TestApi::WindowInfo& info : TestApi::Windows()) {
        if (!info.visible)
            continue;
        std::string named = "the window \"" + info.title + "\"";
        // A box made without a resource keeps the id -1: it has none to name.
        SInt32 id = -1;
        if (GetWindowProperty(info.window, TestApi::kDialogIdCreator, TestApi::kDialogIdTag, sizeof id, nullptr,
                              &id) == noErr &&
            id >= 0)
            named += " (dialog " + std::to_string(id) + ")";
        return named;
    }
    return "no window on screen";
}

void AskEnd(const std::string& why)
{
    if (S().endAsked.exchange(true))
        return;
    std::fprintf(stderr, "macsim: %s; the run ends (status %d)\n", why.c_str(), RunWatch::kUnanswered);
    std::fflush(stderr);
    Happened();
    EventQueue::Main().Wake();
}

// One look: true when the process is to be stopped now.
bool Look()
{
    const Clock::rep now = Now();
    State& s = S();
    const bool busy =
        s.work > 0 || (!s.waiting && now - s.waitEnded >= Clock::duration(kBusyAfter).count());
    if (busy || s.script == kScriptRunning || Display::Get().IsX11()) {
        s.lastHappened = now;
        return false;
    }
    if (now - s.lastHappened < Clock::duration(std::chrono::seconds(gQuietSeconds)).count())
        return false;
    if (s.endAsked) {
        std::fprintf(stderr, "macsim: the program did not end when its run was ended; it is stopped\n");
        return true;
    }
    AskEnd("nothing answered " + WaitedOn() + " for " + std::to_string(gQuietSeconds) +
           (gQuietSeconds == 1 ? " second" : " seconds") + ", and no script is left to answer it (" +
           (s.script == kScriptEnded ? "the script ended" : "none was given") + ")");
    return false;
}

void Watch()
{
    for (;;) {
        std::this_thread::sleep_for(kLookEvery);
        std::lock_guard<std::mutex> lock(S().mutex);
        if (S().stopped || S().inProcess)
            return;
        if (Look()) {
            std::fflush(nullptr);
            _exit(RunWatch::kUnanswered);
        }
    }
}

void StartWatch()
{
    if (S().inProcess)
        return;
    std::call_once(S().watchStarted, [] {
        // The screen first, so that it is still there whenever the watch looks at it.
        Display::Get();
        std::atexit([] {
            std::lock_guard<std::mutex> lock(S().mutex);
            S().stopped = true;
        });
        std::thread(Watch).detach();
    });
}

}  // namespace

void RunWatch::SetEndHandler(std::function<void()> handler)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    S().handler = std::move(handler);
}

int RunWatch::ExitStatus(int status) { return S().endAsked ? kUnanswered : status; }

void RunWatch::WaitBegins()
{
    StartWatch();
    S().waiting = true;
}

void RunWatch::WaitEnds()
{
    S().waitEnded = Now();
    S().waiting = false;
}

void RunWatch::EventHandedOut(bool update)
{
    if (!update)
        Happened();
}

void RunWatch::ServeEnd()
{
    if (!S().endAsked)
        return;
    std::function<void()> handler;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        handler = S().handler;
    }
    if (handler) {
        handler();
        return;
    }
    std::fflush(nullptr);
    std::exit(kUnanswered);
}

RunWatch::Work::Work() { ++S().work; }

RunWatch::Work::~Work()
{
    Happened();
    --S().work;
}

void RunWatch::ScriptStarted() { S().script = kScriptRunning; }

void RunWatch::ScriptEnded(bool ok)
{
    Happened();
    S().script = kScriptEnded;
    if (!ok && !S().inProcess && !Display::Get().IsX11())
        AskEnd("the script could not drive the run");
}

void RunWatch::DrivenInProcess() { S().inProcess = true; }

}  // namespace macsim
