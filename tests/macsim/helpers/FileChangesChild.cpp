// Makes a known sequence of changes through macsim in the simulated volume of MACSIM_ROOT,
// for the tests that end it before each of its changes (FileChangesTest.cpp):
//
//   sequence   a folder, a file written, its Finder information, the file renamed with
//              its companion, then removed; then it starts a program of its own, as a run
//              starts others, which prints the change settings it was handed ("KILL|COUNT")
//   aside      moves /Old/a aside to /Aside/a with its companion (MountTable::MoveAside)
//   settings   prints the change settings of its environment
#include "FileSidecar.h"
#include "MountTable.h"
#include "MacsimRoot.h"
#include "Posix.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string Host(const char* mac)
{
    std::string host;
    if (!macsim::HostPath(mac, host))
        std::exit(10);
    return host;
}

int Settings()
{
    const char* kill = std::getenv("MACSIM_KILL_AT_CHANGE");
    const char* count = std::getenv("MACSIM_CHANGE_COUNT");
    std::printf("%s|%s\n", kill ? kill : "", count ? count : "");
    return 0;
}

int Sequence(const char* self)
{
    if (macsim::mkdir("/Seq") != 0)
        return 1;
    const int fd = macsim::open("/Seq/a", O_WRONLY | O_CREAT | O_EXCL);
    if (fd < 0 || macsim::write(fd, "abc", 3) != 3 || macsim::close(fd) != 0)
        return 2;
    const UInt8 finderInfo[16] = {'T', 'E', 'X', 'T', 'W', 'Y', 'N', 'c'};
    if (macsim::WriteSidecarInfo(Host("/Seq/a"), finderInfo, nullptr) != 0)
        return 3;
    if (macsim::rename("/Seq/a", "/Seq/b") != 0 || macsim::unlink("/Seq/b") != 0)
        return 4;
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl(self, self, "settings", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 5;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "settings")
        return Settings();
    if (mode == "sequence")
        return Sequence(argv[0]);
    if (mode == "aside")
        return macsim::MountTable::MoveAside(Host("/Old/a"), Host("/Aside/a")) == 0 ? 0 : 1;
    return 2;
}
