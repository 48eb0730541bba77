#include "ChildRun.h"
#include "HostProcesses.h"
#include "RunWatch.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <pthread.h>
#include <set>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using wyntest::HostPath;
using wyntest::ReadFile;

namespace {

// Runs a shell command line in the test's root; true with its wait status.
bool RunShell(const std::string& line, int& waitStatus)
{
    return macsim::ChildRun::Run("/bin/sh", {"sh", "-c", line}, {"PATH=/usr/bin:/bin"}, wyntest::Root(), &waitStatus);
}

// Running: a zombie nobody has reaped yet runs nothing, unless threads of it other than its
// main one run (LiveProcess).
bool Alive(pid_t pid) { return wyntest::LiveProcess(pid).has_value(); }

bool Within(std::chrono::seconds limit, const std::function<bool()>& condition)
{
    for (auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

// Runs body in a process of its own (a run's terminal and its watch belong to the whole
// process) and waits for it at most the time given: its exit status, or -1 when it did not
// end in time (it is killed then).
int InAProcessOfItsOwn(std::chrono::seconds limit, const std::function<int()>& body)
{
    const pid_t run = fork();
    if (run == 0)
        _exit(body());
    if (run < 0)
        return -1;
    int status = -1;
    if (!Within(limit, [&] { return waitpid(run, &status, WNOHANG) == run; })) {
        kill(run, SIGKILL);
        waitpid(run, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Where each descriptor of a process leads.
std::map<int, std::string> Descriptors(pid_t pid)
{
    std::map<int, std::string> found;
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
        found[std::stoi(fd.path().filename().string())] = fs::read_symlink(fd.path(), ec).string();
    return found;
}

// Once the program has written its process id, the run fails as a lost display ends it.
void FailTheRunOnceThePidIsWritten()
{
    std::thread([] {
        while (ReadFile("/pid").empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        macsim::RunWatch::EndForFailure("the display went away");
    }).detach();
}

// Whether a process of the session still runs (a zombie runs nothing); each one found is
// killed when asked, so that a case that failed leaves nothing behind.
bool SessionRuns(pid_t session, bool kill = false)
{
    bool found = false;
    for (const wyntest::HostProcess& process : wyntest::LiveProcesses()) {
        if (process.session != session)
            continue;
        found = true;
        if (kill)
            ::kill(process.pid, SIGKILL);
    }
    return found;
}

}  // namespace

// A run that ends while the program runs (it failed, as a stop does) or is killed outright
// ends every process of the program's session, whatever its group, whether it takes the stop
// or not, stopped or not, and the program itself, even when it left the session; the run is
// not held for long, and nothing of the session runs on. A stopped process is woken to take
// the stop within the grace, not killed after it; a process whose main thread ended runs
// while its other threads do. What the program started that left the session is left alone.
TEST(ChildRun, EndsItsWholeSessionWithTheRun)
{
    const std::string mainThreadEnds = std::string("'") + WYN_MAIN_THREAD_ENDS + "' pid";
    const struct {
        const char* what;
        const char* shell;
        std::string command;  // writes its process id into "pid" once it runs as the case needs
        bool killed;          // the run is killed (SIGKILL) instead of failing
        const char* took = nullptr;   // a file the command writes as it takes the stop
        const char* alone = nullptr;  // a file with the id of a process that runs on
    } cases[] = {
        {"a job in a group of its own", "tcsh", "sleep 30 >& /dev/null & echo $$ > pid; sleep 30", false},
        {"a program that ignores SIGTERM", "sh", "trap '' TERM; echo $$ > pid; while :; do sleep 1; done", false},
        {"a stopped process", "sh", "echo $$ > pid; sh -c 'kill -STOP $$'", false},
        {"a killed run", "tcsh", "sleep 30 >& /dev/null & echo $$ > pid; sleep 30", true},
        {"a stopped process that takes the stop", "sh",
         "sh -c 'trap \"echo > took; exit\" TERM; kill -STOP $$' & "
         "until [ \"$(cut -d' ' -f3 /proc/$!/stat)\" = T ]; do sleep 0.01; done; echo $! > pid; sleep 30",
         false, "/took"},
        {"the program, after it left the session", "tcsh", "exec setsid sh -c 'echo $$ > pid; exec sleep 40'", false},
        {"the program, killed after it left the session", "tcsh",
         "exec setsid sh -c 'echo $$ > pid; exec sleep 40'", true},
        {"a process whose main thread ended", "sh", mainThreadEnds, false},
        {"the program, its main thread ended", "sh", "exec " + mainThreadEnds, false},
        {"a process the program started that left the session", "sh",
         "setsid sh -c 'echo $$ > alone; exec sleep 30' & while [ ! -s alone ]; do sleep 0.01; done; "
         "echo $$ > pid; sleep 30",
         false, nullptr, "/alone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* file : {"/pid", "/took", "/alone"})
            fs::remove(HostPath(file));
        const pid_t run = fork();
        if (run == 0) {
            if (!c.killed) {
                FailTheRunOnceThePidIsWritten();
            }
            int wait = -1;
            const bool ran = macsim::ChildRun::Run(std::string("/bin/") + c.shell, {c.shell, "-c", c.command},
                                                   {"PATH=/usr/bin:/bin"}, wyntest::Root(), &wait);
            _exit(ran ? 0 : 1);
        }
        ASSERT_GT(run, 0);
        ASSERT_TRUE(Within(std::chrono::seconds(10), [] { return !ReadFile("/pid").empty(); }));
        const pid_t wrote = std::stoi(ReadFile("/pid")), session = getsid(wrote);
        if (c.killed)
            kill(run, SIGKILL);
        // The stop's grace and the killing of what is left, no more.
        int status = -1;
        const bool ended = Within(std::chrono::seconds(6), [&] { return waitpid(run, &status, WNOHANG) == run; });
        if (!ended) {
            kill(run, SIGKILL);
            waitpid(run, &status, 0);
        }
        EXPECT_TRUE(ended) << "the program held the run";
        EXPECT_TRUE(c.killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << std::hex << status;
        EXPECT_TRUE(Within(std::chrono::seconds(2), [&] { return !SessionRuns(session) && !Alive(wrote); }))
            << "a process of the session runs on";
        if (c.took) {
            EXPECT_TRUE(fs::exists(HostPath(c.took))) << "killed without being woken to take the stop";
        }
        if (c.alone) {
            const pid_t alone = std::stoi(ReadFile(c.alone));
            EXPECT_TRUE(Alive(alone)) << "a process that left the session was ended";
            kill(alone, SIGKILL);
        }
        SessionRuns(session, true);
        if (Alive(wrote))
            kill(wrote, SIGKILL);
    }
}

// The program takes the stop before any other process of its session: a shell whose step
// ended first would go on to its next step. Many processes in the session make the stop's
// round through them long, so that a shell signalled after them would have the time.
TEST(ChildRun, RunsNoNextStepOfTheProgramOnceStopped)
{
    fs::remove(HostPath("/ended"));
    const int status = InAProcessOfItsOwn(std::chrono::seconds(60), [] {
        FailTheRunOnceThePidIsWritten();
        int wait = -1;
        const bool ran = macsim::ChildRun::Run(
            "/bin/tcsh",
            {"tcsh", "-c",
             "mkfifo never; sh -c 'i=0; while [ $i -lt 400 ]; do (read x < never) & i=$((i+1)); done; "
             "echo $$ > pid; exec sleep 60'; touch ended"},
            {"PATH=/usr/bin:/bin"}, wyntest::Root(), &wait);
        return ran && WIFSIGNALED(wait) ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "-1: the program held the run; 1: it was not ended by the stop";
    EXPECT_FALSE(fs::exists(HostPath("/ended"))) << "the program's next step ran after the stop";
}

// However the program ends, the run gets its end; a program stopped goes with its whole
// group, while one that ended by itself leaves what it started in the background alone.
TEST(ChildRun, EndsAsTheProgramDid)
{
    const struct {
        const char* what;
        const char* command;  // after a background sleep is started
        std::function<bool(int)> ended;
        bool backgroundStays;
    } cases[] = {
        {"an exit status", "exit 4", [](int s) { return WIFEXITED(s) && WEXITSTATUS(s) == 4; }, true},
        {"killed", "kill -TERM $$", [](int s) { return WIFSIGNALED(s) && WTERMSIG(s) == SIGTERM; }, true},
        {"stopped", "kill -STOP $$; exit 4", [](int s) { return WIFSTOPPED(s) && WSTOPSIG(s) == SIGSTOP; }, false},
        // Woken to take the stop, not killed after the grace.
        {"stopped, taking the stop", "trap 'echo > took' TERM; kill -STOP $$; exit 4",
         [](int s) { return WIFSTOPPED(s) && ReadFile("/took") == "\n"; }, false},
        // No terminal's stop ever stops it: a terminal's signal asking it is not taken.
        {"a terminal's stop", "kill -TSTP $$; kill -TTIN $$; kill -TTOU $$; exit 5",
         [](int s) { return WIFEXITED(s) && WEXITSTATUS(s) == 5; }, true},
        // Its input is empty: a question reads an empty answer.
        {"reads its input", "read answer; echo \"[$answer]\" > answer",
         [](int s) { return WIFEXITED(s) && WEXITSTATUS(s) == 0 && ReadFile("/answer") == "[]\n"; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int status = -1;
        ASSERT_TRUE(RunShell(std::string("sleep 30 </dev/null >/dev/null 2>&1 & echo $! > background; ") + c.command,
                             status));
        EXPECT_TRUE(c.ended(status)) << "wait status " << std::hex << status;
        const pid_t background = std::stoi(ReadFile("/background"));
        if (c.backgroundStays) {
            EXPECT_TRUE(Alive(background));
            kill(background, SIGKILL);
        } else {
            EXPECT_TRUE(Within(std::chrono::seconds(5), [&] { return !Alive(background); }));
        }
    }
}

// Whatever the run's own input, the program reads /dev/null (end of file at once): from a
// terminal in whose foreground the run was started it never reads, nor is it stopped for
// trying; with none (descriptor 0 closed) it still has its input, not a file it opens.
TEST(ChildRun, ReadsNothingOfTheRunsInput)
{
    const struct {
        const char* input;
        std::function<bool()> give;
    } inputs[] = {
        {"a terminal",
         [] {
             const int master = posix_openpt(O_RDWR | O_NOCTTY);
             if (setsid() < 0 || master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
                 return false;
             const int terminal = open(ptsname(master), O_RDWR);
             return terminal >= 0 && ioctl(terminal, TIOCSCTTY, 0) == 0 && dup2(terminal, STDIN_FILENO) >= 0;
         }},
        {"none", [] { return close(STDIN_FILENO) == 0; }},
    };
    for (const auto& i : inputs) {
        SCOPED_TRACE(i.input);
        fs::remove(HostPath("/input"));
        fs::remove(HostPath("/answer"));
        const int status = InAProcessOfItsOwn(std::chrono::seconds(20), [&] {
            if (!i.give())
                return 10;
            int wait = -1;
            const bool ran =
                RunShell("readlink /proc/$$/fd/0 > input; read answer; echo \"[$answer]\" > answer", wait);
            return ran && WIFEXITED(wait) ? WEXITSTATUS(wait) : 12;
        });
        ASSERT_EQ(status, 0) << "-1: the program held the run";
        EXPECT_EQ(ReadFile("/input"), "/dev/null\n");
        EXPECT_EQ(ReadFile("/answer"), "[]\n");
    }
}

// A run that can no longer go on (its display went away) ends the program it waits for, as
// a stop signal would: the run's own end could not begin while the program held it.
TEST(ChildRun, EndsWithARunThatFailed)
{
    const int status = InAProcessOfItsOwn(std::chrono::seconds(8), [] {
        FailTheRunOnceThePidIsWritten();
        int wait = -1;
        const bool ran = RunShell("echo $$ > pid; exec sleep 30", wait);
        return ran && WIFSIGNALED(wait) && WTERMSIG(wait) == SIGTERM ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "-1: the program held the failed run";
}

// Where a fork handler leaves its mark, made before the fork (a handler may only make calls
// that are safe in a signal handler).
static char gForkMark[4096];

// A fork in the guard, the session's leader: the forked process's session is its parent.
static void MarkForkInTheGuard()
{
    if (getsid(0) == getppid())
        close(open(gForkMark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
}

// The guard is the copy of a program with threads, where a library's fork handler could find
// a lock held for ever: it starts the program with no fork handler run.
TEST(ChildRun, RunsNoForkHandlerInTheGuard)
{
    const std::string mark = HostPath("/forked");
    ASSERT_LT(mark.size(), sizeof gForkMark);
    mark.copy(gForkMark, mark.size());
    const int status = InAProcessOfItsOwn(std::chrono::seconds(20), [] {
        if (pthread_atfork(nullptr, nullptr, MarkForkInTheGuard) != 0)
            return 10;
        int wait = -1;
        return RunShell("exit 0", wait) && WIFEXITED(wait) ? WEXITSTATUS(wait) : 12;
    });
    ASSERT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(mark)) << "a fork handler ran in the guard";
}

// The guard is forked from a program whose other threads hold files and locks: it keeps
// none of them, so a lock let go while the program runs is free for the program to take.
TEST(ChildRun, HoldsNothingOfTheRun)
{
    wyntest::WriteFile("/lock", "");
    wyntest::WriteFile("/inherited", "");
    int lock = open(HostPath("/lock").c_str(), O_RDWR | O_CLOEXEC);
    const int inherited = open(HostPath("/inherited").c_str(), O_RDONLY);
    ASSERT_GE(lock, 0);
    ASSERT_GE(inherited, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);

    int status = -1;
    bool ran = false;
    std::thread command([&] {
        ran = RunShell("echo $PPID $$ > pids; while [ ! -e go ]; do sleep 0.02; done; flock -n lock true", status);
    });
    ASSERT_TRUE(Within(std::chrono::seconds(20), [] { return ReadFile("/pids").find('\n') != std::string::npos; }));
    const std::string pids = ReadFile("/pids");
    const pid_t guard = std::stoi(pids), program = std::stoi(pids.substr(pids.find(' ')));
    const std::map<int, std::string> guardHolds = Descriptors(guard), programHolds = Descriptors(program);
    close(lock);
    wyntest::WriteFile("/go", "");
    command.join();

    std::set<int> numbers;
    for (const auto& [fd, target] : guardHolds)
        numbers.insert(fd);
    EXPECT_EQ(numbers, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(guardHolds.at(3).rfind("socket:", 0), 0u) << guardHolds.at(3);
    EXPECT_EQ(programHolds.at(0), "/dev/null");
    for (const auto& [fd, target] : programHolds)
        EXPECT_EQ(target.find(wyntest::Root()), std::string::npos) << fd << " -> " << target;
    ASSERT_TRUE(ran);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the lock let go was still held";
    close(inherited);
}
