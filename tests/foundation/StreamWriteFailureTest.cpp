// A file system that refuses writes: the failure must reach the caller, never a
// truncated file reported as written.
#include "TestRoot.h"
#include "WYNStream.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

// Runs body in a child process whose files may not grow past limit bytes; answers the
// child's exit code.
template <typename Body>
int RunWithFileSizeLimit(rlim_t limit, Body body)
{
    pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit r{limit, limit};
        setrlimit(RLIMIT_FSIZE, &r);
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

enum { kReported = 0, kReportedSuccess = 1, kFailedEarly = 2 };

TEST(StreamWriteFailure, CloseReportsABlockThatCouldNotBeWrittenBack)
{
    // Everything stays in the cache until the close, which must then fail.
    int result = RunWithFileSizeLimit(10000, [] {
        WYNStream s(eStreamFileWriteHeader, u"\\full.str", 0);
        std::vector<char> data(20000, 'x');
        if (s.Write(data.data(), data.size()) != data.size())
            return int(kFailedEarly);
        return s.Close() ? int(kReportedSuccess) : int(kReported);
    });
    EXPECT_EQ(result, kReported);
}

TEST(StreamWriteFailure, EvictionThatCannotWriteFailsTheWrite)
{
    int result = RunWithFileSizeLimit(10000, [] {
        WYNStream s(eStreamFileWrite, u"\\full.str", 0);
        std::vector<char> data(200000, 'x');
        size_t written = s.Write(data.data(), data.size());
        bool closed = s.Close();
        return written < data.size() && !closed ? int(kReported) : int(kReportedSuccess);
    });
    EXPECT_EQ(result, kReported);
}

TEST(StreamWriteFailure, CompressedLayerReportsTheFailureAtClose)
{
    int result = RunWithFileSizeLimit(1000, [] {
        WYNStream s(eStreamFileWriteHeader, u"\\full.str", 0);
        if (!s.AddZCompresser(true, 0))  // level 0: stored, so it stays large
            return int(kFailedEarly);
        std::vector<char> data(50000, 'x');
        if (s.Write(data.data(), data.size()) != data.size())
            return int(kFailedEarly);
        return s.Close() ? int(kReportedSuccess) : int(kReported);
    });
    EXPECT_EQ(result, kReported);
}

}  // namespace
