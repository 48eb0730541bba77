#include "RunWatch.h"

#include "Display.h"
#include "EventQueue.h"
#include "Processes.h"
#include "Script.h"
#include "TestApi.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <sys/syscall.h>
#include <sys/wait.h>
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
// What ended the run first: its own status stands after a stop signal, not after a failure.
enum Cause { kNoCause, kSignalCause, kFailureCause };

// What a signal handler touches: lock-free atomics only.
std::atomic<int> gSignal{0};       // the first stop signal taken, 0 before
std::atomic<bool> gStop{false};    // a stop signal was taken, or the run failed
std::atomic<int> gCause{kNoCause};
std::atomic<pid_t> gHandedTo{0};   // the program the run is handed over to while it runs
std::atomic<int> gHandedToFd{-1};  // its process descriptor, which never names another process
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free);

sigset_t StopSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : RunWatch::kStopSignals)
        sigaddset(&set, signal);
    return set;
}

struct State {
    std::mutex mutex;  // the handler; the watch's look, and the end of the process
    std::function<void()> handler;
    bool stopped = false;  // the process is ending: the watch looks no more
    std::once_flag watchStarted;
    std::atomic<bool> inProcess{false};
    std::atomic<bool> endAsked{false};
    std::atomic<bool> unanswered{false};  // the end asked for is for want of an answer
    std::atomic<bool> handedOver{false};
    std::string failure;                   // why the run failed, under mutex
    Clock::rep failedAt = 0;               // under mutex
    std::atomic<bool> endTaken{false};     // the main thread began to end the run
    std::atomic<int> work{0};
    std::atomic<int> asking{0};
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

// Asks the end of the run, once, saying why: for want of an answer (status 3), for a stop
// signal (the program's own status stands) or for a failure; false when it was asked before.
bool AskEnd(const std::string& why, bool unanswered = true)
{
    if (S().endAsked.exchange(true))
        return false;
    S().unanswered = unanswered;
    if (unanswered)
        std::fprintf(stderr, "macsim: %s; the run ends (status %d)\n", why.c_str(), RunWatch::kUnanswered);
    else
        std::fprintf(stderr, "macsim: %s\n", why.c_str());
    std::fflush(stderr);
    Happened();
    EventQueue::Main().Wake();
    return true;
}

// The status a process ends with when its run was ended but it did not end it itself.
int EndedStatus()
{
    if (S().unanswered)
        return RunWatch::kUnanswered;
    return gCause == kFailureCause ? RunWatch::kFailed : RunWatch::kCancelled;
}

// A failed run whose main thread has not begun to end it in time (under the state's lock).
bool FailedUnreached()
{
    return gCause == kFailureCause && !S().endTaken &&
           Now() - S().failedAt >= Clock::duration(std::chrono::seconds(RunWatch::kReachWithinSeconds)).count();
}

// A stop signal taken ends the run as its user's cancel would (once: AskEnd asks once).
void ServeSignal()
{
    const int signal = gSignal.load();
    if (!signal || S().endAsked)
        return;
    // What became of the work under way is the program's to say once it knows.
    AskEnd(std::string("stopped by ") + RunWatch::SignalName(signal) + ": the run ends", false);
    // The script's step under way would hold the run until it ended.
    Script::CutShortFromEnvironment();
}

// Passes a signal on to the program the run is handed over to; false when there is none.
bool PassOn(int signal)
{
    const pid_t copy = gHandedTo.load();
    if (copy <= 0)
        return false;
    // Without a descriptor (a system that has none) the process id serves while the copy
    // runs.
    const int fd = gHandedToFd.load();
    if (fd >= 0)
        syscall(SYS_pidfd_send_signal, fd, signal, nullptr, 0);
    else
        ::kill(copy, signal);
    return true;
}

extern "C" void OnStopSignal(int signal)
{
    const int saved = errno;
    if (!PassOn(signal)) {
        int none = 0;
        gSignal.compare_exchange_strong(none, signal);
        int noCause = kNoCause;
        gCause.compare_exchange_strong(noCause, kSignalCause);
        gStop = true;
        // The run may have been handed over meanwhile, after HandOver looked for a signal.
        PassOn(signal);
    }
    errno = saved;
}

// One look: true when the process is to be stopped now.
bool Look()
{
    const Clock::rep now = Now();
    State& s = S();
    // Work that waits on a person's answer is not busy: nobody may ever give it.
    const bool busy = (s.work > 0 && s.asking == 0) ||
                      (!s.waiting && now - s.waitEnded >= Clock::duration(kBusyAfter).count());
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
    std::string said;
    std::string window = TestApi::FrontWindow(said);
    if (window.empty())
        window = "no window on screen";
    AskEnd("nothing answered " + window + " for " + std::to_string(gQuietSeconds) +
           (gQuietSeconds == 1 ? " second" : " seconds") + ", and no script is left to answer it (" +
           (s.script == kScriptEnded ? "the script ended" : "none was given") + ")");
    // A message box or an alert: the log keeps what it said.
    if (!said.empty()) {
        std::fprintf(stderr, "macsim: %s said: \"%s\"\n", window.c_str(), said.c_str());
        std::fflush(stderr);
    }
    return false;
}

void Watch()
{
    for (;;) {
        std::this_thread::sleep_for(kLookEvery);
        std::lock_guard<std::mutex> lock(S().mutex);
        if (S().stopped || S().inProcess)
            return;
        ServeSignal();
        if (FailedUnreached()) {
            std::fprintf(stderr, "macsim: the program did not begin to end its run within %d seconds; it is stopped\n",
                         RunWatch::kReachWithinSeconds);
            std::fflush(nullptr);
            _exit(RunWatch::kFailed);
        }
        if (Look()) {
            std::fflush(nullptr);
            _exit(EndedStatus());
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

int RunWatch::ExitStatus(int status)
{
    if (S().handedOver)
        return status;
    if (S().endAsked && S().unanswered)
        return kUnanswered;
    return gCause == kFailureCause ? kFailed : status;
}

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
    S().endTaken = true;
    if (handler) {
        handler();
        return;
    }
    std::fflush(nullptr);
    std::exit(EndedStatus());
}

RunWatch::Work::Work() { ++S().work; }

RunWatch::Work::~Work()
{
    Happened();
    --S().work;
}

RunWatch::Asking::Asking() { ++S().asking; }

RunWatch::Asking::~Asking()
{
    Happened();  // the answer came
    --S().asking;
}

void RunWatch::EndOnSignals()
{
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigset_t taken;
    sigemptyset(&taken);
    for (int signal : kStopSignals) {
        // A signal its starter told it to ignore (a job in the background) stays ignored.
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        if (sigaction(signal, &action, nullptr) == 0)
            sigaddset(&taken, signal);
    }
    // Held by the program that launched this one until now: those that waited come now.
    pthread_sigmask(SIG_UNBLOCK, &taken, nullptr);
    StartWatch();
}

bool RunWatch::StopServed()
{
    if (gCause == kNoCause)
        return false;
    S().endTaken = true;
    ServeSignal();
    return true;
}

const std::atomic<bool>* RunWatch::StopFlag() { return &gStop; }

bool RunWatch::Ending() { return gStop || S().endAsked; }

RunWatch::StopsHeld::StopsHeld()
{
    const sigset_t stops = StopSet();
    pthread_sigmask(SIG_BLOCK, &stops, &before_);
}

RunWatch::StopsHeld::~StopsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

int RunWatch::HandOver(const ProcessSerialNumber& copy)
{
    const pid_t pid = pid_t(copy.lowLongOfPSN);
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        S().handedOver = true;
        S().stopped = true;  // the watch looks no more
    }
    // Signals go through a descriptor of the copy: once it has ended and been waited for,
    // its process id may be another process's.
    gHandedToFd = int(syscall(SYS_pidfd_open, pid, 0));
    gHandedTo = pid;
    // A stop signal that came before the copy could be told of goes to it now; it waits,
    // held, for the copy's handlers.
    if (const int signal = gSignal.load())
        PassOn(signal);
    // The copy runs the script from its first line and shows its own screen.
    Script::StopFromEnvironment();
    if (Display::Get().IsX11())
        Display::Get().UseHeadless();
    // Until the copy is waited for, its process id is its own: nothing is passed on from
    // then on (a signal is this process's own, and it ends anyway).
    siginfo_t info{};
    while (waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    gHandedTo = 0;
    int waited = 0;
    if (!WaitForLaunched(&copy, &waited)) {
        std::fprintf(stderr, "macsim: the program the run went on in (process %d) cannot be waited for\n", int(pid));
        return kHandOverFailed;
    }
    if (WIFEXITED(waited))
        return WEXITSTATUS(waited);
    const int signal = WIFSIGNALED(waited) ? WTERMSIG(waited) : 0;
    std::fprintf(stderr, "macsim: the program the run went on in (process %d) was killed by signal %d (%s)\n",
                 int(pid), signal, strsignal(signal));
    return kHandOverFailed;
}

int RunWatch::StopSignal() { return gSignal.load(); }

const char* RunWatch::SignalName(int signal)
{
    switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
    }
}

void RunWatch::EndForFailure(const std::string& why)
{
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        int none = kNoCause;
        if (gCause.compare_exchange_strong(none, kFailureCause)) {
            S().failure = why;
            S().failedAt = Now();
        }
    }
    gStop = true;
    // A run already ending (a stop came first) still says it.
    if (!AskEnd(why, false)) {
        std::fprintf(stderr, "macsim: %s\n", why.c_str());
        std::fflush(stderr);
    }
    Script::CutShortFromEnvironment();
}

std::string RunWatch::StopReason()
{
    switch (gCause.load()) {
    case kSignalCause: return std::string("stopped by ") + SignalName(gSignal.load());
    case kFailureCause: {
        std::lock_guard<std::mutex> lock(S().mutex);
        return S().failure;
    }
    default: return "";
    }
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
