// The machine's install lock: one holder at a time, whatever its destination; a holder's
// file goes when it lets go or when it died; taking it never waits, and anything but a
// plain file at its name is refused.
#include "InstallLock.h"

#include "Files.h"
#include "InstallTestSupport.h"
#include "Posix.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The application object, whose LockInstall makes the box.
struct InstallerApp {
    WYNInstallApp install{wyntest::InstallerBundle()};
    ~InstallerApp()
    {
        macsim::SetOwnExecutablePath("");
        macsim::SetExitHandler(nullptr);
    }
};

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

// Whatever stands at the lock's name that is not a plain file, or at the temporary items
// folder's that is not a folder, is refused at once and left as it is; the box names it and
// says why.
TEST(InstallLock, RefusesWhatIsNoPlainFileWithoutWaiting)
{
    const std::string lockFile = InstallLock::LockFile();
    const std::string outside = wyntest::Root() + "/Outside";  // a host folder, not on the simulated Mac
    const struct {
        const char* what;
        bool atFolder;                                 // made at the folder's place, else at the lock's name
        std::function<int(const std::string&)> make;  // at the host path; 0 on success
        const char* cause;
    } cases[] = {
        {"a pipe", false, [](const std::string& at) { return mkfifo(at.c_str(), 0644); }, "it is not a plain file"},
        {"a folder", false, [](const std::string& at) { return ::mkdir(at.c_str(), 0755); }, "it is not a plain file"},
        {"a link", false, [](const std::string& at) { return symlink("elsewhere", at.c_str()); },
         "it is not a plain file"},
        {"a plain file as the folder", true, [](const std::string& at) { return ::close(::creat(at.c_str(), 0644)); },
         "it is not a folder"},
        {"the folder a link out of the root", true,
         [&](const std::string& at) { return symlink(outside.c_str(), at.c_str()); },
         "it is a link that leads to no folder"},
    };
    ASSERT_EQ(lockFile, std::string(kTemporaryItems) + "/WYNInstallation.lock");
    InstallerApp app;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string place = c.atFolder ? kTemporaryItems : lockFile;
        const std::string host = wyntest::HostPath(place);
        fs::remove_all(wyntest::HostPath(kTemporaryItems));
        if (!c.atFolder)
            fs::create_directories(wyntest::HostPath(kTemporaryItems));
        ASSERT_EQ(c.make(host), 0);
        InstallLock lock;
        EXPECT_FALSE(lock.Take());
        EXPECT_FALSE(lock.Busy());
        EXPECT_EQ(lock.Cause(), c.cause);
        EXPECT_EQ(lock.Refused(), place);
        EXPECT_FALSE(lock.Held());
        struct stat st;
        EXPECT_EQ(lstat(host.c_str(), &st), 0) << "removed";
        WYNString box;
        EXPECT_FALSE(app.install.LockInstall(&box));
        EXPECT_EQ(box.ToString(), std::string("The installer cannot lock out other installations ") +
                                      (c.atFolder ? "in the folder \"" : "with the file \"") + place + "\" (" +
                                      c.cause + "), so nothing was installed.");
        EXPECT_FALSE(fs::exists(outside)) << "made outside the root";
        fs::remove(host);
    }
}

}  // namespace
