// An X server of a test's own: Xvfb started for the test and ended with it. Tests that show
// the screen through X11 use it, and are skipped when none can be started.
#pragma once

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace macsimtest {

// An Xvfb of the test's own, ended with the test. The server picks a free display number
// itself and reports it through a pipe, so tests running side by side never share one.
class PrivateXServer {
public:
    PrivateXServer()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number = pid_ > 0 ? ReadDisplayNumber(fds[0]) : "";
        close(fds[0]);
        if (number.empty()) {
            Stop();
            return;
        }
        name_ = ":" + number;
    }
    ~PrivateXServer() { Stop(); }
    const std::string& Name() const { return name_; }
    // The server stops answering its clients, as one held up by others would, and answers
    // again.
    void Pause() { kill(pid_, SIGSTOP); }
    void Resume() { kill(pid_, SIGCONT); }
    // The server goes away at once, paused or not: its clients' connections close.
    void Kill()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

private:
    // The number the server writes once it accepts connections; "" when it ends first or
    // says nothing within 20 s.
    static std::string ReadDisplayNumber(int fd)
    {
        std::string number;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd wait{fd, POLLIN, 0};
            if (poll(&wait, 1, 100) <= 0)
                continue;
            char c;
            if (read(fd, &c, 1) != 1)
                return "";
            if (c == '\n')
                return number;
            number += c;
        }
        return "";
    }
    void Stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            kill(pid_, SIGCONT);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

    std::string name_;
    pid_t pid_ = -1;
};

}  // namespace macsimtest
