/*
 * Checks that a file's type and resource fork live in a hidden companion item on the host, and
 * that the companion follows the file through renames, moves, tree copies and deletions. Ref,
 * Decorate and Forks use File Manager calls on simulated paths. Listing reads a folder through the
 * simulated POSIX calls, while wyntest::ListTree shows the raw host folder, so each test can
 * compare what the application sees with what is really stored. The host listings show each
 * companion beside its item, under a name built from the item's own.
 */
#include "FileTree.h"
#include "Files.h"
#include "Posix.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Resolves a simulated path to an FSRef; a failure is recorded with the path in the message, and
// the test goes on with the returned ref.
FSRef Ref(const std::string& path)
{
    FSRef ref;
    EXPECT_EQ(noErr, FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr)) << path;
    return ref;
}

// Gives a file a type, a creator and a resource fork.
void Decorate(const std::string& path, const char* type, const std::string& rsrc)
{
    FSRef ref = Ref(path);
    FSCatalogInfo info{};
    // The first four bytes of the Finder info take the type and the next four the creator, which
    // is the same for every decorated file.
    std::memcpy(info.finderInfo, type, 4);
    std::memcpy(info.finderInfo + 4, "WYNx", 4);
    ASSERT_EQ(noErr, FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info));
    HFSUniStr255 name;
    // The resource fork is opened by its fork name, written from offset zero and closed; an ASSERT
    // failure here ends only this helper, not the test.
    FSGetResourceForkName(&name);
    FSIORefNum fork = 0;
    ASSERT_EQ(noErr, FSOpenFork(&ref, name.length, name.unicode, fsRdWrPerm, &fork));
    ByteCount written = 0;
    ASSERT_EQ(noErr, FSWriteFork(fork, fsFromStart, 0, ByteCount(rsrc.size()), rsrc.data(), &written));
    FSCloseFork(fork);
}

// "type/resource fork" of a file, "-" for a part it lacks.
std::string Forks(const std::string& path)
{
    FSRef ref = Ref(path);
    FSCatalogInfo info{};
    // A failed catalog lookup is reported as "gone" instead of a type.
    if (FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo | kFSCatInfoRsrcSizes, &info, nullptr, nullptr,
                         nullptr) != noErr)
        return "gone";
    std::string type(reinterpret_cast<char*>(info.finderInfo), 4);
    if (type == std::string(4, '\0'))
        type = "-";
    HFSUniStr255 name;
    FSGetResourceForkName(&name);
    FSIORefNum fork = 0;
    // A fork that cannot be opened counts as absent, so an undecorated file such as "/D/plain"
    // gives "-/-"; a fork that opens but is empty would give "-/".
    if (FSOpenFork(&ref, name.length, name.unicode, fsRdPerm, &fork) != noErr)
        return type + "/-";
    // The buffer is sized from the fork length that the same catalog call reported, so the whole
    // fork is read at once.
    std::string rsrc(size_t(info.rsrcLogicalSize), '\0');
    ByteCount got = 0;
    FSReadFork(fork, fsFromStart, 0, ByteCount(rsrc.size()), rsrc.data(), &got);
    FSCloseFork(fork);
    return type + "/" + rsrc;
}

std::string Listing(const std::string& macFolder)
{
    std::string out;
    DIR* dir = macsim::opendir(macFolder.c_str());
    // Entries come from the simulated readdir, which must hide companions; the dot entries are
    // skipped and each name is followed by ";".
    while (struct dirent* entry = macsim::readdir(dir))
        if (std::strcmp(entry->d_name, ".") && std::strcmp(entry->d_name, ".."))
            out += std::string(entry->d_name) + ";";
    macsim::closedir(dir);
    return out;
}

}  // namespace

TEST(Sidecar, ForksFollowTheirItemAndStayHidden)
{
    wyntest::WriteFile("/D/a.txt", "data");
    Decorate("/D/a.txt", "TEXT", "RSRC");
    EXPECT_EQ("TEXT/RSRC", Forks("/D/a.txt"));
    EXPECT_EQ("data", wyntest::ReadFile("/D/a.txt"));
    // Only the item is listed, though the host folder also holds its companion.
    EXPECT_EQ("a.txt;", Listing("/D"));

    // Renames and moves through either interface carry the companion.
    ASSERT_EQ(0, macsim::mkdir("/E"));
    // The POSIX rename and the File Manager move are both applied, and Forks on the final path
    // shows the companion followed both steps.
    ASSERT_EQ(0, macsim::rename("/D/a.txt", "/D/b.txt"));
    FSRef b = Ref("/D/b.txt"), e = Ref("/E");
    ASSERT_EQ(noErr, FSMoveObject(&b, &e, nullptr));
    EXPECT_EQ("TEXT/RSRC", Forks("/E/b.txt"));
    EXPECT_EQ("", Listing("/D"));

    // Deleting the item deletes the companion: the host folder is empty afterwards.
    FSRef moved = Ref("/E/b.txt");
    ASSERT_EQ(noErr, FSDeleteObject(&moved));
    // Unlike Listing, the host listing would show a leftover companion, so an empty string shows
    // it was deleted with the item.
    EXPECT_EQ("", wyntest::ListTree(wyntest::HostPath("/E")));

    // A file that never had one has no resource fork and a blank type.
    wyntest::WriteFile("/D/plain", "x");
    EXPECT_EQ("-/-", Forks("/D/plain"));

    // Renamed over a decorated file, a plain one does not take the replaced file's forks.
    wyntest::WriteFile("/D/decorated", "old");
    Decorate("/D/decorated", "APPL", "OLD");
    // A host listing of only "decorated" shows that the replaced file's companion was removed
    // rather than inherited.
    ASSERT_EQ(0, macsim::rename("/D/plain", "/D/decorated"));
    EXPECT_EQ("-/-", Forks("/D/decorated"));
    EXPECT_EQ("decorated\n", wyntest::ListTree(wyntest::HostPath("/D")));
}

TEST(Sidecar, TreeCopyCarriesBothForksAndReplacesOnlyOnSuccess)
{
    wyntest::WriteFile("/Src/App/Contents/Info", "info");
    wyntest::WriteFile("/Src/App/icon", "pixels");
    Decorate("/Src/App/icon", "icns", "ICON");
    wyntest::WriteFile("/Dest/App/old", "old");

    FSRef src = Ref("/Src/App"), dest = Ref("/Dest");
    // With replacing off, the existing "/Dest/App" makes the copy fail; the next call turns
    // replacing on.
    EXPECT_EQ(dupFNErr, FSCopyObjectTree(&src, &dest, 0, nullptr, false, nullptr));
    ASSERT_EQ(noErr, FSCopyObjectTree(&src, &dest, 0, nullptr, true, nullptr));
    EXPECT_EQ("icns/ICON", Forks("/Dest/App/icon"));
    EXPECT_EQ("info", wyntest::ReadFile("/Dest/App/Contents/Info"));
    // No "old" entry remains, so the replaced folder went whole, and the icon's companion was
    // copied beside it on the host.
    EXPECT_EQ("App/\nApp/.~side~.icon\nApp/Contents/\nApp/Contents/Info\nApp/icon\n",
              wyntest::ListTree(wyntest::HostPath("/Dest")));

    // Under a new name; and a folder never into itself.
    const UniChar copy[] = {'C', 'o', 'p', 'y'};
    // A name length of 4 with these characters creates "/Dest/Copy" instead of reusing the source
    // name.
    ASSERT_EQ(noErr, FSCopyObjectTree(&src, &dest, 4, copy, false, nullptr));
    EXPECT_EQ("icns/ICON", Forks("/Dest/Copy/icon"));
    FSRef inner = Ref("/Src/App/Contents");
    EXPECT_EQ(paramErr, FSCopyObjectTree(&src, &inner, 0, nullptr, true, nullptr));

    // An unreadable file fails the copy: the item it would replace stays whole.
    wyntest::WriteFile("/Src/App/secret", "s");
    // The named pipe is made directly on the host, where the copy cannot read it as a file, so the
    // replacing copy fails.
    ASSERT_EQ(0, ::mkfifo(wyntest::HostPath("/Src/App/pipe").c_str(), 0644));
    EXPECT_NE(noErr, FSCopyObjectTree(&src, &dest, 0, nullptr, true, nullptr));
    EXPECT_EQ("icns/ICON", Forks("/Dest/App/icon"));
    // The search is for lowercase "copy", so the "Copy" folder made earlier does not match.
    EXPECT_EQ(std::string::npos, wyntest::ListTree(wyntest::HostPath("/Dest")).find("copy"));
}

TEST(Sidecar, TreeWorkNeverFollowsLinksOutOfTheTree)
{
    wyntest::WriteFile("/Outside/keep.txt", "keep");
    wyntest::WriteFile("/Tree/file", "f");
    fs::create_directory_symlink(wyntest::HostPath("/Outside"), wyntest::HostPath("/Tree/link"));

    FSRef tree = Ref("/Tree"), root = Ref("/");
    const UniChar name[] = {'C'};
    ASSERT_EQ(noErr, FSCopyObjectTree(&tree, &root, 1, name, false, nullptr));
    // The copy reproduces the link as a link instead of copying the folder it points to.
    EXPECT_TRUE(fs::is_symlink(wyntest::HostPath("/C/link")));

    ASSERT_EQ(noErr, FSDeleteObjectTree(&tree, false));
    EXPECT_FALSE(fs::exists(wyntest::HostPath("/Tree")));
    EXPECT_EQ("keep", wyntest::ReadFile("/Outside/keep.txt"));

    FSRef c = Ref("/C");
    // With true, the folder itself is kept and only its contents go, again without reaching
    // through the link.
    ASSERT_EQ(noErr, FSDeleteObjectTree(&c, true));
    EXPECT_TRUE(fs::is_directory(wyntest::HostPath("/C")));
    EXPECT_EQ("", wyntest::ListTree(wyntest::HostPath("/C")));
    EXPECT_EQ("keep", wyntest::ReadFile("/Outside/keep.txt"));
}
