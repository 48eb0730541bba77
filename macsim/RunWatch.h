// The watch over a headless run: a run that nothing can answer any more ends, with a
// message saying why and exit status 3, instead of waiting for ever.
//
// - A script step that fails in a headless run ends it at once (Script.h).
// - A headless run with no script left to answer it (none was given, or it ended) ends
//   once it waited on a window for the quiet time with nothing happening: no event but a
//   window's update handed out, the main thread idle in the event loop, and no worker's
//   work under way. MACSIM_QUIET_SECONDS sets the quiet time (default 30 seconds).
// - With the X11 display the person at the screen answers: nothing ends the run.
//
// The run ends the program's way: its end handler runs on the main thread, each time the
// event loop would wait from then on, and ends what is under way as the user's cancel
// would; the status the program then ends with is 3 (ExitStatus). A program with no
// handler ends there with status 3. One still there after another quiet time is stopped.
//
// A program that asks for it (EndOnSignals) takes SIGTERM, SIGINT and SIGHUP as its user's
// cancel of what is on screen, with a display or without: the same end handler serves it,
// a message names the signal, and the program's own status stands (a cancel's, or success
// when its work was already done); the program says what became of its work. Further
// signals do not cut that end short. Where no event loop runs (the program's start, a long
// step of the main thread), the program looks for a stop itself (StopServed, StopFlag).
//
// A run that cannot go on (its display went away: EndForFailure) ends the same way, as a
// failure: the program ends with kFailed whatever its own status, after saying what became
// of its work. A main thread that has not begun to end it within kReachWithinSeconds is not
// waited for: the process ends there, with kFailed.
//
// A program that hands its run over to a program it launched (HandOver) stops its script
// and its watch, passes the stop signals on while that program runs, never after, and ends
// with that program's status once it has ended. The program it hands over to is launched
// with the stop signals held (StopsHeld), so that each one passed on waits for its handlers.
#pragma once

#include "ProcessInfo.h"

#include <atomic>
#include <csignal>
#include <functional>
#include <string>

namespace macsim {

class RunWatch {
public:
    // The status for "the script could not drive the run".
    static constexpr int kUnanswered = 3;
    // The user's cancel: a run stopped by a signal that its program did not end itself.
    static constexpr int kCancelled = 1;
    // A failure: the run could not go on (EndForFailure).
    static constexpr int kFailed = 2;
    // A failure: the program a run was handed over to was killed or cannot be waited for.
    static constexpr int kHandOverFailed = kFailed;
    // How long a failed run waits for its main thread to come to end it.
    static constexpr int kReachWithinSeconds = 10;

    // The program's way to end a run (main thread, from the event loop, called again each
    // time the loop would wait until the program has ended); null: end the process at once.
    static void SetEndHandler(std::function<void()> handler);
    // The status a program ends with: kUnanswered once its run was ended for want of an
    // answer, kFailed once it was ended by a failure, else its own.
    static int ExitStatus(int status);

    // The event loop (main thread): the main thread waits for events, or stops waiting;
    // an event was handed out (update events are not something happening: a caret's blink
    // makes them); and, before each wait, the place where an end asked for is carried out.
    static void WaitBegins();
    static void WaitEnds();
    static void EventHandedOut(bool update);
    static void ServeEnd();

    // Work of a worker thread, from its start to its end: while any is under way the run is
    // never quiet, however long the work takes.
    class Work {
    public:
        Work();
        ~Work();
        Work(const Work&) = delete;
        Work& operator=(const Work&) = delete;
    };

    // While held (on any thread), the run waits for a person's answer (a question above
    // a worker's progress, a request for the next disc): work under way that waits on the
    // answer is not something happening, so a run nobody answers still ends.
    class Asking {
    public:
        Asking();
        ~Asking();
        Asking(const Asking&) = delete;
        Asking& operator=(const Asking&) = delete;
    };

    // Stop signals end the run as the user's cancel (see above); the program's main calls
    // it once, first, so that no signal can end it by the default action while it makes
    // files. The stop signals are unblocked then: a program launched with them held takes
    // those that waited once its handlers are in place.
    static void EndOnSignals();
    // The first stop signal taken, 0 before; any thread, at once (the end it asks for is
    // served later, on the main thread).
    static int StopSignal();
    // The stop signals, and the name a message gives one ("SIGTERM").
    static constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};
    static const char* SignalName(int signal);

    // Any thread: the run cannot go on, for the reason given (said on standard error now);
    // it ends as a stop does, and as a failure (see above).
    static void EndForFailure(const std::string& why);
    // What ended the run first, for the line in which a program says what became of its
    // work: "stopped by SIGTERM", a failure's reason; empty when neither did.
    static std::string StopReason();

    // Any thread: true once the run is to end: a stop signal taken, a failure, or an end
    // asked for want of an answer (a script that gave up). A program the run waits for
    // (ChildRun) is ended then, and nothing the run would do after it is begun.
    static bool Ending();

    // Where no event loop serves a stop: true when a stop signal was taken (its message said
    // now, once) or the run failed. The end handler is not called; the caller ends what it
    // does.
    static bool StopServed();
    // Set once a stop signal is taken (and not passed on), or the run failed: a cancel flag
    // for a long step of the main thread (a copy) that no event loop interrupts.
    static const std::atomic<bool>* StopFlag();

    // While one is held, a program this thread launches starts with the stop signals
    // blocked, so none can end it before its handlers are in place (EndOnSignals unblocks
    // them). The signals meanwhile are taken by the process's other threads.
    class StopsHeld {
    public:
        StopsHeld();
        ~StopsHeld();
        StopsHeld(const StopsHeld&) = delete;
        StopsHeld& operator=(const StopsHeld&) = delete;
        // The mask this thread had before, for a child to take back before it runs a program.
        const sigset_t& Before() const { return before_; }

    private:
        sigset_t before_;
    };

    // The run goes on in the launched program copy: this process answers for it and ends
    // it no more (its script stops, its screen goes), passes stop signals on to it (one taken
    // before, too) until it has ended, never after, waits for it and answers the status to
    // end with: the copy's own, or 2 when it ended otherwise (killed, or not waitable), said
    // on standard error.
    static int HandOver(const ProcessSerialNumber& copy);

    // The script runner: a script started; it ended after its last line (ok) or at a step
    // that failed, whose message it printed.
    static void ScriptStarted();
    static void ScriptEnded(bool ok);

    // Tests that drive a program in-process through the test API stand in for its user:
    // their runs are never ended.
    static void DrivenInProcess();
};

}  // namespace macsim
