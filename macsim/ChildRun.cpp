#include "ChildRun.h"

#include "RunWatch.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <initializer_list>
#include <iterator>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace macsim {
namespace {

constexpr size_t kStops = std::size(RunWatch::kStopSignals);

// The guard's end of its socket, the one descriptor it keeps beyond the standard ones.
constexpr int kGuardSocket = 3;

// How soon a stop signal the run takes is passed on.
constexpr int kLookMs = 10;
// How long the processes of a session that ends have, once the stop is passed on, before
// what is left of it is killed; how long the guard goes on killing (a process that forks
// meanwhile); and how often it looks.
constexpr long kGraceMs = 3000;
constexpr long kKillingMs = 1000;
constexpr long kSweepEveryMs = 20;

// Everything the guard and the program need, made before the fork: the child of a program
// with threads may only make calls that are safe in a signal handler.
struct Launch {
    const char* program;
    char* const* argv;
    char* const* envp;
    const char* folder;
    bool ignored[kStops];  // stop signals this process ignores: the program ignores them too
    sigset_t mask;         // the mask the program runs with
    int descriptors;       // the bound on descriptor numbers, where close_range is missing
};

std::vector<char*> Pointers(const std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (const std::string& text : texts)
        pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

int DescriptorBound()
{
    rlimit limit{};
    return getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < 1 << 20
               ? int(limit.rlim_cur)
               : 1 << 20;
}

extern "C" void OnChildChanged(int) {}

// The guard tells this process how the program ended.
void Tell(int32_t word)
{
    while (send(kGuardSocket, &word, sizeof word, MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
}

// The standard descriptors and the socket, moved to kGuardSocket, stay; all else closes.
bool KeepOnly(int socket, int bound)
{
    if (socket != kGuardSocket && dup3(socket, kGuardSocket, O_CLOEXEC) != kGuardSocket)
        return false;
    if (close_range(kGuardSocket + 1, ~0U, 0) != 0) {
        for (int fd = kGuardSocket + 1; fd < bound; ++fd)
            close(fd);
    }
    return true;
}

[[noreturn]] void StartProgram(const Launch& l)
{
    for (size_t i = 0; i < kStops; ++i) {
        if (!l.ignored[i])
            signal(RunWatch::kStopSignals[i], SIG_DFL);
    }
    signal(SIGCHLD, SIG_DFL);
    // A stop passed on to the session since the fork waited, held, for this moment.
    sigprocmask(SIG_SETMASK, &l.mask, nullptr);
    // Opened where descriptor 0 was closed, it is the input already; elsewhere it is moved
    // there. Either way the exec keeps it.
    const int nothing = open("/dev/null", O_RDONLY);
    const bool input = nothing == STDIN_FILENO || (nothing > STDIN_FILENO &&
                                                   dup2(nothing, STDIN_FILENO) == STDIN_FILENO && close(nothing) == 0);
    if (input && chdir(l.folder) == 0)
        execve(l.program, l.argv, l.envp);
    _exit(127);
}

// What follows is the guard's, after the fork: calls safe in a signal handler only.

long NowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return long(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void SleepMs(long ms)
{
    timespec left{0, ms * 1000000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// A path of /proc put together from its parts, in a buffer of its own (no allocation).
class ProcPath {
public:
    ProcPath(std::initializer_list<const char*> parts)
    {
        for (const char* part : parts) {
            for (; *part && length_ < sizeof text_ - 1; ++part)
                text_[length_++] = *part;
        }
        text_[length_] = 0;
    }
    operator const char*() const { return text_; }

private:
    char text_[80] = "";
    size_t length_ = 0;
};

// The decimal digits of a process id.
struct Decimal {
    explicit Decimal(pid_t value)
    {
        char reversed[16];
        size_t n = 0;
        do {
            reversed[n++] = char('0' + value % 10);
            value /= 10;
        } while (value > 0 && n < sizeof reversed);
        for (size_t i = 0; i < n; ++i)
            text[i] = reversed[n - 1 - i];
        text[n] = 0;
    }
    char text[16] = "";
};

// Calls each(name) for each entry of the folder named by a number (a process of /proc, a
// thread of /proc/<pid>/task) until it returns true.
template <typename Each>
void ForEachNumbered(const char* folder, Each each)
{
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct Entry {
        uint64_t inode;
        int64_t offset;
        unsigned short length;
        unsigned char type;
        char name[1];
    };
    alignas(Entry) char entries[4096];
    bool done = false;
    for (long n; !done && (n = syscall(SYS_getdents64, fd, entries, sizeof entries)) > 0;) {
        for (long at = 0; !done && at < n;) {
            const Entry* e = reinterpret_cast<const Entry*>(entries + at);
            at += e->length;
            const char* c = e->name;
            while (*c >= '0' && *c <= '9')
                ++c;
            done = c != e->name && !*c && each(e->name);
        }
    }
    close(fd);
}

// The state letter and the session of a process or a thread, from its stat file; false
// once it has gone.
bool ReadStat(const char* path, char& state, pid_t& session)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[512];
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0)
        return false;
    // "pid (name) state ppid pgrp session ...": the name may hold anything, so the fields
    // are counted from its last parenthesis.
    ssize_t end = n - 1;
    while (end > 0 && text[end] != ')')
        --end;
    if (end + 2 >= n)
        return false;
    state = text[end + 2];
    ssize_t field = end + 2;
    for (int blanks = 0; field < n && blanks < 3; ++field)
        blanks += text[field] == ' ';
    long value = 0;
    for (; field < n && text[field] >= '0' && text[field] <= '9'; ++field)
        value = value * 10 + (text[field] - '0');
    session = pid_t(value);
    return true;
}

bool Ended(char state) { return state == 'Z' || state == 'X'; }

bool Stopped(char state) { return state == 't' || state == 'T'; }

// The state and the session of a process; false once it has gone. A process whose main
// thread has ended shows as a zombie, yet runs while any of its other threads does: it
// then has the state of the first of them.
bool ReadProcess(const char* pid, char& state, pid_t& session)
{
    if (!ReadStat(ProcPath{"/proc/", pid, "/stat"}, state, session))
        return false;
    if (state == 'Z') {
        const ProcPath tasks{"/proc/", pid, "/task"};
        ForEachNumbered(tasks, [&](const char* thread) {
            char threadState = 0;
            pid_t ignored = 0;
            if (!ReadStat(ProcPath{tasks, "/", thread, "/stat"}, threadState, ignored) || Ended(threadState))
                return false;
            state = threadState;
            return true;
        });
    }
    return true;
}

// Sends the signal (0: none) to a process of this session, and SIGCONT when it is stopped,
// so that it takes what it was sent. Through a descriptor of the process, once /proc says
// again that it is of the session and runs: its number may have been given to another
// meanwhile. True when it runs.
bool SignalMember(pid_t pid, const char* name, int signal)
{
    const int fd = int(syscall(SYS_pidfd_open, pid, 0));
    char state = 0;
    pid_t session = 0;
    const bool runs = (fd >= 0 || errno == ENOSYS) && ReadProcess(name, state, session) && session == getpid() &&
                      !Ended(state);
    if (runs) {
        const auto send = [&](int sent) {
            if (fd >= 0)
                syscall(SYS_pidfd_send_signal, fd, sent, nullptr, 0);
            else
                kill(pid, sent);
        };
        if (signal)
            send(signal);
        if (Stopped(state))
            send(SIGCONT);
    }
    if (fd >= 0)
        close(fd);
    return runs;
}

// Signals each process of this session that still runs but this one and the program
// (SignalMember); true when there was any.
bool Sweep(pid_t program, int signal)
{
    bool found = false;
    ForEachNumbered("/proc", [&](const char* name) {
        pid_t pid = 0;
        for (const char* c = name; *c; ++c)
            pid = pid * 10 + (*c - '0');
        // Only a member of the session is worth a descriptor.
        char state = 0;
        pid_t session = 0;
        if (pid > 0 && pid != getpid() && pid != program &&
            ReadStat(ProcPath{"/proc/", name, "/stat"}, state, session) && session == getpid())
            found = SignalMember(pid, name, signal) || found;
        return false;
    });
    return found;
}

// Sends the signal (0: none) to the program, and SIGCONT when it is stopped, in whatever
// session it is by now: this process, its parent, has not reaped it, so its number is still
// its own. True while it runs: the system reports its end only once all its threads ended.
bool SignalProgram(pid_t program, int signal)
{
    siginfo_t end{};
    if (waitid(P_PID, program, &end, WEXITED | WNOHANG | WNOWAIT) != 0 || end.si_pid == program)
        return false;
    if (signal)
        kill(program, signal);
    char state = 0;
    pid_t session = 0;
    if (ReadProcess(Decimal(program).text, state, session) && Stopped(state))
        kill(program, SIGCONT);
    return true;
}

// Signals the program and every other process of its session (0: none); true while any of
// them runs. The program first: a shell whose step ended before its own stop came would run
// its next step, whereas one signalled first is ended before any process it waits for.
bool Signal(pid_t program, int signal)
{
    const bool runs = SignalProgram(program, signal);
    return Sweep(program, signal) || runs;
}

// Ends the program's session whole: the stop is passed on to each of its processes, what
// still runs after the grace is killed. Returns once nothing of it runs, with the program's
// wait status.
int EndSession(pid_t program, int stop)
{
    Signal(program, stop);
    for (const long until = NowMs() + kGraceMs; Signal(program, 0) && NowMs() < until;)
        SleepMs(kSweepEveryMs);
    for (const long until = NowMs() + kKillingMs; Signal(program, SIGKILL) && NowMs() < until;)
        SleepMs(kSweepEveryMs);
    int status = 0;
    while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

bool IsStopSignal(int32_t signal)
{
    for (int stop : RunWatch::kStopSignals) {
        if (signal == stop)
            return true;
    }
    return false;
}

// The guard: leader of the program's session, so the program has no terminal and its group
// is orphaned (the system never stops such a group for SIGTSTP, SIGTTIN or SIGTTOU).
[[noreturn]] void Guard(const Launch& l, int socket)
{
    // A name of its own, so that a kill of the program by its name (killall -9 Setup) leaves
    // the guard to end the session.
    prctl(PR_SET_NAME, "wyn-guard", 0, 0, 0);
    // The stops the run passes on to the session are for the program.
    for (int stop : RunWatch::kStopSignals)
        signal(stop, SIG_IGN);
    // SIGCHLD (an end or a stop of the program) wakes the wait below, and only it.
    sigset_t child;
    sigemptyset(&child);
    sigaddset(&child, SIGCHLD);
    sigprocmask(SIG_BLOCK, &child, nullptr);
    struct sigaction changed {};
    changed.sa_handler = OnChildChanged;
    sigemptyset(&changed.sa_mask);
    sigaction(SIGCHLD, &changed, nullptr);
    if (setsid() < 0 || !KeepOnly(socket, l.descriptors))
        _exit(1);
    // No fork handler of any library runs here: this process is the copy of one with threads.
    const pid_t program = _Fork();
    if (program == 0)
        StartProgram(l);
    if (program < 0)
        _exit(1);
    sigset_t waiting;
    sigprocmask(SIG_SETMASK, nullptr, &waiting);
    sigdelset(&waiting, SIGCHLD);
    for (;;) {
        int status = 0;
        const pid_t changedPid = waitpid(program, &status, WNOHANG | WUNTRACED);
        if (changedPid == program && !WIFSTOPPED(status)) {
            // Ended by itself: what it started in the background is left alone.
            Tell(status);
            _exit(0);
        }
        if (changedPid == program) {
            // A stopped program would never end: it goes, with all its session.
            EndSession(program, SIGTERM);
            Tell(status);
            _exit(0);
        }
        if (changedPid < 0 && errno != EINTR) {
            EndSession(program, SIGTERM);
            _exit(1);
        }
        // The run asks its end (the stop to pass on), or its end of the socket closed (the
        // run ended, even killed): the whole session ends.
        pollfd run{kGuardSocket, POLLIN, 0};
        if (ppoll(&run, 1, nullptr, &waiting) > 0) {
            int32_t stop = 0;
            const bool asked = read(kGuardSocket, &stop, sizeof stop) == sizeof stop && IsStopSignal(stop);
            Tell(EndSession(program, asked ? stop : SIGTERM));
            _exit(0);
        }
    }
}

// Reads the guard's report: true with the program's wait status. The end of the run
// meanwhile (a stop signal; SIGTERM for a run that failed or whose script gave up) is told
// to the guard once, which passes it on and reports once nothing of the program's session
// runs.
bool WaitForReport(int socket, int* waitStatus)
{
    int32_t status = 0;
    size_t got = 0;
    bool told = false;
    for (;;) {
        if (!told) {
            const int signal = RunWatch::StopSignal();
            if (const int32_t stop = signal ? signal : RunWatch::Ending() ? SIGTERM : 0) {
                told = true;
                while (send(socket, &stop, sizeof stop, MSG_NOSIGNAL) < 0 && errno == EINTR) {
                }
            }
        }
        pollfd report{socket, POLLIN, 0};
        const int ready = poll(&report, 1, kLookMs);
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready > 0) {
            const ssize_t n = read(socket, reinterpret_cast<char*>(&status) + got, sizeof status - got);
            if (n == 0 || (n < 0 && errno != EINTR))
                return false;  // the guard ended without a word
            if (n > 0)
                got += size_t(n);
            if (got == sizeof status) {
                *waitStatus = status;
                return true;
            }
        }
    }
}

}  // namespace

bool ChildRun::Run(const std::string& program, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment, const std::string& folder, int* waitStatus)
{
    const std::vector<char*> argv = Pointers(arguments), envp = Pointers(environment);
    Launch l{program.c_str(), argv.data(), envp.data(), folder.c_str(), {}, {}, DescriptorBound()};
    for (size_t i = 0; i < kStops; ++i) {
        struct sigaction current {};
        l.ignored[i] = sigaction(RunWatch::kStopSignals[i], nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
    }
    int ends[2];
    if (!waitStatus || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    pid_t guard;
    {
        // Held over the forks, so that the program takes each stop as it would (a signal
        // ignored stays ignored), never by this program's handler.
        RunWatch::StopsHeld held;
        l.mask = held.Before();
        guard = fork();
        if (guard == 0) {
            close(ends[0]);
            Guard(l, ends[1]);
        }
    }
    close(ends[1]);
    const bool reported = guard > 0 && WaitForReport(ends[0], waitStatus);
    close(ends[0]);
    while (guard > 0 && waitpid(guard, nullptr, 0) < 0 && errno == EINTR) {
    }
    return reported;
}

}  // namespace macsim
