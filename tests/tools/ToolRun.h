// Runs one of the tools as a user does: its arguments, what it prints on each stream and
// its exit code.
#pragma once

#include <string>
#include <vector>

namespace tooltest {

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

ToolRun RunTool(const std::string& program, const std::vector<std::string>& args);

}  // namespace tooltest
