/*
 * Tests macsim's POSIX-style calls. They take Mac paths, resolve them without regard to case under
 * the host folder named by MACSIM_ROOT, and act on the host item found. Created modes follow the
 * umask, and opening never alters them. Lookups must see changes made straight on the host,
 * including replaced folders, a replaced volume and links put into the path. stat and lstat must
 * reach the same inode as the host's calls, and nothing created may land outside the root,
 * whatever "..", links or host paths the Mac path goes through. Two tests point MACSIM_ROOT
 * elsewhere and set it back to wyntest::Root() at their end.
 */
#include "MacPathResolver.h"
#include "Posix.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

mode_t ModeOf(const std::string& macPath)
{
    struct stat st;
    // Permission and special bits of the host item behind a Mac path, or 0 when it cannot be
    // stat'ed.
    return ::stat(wyntest::HostPath(macPath).c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(Posix, CreatesWithOrdinaryModesAndNeverChangesThemOnOpen)
{
    ::umask(022);
    ASSERT_EQ(macsim::mkdir("/Library"), 0);
    FILE* f = macsim::fopen("/Library/new.txt", "w");
    ASSERT_NE(f, nullptr);
    std::fputs("line\n", f);
    std::fclose(f);
    EXPECT_EQ(ModeOf("/Library"), 0755u);
    EXPECT_EQ(ModeOf("/Library/new.txt"), 0644u);

    // chmod through a name in another case reaches the same file. Each later open, including "w",
    // which truncates, must keep 0600.
    ASSERT_EQ(macsim::chmod("/library/NEW.txt", 0600), 0);
    for (const char* mode : {"r", "rb", "r+", "a", "w"}) {
        f = macsim::fopen("/Library/new.txt", mode);
        ASSERT_NE(f, nullptr) << mode;
        std::fclose(f);
        EXPECT_EQ(ModeOf("/Library/new.txt"), 0600u) << mode;
    }
    // An unknown mode letter is refused, and "wx" refuses an existing file with EEXIST.
    EXPECT_EQ(macsim::fopen("/Library/new.txt", "q"), nullptr);
    EXPECT_EQ(macsim::fopen("/Library/new.txt", "wx"), nullptr);
    EXPECT_EQ(errno, EEXIST);
}

TEST(Posix, FindsNamesWithoutRegardToCase)
{
    wyntest::WriteFile("/Applications/ReadMe.txt", "hello");
    char buffer[8] = {};
    int fd = macsim::open("/APPLICATIONS/readme.txt", O_RDONLY);
    ASSERT_GE(fd, 0);
    // Asking for 8 bytes where 5 exist makes the count check the file's length.
    EXPECT_EQ(::read(fd, buffer, sizeof buffer), 5);
    ::close(fd);

    // Writing a name in another case reaches the same file, as on the Mac's disk.
    FILE* f = macsim::fopen("/applications/README.TXT", "a");
    ASSERT_NE(f, nullptr);
    std::fputs("!", f);
    std::fclose(f);
    EXPECT_EQ(wyntest::ReadFile("/Applications/ReadMe.txt"), "hello!");

    // mkdir finds the existing folder whatever case it is given in.
    EXPECT_EQ(macsim::mkdir("/applications"), -1);
    EXPECT_EQ(errno, EEXIST);
    // The new name keeps the case given, and the file keeps its 6 bytes.
    ASSERT_EQ(macsim::rename("/applications/readme.txt", "/Applications/Other"), 0);
    struct stat st;
    EXPECT_EQ(macsim::stat("/Applications/other", &st), 0);
    EXPECT_EQ(st.st_size, 6);
    EXPECT_EQ(macsim::stat("/Applications/ReadMe.txt", &st), -1);
    EXPECT_EQ(errno, ENOENT);
    // A path running through a regular file fails with ENOTDIR rather than ENOENT.
    EXPECT_EQ(macsim::stat("/Applications/other/x", &st), -1);
    EXPECT_EQ(errno, ENOTDIR);

    DIR* dir = macsim::opendir("/applications");
    ASSERT_NE(dir, nullptr);
    int entries = 0;
    // readdir returns names as stored, so exactly one entry equals "Other".
    while (struct dirent* e = macsim::readdir(dir))
        entries += std::string(e->d_name) == "Other";
    macsim::closedir(dir);
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(macsim::unlink("/Applications/OTHER"), 0);
    EXPECT_EQ(macsim::rmdir("/Applications"), 0);
}

// Names found without regard to case follow whatever changes the folder, made through
// macsim or straight on the host, each seen by the very next lookup.
TEST(Posix, CaseBlindLookupSeesEveryChangeToTheFolder)
{
    ASSERT_EQ(macsim::mkdir("/Big"), 0);
    for (int i = 0; i < 300; ++i) {
        // The lowercase folder name must reach /Big. O_EXCL makes any second creation of the same
        // name fail.
        int fd = macsim::open(("/big/F" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_EXCL);
        ASSERT_GE(fd, 0) << i;
        ::close(fd);
    }
    auto host = [](const std::string& mac) { return wyntest::HostPath(mac); };
    // Cases run in order on one folder, each change building on what the earlier cases left. When
    // names differ only in case, the one spelt exactly as looked up wins; otherwise the first in
    // byte order wins. "MOVED.txt" sorts before "Moved.txt" because capitals come first.
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* lookedUp;
        const char* found;  // null: missing
    } cases[] = {
        {"made through macsim", [] {}, "/BIG/f299", "/Big/F299"},
        {"created outside", [&] { wyntest::WriteFile("/Big/Outside.TXT", "o"); }, "/big/outside.txt",
         "/Big/Outside.TXT"},
        {"renamed outside", [&] { fs::rename(host("/Big/Outside.TXT"), host("/Big/Moved.txt")); },
         "/big/OUTSIDE.txt", nullptr},
        {"renamed outside, new name", [] {}, "/big/MOVED.TXT", "/Big/Moved.txt"},
        {"an earlier name in byte order", [&] { wyntest::WriteFile("/Big/MOVED.txt", "m"); },
         "/big/moved.TXT", "/Big/MOVED.txt"},
        {"the name as given, though not first in byte order", [] {}, "/big/Moved.txt", "/Big/Moved.txt"},
        {"a link, kept", [&] { fs::create_symlink("F1", host("/Big/Link")); }, "/big/LINK", "/Big/Link"},
        {"the earlier one deleted", [&] { fs::remove(host("/Big/MOVED.txt")); }, "/big/moved.TXT",
         "/Big/Moved.txt"},
        {"deleted through macsim", [] { ASSERT_EQ(macsim::unlink("/big/f7"), 0); }, "/big/f7", nullptr},
        {"renamed through macsim", [] { ASSERT_EQ(macsim::rename("/big/f8", "/big/Eight"), 0); },
         "/big/EIGHT", "/Big/Eight"},
        {"folder replaced", [&] {
             // /Big is now a new folder holding only Fresh.txt, so f1 must be missing, though it
             // still exists in /Old.
             fs::rename(host("/Big"), host("/Old"));
             wyntest::WriteFile("/Big/Fresh.txt", "f");
         },
         "/big/f1", nullptr},
        {"folder replaced, new entry", [] {}, "/big/FRESH.txt", "/Big/Fresh.txt"},
    };
    for (const Case& c : cases) {
        c.change();
        macsim::ResolvedPath resolved;
        // Keep leaves a link in the last position unresolved, so /big/LINK resolves to the link
        // itself.
        ASSERT_EQ(macsim::ResolveMacPath(c.lookedUp, macsim::LeafLink::Keep, resolved), 0) << c.what;
        EXPECT_EQ(resolved.exists, c.found != nullptr) << c.what;
        if (c.found) {
            EXPECT_EQ(resolved.mac, c.found) << c.what;
        }
    }
}

// Paths answered from the kept name indexes (every folder on the way indexed, no link)
// follow changes made straight on the host anywhere on the way: a file added or removed,
// a folder or one above it replaced, a link put into the path, the volume itself replaced.
TEST(Posix, KeptLookupsSeeOutsideChangesAlongThePath)
{
    // A separate volume inside the test root, so replacing the whole volume leaves the root in
    // place.
    const std::string vol = wyntest::Root() + "/vol";
    auto host = [&](const std::string& mac) { return vol + mac; };
    // Creates the parent folders, then a file whose content is its own Mac path.
    auto write = [&](const std::string& mac) {
        fs::create_directories(fs::path(host(mac)).parent_path());
        std::ofstream(host(mac)) << mac;
    };
    write("/Deep/A/B/leaf.txt");
    // A host folder outside the volume that holds fifth.txt, used as a link target below.
    fs::create_directories(wyntest::Root() + "/outside");
    std::ofstream(wyntest::Root() + "/outside/fifth.txt") << "outside";
    // From here on, Mac paths resolve inside vol.
    setenv("MACSIM_ROOT", vol.c_str(), 1);
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* lookedUp;
        const char* found;  // null: missing
        // Expected return of ResolveMacPath. When it is non-zero, the remaining checks for that
        // pass are skipped.
        int err = 0;
    } cases[] = {
        {"as on disk", [] {}, "/Deep/A/B/leaf.txt", "/Deep/A/B/leaf.txt"},
        {"in other case", [] {}, "/deep/a/b/LEAF.TXT", "/Deep/A/B/leaf.txt"},
        {"removed outside", [&] { fs::remove(host("/Deep/A/B/leaf.txt")); }, "/Deep/A/B/leaf.txt", nullptr},
        {"added outside", [&] { write("/Deep/A/B/Leaf.TXT"); }, "/deep/a/b/leaf.txt", "/Deep/A/B/Leaf.TXT"},
        {"folder replaced", [&] {
             // /Deep/A is a new folder holding only B/new.txt. Leaf.TXT now lies in A-old and must
             // be missing.
             fs::rename(host("/Deep/A"), host("/Deep/A-old"));
             write("/Deep/A/B/new.txt");
         },
         "/Deep/A/B/Leaf.TXT", nullptr},
        {"folder replaced, its new entry", [] {}, "/deep/A/b/NEW.txt", "/Deep/A/B/new.txt"},
        {"folder above replaced", [&] {
             fs::rename(host("/Deep"), host("/Deep-old"));
             write("/Deep/A/B/third.txt");
         },
         "/Deep/A/B/new.txt", nullptr},
        {"folder above replaced, its new entry", [] {}, "/DEEP/a/b/third.TXT", "/Deep/A/B/third.txt"},
        {"a link into the volume", [&] {
             fs::remove_all(host("/Deep/A"));
             write("/Elsewhere/B/fourth.txt");
             // The absolute target /Elsewhere is taken as a Mac path inside vol, so resolved.mac
             // becomes /Elsewhere/B/fourth.txt.
             fs::create_directory_symlink("/Elsewhere", host("/Deep/A"));
         },
         "/Deep/A/B/fourth.txt", "/Elsewhere/B/fourth.txt"},
        {"the link replaced by a folder", [&] {
             fs::remove(host("/Deep/A"));
             write("/Deep/A/B/fifth.txt");
         },
         "/deep/a/b/fifth.txt", "/Deep/A/B/fifth.txt"},
        // A host path as a link's target names a simulated path, never the host's item.
        {"a link to a host path", [&] {
             fs::rename(host("/Deep/A/B"), host("/Deep/A/B-old"));
             // fifth.txt exists in the host's outside folder, yet the lookup must fail with
             // ENOENT.
             fs::create_directory_symlink(wyntest::Root() + "/outside", host("/Deep/A/B"));
         },
         "/Deep/A/B/fifth.txt", nullptr, ENOENT},
        {"the host link replaced by a folder", [&] {
             fs::remove(host("/Deep/A/B"));
             fs::rename(host("/Deep/A/B-old"), host("/Deep/A/B"));
         },
         "/Deep/A/B/fifth.txt", "/Deep/A/B/fifth.txt"},
        {"emptied", [&] { fs::remove(host("/Deep/A/B/fifth.txt")); }, "/deep/a/b/FIFTH.txt", nullptr},
        {"a folder renamed over the empty one", [&] {
             write("/Deep/A/C/seventh.txt");
             // Renaming a folder over an empty one replaces it, so B's contents change while its
             // name stays the same.
             fs::rename(host("/Deep/A/C"), host("/Deep/A/B"));
         },
         "/deep/a/b/SEVENTH.txt", "/Deep/A/B/seventh.txt"},
        {"the volume replaced", [&] {
             // The volume moves aside and a new one appears at the same host path, so entries of
             // the old volume must not be found.
             fs::rename(vol, wyntest::Root() + "/vol-old");
             write("/Deep/A/B/sixth.txt");
         },
         "/Deep/A/B/seventh.txt", nullptr},
        {"the volume replaced, its new entry", [] {}, "/deep/A/B/SIXTH.txt", "/Deep/A/B/sixth.txt"},
    };
    for (const Case& c : cases) {
        c.change();
        // Twice: the first lookup may read folders the second then answers from.
        for (int pass = 0; pass < 2; ++pass) {
            macsim::ResolvedPath resolved;
            // Follow resolves a link in the last position as well.
            ASSERT_EQ(macsim::ResolveMacPath(c.lookedUp, macsim::LeafLink::Follow, resolved), c.err) << c.what;
            if (c.err)
                continue;
            EXPECT_EQ(resolved.exists, c.found != nullptr) << c.what;
            // host is the volume path followed by the Mac path, whether or not the item exists.
            EXPECT_EQ(resolved.host, host(resolved.mac)) << c.what;
            struct stat mine, theirs;
            if (!c.found) {
                EXPECT_EQ(macsim::stat(c.lookedUp, &mine), -1) << c.what;
                continue;
            }
            EXPECT_EQ(resolved.mac, c.found) << c.what;
            ASSERT_EQ(macsim::stat(c.lookedUp, &mine), 0) << c.what;
            ASSERT_EQ(::stat(host(c.found).c_str(), &theirs), 0) << c.what;
            // Matching inodes show stat reached that very item, not one with a similar name.
            EXPECT_EQ(mine.st_ino, theirs.st_ino) << c.what;
        }
    }
    // Points MACSIM_ROOT back at the test root for the tests that follow.
    setenv("MACSIM_ROOT", wyntest::Root().c_str(), 1);
}

// stat and lstat answer what the host's own calls answer for the item the path names.
TEST(Posix, StatAndLstatMatchTheHostItem)
{
    wyntest::WriteFile("/S/file", "12345");
    ASSERT_EQ(macsim::mkdir("/S/dir"), 0);
    // A relative link, resolved inside /S to the file.
    fs::create_symlink("file", wyntest::HostPath("/S/link"));
    const struct {
        const char* mac;
        const char* host;  // the item stat reaches
        const char* self;  // the item lstat reaches
    } cases[] = {
        {"/S/file", "/S/file", "/S/file"},
        {"/s/FILE", "/S/file", "/S/file"},
        {"/S/dir", "/S/dir", "/S/dir"},
        {"/S/link", "/S/file", "/S/link"},
        {"/s/LINK", "/S/file", "/S/link"},
        {"/S/dir/../file", "/S/file", "/S/file"},
        {"/S/dir/..", "/S", "/S"},
        {"/", "/", "/"},
    };
    for (const auto& c : cases) {
        struct stat mine, host;
        ASSERT_EQ(macsim::stat(c.mac, &mine), 0) << c.mac;
        // Expected values come from the host's own stat of the item the case names.
        ASSERT_EQ(::stat(wyntest::HostPath(c.host).c_str(), &host), 0) << c.mac;
        EXPECT_EQ(mine.st_ino, host.st_ino) << c.mac;
        EXPECT_EQ(mine.st_mode, host.st_mode) << c.mac;
        EXPECT_EQ(mine.st_size, host.st_size) << c.mac;
        ASSERT_EQ(macsim::lstat(c.mac, &mine), 0) << c.mac;
        ASSERT_EQ(::lstat(wyntest::HostPath(c.self).c_str(), &host), 0) << c.mac;
        EXPECT_EQ(mine.st_ino, host.st_ino) << c.mac;
        EXPECT_EQ(mine.st_mode, host.st_mode) << c.mac;
    }
    struct stat st;
    EXPECT_EQ(macsim::stat("/S/missing", &st), -1);
    EXPECT_EQ(errno, ENOENT);
    // lstat through a regular file fails with ENOTDIR.
    EXPECT_EQ(macsim::lstat("/S/file/x", &st), -1);
    EXPECT_EQ(errno, ENOTDIR);
}

// Everything these calls create must land under MACSIM_ROOT, whatever the path says.
TEST(Posix, NothingIsCreatedOutsideTheRoot)
{
    const std::string base = wyntest::Root();
    const std::string root = base + "/root";
    fs::create_directories(root);
    fs::create_directories(base + "/outside");
    // hostlink targets an absolute host path. uplink climbs three levels from root, which on the
    // host would lead out of the test root altogether.
    fs::create_directory_symlink(base + "/outside", root + "/hostlink");  // a host path
    fs::create_directory_symlink("../../..", root + "/uplink");
    setenv("MACSIM_ROOT", root.c_str(), 1);

    const char* paths[] = {"/../escape1", "../../escape2", "/a/../../../escape3",
                           "/hostlink/escape4", "/uplink/escape5", "/uplink/../outside/escape6"};
    // Each path is tried with fopen, open with "o" appended, mkdir with "d" appended, and a rename
    // of the "o" file to "r". Failures are ignored, since only where items land is checked.
    for (const char* p : paths) {
        FILE* f = macsim::fopen(p, "w");
        if (f)
            std::fclose(f);
        int fd = macsim::open((std::string(p) + "o").c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0)
            ::close(fd);
        macsim::mkdir((std::string(p) + "d").c_str());
        macsim::rename((std::string(p) + "o").c_str(), (std::string(p) + "r").c_str());
    }
    setenv("MACSIM_ROOT", base.c_str(), 1);
    // Nothing may reach the host folder that hostlink points at.
    EXPECT_EQ(wyntest::ListTree(base + "/outside"), "");
    std::string top = wyntest::ListTree(base);
    // ".." above the root stays at the root, and uplink's climb stops there too, so escape1 and
    // escape5 both land directly in root.
    EXPECT_NE(top.find("root/escape1\n"), std::string::npos) << top;
    EXPECT_NE(top.find("root/escape5\n"), std::string::npos) << top;
    // Every listed line naming an escape item must begin with "root/", so nothing was made beside
    // the root or above it within base.
    for (size_t at = top.find("escape"); at != std::string::npos; at = top.find("escape", at + 1)) {
        size_t lineStart = top.rfind('\n', at) + 1;
        EXPECT_EQ(top.compare(lineStart, 5, "root/"), 0) << top.substr(lineStart, at - lineStart + 8);
    }
}

}  // namespace
