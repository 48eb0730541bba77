// The room of a volume given a capacity, under everything that may happen to its files:
// long sequences of changes, two processes writing at once, a process killed at any
// moment, a table that cannot be saved.
#include "Files.h"
#include "MountTable.h"
#include "Posix.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <atomic>
#include <vector>

namespace {

// Room left on the volume of a path, in bytes (its table gives blocks of one byte).
SInt64 RoomOf(const std::string& path)
{
    struct macsim::statfs info;
    if (macsim::statfs(path.c_str(), &info) != 0)
        return -1;
    return SInt64(info.f_bavail * info.f_bsize);
}

// What the files below a host folder hold: their bytes, a hidden companion those of its
// resource fork (its 32-byte header is catalogue information).
SInt64 HeldBelowHost(const std::string& host)
{
    SInt64 held = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(host)) {
        if (!entry.is_regular_file() || entry.is_symlink())
            continue;
        const std::string name = entry.path().filename().string();
        if (entry.path().parent_path() == wyntest::Root() && name.rfind(".macsim", 0) == 0)
            continue;
        const SInt64 size = SInt64(entry.file_size());
        held += name.rfind(".~side~.", 0) == 0 ? (size > 32 ? size - 32 : 0) : size;
    }
    return held;
}

SInt64 HeldOn(const std::string& volume)
{
    if (volume != "/")
        return HeldBelowHost(wyntest::HostPath(volume));
    SInt64 held = HeldBelowHost(wyntest::Root());
    if (std::filesystem::exists(wyntest::HostPath("/Volumes")))
        held -= HeldBelowHost(wyntest::HostPath("/Volumes"));
    return held;
}

bool WriteWhole(const std::string& path, size_t bytes, char fill)
{
    const int fd = macsim::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0)
        return false;
    const std::string data(bytes, fill);
    const bool ok = macsim::write(fd, data.data(), data.size()) == ssize_t(data.size());
    return ::close(fd) == 0 && ok;
}

// Two processes write, replace and remove their own files on one volume at once, as two
// installers saving their settings do: while the volume has the room, no call fails.
TEST(Room, TwoProcessesCountingAtOnceNeverRefuseAWriteThatFits)
{
    wyntest::WriteFile("/Volumes/Shared/Preferences/x", "");
    wyntest::WriteFile("/.macsim-mounts", "/dev/disk0\t/\tfixed\t-\t1\t200000000\n/dev/disk3\t/Volumes/Shared\tfixed\t-\t1\t200000000\n");
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            std::vector<std::thread> threads;
            std::atomic<bool> bad{false};
            for (int t = 0; t < 4; ++t) threads.emplace_back([&, t] {
            const std::string base = "/Volumes/Shared/Preferences/p" + std::to_string(c) + std::to_string(t);
            for (int i = 0; i < 300; ++i) {
                const std::string scratch = base + ".new";
                if (!WriteWhole(scratch, 100 + size_t(i % 7) * 50, 'a' + char(c)) ||
                    macsim::rename(scratch.c_str(), (base + ".reg").c_str()) != 0 ||
                    !WriteWhole(base + ".log", 40, 'l') || macsim::unlink((base + ".log").c_str()) != 0)
                   { bad = true; std::perror("x"); }
            }
            });
            for (auto& t : threads) t.join();
            ::_exit(bad ? 1 : 0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(200000000 - HeldOn("/Volumes/Shared"), RoomOf("/Volumes/Shared"));
}

}  // namespace
