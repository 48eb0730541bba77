#include "ChildRun.h"

#include "RunWatch.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <iterator>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace macsim {
namespace {

constexpr size_t kStops = std::size(RunWatch::kStopSignals);

// The guard's end of its socket, the one descriptor it keeps beyond the standard ones.
constexpr int kGuardSocket = 3;

// How soon a stop signal the run takes is passed on.
constexpr int kLookMs = 10;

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

// The guard tells this process the program runs (its process id), then how it ended.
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
    // A stop passed on to the group since the fork waited, held, for this moment.
    sigprocmask(SIG_SETMASK, &l.mask, nullptr);
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nothing >= 0 && dup2(nothing, STDIN_FILENO) == STDIN_FILENO && chdir(l.folder) == 0)
        execve(l.program, l.argv, l.envp);
    _exit(127);
}

// The guard: leader of the program's session, so the program has no terminal and its group
// is orphaned (the system never stops such a group for SIGTSTP, SIGTTIN or SIGTTOU).
[[noreturn]] void Guard(const Launch& l, int socket)
{
    // The stops the run passes on to the group are for the program.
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
    const pid_t program = fork();
    if (program == 0)
        StartProgram(l);
    if (program < 0)
        _exit(1);
    Tell(program);
    sigset_t waiting;
    sigprocmask(SIG_SETMASK, nullptr, &waiting);
    sigdelset(&waiting, SIGCHLD);
    for (;;) {
        int status = 0;
        const pid_t changedPid = waitpid(program, &status, WNOHANG | WUNTRACED);
        if (changedPid == program) {
            Tell(status);
            // A stopped program would never end: it goes, with all its group.
            if (WIFSTOPPED(status))
                kill(0, SIGKILL);
            _exit(0);
        }
        if (changedPid < 0 && errno != EINTR)
            kill(0, SIGKILL);
        // The run never writes: its end of the socket closed, the run has ended.
        pollfd run{kGuardSocket, POLLIN, 0};
        if (ppoll(&run, 1, nullptr, &waiting) > 0)
            kill(0, SIGKILL);
    }
}

// Reads the guard's report: true with the program's wait status. A stop signal the run
// takes meanwhile is passed on to the group once the program is in it.
bool WaitForReport(int socket, pid_t group, int* waitStatus)
{
    int32_t words[2] = {};
    size_t got = 0;
    bool passedOn = false;
    for (;;) {
        pollfd report{socket, POLLIN, 0};
        const int ready = poll(&report, 1, kLookMs);
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready > 0) {
            const ssize_t n = read(socket, reinterpret_cast<char*>(words) + got, sizeof words - got);
            if (n == 0 || (n < 0 && errno != EINTR))
                return false;  // the guard ended without a word
            if (n > 0)
                got += size_t(n);
            if (got == sizeof words) {
                *waitStatus = words[1];
                return true;
            }
        }
        if (got >= sizeof words[0] && !passedOn) {
            // A run that can no longer go on (its display went away) ends its program as a
            // stop would.
            const int signal = RunWatch::StopSignal();
            if (const int stop = signal ? signal : RunWatch::StopFlag()->load() ? SIGTERM : 0) {
                passedOn = true;
                kill(-group, stop);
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
    const bool reported = guard > 0 && WaitForReport(ends[0], guard, waitStatus);
    close(ends[0]);
    while (guard > 0 && waitpid(guard, nullptr, 0) < 0 && errno == EINTR) {
    }
    return reported;
}

}  // namespace macsim
