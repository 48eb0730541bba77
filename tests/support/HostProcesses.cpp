#include "HostProcesses.h"

#include "TestRoot.h"

#include <filesystem>
#include <sstream>
#include <string>

namespace wyntest {

std::vector<HostProcess> LiveProcesses()
{
    namespace fs = std::filesystem;
    std::vector<HostProcess> live;
    std::error_code ec;
    for (fs::directory_iterator entry("/proc", ec), end; !ec && entry != end; entry.increment(ec)) {
        const std::string pid = entry->path().filename().string();
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // The name in parentheses may hold anything: the fields start after its last ')'.
        const std::string stat = ReadHostFile("/proc/" + pid + "/stat");
        const size_t name = stat.rfind(')');
        if (name == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(name + 1));
        HostProcess process;
        long parent = 0, group = 0, session = 0;
        if (!(fields >> process.state >> parent >> group >> session) || process.state == 'Z' ||
            process.state == 'X')
            continue;
        process.pid = pid_t(std::stol(pid));
        process.parent = pid_t(parent);
        process.group = pid_t(group);
        process.session = pid_t(session);
        live.push_back(process);
    }
    return live;
}

}  // namespace wyntest
