/*
 * Runs a program with its arguments and captures its standard output, standard error and exit
 * status for the tests. RunTool redirects both streams of the child to two files under the test
 * root, starts it as the leader of its own process group, and polls for its end every 5
 * milliseconds for up to 5 minutes. If the deadline passes, the whole group is killed and a note
 * is added to the captured error text. Once the child is done, Slurp reads both files back.
 */
#include "ToolRun.h"

#include "TestRoot.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace tooltest {

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

ToolRun RunTool(const std::string& program, const std::vector<std::string>& args)
{
    // The streams go to files outside the folders the tests list.
    const std::string outPath = wyntest::Root() + "/.tool-out", errPath = wyntest::Root() + "/.tool-err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // posix_spawn takes non-const char pointers; the strings stay alive in program and args until
    // the call returns.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    // posix_spawn needs the argument list to end with a null pointer.
    argv.push_back(nullptr);
    // The tool leads a process group of its own, so a run that outlasts the limit is ended
    // with every program it started (the script's wynrc).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // A process group of 0 makes the child's group id equal to its own pid, which is what
    // kill(-pid) below relies on.
    posix_spawnattr_setpgroup(&attributes, 0);
    ToolRun run;
    pid_t pid = 0;
    bool late = false;
    // If the spawn fails, exitCode keeps its -1 default and only the files are read.
    if (posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ) == 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        int status = 0;
        pid_t done = 0;
        // Keeps polling while the child is still running, and also when waitpid was interrupted by
        // a signal.
        while ((done = waitpid(pid, &status, WNOHANG)) == 0 || (done < 0 && errno == EINTR)) {
            if (std::chrono::steady_clock::now() >= deadline) {
                late = true;
                // The negative pid sends SIGKILL to every process in the child's group, not only
                // to the child.
                kill(-pid, SIGKILL);
                // Blocks until the child is reaped, so status holds its signal death.
                waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // A signal death is mapped shell-style: a SIGKILL (9) after the deadline gives 128 + 9 =
        // 137.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    run.out = Slurp(outPath);
    run.err = Slurp(errPath);
    if (late)
        run.err += "\n(killed: still running after 5 minutes)\n";
    return run;
}

}  // namespace tooltest
