// A program run as part of the run and waited for (the product's install command), so that
// it can never hold the run:
//
// - It runs in a session of its own, with no controlling terminal, and reads its standard
//   input from /dev/null (end of file at once). In a group of this program's session, a
//   program started from a terminal would run it in the background, where the terminal
//   stops it as soon as it reads (or, with "stty tostop", writes), and a stopped process
//   never ends by itself. Its group is orphaned too, so the system discards SIGTSTP,
//   SIGTTIN and SIGTTOU for it.
// - A guard, the session's leader and the program's parent, holds nothing of this process
//   but its socket to it and the standard descriptors, so no lock another thread holds at
//   the fork stays held while the program runs; it starts the program with no fork handler
//   run. Once the program has ended by itself, what it started in the background is left
//   alone; so is, always, a process it started that left the session (setsid).
// - Otherwise the program ends, in whatever session it is by then (`exec setsid` leaves it),
//   and so does every process of its session whatever its group (a job tcsh started has one
//   of its own); a process runs until all its threads have (one whose main thread ended
//   shows as a zombie meanwhile). They end when the run takes a stop signal
//   (RunWatch::StopSignal), passed on; when it is to end otherwise (RunWatch::Ending: a
//   failure, a script that gave up), with SIGTERM; when this process ended before the
//   program did (killed, even with SIGKILL: the guard's socket then reads its end), with
//   SIGTERM; and when the program is stopped all the same (SIGSTOP), with SIGTERM, as it
//   would wait for ever. The program takes the stop first, before any process it waits for
//   could end and let it go on to its next step. A stopped process is woken (SIGCONT) to
//   take the stop; after a grace of 3 seconds what still runs of them is killed (SIGKILL).
//   Run returns only once nothing of them runs, so nothing of it acts after what the run
//   does next.
#pragma once

#include <string>
#include <vector>

namespace macsim {

class ChildRun {
public:
    // Runs the host program with its arguments (the first is its name) and environment
    // ("NAME=value"), in the host folder given, and waits for it; its wait status goes to
    // waitStatus (waitpid's: exited, killed, or stopped and ended since). False when it
    // could not be started or waited for.
    static bool Run(const std::string& program, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment, const std::string& folder, int* waitStatus);
};

}  // namespace macsim
