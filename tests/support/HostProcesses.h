// The host's processes as /proc shows them, for tests that prove a run left nothing of
// itself running.
#pragma once

#include <sys/types.h>
#include <vector>

namespace wyntest {

struct HostProcess {
    pid_t pid = 0;
    char state = 0;  // as /proc/<pid>/stat gives it ('S', 'T', ...)
    pid_t parent = 0, group = 0, session = 0;
};

// Every process that still runs: zombies, which run nothing, are left out.
std::vector<HostProcess> LiveProcesses();

}  // namespace wyntest
