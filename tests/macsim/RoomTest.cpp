// The room of a volume given a capacity, under everything that may happen to its files:
// long sequences of changes, two processes writing at once, a process killed at any
// moment, a table that cannot be saved.
#include "Files.h"
#include "FileTree.h"
#include "MountTable.h"
#include "Posix.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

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

// The two volumes of a seeded sequence, laid afresh: on each a folder F holding a file c
// of 200 bytes and whatever more lays there, and a capacity of 4000 bytes.
const std::string kSequenceVolumes[] = {"/Volumes/Small", "/Volumes/Other"};
void LaySequenceVolumes(const std::function<void(const std::string& volume)>& more = nullptr)
{
    std::filesystem::remove_all(wyntest::HostPath("/Volumes"));
    std::filesystem::remove(wyntest::HostPath("/.macsim-mounts"));
    for (const std::string& volume : kSequenceVolumes) {
        wyntest::WriteFile(volume + "/F/c", std::string(200, 'c'));
        if (more)
            more(volume);
        GiveCapacity(volume, 4000);
    }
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
        // A folder made outside macsim where a companion would stand is none of macsim's:
        // it stays, and the file's own change is counted and reported as made.
        {"a file renamed over one whose companion's place holds a folder",
         [] {
             std::filesystem::create_directory(wyntest::HostPath("/Volumes/Small/.~side~.a"));
             ASSERT_TRUE(WriteWhole("/Volumes/Small/b", 110, 'b'));
             EXPECT_EQ(0, macsim::rename("/Volumes/Small/b", "/Volumes/Small/a"));
         },
         890, 900, ".~side~.a/\na\n"},
        {"a file removed while its companion's place holds a folder",
         [] {
             std::filesystem::create_directory(wyntest::HostPath("/Volumes/Small/.~side~.a"));
             EXPECT_EQ(0, macsim::unlink("/Volumes/Small/a"));
         },
         1000, 900, ".~side~.a/\n"},
        {"a file with a fork renamed onto a name whose companion's place holds a folder",
         [] {
             ASSERT_EQ(noErr, AppendToFork("/Volumes/Small/a", true, 100));
             std::filesystem::create_directory(wyntest::HostPath("/Volumes/Small/.~side~.b"));
             errno = 0;
             EXPECT_EQ(-1, macsim::rename("/Volumes/Small/a", "/Volumes/Small/b"));
             EXPECT_EQ(EISDIR, errno);
         },
         300, 900, ".~side~.a\n.~side~.b/\na\n"},
        // Room figures saturate at their limits: a removal never wraps them.
        {"the room set past the 64-bit limit, then a file removed and one written",
         [] {
             ASSERT_EQ(0, macsim::MountTable::SetFreeSpace("/Volumes/Small", UINT64_MAX));
             EXPECT_EQ(0, macsim::unlink("/Volumes/Small/a"));
             EXPECT_TRUE(WriteWhole("/Volumes/Small/b", 10, 'b'));
         },
         INT64_MAX - 10, 900, "b\n"},
        // A file written after it lost its name holds what it grew by till its last
        // descriptor closes; its bytes from before went back with the name.
        {"a file written after its removal, closed through each of two descriptors",
         [] {
             const int fd = macsim::open("/Volumes/Small/a", O_WRONLY | O_APPEND);
             ASSERT_GE(fd, 0);
             const int second = ::dup(fd);
             ASSERT_EQ(0, macsim::unlink("/Volumes/Small/a"));
             EXPECT_EQ(300, macsim::write(fd, std::string(300, 'x').data(), 300));
             EXPECT_EQ(0, macsim::close(fd));
             EXPECT_EQ(700, FiguresOf("/Volumes/Small").room);
             EXPECT_EQ(0, macsim::close(second));
         },
         1000, 900, ""},
        {"a file written after its removal, its volume's capacity given anew before it closes",
         [] {
             ASSERT_TRUE(WriteWhole("/Volumes/Small/b", 100, 'b'));
             const int fd = macsim::open("/Volumes/Small/a", O_WRONLY | O_APPEND);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(0, macsim::unlink("/Volumes/Small/a"));
             EXPECT_EQ(300, macsim::write(fd, std::string(300, 'x').data(), 300));
             ASSERT_EQ(0, macsim::MountTable::SetCapacity("/Volumes/Small", 1000));
             EXPECT_EQ(0, macsim::close(fd));
         },
         900, 900, "b\n"},
        {"a file replaced while open, then cut and written past its old end",
         [] {
             ASSERT_TRUE(WriteWhole("/Volumes/Small/b", 110, 'b'));
             const int fd = macsim::open("/Volumes/Small/a", O_RDWR);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(0, macsim::rename("/Volumes/Small/b", "/Volumes/Small/a"));
             ASSERT_EQ(0, macsim::MountTable::ResizeWithinRoom(fd, 100));
             EXPECT_EQ(890, FiguresOf("/Volumes/Small").room);
             EXPECT_EQ(700, macsim::pwrite(fd, std::string(700, 'x').data(), 700, 0));
             EXPECT_EQ(790, FiguresOf("/Volumes/Small").room);
             EXPECT_EQ(0, macsim::close(fd));
         },
         890, 900, "a\n"},
        {"a stream written after its file was removed",
         [] {
             FILE* file = macsim::fopen("/Volumes/Small/b", "w");
             ASSERT_TRUE(file);
             ASSERT_EQ(0, macsim::unlink("/Volumes/Small/b"));
             EXPECT_EQ(200u, std::fwrite(std::string(200, 's').data(), 1, 200, file));
             EXPECT_EQ(0, std::fclose(file));
         },
         400, 900, "a\n"},
        {"a file made without a name, written and closed",
         [] {
             const int fd = ::open(wyntest::HostPath("/Volumes/Other").c_str(), O_TMPFILE | O_WRONLY, 0644);
             ASSERT_GE(fd, 0);
             EXPECT_EQ(300, macsim::write(fd, std::string(300, 'x').data(), 300));
             EXPECT_EQ(600, FiguresOf("/Volumes/Other").room);
             EXPECT_EQ(0, macsim::close(fd));
         },
         400, 900, "a\n"},
        // The installer names such a file and closes it with the host's call; opened
        // again, removed and written, it counts from its removal on.
        {"a file made without a name and named, then removed while open again and written",
         [] {
             const std::string other = wyntest::HostPath("/Volumes/Other");
             const int made = ::open(other.c_str(), O_TMPFILE | O_WRONLY, 0644);
             ASSERT_GE(made, 0);
             EXPECT_EQ(300, macsim::write(made, std::string(300, 'x').data(), 300));
             ASSERT_EQ(0, ::linkat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(made)).c_str(), AT_FDCWD,
                                   (other + "/n").c_str(), AT_SYMLINK_FOLLOW));
             ::close(made);
             const int fd = macsim::open("/Volumes/Other/n", O_WRONLY | O_APPEND);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(0, macsim::unlink("/Volumes/Other/n"));
             EXPECT_EQ(100, macsim::write(fd, std::string(100, 'x').data(), 100));
             EXPECT_EQ(800, FiguresOf("/Volumes/Other").room);
             EXPECT_EQ(0, macsim::close(fd));
         },
         400, 900, "a\n"},
        {"figures past the 64-bit limit written by hand, then a file removed and one written",
         [] {
             wyntest::WriteFile("/.macsim-mounts",
                                "/dev/disk2\t/Volumes/Small\tfixed\t99999999999999999999\t1\t99999999999999999999\n"
                                "/dev/disk3\t/Volumes/Other\tfixed\t900\t1\t1000\n");
             EXPECT_EQ(0, macsim::unlink("/Volumes/Small/a"));
             EXPECT_TRUE(WriteWhole("/Volumes/Small/b", 10, 'b'));
         },
         INT64_MAX - 10, 900, "b\n"},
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

// An item put aside onto another volume, with its resource fork: it and its companion take
// their room along as a rename would; one whose move fails (its place taken) stays as it
// was, its companion beside it, and the room with them.
TEST(Room, AnItemMovedAsideTakesItsCompanionAndItsRoomAlong)
{
    wyntest::WriteFile("/Volumes/Small/a", std::string(600, 'a'));
    wyntest::WriteFile("/Volumes/Other/Aside/taken", "t");
    GiveCapacity("/Volumes/Small", 1000);
    GiveCapacity("/Volumes/Other", 1000);
    ASSERT_EQ(noErr, AppendToFork("/Volumes/Small/a", true, 100));
    const std::string from = wyntest::HostPath("/Volumes/Small/a");

    EXPECT_EQ(EEXIST, macsim::MountTable::MoveAside(from, wyntest::HostPath("/Volumes/Other/Aside/taken")));
    EXPECT_EQ(".~side~.a\na\n", wyntest::ListTree(wyntest::HostPath("/Volumes/Small")));
    EXPECT_EQ("taken\n", wyntest::ListTree(wyntest::HostPath("/Volumes/Other/Aside")));
    EXPECT_EQ(300, FiguresOf("/Volumes/Small").room);
    EXPECT_EQ(999, FiguresOf("/Volumes/Other").room);

    EXPECT_EQ(0, macsim::MountTable::MoveAside(from, wyntest::HostPath("/Volumes/Other/Aside/a")));
    EXPECT_EQ("", wyntest::ListTree(wyntest::HostPath("/Volumes/Small")));
    EXPECT_EQ(".~side~.a\na\ntaken\n", wyntest::ListTree(wyntest::HostPath("/Volumes/Other/Aside")));
    EXPECT_EQ(1000, FiguresOf("/Volumes/Small").room);
    EXPECT_EQ(299, FiguresOf("/Volumes/Other").room);
    EXPECT_TRUE(RoomIsExact("/Volumes/Small"));
    EXPECT_TRUE(RoomIsExact("/Volumes/Other"));
}

// A FIFO's open waits for its other end, and a write to a full FIFO for its reader, as
// long as they like: neither holds back a measure of the room (as the script's room verb
// makes), nor the writes of other threads.
TEST(Room, AWaitOnAFifoHoldsNoMeasureBack)
{
    const struct {
        const char* what;
        const char* fifo;
        int flags;
        bool writes;  // opened with a reader that never reads, and written past the pipe's room
    } cases[] = {
        {"an open waiting for a reader", "/Volumes/Small/fifo", O_WRONLY, false},
        {"an open to make or empty it, waiting for a reader", "/Volumes/Small/fifo", O_WRONLY | O_CREAT | O_TRUNC,
         false},
        {"a write waiting for the reader to read", "/Volumes/Small/fifo", O_WRONLY, true},
        {"a write waiting for the reader to read, on a volume without a capacity", "/fifo", O_WRONLY, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(wyntest::HostPath("/Volumes"));
        std::filesystem::remove(wyntest::HostPath("/.macsim-mounts"));
        wyntest::WriteFile("/Volumes/Small/keep", "k");
        GiveCapacity("/Volumes/Small", 100000);
        std::filesystem::remove(wyntest::HostPath("/fifo"));
        const std::string fifo = wyntest::HostPath(c.fifo);
        ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0644));
        const int idleReader = c.writes ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        std::atomic<bool> waited{false};
        std::thread waiter([&] {
            const int fd = macsim::open(c.fifo, c.flags);
            if (fd >= 0 && c.writes) {
                const std::string bytes(1 << 20, 'f');
                for (size_t done = 0; done < bytes.size();) {
                    const ssize_t n = macsim::write(fd, bytes.data() + done, bytes.size() - done);
                    if (n <= 0)
                        break;
                    done += size_t(n);
                }
            }
            waited = true;
            if (fd >= 0)
                ::close(fd);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // into its wait

        auto measure = std::async(std::launch::async, [] {
            return macsim::MountTable::SetCapacity("/Volumes/Small", 200000) == 0;
        });
        auto write = std::async(std::launch::async, [] { return WriteWhole("/Volumes/Small/w", 100, 'w'); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        const bool measured = measure.wait_until(deadline) == std::future_status::ready;
        const bool written = write.wait_until(deadline) == std::future_status::ready;
        EXPECT_TRUE(measured);
        EXPECT_TRUE(written);
        EXPECT_FALSE(waited);

        // The wait ends: a reader comes, and reads.
        const int reader = c.writes ? idleReader : ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        char sink[65536];
        while (!waited)
            if (::read(reader, sink, sizeof sink) <= 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        waiter.join();
        ::close(reader);
        EXPECT_TRUE(measure.get());
        EXPECT_TRUE(write.get());
        EXPECT_TRUE(RoomIsExact("/Volumes/Small"));
    }
}

// What a call answers: 0, or the errno of a POSIX-style call that failed, or an OSErr.
int Failed(int result) { return result == -1 ? errno : 0; }

const UInt8* Path(const std::string& path) { return reinterpret_cast<const UInt8*>(path.c_str()); }

// Names starting as macsim's companions do are none of a program's: each call that would
// make, open, change or remove one fails, whichever way the name is reached, and changes
// nothing; a lookup does not find one.
TEST(Room, CompanionNamesAreRefusedAndChangeNothing)
{
    wyntest::WriteFile("/Volumes/Small/a", std::string(600, 'a'));
    wyntest::WriteFile("/Volumes/Small/c", std::string(50, 'c'));
    GiveCapacity("/Volumes/Small", 1000);
    ASSERT_EQ(noErr, AppendToFork("/Volumes/Small/a", true, 100));
    ASSERT_EQ(noErr, AppendToFork("/Volumes/Small/c", true, 20));
    std::filesystem::create_symlink(".~side~.e", wyntest::HostPath("/Volumes/Small/l"));
    const std::string side = "/Volumes/Small/.~side~.";
    const UniChar sideName[] = {'.', '~', 's', 'i', 'd', 'e', '~', '.', 'f'};
    const struct {
        const char* name;
        std::function<int()> call;
        int answer;
    } cases[] = {
        {"open to make", [&] { return Failed(macsim::open((side + "x").c_str(), O_WRONLY | O_CREAT)); }, EINVAL},
        {"open a companion", [&] { return Failed(macsim::open((side + "a").c_str(), O_RDWR)); }, EINVAL},
        {"open through a link", [] { return Failed(macsim::open("/Volumes/Small/l", O_WRONLY | O_CREAT)); }, EINVAL},
        {"fopen", [&] { return macsim::fopen((side + "x").c_str(), "w") ? 0 : errno; }, EINVAL},
        {"mkdir", [&] { return Failed(macsim::mkdir((side + "d").c_str())); }, EINVAL},
        {"mkstemp", [&] { std::string t = side + "XXXXXX"; return Failed(macsim::mkstemp(t.data())); }, EINVAL},
        {"rename to one", [&] { return Failed(macsim::rename("/Volumes/Small/c", (side + "b").c_str())); }, EINVAL},
        {"rename a companion onto its item",
         [&] { return Failed(macsim::rename((side + "c").c_str(), "/Volumes/Small/c")); }, EINVAL},
        {"unlink", [&] { return Failed(macsim::unlink((side + "a").c_str())); }, EINVAL},
        {"truncate", [&] { return Failed(macsim::truncate((side + "a").c_str(), 0)); }, EINVAL},
        {"stat", [&] { struct stat st; return Failed(macsim::stat((side + "a").c_str(), &st)); }, ENOENT},
        {"FSPathMakeRef", [&] { FSRef r; return int(FSPathMakeRef(Path(side + "a"), &r, nullptr)); }, fnfErr},
        {"FSCreateFileUnicode",
         [&] {
             FSRef folder{};
             FSPathMakeRef(Path("/Volumes/Small"), &folder, nullptr);
             return int(FSCreateFileUnicode(&folder, 9, sideName, kFSCatInfoNone, nullptr, nullptr, nullptr));
         },
         bdNamErr},
        {"FSRenameUnicode",
         [&] {
             FSRef c{};
             FSPathMakeRef(Path("/Volumes/Small/c"), &c, nullptr);
             return int(FSRenameUnicode(&c, 9, sideName, kTextEncodingUnknown, nullptr));
         },
         bdNamErr},
    };
    const std::string tree = wyntest::ListTree(wyntest::HostPath("/Volumes/Small"));
    const SInt64 room = FiguresOf("/Volumes/Small").room;
    ASSERT_EQ(230, room);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        errno = 0;
        EXPECT_EQ(c.answer, c.call());
        EXPECT_EQ(tree, wyntest::ListTree(wyntest::HostPath("/Volumes/Small")));
        EXPECT_EQ(room, FiguresOf("/Volumes/Small").room);
        EXPECT_TRUE(RoomIsExact("/Volumes/Small"));
    }
}

// Whether a descriptor is open on a file that has no name.
bool Unnamed(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && st.st_nlink == 0;
}

// Long seeded sequences of writes, truncations, renames (within and across volumes, onto
// themselves, in other letters, onto items with forks), copies, removals and capacity
// changes, with descriptors kept open and written through whatever became of their
// files' names: after every step each volume's room is its capacity less what its files
// hold (at most that while a file without a name is open), and no write takes a volume
// past its capacity.
TEST(Room, EverySequenceOfChangesKeepsTheRoomExact)
{
    const auto& volumes = kSequenceVolumes;
    const char* const names[] = {"a", "b", "A", "F/c", "F/d", "F"};
    // Seeds 5 on: the whole sequence is one batch, the room read as its process sees it.
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        LaySequenceVolumes();
        std::optional<macsim::MountTable::Batch> batch;
        if (seed > 4)
            batch.emplace();
        std::srand(seed);
        auto pick = [&] { return volumes[std::rand() % 2] + "/" + names[std::rand() % 6]; };
        bool lowered[2] = {false, false};
        std::vector<int> kept;
        for (int step = 0; step < 250; ++step) {
            const int what = std::rand() % 16;
            const std::string path = pick(), other = pick();
            const size_t bytes = size_t(std::rand() % 900);
            switch (what) {
            case 0:
            case 1: {
                const int fd = macsim::open(path.c_str(), O_WRONLY | O_CREAT | (what == 0 ? O_APPEND : 0));
                if (fd >= 0) {
                    const std::string data(bytes, 'w');
                    macsim::pwrite(fd, data.data(), data.size(), what == 0 ? 0 : off_t(std::rand() % 1200));
                    if (kept.size() < 3 && std::rand() % 2)
                        kept.push_back(fd);
                    else
                        macsim::close(fd);
                }
                break;
            }
            case 14:
                if (!kept.empty()) {
                    const int fd = kept[size_t(std::rand()) % kept.size()];
                    const std::string data(bytes, 'k');
                    macsim::pwrite(fd, data.data(), data.size(), off_t(std::rand() % 1200));
                }
                break;
            case 15:
                if (!kept.empty()) {
                    const size_t k = size_t(std::rand()) % kept.size();
                    ASSERT_EQ(0, macsim::close(kept[k]));
                    kept.erase(kept.begin() + long(k));
                }
                break;
            case 2: macsim::truncate(path.c_str(), off_t(std::rand() % 1500)); break;
            case 3:
            case 4: macsim::rename(path.c_str(), other.c_str()); break;
            case 5: macsim::rename(path.c_str(), path.c_str()); break;
            case 6: {
                std::string upper = path;
                upper.back() = char(std::toupper(upper.back()) == upper.back() ? std::tolower(upper.back())
                                                                                 : std::toupper(upper.back()));
                macsim::rename(path.c_str(), upper.c_str());
                break;
            }
            case 7: AppendToFork(path, true, bytes / 2); break;
            case 8: macsim::unlink(path.c_str()); break;
            case 9: {
                const int v = std::rand() % 2;
                const UInt64 capacity = 1500 + UInt64(std::rand() % 3000);
                ASSERT_EQ(0, macsim::MountTable::SetCapacity(volumes[v], capacity));
                lowered[v] = SInt64(capacity) < HeldOn(volumes[v]);
                break;
            }
            case 10: ASSERT_EQ(0, macsim::MountTable::SetFreeSpace(volumes[std::rand() % 2], bytes * 3)); break;
            case 11:
                if (FILE* file = macsim::fopen(path.c_str(), "w")) {
                    std::fwrite(std::string(bytes / 3, 't').data(), 1, bytes / 3, file);
                    std::fclose(file);
                }
                break;
            case 12: {
                FSRef from{}, into{};
                const std::string folder = other.substr(0, other.rfind('/'));
                if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &from, nullptr) == noErr &&
                    FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &into, nullptr) == noErr)
                    FSCopyObjectTree(&from, &into, 0, nullptr, true, nullptr);
                break;
            }
            default: {
                FSRef item{};
                if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &item, nullptr) == noErr)
                    FSDeleteObjectTree(&item, std::rand() % 2 == 0);
                break;
            }
            }
            const bool unnamedOpen = std::any_of(kept.begin(), kept.end(), Unnamed);
            for (int v = 0; v < 2; ++v) {
                const Figures figures = FiguresOf(volumes[v]);
                if (unnamedOpen) {
                    ASSERT_LE(figures.room, std::max<SInt64>(0, figures.capacity - HeldOn(volumes[v])))
                        << "step " << step << ", change " << what << " of " << path << " (" << other << ")";
                } else {
                    ASSERT_TRUE(RoomIsExact(volumes[v])) << "step " << step << ", change " << what << " of " << path
                                                         << " (" << other << ")";
                }
                lowered[v] = lowered[v] && HeldOn(volumes[v]) > figures.capacity;
                if (!lowered[v]) {
                    ASSERT_LE(HeldOn(volumes[v]), figures.capacity) << "step " << step << ", change " << what;
                }
            }
        }
        for (int fd : kept)
            ASSERT_EQ(0, macsim::close(fd));
        batch.reset();
        for (const std::string& volume : volumes)
            EXPECT_TRUE(RoomIsExact(volume));
    }
}

// Seeded sequences among companion names, given by programs or left on disk by others
// (folders at a companion's place, companions without their item), with the room set past
// the 64-bit limit now and then: after every step each volume's room is its capacity less
// what its files hold, and a call that failed changed nothing.
TEST(Room, CompanionNamesAndTheLimitInEverySequenceKeepTheRoomExact)
{
    const auto& volumes = kSequenceVolumes;
    const char* const names[] = {"a", "b", "F/c", ".~side~.a", ".~side~.b", "F"};
    for (unsigned seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        LaySequenceVolumes([](const std::string& volume) {
            wyntest::WriteFile(volume + "/.~side~.b", std::string(90, 'o'));  // no item b
        });
        std::srand(seed);
        auto pick = [&] { return volumes[std::rand() % 2] + "/" + names[std::rand() % 6]; };
        for (int step = 0; step < 150; ++step) {
            const int what = std::rand() % 8;
            const std::string path = pick(), other = pick();
            const std::string before = wyntest::ListTree(wyntest::HostPath("/Volumes"));
            int failed = 0;
            switch (what) {
            case 0: failed = WriteWhole(path, size_t(std::rand() % 500), 'w') ? 0 : errno; break;
            case 1: failed = AppendToFork(path, true, size_t(std::rand() % 200)); break;
            case 2: failed = Failed(macsim::rename(path.c_str(), other.c_str())); break;
            case 3: failed = Failed(macsim::unlink(path.c_str())); break;
            case 4: {
                // Another program leaves a folder where a companion would stand.
                const std::string host = wyntest::HostPath(path);
                std::error_code taken;  // something stands there already
                std::filesystem::create_directory(
                    host.substr(0, host.rfind('/') + 1) + ".~side~." + host.substr(host.rfind('/') + 1), taken);
                break;
            }
            case 5: {
                FSRef item{};
                if (FSPathMakeRef(Path(path), &item, nullptr) == noErr)
                    failed = FSDeleteObjectTree(&item, std::rand() % 2 == 0);
                break;
            }
            case 6: {
                FSRef item{}, into{};
                if (FSPathMakeRef(Path(path), &item, nullptr) == noErr &&
                    FSPathMakeRef(Path(other.substr(0, other.rfind('/'))), &into, nullptr) == noErr)
                    failed = FSCopyObjectTree(&item, &into, 0, nullptr, true, nullptr);
                break;
            }
            default:
                ASSERT_EQ(0, macsim::MountTable::SetFreeSpace(volumes[std::rand() % 2],
                                                              std::rand() % 2 ? UINT64_MAX : UInt64(INT64_MAX)));
                break;
            }
            const std::string where = "step " + std::to_string(step) + ", change " + std::to_string(what) + " of " +
                                      path + " (" + other + ")";
            if (failed && what != 0 && what != 1) {  // a write may fail after taking part of its room
                ASSERT_EQ(before, wyntest::ListTree(wyntest::HostPath("/Volumes"))) << where;
            }
            for (const std::string& volume : volumes)
                ASSERT_TRUE(RoomIsExact(volume)) << where;
        }
    }
}

// A program killed at any moment of copying many small files, some made without a name
// as the installer makes them: the table it leaves is whole, and the next reader finds the
// room the startup volume's files leave.
TEST(Room, AKillAtAnyMomentLeavesTheTableWholeAndTheRoomExact)
{
    wyntest::WriteFile("/Volumes/CD1/disc.bin", "disc");
    wyntest::WriteFile("/.macsim-mounts", "/dev/disk0\t/\tfixed\t-\t1\t50000000\n"
                                          "/dev/disk1\t/Volumes/CD1\tremovable\n");
    for (int attempt = 0; attempt < 12; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const std::string folder = "/Copy" + std::to_string(attempt);
            macsim::mkdir(folder.c_str());
            const std::string data(300, 'd');
            for (int i = 0;; ++i) {
                const std::string name = folder + "/f" + std::to_string(i);
                if (i % 2) {
                    WriteWhole(name, data.size(), 'd');
                    continue;
                }
                const int fd = ::open(wyntest::HostPath(folder).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
                macsim::write(fd, data.data(), data.size());
                ::linkat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fd)).c_str(), AT_FDCWD,
                         wyntest::HostPath(name).c_str(), AT_SYMLINK_FOLLOW);
                ::close(fd);
            }
        }
        ::usleep(useconds_t(20000 + attempt * 7919 % 60000));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        const std::string table = wyntest::ReadFile("/.macsim-mounts");
        EXPECT_NE(std::string::npos, table.find("/dev/disk1\t/Volumes/CD1\tremovable")) << table;
        EXPECT_NE(std::string::npos, table.find("\t50000000\n")) << table;
        EXPECT_TRUE(RoomIsExact("/"));
        EXPECT_EQ(50000000, FiguresOf("/").capacity);
    }
}

// A table that cannot be saved (here: past the host's file size limit) leaves the old one,
// and the write that failed wrote nothing.
TEST(Room, AWriteWhoseFiguresCannotBeSavedChangesNothing)
{
    wyntest::WriteFile("/Volumes/Small/a", std::string(10, 'a'));
    GiveCapacity("/Volumes/Small", 1000);
    const std::string table = wyntest::ReadFile("/.macsim-mounts");
    ASSERT_GT(table.size(), 60u);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {60, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const int fd = macsim::open("/Volumes/Small/a", O_WRONLY | O_APPEND);
        errno = 0;
        const bool failed = macsim::write(fd, "0123456789", 10) == -1 && errno == EFBIG;
        ::_exit(failed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(std::string(10, 'a'), wyntest::ReadFile("/Volumes/Small/a"));
    EXPECT_EQ(table, wyntest::ReadFile("/.macsim-mounts"));
    EXPECT_TRUE(RoomIsExact("/Volumes/Small"));
}

// Two processes, two threads each, write, replace and remove their own files on one
// volume at once, as two installers saving their settings do, while a capacity counts
// every change: as long as the volume has the room, no call fails, and the room ends
// exact.
TEST(Room, TwoProcessesCountingAtOnceNeverRefuseAWriteThatFits)
{
    wyntest::WriteFile("/Volumes/Shared/Preferences/x", "");
    wyntest::WriteFile("/.macsim-mounts", "/dev/disk0\t/\tfixed\t-\t1\t200000000\n"
                                          "/dev/disk3\t/Volumes/Shared\tfixed\t-\t1\t200000000\n");
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        if (children[c] != 0)
            continue;
        std::atomic<bool> failed{false};
        auto work = [&failed, c](int thread) {
            const std::string base = "/Volumes/Shared/Preferences/p" + std::to_string(c) + std::to_string(thread);
            const std::string scratch = base + ".new", settings = base + ".reg", log = base + ".log";
            for (int i = 0; i < 100 && !failed; ++i) {
                if (!WriteWhole(scratch, 100 + size_t(i % 7) * 50, char('a' + c)) ||
                    macsim::rename(scratch.c_str(), settings.c_str()) != 0 || !WriteWhole(log, 40, 'l') ||
                    macsim::unlink(log.c_str()) != 0) {
                    std::perror(base.c_str());
                    failed = true;
                }
            }
        };
        std::thread other(work, 1);
        work(0);
        other.join();
        ::_exit(failed ? 1 : 0);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_TRUE(RoomIsExact("/Volumes/Shared"));
    EXPECT_TRUE(RoomIsExact("/"));
}

// The room of a volume as another process reads it from the table.
SInt64 RoomReadElsewhere(const std::string& volume)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return -2;
    const pid_t child = ::fork();
    if (child == 0) {
        const SInt64 room = FiguresOf(volume).room;
        ::_exit(::write(ends[1], &room, sizeof room) == sizeof room ? 0 : 1);
    }
    ::close(ends[1]);
    SInt64 room = -2;
    if (child < 0 || ::read(ends[0], &room, sizeof room) != sizeof room)
        room = -2;
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return room;
}

struct stat TableVersion()
{
    struct stat st = {};
    ::stat(wyntest::HostPath("/.macsim-mounts").c_str(), &st);
    return st;
}

bool SameTable(const struct stat& a, const struct stat& b) { return a.st_ino == b.st_ino && a.st_size == b.st_size; }

// Removals and renames over two volumes on two threads, writes that take room, and
// changes that do not fit, as one batch: the table is written only when the batch needs
// room or ends, so another process reads the room no higher than it is meanwhile; this
// process reads it exact all along, a change that does not fit fails and changes nothing,
// and the room is exact for everyone once the batch ends.
TEST(Room, ABatchCountsItsChangesOnceAndExactly)
{
    LaySequenceVolumes([](const std::string& volume) {
        for (int i = 0; i < 10; ++i)
            wyntest::WriteFile(volume + "/F/r" + std::to_string(i), std::string(100, 'r'));
        if (volume == "/Volumes/Other")
            wyntest::WriteFile(volume + "/full", std::string(2000, 'f'));
    });
    GiveCapacity("/", 1ull << 30);
    const std::string small = "/Volumes/Small", other = "/Volumes/Other";
    const SInt64 roomBefore = FiguresOf(small).room;
    const struct stat before = TableVersion();
    {
        const macsim::MountTable::Batch batch;
        auto clear = [](const std::string& volume, const std::string& elsewhere) {
            for (int i = 0; i < 10; ++i) {
                const std::string item = volume + "/F/r" + std::to_string(i);
                if (i < 5)
                    EXPECT_EQ(0, macsim::unlink(item.c_str())) << item;
                else
                    EXPECT_EQ(0, macsim::rename(item.c_str(), (item + (i == 9 ? elsewhere : "x")).c_str())) << item;
            }
        };
        std::thread one(clear, small, ".moved");
        clear(other, ".moved");
        one.join();
        EXPECT_TRUE(SameTable(before, TableVersion()));
        EXPECT_EQ(roomBefore, RoomReadElsewhere(small));
        for (const std::string& volume : {small, other})
            EXPECT_TRUE(RoomIsExact(volume)) << volume;
        // r9 of each volume moves to the other: as much comes as goes.
        ASSERT_EQ(0, macsim::rename((small + "/F/r9.moved").c_str(), (other + "/F/in").c_str()));
        ASSERT_EQ(0, macsim::rename((other + "/F/r9.moved").c_str(), (small + "/F/in").c_str()));

        // Room taken ahead on the large volume serves the writes after the first.
        ASSERT_TRUE(WriteWhole("/w0", 300, 'w'));
        const struct stat ahead = TableVersion();
        for (int i = 1; i < 5; ++i)
            ASSERT_TRUE(WriteWhole("/w" + std::to_string(i), 300, 'w'));
        EXPECT_TRUE(SameTable(ahead, TableVersion()));
        EXPECT_LE(RoomReadElsewhere("/"), FiguresOf("/").room);
        EXPECT_TRUE(RoomIsExact("/"));

        // Small has 3300 bytes left, Other 1300.
        ASSERT_TRUE(WriteWhole(small + "/big", 2500, 'b'));
        errno = 0;
        EXPECT_EQ(-1, macsim::rename((small + "/big").c_str(), (other + "/big").c_str()));
        EXPECT_EQ(ENOSPC, errno);
        EXPECT_EQ(std::string(2500, 'b'), wyntest::ReadFile(small + "/big"));
        EXPECT_FALSE(std::filesystem::exists(wyntest::HostPath(other + "/big")));
        errno = 0;
        EXPECT_EQ(-1, macsim::truncate((small + "/big").c_str(), 3500));
        EXPECT_EQ(ENOSPC, errno);
        EXPECT_EQ(2500u, std::filesystem::file_size(wyntest::HostPath(small + "/big")));
        for (const std::string& volume : {small, other, std::string("/")})
            EXPECT_TRUE(RoomIsExact(volume)) << volume;
    }
    for (const std::string& volume : {small, other, std::string("/")}) {
        EXPECT_TRUE(RoomIsExact(volume)) << volume;
        EXPECT_EQ(FiguresOf(volume).room, RoomReadElsewhere(volume)) << volume;
    }
}

// A process killed in the middle of a batch leaves the table as low as the batch held
// it: the next reader measures the volumes again.
TEST(Room, AProcessKilledInABatchLeavesTheNextReaderToMeasureAgain)
{
    LaySequenceVolumes([](const std::string& volume) {
        for (int i = 0; i < 10; ++i)
            wyntest::WriteFile(volume + "/F/r" + std::to_string(i), std::string(100, 'r'));
    });
    int ends[2];
    ASSERT_EQ(0, ::pipe(ends));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const macsim::MountTable::Batch batch;
        for (const std::string& volume : kSequenceVolumes)
            for (int i = 0; i < 10; ++i)
                macsim::unlink((volume + "/F/r" + std::to_string(i)).c_str());
        ::write(ends[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ends[1]);
    char done = 0;
    ASSERT_EQ(1, ::read(ends[0], &done, 1));
    ::close(ends[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    for (const std::string& volume : kSequenceVolumes)
        EXPECT_TRUE(RoomIsExact(volume)) << volume;
}

}  // namespace

// A file written as the installer writes it: without a name until it is whole, in chunks,
// then named.
bool WriteUnnamedThenName(const std::string& path, size_t bytes)
{
    const std::string folder = wyntest::HostPath(path.substr(0, path.rfind('/')));
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const std::string chunk(4096, 'u');
    bool ok = true;
    for (size_t done = 0; ok && done < bytes; done += chunk.size())
        ok = macsim::write(fd, chunk.data(), std::min(chunk.size(), bytes - done)) > 0;
    ok = ok && ::linkat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fd)).c_str(), AT_FDCWD,
                        wyntest::HostPath(path).c_str(), AT_SYMLINK_FOLLOW) == 0;
    return macsim::close(fd) == 0 && ok;
}

// A capacity given while threads of the process write files, as a script gives one in the
// middle of an install: the files half written as it is measured, named or not yet, are
// counted once, so the room is exact once they are written, and again once they are gone.
TEST(Room, ACapacityGivenWhileFilesAreWrittenCountsEveryByte)
{
    const char* const none = "/dev/disk0\t/\tfixed\t-\t1\t-\n";
    const char* const some = "/dev/disk0\t/\tfixed\t-\t1\t1000000000\n";
    const struct {
        const char* what;
        const char* table;
        bool batch, unnamed;
    } cases[] = {
        {"unnamed until whole, no capacity before, in a batch", none, true, true},
        {"unnamed until whole, a capacity before, in a batch", some, true, true},
        {"named, no capacity before", none, false, false},
        {"named, a capacity before, in a batch", some, true, false},
    };
    constexpr int kThreads = 4, kFiles = 60;
    auto name = [](int t, int i) { return "/W/f" + std::to_string(t) + "-" + std::to_string(i); };
    for (const auto& c : cases) {
        for (int round = 0; round < 6; ++round) {
            SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round));
            std::filesystem::remove_all(wyntest::HostPath("/W"));
            wyntest::WriteFile("/W/keep", "k");
            wyntest::WriteFile("/.macsim-mounts", c.table);
            std::optional<macsim::MountTable::Batch> batch;
            if (c.batch)
                batch.emplace();
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t)
                threads.emplace_back([&, t] {
                    for (int i = 0; i < kFiles; ++i)
                        EXPECT_TRUE(c.unnamed ? WriteUnnamedThenName(name(t, i), 32768)
                                              : WriteWhole(name(t, i), 32768, 'n'));
                });
            std::this_thread::sleep_for(std::chrono::milliseconds(3 * round + 1));
            // As the script's room verb gives it.
            EXPECT_EQ(0, macsim::MountTable::SetCapacity("/", 1ull << 62));
            EXPECT_EQ(0, macsim::MountTable::SetFreeSpace("/", 100000000));
            for (auto& t : threads)
                t.join();
            EXPECT_TRUE(RoomIsExact("/"));
            for (int t = 0; t < kThreads; ++t)
                for (int i = 0; i < kFiles; ++i)
                    macsim::unlink(name(t, i).c_str());
            batch.reset();
            EXPECT_TRUE(RoomIsExact("/"));
        }
    }
}

// A file open without a name while its volume is measured, as the script's room verb
// measures it in the middle of a copy, by this process or by a child it forked (which has
// the file open too): the bytes it held then are counted once, and all come back, with
// what it grew by since, as it closes.
TEST(Room, AFileWithoutANameMeasuredWhileOpenGivesEveryByteBack)
{
    const struct {
        const char* what;
        bool madeUnnamed, measuredByChild;
    } cases[] = {
        {"made without a name, measured here", true, false},
        {"removed while open, measured here", false, false},
        {"made without a name, measured by a forked child", true, true},
        {"removed while open, measured by a forked child", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(wyntest::HostPath("/Volumes"));
        std::filesystem::remove(wyntest::HostPath("/.macsim-mounts"));
        wyntest::WriteFile("/Volumes/Small/keep", std::string(100, 'k'));
        int fd = -1;
        if (c.madeUnnamed) {
            fd = ::open(wyntest::HostPath("/Volumes/Small").c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(300, macsim::write(fd, std::string(300, 'u').data(), 300));
        } else {
            ASSERT_TRUE(WriteWhole("/Volumes/Small/gone", 300, 'g'));
            fd = macsim::open("/Volumes/Small/gone", O_WRONLY | O_APPEND);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(0, macsim::unlink("/Volumes/Small/gone"));
        }
        ASSERT_TRUE(Unnamed(fd));
        if (c.measuredByChild) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0)
                ::_exit(macsim::MountTable::SetFreeSpace("/Volumes/Small", 0, 1) == 0 &&
                                macsim::MountTable::SetCapacity("/Volumes/Small", 1000) == 0
                            ? 0
                            : 1);
            int status = 0;
            ASSERT_EQ(child, ::waitpid(child, &status, 0));
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        } else {
            GiveCapacity("/Volumes/Small", 1000);
        }
        // The measured truth: the file without a name holds its bytes until it closes.
        EXPECT_EQ(600, FiguresOf("/Volumes/Small").room);
        ASSERT_EQ(600, macsim::write(fd, std::string(600, 'w').data(), 600));
        EXPECT_EQ(0, FiguresOf("/Volumes/Small").room);
        ASSERT_EQ(0, macsim::close(fd));
        EXPECT_EQ(900, FiguresOf("/Volumes/Small").room);
        EXPECT_TRUE(RoomIsExact("/Volumes/Small"));
    }
}
