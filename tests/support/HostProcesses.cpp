/*
 * Tells which host processes still run, using /proc, with each one's state, parent, process group
 * and session. ReadStat parses one stat file. LiveProcess applies it to a process and, when the
 * process itself is a zombie, looks through its threads for one still running. LiveProcesses
 * applies LiveProcess to every numeric entry under /proc. A process that ends between listing and
 * reading gives an empty read and drops out.
 */
#include "HostProcesses.h"

#include "TestRoot.h"

#include <filesystem>
#include <sstream>
#include <string>

namespace wyntest {
namespace {

namespace fs = std::filesystem;

// Zombie ('Z') and dead ('X') states run nothing; every other state counts as running.
bool Ended(char state) { return state == 'Z' || state == 'X'; }

// The fields of a process's or a thread's stat file; false once it has gone.
bool ReadStat(const std::string& path, HostProcess& process)
{
    // The name in parentheses may hold anything: the fields start after its last ')'.
    const std::string stat = ReadHostFile(path);
    // rfind is used rather than find because the command name in parentheses may itself hold ')'.
    // A process that has gone gives an empty read with no ')', which returns false.
    const size_t name = stat.rfind(')');
    if (name == std::string::npos)
        return false;
    // After the name come the state, the parent pid, the process group and the session, in that
    // order. They are read as long and narrowed to pid_t.
    std::istringstream fields(stat.substr(name + 1));
    long parent = 0, group = 0, session = 0;
    if (!(fields >> process.state >> parent >> group >> session))
        return false;
    process.parent = pid_t(parent);
    process.group = pid_t(group);
    process.session = pid_t(session);
    return true;
}

}  // namespace

std::optional<HostProcess> LiveProcess(pid_t pid)
{
    const std::string folder = "/proc/" + std::to_string(pid);
    HostProcess process;
    if (!ReadStat(folder + "/stat", process))
        return std::nullopt;
    process.pid = pid;
    // A zombie main thread whose other threads still run takes the state of the first live thread
    // found. If none is found, it stays 'Z' and is dropped.
    if (process.state == 'Z') {
        std::error_code ec;
        // The error_code overloads make a task folder that vanishes mid-walk end the loop instead
        // of throwing.
        for (fs::directory_iterator task(folder + "/task", ec), end; !ec && task != end; task.increment(ec)) {
            HostProcess thread;
            if (ReadStat(task->path().string() + "/stat", thread) && !Ended(thread.state)) {
                process.state = thread.state;
                break;
            }
        }
    }
    return Ended(process.state) ? std::nullopt : std::optional<HostProcess>(process);
}

std::vector<HostProcess> LiveProcesses()
{
    std::vector<HostProcess> live;
    std::error_code ec;
    for (fs::directory_iterator entry("/proc", ec), end; !ec && entry != end; entry.increment(ec)) {
        const std::string pid = entry->path().filename().string();
        // Only all-digit names are pids, so entries such as "self" are skipped. The nine-digit cap
        // keeps stol and the pid_t narrowing in range.
        if (pid.empty() || pid.size() > 9 || pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        if (const std::optional<HostProcess> process = LiveProcess(pid_t(std::stol(pid))))
            live.push_back(*process);
    }
    return live;
}

}  // namespace wyntest
