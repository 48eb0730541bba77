/*
 * Checks file and folder helpers on a simulated Mac volume stored in the host file system and
 * reached through wyntest::HostPath. It covers temporary names and their permissions, flushing the
 * application's temporary folder, choosing the preferences folder, moving, copying and destroying
 * items, and finding a file's scratch files. Paths handed to the helpers use backslashes, and
 * host-side checks use slashes. The fixture records a fake executable path before each test and
 * clears it, with the application temporary folder, afterwards, since both are process-wide.
 * Finder types are set and read through catalog info to check that moves and copies carry the
 * companion holding them.
 */
#include "Files.h"
#include "ProcessInfo.h"
#include "TestRoot.h"
#include "WYNFolderOps.h"
#include "WYNPath.h"
#include "WYNSystemFolders.h"
#include "WYNString.h"
#include "WYNTempFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

std::string Narrow(const WCHAR* text) { return WYNString(text).ToString(); }

// symlink_status looks at the link itself, so a link counts as existing and its target is never
// followed.
bool Exists(const std::string& mac) { return fs::exists(fs::symlink_status(wyntest::HostPath(mac))); }

// The Finder type kept in an item's companion, "" when it has none.
std::string TypeOf(const std::u16string& path)
{
    FSRef ref;
    FSCatalogInfo info{};
    if (FSRefFromFullPathName(path.c_str(), &ref) != noErr ||
        FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr) != noErr)
        return "gone";
    // finderInfo starts with the 4-byte type. strnlen stops at a zero byte, so an unset type reads
    // as an empty string, while an item that cannot be found answers "gone".
    return std::string(reinterpret_cast<char*>(info.finderInfo), strnlen(reinterpret_cast<char*>(info.finderInfo), 4));
}

void SetType(const std::u16string& path, const char* type)
{
    FSRef ref;
    FSCatalogInfo info{};
    ASSERT_EQ(noErr, FSRefFromFullPathName(path.c_str(), &ref));
    // Only the 4 type bytes are filled; the rest of finderInfo stays zero from the
    // value-initialised info.
    std::memcpy(info.finderInfo, type, 4);
    ASSERT_EQ(noErr, FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info));
}

class TempFiles : public testing::Test {
protected:
    void SetUp() override
    {
        // Writes an empty file at the executable path and records it as the process's own
        // executable.
        wyntest::WriteFile("/Applications/Setup.app/Contents/MacOS/Setup", "");
        macsim::SetOwnExecutablePath("/Applications/Setup.app/Contents/MacOS/Setup");
    }
    void TearDown() override
    {
        // Clearing the application temporary folder keeps one test's setting from reaching the
        // next.
        WYNSetApplicationTempDirectory(nullptr);
        macsim::SetOwnExecutablePath("");
    }
};

}  // namespace

TEST_F(TempFiles, TemporaryNamesAreCreatedPrivatelyAndNeverRepeat)
{
    WCHAR name[MAX_PATH];
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        // Twenty names must all differ, and each lands in the shared private TemporaryItems
        // folder.
        ASSERT_EQ(1, WYNGetTempFileName(name, MAX_PATH, u"wyn", u".tmp"));
        std::string text = Narrow(name);
        EXPECT_EQ(0u, text.find("\\private\\tmp\\TemporaryItems\\wyn")) << text;
        // The leaf is the 3-letter prefix, 6 generated characters and the 4-character extension:
        // 13 characters.
        EXPECT_EQ(3 + 6 + 4u, text.size() - text.rfind('\\') - 1) << text;
        names.insert(text);
    }
    EXPECT_EQ(20u, names.size());
    struct stat st;
    ASSERT_EQ(0, ::stat(wyntest::HostPath("/private/tmp/TemporaryItems").c_str(), &st));
    // The folder is owner-only, 0700, and the name's file already exists with 0600.
    EXPECT_EQ(0700u, st.st_mode & 0777);
    std::string one = *names.begin();
    // Converted to slashes for the host path.
    std::replace(one.begin(), one.end(), '\\', '/');
    ASSERT_EQ(0, ::stat(wyntest::HostPath(one).c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);

    // The application's own folder, made when missing; shorter names when asked for.
    WYNSetApplicationTempDirectory(u"\\Applications\\Temp\\");
    ASSERT_EQ(1, WYNGetTempFileName(name, MAX_PATH, nullptr, nullptr));
    EXPECT_EQ(0u, Narrow(name).find("\\Applications\\Temp\\"));
    // Two generated characters and no extension, so the name is the base plus 2.
    ASSERT_EQ(1, WYNGenerateFileName(name, MAX_PATH, u"\\Applications\\x", nullptr, 2));
    EXPECT_EQ(strlen("\\Applications\\x") + 2, Narrow(name).size());

    // No folder to hold it, or no room for the name: 0 and an empty output.
    EXPECT_EQ(0, WYNGenerateFileName(name, MAX_PATH, u"\\Nowhere\\x", nullptr, 6));
    EXPECT_EQ(0, name[0]);
    // 10 units cannot hold the 15-character base plus 6 more characters.
    EXPECT_EQ(0, WYNGenerateFileName(name, 10, u"\\Applications\\x", nullptr, 6));
}

TEST_F(TempFiles, FlushEmptiesTheApplicationsTemporaryFolder)
{
    wyntest::WriteFile("/Applications/Temp/sub/a", "a");
    WYNFlushTempDirectory();  // no folder set: nothing happens
    EXPECT_TRUE(Exists("/Applications/Temp/sub/a"));
    WYNSetApplicationTempDirectory(u"\\Applications\\Temp\\");
    WYNFlushTempDirectory();
    EXPECT_TRUE(fs::is_directory(wyntest::HostPath("/Applications/Temp")));
    // The folder survives, but its nested folder and file are gone.
    EXPECT_EQ("", wyntest::ListTree(wyntest::HostPath("/Applications/Temp")));
    WCHAR out[MAX_PATH];
    // The answer is the length of the folder path with its trailing backslash.
    EXPECT_EQ(int(strlen("\\Applications\\Temp\\")), WYNGetTempDirectory(out, MAX_PATH));
}

TEST_F(TempFiles, RegistryFolderIsApplicationSupportWhenWritableElsePreferences)
{
    WCHAR out[MAX_PATH];
    ASSERT_GT(WYNGetOSDirectory(out, MAX_PATH), 0);
    EXPECT_EQ("\\Library\\Preferences", Narrow(out));  // no Application Support yet
    fs::create_directories(wyntest::HostPath("/Library/Application Support"));
    ASSERT_GT(WYNGetOSDirectory(out, MAX_PATH), 0);
    EXPECT_EQ("\\Library\\Application Support", Narrow(out));
    // Checking Application Support for writing leaves nothing in it.
    EXPECT_EQ("", wyntest::ListTree(wyntest::HostPath("/Library/Application Support")));

    // A folder that cannot take a file (a file stands where it should be) falls back.
    fs::remove(wyntest::HostPath("/Library/Application Support"));
    wyntest::WriteFile("/Library/Application Support", "not a folder");
    ASSERT_GT(WYNGetOSDirectory(out, MAX_PATH), 0);
    EXPECT_EQ("\\Library\\Preferences", Narrow(out));

    WYNGetMyDocumentsDirectory(out, MAX_PATH);
    // The documents path uses slashes and ends in "/Documents/", with the final slash as its last
    // character.
    EXPECT_EQ(Narrow(out).size() - 1, Narrow(out).rfind("/Documents/") + strlen("/Documents"));
    // The lookup ignores letter case, and a plain file under a folder's name is not a directory.
    EXPECT_TRUE(WYNDirectoryExists(u"\\Library\\preferences"));
    EXPECT_FALSE(WYNDirectoryExists(u"\\Library\\Application Support"));
}

TEST_F(TempFiles, MovesRenameInPlaceOrMoveAndRename)
{
    wyntest::WriteFile("/Users/Shared/a.txt", "a");
    wyntest::WriteFile("/Users/Shared/Sub/keep", "");
    SetType(u"/Users/Shared/a.txt", "TEXT");
    // A bare name renames within the source's folder; a full path moves and renames at once.
    ASSERT_EQ(1, WYNMoveFile(u"\\Users\\Shared\\a.txt", u"b.txt"));
    EXPECT_EQ("a", wyntest::ReadFile("/Users/Shared/b.txt"));
    ASSERT_EQ(1, WYNMoveFile(u"\\Users\\Shared\\b.txt", u"\\Users\\Shared\\Sub\\c.txt"));
    EXPECT_EQ("a", wyntest::ReadFile("/Users/Shared/Sub/c.txt"));
    // The Finder type travels with the moved file.
    EXPECT_EQ("TEXT", TypeOf(u"/Users/Shared/Sub/c.txt"));
    EXPECT_FALSE(Exists("/Users/Shared/b.txt"));
    EXPECT_EQ(0, WYNMoveFile(u"\\Users\\Shared\\missing", u"x"));
    EXPECT_EQ(0, WYNMoveFile(u"\\Users\\Shared\\Sub\\c.txt", u"keep"));  // taken
}

TEST_F(TempFiles, CopyReportsFailureAndCarriesCompanions)
{
    wyntest::WriteFile("/Src/Tree/a.txt", "a");
    wyntest::WriteFile("/Src/Tree/Inner/b", "b");
    SetType(u"/Src/Tree/Inner/b", "BINA");
    wyntest::WriteFile("/Dest/Tree/old", "old");

    EXPECT_EQ(0, WYNCopyFile(u"\\Src\\missing", u"\\Dest\\x", FALSE));
    EXPECT_EQ(0, WYNCopyFile(u"\\Src\\Tree\\a.txt", u"\\Nowhere\\x", FALSE));
    // Copying onto an existing folder replaces it, so the old file there is gone.
    ASSERT_EQ(1, WYNCopyFile(u"\\Src\\Tree", u"\\Dest\\Tree", FALSE));
    EXPECT_FALSE(Exists("/Dest/Tree/old"));
    EXPECT_EQ("BINA", TypeOf(u"/Dest/Tree/Inner/b"));
    ASSERT_EQ(1, WYNCopyFile(u"\\Src\\Tree\\Inner\\b", u"\\Dest\\b2", FALSE));
    EXPECT_EQ("BINA", TypeOf(u"/Dest/b2"));
    EXPECT_EQ("b", wyntest::ReadFile("/Dest/b2"));

    // Folder copy merges; a move leaves the source empty.
    wyntest::WriteFile("/Merge/keep", "k");
    // TRUE moves: the destination keeps its own file and gains the source's, including the
    // .~side~.b companion holding b's type, and the source folder is left empty.
    ASSERT_EQ(1, WYNCopyFolder(u"\\Src\\Tree", u"\\Merge", TRUE));
    EXPECT_EQ("Inner/\nInner/.~side~.b\nInner/b\na.txt\nkeep\n", wyntest::ListTree(wyntest::HostPath("/Merge")));
    EXPECT_EQ("", wyntest::ListTree(wyntest::HostPath("/Src/Tree")));

    // A link inside the tree is not followed: the copy reports it and the rest still goes.
    wyntest::WriteFile("/Outside/secret", "s");
    wyntest::WriteFile("/Linked/a", "a");
    fs::create_directory_symlink(wyntest::HostPath("/Outside"), wyntest::HostPath("/Linked/out"));
    // A folder link makes the whole copy answer 0, yet the regular file is still copied and the
    // link is not.
    EXPECT_EQ(0, WYNCopyFolder(u"\\Linked", u"\\Copied", FALSE));
    EXPECT_EQ("a\n", wyntest::ListTree(wyntest::HostPath("/Copied")));
}

TEST_F(TempFiles, DestroyDeletesTreesWithoutFollowingLinks)
{
    wyntest::WriteFile("/Outside/precious", "p");
    wyntest::WriteFile("/Doomed/Inner/x", "x");
    SetType(u"/Doomed/Inner/x", "TEXT");
    fs::create_directory_symlink(wyntest::HostPath("/Outside"), wyntest::HostPath("/Doomed/Inner/link"));
    wyntest::WriteFile("/Doomed2/y", "y");

    // SousWYNDestroyDirectory empties the folder but keeps it; WYNDestroyDirectory removes the
    // folder itself.
    ASSERT_EQ(1, SousWYNDestroyDirectory(u"\\Doomed2"));
    EXPECT_TRUE(fs::is_directory(wyntest::HostPath("/Doomed2")));
    EXPECT_FALSE(Exists("/Doomed2/y"));
    ASSERT_EQ(1, WYNDestroyDirectory(u"\\Doomed"));
    EXPECT_FALSE(Exists("/Doomed"));
    // The link inside was removed, not followed, so its target's file is intact.
    EXPECT_EQ("p", wyntest::ReadFile("/Outside/precious"));
    // A folder that is already gone answers 0.
    EXPECT_EQ(0, WYNDestroyDirectory(u"\\Doomed"));
    // Doomed2 is empty by now, so the plain remove succeeds.
    EXPECT_EQ(1, WYNRemoveDirectory(u"\\Doomed2"));
}

// A file's scratch files are found beside it, in any folder, the volume's root too; items of
// other names or lengths are not its scratch files.
TEST_F(TempFiles, ScratchFilesAreFoundBesideTheirFileWhereverItIs)
{
    for (const std::string folder : {"/", "/Applications/My Product/"}) {
        SCOPED_TRACE(folder);
        const std::string log = folder + ".uninstallinfos.log";
        // The pattern puts six placeholder characters nine past the end of the log's name; filling
        // them in gives a real scratch name.
        const std::string scratch = ScratchPattern(log).replace(log.size() + 9, 6, "Ab12Cd");
        // The decoys are one character short, use a different word, or belong to another file.
        for (const std::string& item :
             {scratch, log + ".unsaved-Ab12C", log + ".kept-Ab12Cd", folder + "other.unsaved-Ab12Cd"})
            wyntest::WriteFile(item, "text");
        // Only the true scratch file must come back.
        EXPECT_EQ(ScratchFilesOf(log), std::vector<std::string>{scratch});
    }
}
