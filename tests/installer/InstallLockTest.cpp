// The machine's install lock: one holder at a time, whatever its destination; a holder's
// file goes when it lets go or when it died; taking it never waits, and anything but a
// plain file at its name is refused.
#include "InstallLock.h"

#include "Files.h"
#include "Posix.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char kTemporaryItems[] = "/private/tmp/TemporaryItems";

TEST(InstallLock, OneHolderAtATimeAndNoFileLeft)
{
    wyntest::WriteFile(std::string(kTemporaryItems) + "/.keep", "");
    InstallLock first, second;
    ASSERT_TRUE(first.Take());
    EXPECT_TRUE(first.Take()) << "held already";
    EXPECT_FALSE(second.Take());
    EXPECT_TRUE(second.Busy());
    EXPECT_FALSE(second.Held());
    first.Release();
    ASSERT_TRUE(second.Take());
    second.Release();
    EXPECT_EQ(wyntest::ListTree(wyntest::HostPath(kTemporaryItems)), ".keep\n");
    // A holder killed outright left its file, locked by nobody: the next run takes it, and
    // removes it as it lets go.
    const std::string left = InstallLock::LockFile();
    ASSERT_EQ(left.rfind(std::string(kTemporaryItems) + "/", 0), 0u) << left;
    wyntest::WriteFile(left, "");
    {
        InstallLock next;
        EXPECT_TRUE(next.Take());
    }
    EXPECT_FALSE(fs::exists(wyntest::HostPath(left)));
}

// A holder lets go of the file it holds, never of what took its name since: a user's file,
// or the lock file of a second run that found the name free.
TEST(InstallLock, LetsGoOnlyOfItsOwnFile)
{
    wyntest::WriteFile(std::string(kTemporaryItems) + "/.keep", "");
    const std::string file = wyntest::HostPath(InstallLock::LockFile());
    {
        InstallLock first;
        ASSERT_TRUE(first.Take());
        ASSERT_EQ(::unlink(file.c_str()), 0);
        wyntest::WriteFile(InstallLock::LockFile(), "the user's");
        first.Release();
        EXPECT_EQ(wyntest::ReadFile(InstallLock::LockFile()), "the user's");
        fs::remove(file);
    }
    InstallLock first, second, third;
    ASSERT_TRUE(first.Take());
    ASSERT_EQ(::unlink(file.c_str()), 0);
    ASSERT_TRUE(second.Take()) << "the name was free";
    first.Release();
    EXPECT_TRUE(fs::exists(file)) << "the second run's file was removed";
    EXPECT_FALSE(third.Take());
    EXPECT_TRUE(third.Busy()) << "a third run took the lock beside the second";
}

// A holder lets go by removing the file while it still holds it: a taker that opened the
// file before must see that the name no longer names what it locked, or two would hold it.
TEST(InstallLock, TakersAtOnceNeverHoldItTogether)
{
    wyntest::WriteFile(std::string(kTemporaryItems) + "/.keep", "");
    std::atomic<int> holders{0}, overlaps{0}, takes{0};
    std::vector<std::thread> takers;
    for (int t = 0; t < 3; ++t) {
        takers.emplace_back([&] {
            for (int i = 0; i < 3000; ++i) {
                InstallLock lock;
                if (!lock.Take())
                    continue;
                ++takes;
                if (holders.fetch_add(1) != 0)
                    ++overlaps;
                std::this_thread::yield();
                holders.fetch_sub(1);
            }
        });
    }
    for (std::thread& taker : takers)
        taker.join();
    EXPECT_GT(takes.load(), 0);
    EXPECT_EQ(overlaps.load(), 0) << "in " << takes.load() << " takes";
}

// Whatever stands at the lock's name that is not a plain file is refused at once, with its
// cause, and left as it is.
TEST(InstallLock, RefusesWhatIsNoPlainFileWithoutWaiting)
{
    const struct {
        const char* what;
        std::function<int(const std::string&)> make;  // at the host path; 0 on success
        const char* cause;
    } cases[] = {
        {"a pipe", [](const std::string& at) { return mkfifo(at.c_str(), 0644); }, "it is not a plain file"},
        {"a folder", [](const std::string& at) { return ::mkdir(at.c_str(), 0755); }, "Is a directory"},
        {"a link", [](const std::string& at) { return symlink("elsewhere", at.c_str()); },
         "Too many levels of symbolic links"},
    };
    wyntest::WriteFile(std::string(kTemporaryItems) + "/.keep", "");
    const std::string file = wyntest::HostPath(InstallLock::LockFile());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.make(file), 0);
        InstallLock lock;
        EXPECT_FALSE(lock.Take());
        EXPECT_FALSE(lock.Busy());
        EXPECT_EQ(lock.Cause(), c.cause);
        EXPECT_FALSE(lock.Held());
        struct stat st;
        EXPECT_EQ(lstat(file.c_str(), &st), 0) << "removed";
        fs::remove(file);
    }
}

}  // namespace
