// Every change macsim makes to the file system is counted, one for each host call, so that
// a test can end a program just before any of them: a program ended so has made exactly
// the changes before it, whichever they are (an item's rename and its companion's are two).
#include "FileSidecar.h"
#include "MountTable.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const char kCountName[] = ".count";  // where the changes made are written, in the root

// Every item below the root but the count: folders with a trailing "/", files with their
// size and printable bytes ("a:3:abc"), a line each in order.
std::string State()
{
    std::set<std::string> items;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(wyntest::Root())) {
        std::string name = entry.path().lexically_relative(wyntest::Root()).string();
        if (name == kCountName)
            continue;
        if (entry.is_directory()) {
            items.insert(name + "/");
            continue;
        }
        std::string printable;
        for (char c : wyntest::ReadHostFile(entry.path().string()))
            if (c > ' ' && c < 127)
                printable += c;
        items.insert(name + ":" + std::to_string(entry.file_size()) + ":" + printable);
    }
    std::string state;
    for (const std::string& item : items)
        state += item + "\n";
    return state;
}

struct HelperRun {
    int status = 0;
    std::string out;
};

// Runs the helper in a mode with the change settings given ("" leaves one unset).
HelperRun RunChild(const char* mode, const std::string& killAt, const std::string& countFile)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return {-1, ""};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(ends[1], 1);
        ::close(ends[0]);
        if (!killAt.empty())
            ::setenv("MACSIM_KILL_AT_CHANGE", killAt.c_str(), 1);
        if (!countFile.empty())
            ::setenv("MACSIM_CHANGE_COUNT", countFile.c_str(), 1);
        ::execl(WYN_FILE_CHANGES_CHILD, WYN_FILE_CHANGES_CHILD, mode, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ends[1]);
    HelperRun run;
    char buffer[256];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        run.out.append(buffer, size_t(n));
    ::close(ends[0]);
    ::waitpid(child, &run.status, 0);
    return run;
}

bool KilledBySigkill(int status) { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }

// The helper's sequence ended before each of its changes in turn: each run dies as SIGKILL
// ends it, having made exactly the changes before; run to its end, it tells how many it
// made, and the program it starts inherits neither setting.
TEST(FileChanges, AProgramEndedBeforeEachChangeMadeExactlyTheOnesBefore)
{
    // The state after each change of the sequence.
    const std::vector<std::string> after = {
        "",
        "Seq/\n",  // made
        "Seq/\nSeq/a:0:\n",  // a made
        "Seq/\nSeq/a:3:abc\n",  // and written
        "Seq/\nSeq/.~side~.a:0:\nSeq/a:3:abc\n",  // its companion made
        "Seq/\nSeq/.~side~.a:32:WSDC\nSeq/a:3:abc\n",  // with its header
        "Seq/\nSeq/.~side~.a:32:WSDCTEXTWYNc\nSeq/a:3:abc\n",  // and the Finder information
        "Seq/\nSeq/.~side~.a:32:WSDCTEXTWYNc\nSeq/b:3:abc\n",  // a renamed b
        "Seq/\nSeq/.~side~.b:32:WSDCTEXTWYNc\nSeq/b:3:abc\n",  // and its companion
        "Seq/\nSeq/.~side~.b:32:WSDCTEXTWYNc\n",  // b removed
        "Seq/\n",  // and its companion
    };
    const size_t changes = after.size() - 1;
    for (size_t n = 1; n <= changes; ++n) {
        SCOPED_TRACE("ended before change " + std::to_string(n));
        std::filesystem::remove_all(wyntest::HostPath("/Seq"));
        const HelperRun run = RunChild("sequence", std::to_string(n), "");
        EXPECT_TRUE(KilledBySigkill(run.status)) << run.status;
        EXPECT_EQ(after[n - 1], State());
    }

    std::filesystem::remove_all(wyntest::HostPath("/Seq"));
    const std::string countFile = wyntest::Root() + "/" + kCountName;
    const HelperRun whole = RunChild("sequence", std::to_string(changes + 1), countFile);
    ASSERT_TRUE(WIFEXITED(whole.status) && WEXITSTATUS(whole.status) == 0) << whole.status;
    EXPECT_EQ(after.back(), State());
    EXPECT_EQ(std::to_string(changes) + "\n", wyntest::ReadHostFile(countFile));
    EXPECT_EQ("|\n", whole.out);  // the program it started was handed neither
}

// A kill between the two moves of an item put aside: its companion, moved first, waits
// alone in the folder aside, where a recovery looking there finds it; the item is as it
// was.
TEST(FileChanges, AnItemKilledWhileMovedAsideLeavesItsCompanionAside)
{
    wyntest::WriteFile("/Old/a", "abc");
    wyntest::WriteFile("/Aside/keep", "");
    const UInt8 finderInfo[16] = {'T', 'E', 'X', 'T'};
    ASSERT_EQ(0, macsim::WriteSidecarInfo(wyntest::HostPath("/Old/a"), finderInfo, nullptr));
    const std::string before = State();

    const HelperRun killed = RunChild("aside", "2", "");  // before the item's move
    EXPECT_TRUE(KilledBySigkill(killed.status)) << killed.status;
    EXPECT_EQ("Aside/\nAside/.~side~.a:32:WSDCTEXT\nAside/keep:0:\nOld/\nOld/a:3:abc\n", State());

    // Put back as a recovery does, and moved aside whole.
    ASSERT_EQ(0, std::rename(wyntest::HostPath("/Aside/.~side~.a").c_str(), wyntest::HostPath("/Old/.~side~.a").c_str()));
    ASSERT_EQ(before, State());
    const HelperRun whole = RunChild("aside", "3", "");
    EXPECT_TRUE(WIFEXITED(whole.status) && WEXITSTATUS(whole.status) == 0) << whole.status;
    EXPECT_EQ("Aside/\nAside/.~side~.a:32:WSDCTEXT\nAside/a:3:abc\nAside/keep:0:\nOld/\n", State());
}

}  // namespace
