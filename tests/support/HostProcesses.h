// The host's processes as /proc shows them, for tests that prove a run left nothing of
// itself running.
#pragma once

#include <optional>
#include <sys/types.h>
#include <vector>

namespace wyntest {

struct HostProcess {
    pid_t pid = 0;
    char state = 0;  // as /proc/<pid>/stat gives it ('S', 'T', ...)
    pid_t parent = 0, group = 0, session = 0;
};

// The process, while it runs. A zombie runs nothing, unless only its main thread ended while
// other threads run on: it then runs, in the state of the first of them.
std::optional<HostProcess> LiveProcess(pid_t pid);

// Every process that still runs (LiveProcess).
std::vector<HostProcess> LiveProcesses();

}  // namespace wyntest
