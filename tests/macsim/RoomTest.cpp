// The room of a volume given a capacity, under everything that may happen to its files:
// long sequences of changes, two processes writing at once, a process killed at any
// moment, a table that cannot be saved.
#include "Files.h"
#include "FileTree.h"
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
#include <functional>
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

// What statfs says of a volume: its capacity and the room left.
struct Figures {
    SInt64 capacity = -1, room = -1;
};

Figures FiguresOf(const std::string& volume)
{
    struct macsim::statfs info;
    if (macsim::statfs(volume.c_str(), &info) != 0)
        return {};
    return {SInt64(info.f_blocks * info.f_bsize), SInt64(info.f_bavail * info.f_bsize)};
}

// The room a volume reports is its capacity less what its files hold (nothing once they
// hold more, after its capacity was lowered).
::testing::AssertionResult RoomIsExact(const std::string& volume)
{
    const Figures figures = FiguresOf(volume);
    const SInt64 held = HeldOn(volume);
    if (figures.room == std::max<SInt64>(0, figures.capacity - held))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << volume << ": room " << figures.room << ", capacity " << figures.capacity
                                         << ", files " << held;
}

void GiveCapacity(const std::string& volume, UInt64 capacity)
{
    ASSERT_EQ(0, macsim::MountTable::SetFreeSpace(volume, 0, 1));
    ASSERT_EQ(0, macsim::MountTable::SetCapacity(volume, capacity));
}

// Opens a fork of a file (the resource fork when resource is set) and writes bytes at its end.
OSErr AppendToFork(const std::string& path, bool resource, size_t bytes)
{
    HFSUniStr255 name{};
    if (resource)
        FSGetResourceForkName(&name);
    FSRef ref{};
    OSErr err = FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr);
    FSIORefNum fork = 0;
    if (err == noErr)
        err = FSOpenFork(&ref, name.length, name.unicode, fsRdWrPerm, &fork);
    if (err != noErr)
        return err;
    const std::string data(bytes, 'r');
    err = FSWriteFork(fork, fsFromLEOF, 0, ByteCount(data.size()), data.data(), nullptr);
    FSCloseFork(fork);
    return err;
}

// The changes that went wrong one by one: each is counted once, by its net effect.
TEST(Room, EachChangeIsCountedOnceByItsNetEffect)
{
    struct Case {
        const char* name;
        std::function<void()> change;
        SInt64 small, other;  // the rooms after it
        const char* smallFiles;
    } cases[] = {
        {"a file renamed onto its own name",
         [] { EXPECT_EQ(0, macsim::rename("/Volumes/Small/a", "/Volumes/Small/a")); }, 400, 900, "a\n"},
        {"a file renamed onto its own name in other letters",
         [] { EXPECT_EQ(0, macsim::rename("/Volumes/Small/a", "/Volumes/Small/A")); }, 400, 900, "A\n"},
        {"a file with a fork renamed onto its own name in other letters",
         [] {
             ASSERT_EQ(noErr, AppendToFork("/Volumes/Small/a", true, 100));
             EXPECT_EQ(0, macsim::rename("/Volumes/Small/a", "/Volumes/Small/A"));
         },
         300, 900, ".~side~.A\nA\n"},
        {"a file from another volume replacing an item with a resource fork",
         [] {
             ASSERT_EQ(noErr, AppendToFork("/Volumes/Other/o", true, 350));
             EXPECT_EQ(0, macsim::rename("/Volumes/Small/a", "/Volumes/Other/o"));
         },
         1000, 400, ""},
        {"a move onto a volume without the room for it",
         [] {
             ASSERT_TRUE(WriteWhole("/Volumes/Other/o", 450, 'o'));
             errno = 0;
             EXPECT_EQ(-1, macsim::rename("/Volumes/Other/o", "/Volumes/Small/o"));
             EXPECT_EQ(ENOSPC, errno);
         },
         400, 550, "a\n"},
        {"a write onto a volume without the room for it",
         [] {
             ASSERT_TRUE(WriteWhole("/Volumes/Other/o", 450, 'o'));
             const int fd = macsim::open("/Volumes/Small/a", O_WRONLY | O_APPEND);
             ASSERT_GE(fd, 0);
             EXPECT_EQ(400, macsim::write(fd, std::string(1000, 'x').data(), 1000));
             errno = 0;
             EXPECT_EQ(-1, macsim::write(fd, "x", 1));
             EXPECT_EQ(ENOSPC, errno);
             ::close(fd);
             errno = 0;
             EXPECT_EQ(-1, macsim::rename("/Volumes/Other/o", "/Volumes/Small/o"));
             EXPECT_EQ(ENOSPC, errno);
         },
         0, 550, "a\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(wyntest::HostPath("/Volumes"));
        std::filesystem::remove(wyntest::HostPath("/.macsim-mounts"));
        wyntest::WriteFile("/Volumes/Small/a", std::string(600, 'a'));
        wyntest::WriteFile("/Volumes/Other/o", std::string(100, 'o'));
        GiveCapacity("/Volumes/Small", 1000);
        GiveCapacity("/Volumes/Other", 1000);
        c.change();
        EXPECT_EQ(c.small, FiguresOf("/Volumes/Small").room);
        EXPECT_EQ(c.other, FiguresOf("/Volumes/Other").room);
        EXPECT_EQ(c.smallFiles, wyntest::ListTree(wyntest::HostPath("/Volumes/Small")));
        EXPECT_TRUE(RoomIsExact("/Volumes/Small"));
        EXPECT_TRUE(RoomIsExact("/Volumes/Other"));
    }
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
