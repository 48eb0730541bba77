// The lock of an install's destination: every spelling of a folder takes one lock, whether
// or not the folder exists yet, another folder another; a lock held is refused to every
// other taker, and goes, with its file, when let go or when its holder died.
#include "DestinationLock.h"

#include "Files.h"
#include "Posix.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char kTemporaryItems[] = "/private/tmp/TemporaryItems";

TEST(DestinationLock, EverySpellingOfAFolderNamesOneLock)
{
    wyntest::WriteFile("/Applications/Wyn/.keep", "");
    ASSERT_EQ(symlink("/Applications", wyntest::HostPath("/Shortcut").c_str()), 0);
    const struct {
        const char* a;
        const char* b;
        bool same;
        bool caseSensitive = false;
    } cases[] = {
        {"/Applications/Wyn", "/Applications/Wyn/", true},
        {"/Applications/Wyn", "/applications/wYN", true},
        {"/Applications/Wyn", "/Shortcut/Wyn", true},
        {"/Applications/Wyn", "/Applications//Wyn//", true},
        // Not there yet: named as it will be once made, whichever run makes it.
        {"/Applications/New/Deeper", "/APPLICATIONS/new/Deeper/", true},
        {"/Applications/New/Deeper", "/Shortcut/New/Deeper", true},
        {"/Applications/Wyn", "/Applications/Wyn2", false},
        {"/Applications/Wyn", "/Applications/Wyn/Sub", false},
        {"/Applications/Wyn", "/Applications", false},
        {"/Applications/New", "/Applications/Newer", false},
        {"/Applications/Wyn", "/Applications/wyn", false, true},
        {"/Applications/New", "/Applications/NEW", false, true},
    };
    for (const auto& c : cases) {
        macsim::SetCaseSensitiveLookup(c.caseSensitive);
        const std::string a = DestinationLock::LockFileOf(c.a), b = DestinationLock::LockFileOf(c.b);
        macsim::SetCaseSensitiveLookup(false);
        ASSERT_FALSE(a.empty()) << c.a;
        EXPECT_EQ(a.rfind(std::string(kTemporaryItems) + "/", 0), 0u) << a;
        EXPECT_EQ(a == b, c.same) << c.a << " and " << c.b;
    }
}

TEST(DestinationLock, AFolderMadeSinceKeepsItsLock)
{
    wyntest::WriteFile("/Applications/.keep", "");
    for (const char* made : {"/Applications/Later", "/Applications/LATER"}) {
        const std::string before = DestinationLock::LockFileOf("/Applications/Later");
        ASSERT_EQ(macsim::mkdir(made), 0) << made;
        EXPECT_EQ(DestinationLock::LockFileOf("/Applications/later"), before) << made;
        ASSERT_EQ(macsim::rmdir(made), 0);
    }
}

TEST(DestinationLock, OneHolderAtATimeAndNoFileLeft)
{
    wyntest::WriteFile("/Applications/.keep", "");
    DestinationLock first, second;
    ASSERT_TRUE(first.Take("/Applications/Wyn"));
    EXPECT_TRUE(first.Take("/applications/wyn/")) << "held already";
    errno = 0;
    EXPECT_FALSE(second.Take("/Applications/WYN"));
    EXPECT_EQ(errno, EWOULDBLOCK);
    EXPECT_FALSE(second.Held());
    // Another folder is free; taking it lets the first go.
    ASSERT_TRUE(second.Take("/Applications/Other"));
    ASSERT_TRUE(second.Take("/Applications/Wyn/Sub"));
    ASSERT_TRUE(first.Take("/Applications/Other"));
    first.Release();
    second.Release();
    EXPECT_EQ(wyntest::ListTree(wyntest::HostPath(kTemporaryItems)), "");
    // A holder killed outright left its file, locked by nobody: the next run takes it, and
    // removes it as it lets go.
    const std::string left = DestinationLock::LockFileOf("/Applications/Wyn");
    wyntest::WriteFile(left, "");
    {
        DestinationLock next;
        EXPECT_TRUE(next.Take("/Applications/Wyn"));
    }
    EXPECT_FALSE(fs::exists(wyntest::HostPath(left)));
}

}  // namespace
