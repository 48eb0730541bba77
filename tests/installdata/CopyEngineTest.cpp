/*
 * Tests the copy engine against a simulated Mac file system, where wyntest::HostPath maps a Mac
 * path to the host and File Manager calls read and write Finder information and resource forks.
 * Helpers decorate source files and read back what a copy produced. A progress callback and atomic
 * flags are shared with the engine, which polls the cancel and pause flags while copying. The
 * fixture resets those flags, sets umask 022 and points the global app at its own services, whose
 * aInstalledFiles list is filled by folder copies with the files they placed.
 */
#include "CopyEngine.h"
#include "FileSidecar.h"
#include "Files.h"
#include "InstallAppServices.h"
#include "Posix.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <set>
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Turns a Mac path into an FSRef and fails the test if that cannot be done. The zeroed ref is
// still returned so the caller goes on.
FSRef Ref(const std::string& path)
{
    FSRef ref{};
    EXPECT_EQ(noErr, FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr))
        << path;
    return ref;
}

HFSUniStr255 ResourceForkName()
{
    HFSUniStr255 name;
    FSGetResourceForkName(&name);
    return name;
}

// Sets the 8 bytes of file type then creator in the Finder information, so typeCreator must hold
// at least 8 bytes. An empty rsrc leaves the resource fork untouched; otherwise it is written from
// the fork's start.
void Decorate(const std::string& path, const char* typeCreator, const std::string& rsrc)
{
    FSRef ref = Ref(path);
    FSCatalogInfo info{};
    std::memcpy(info.finderInfo, typeCreator, 8);
    ASSERT_EQ(noErr, FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info));
    if (rsrc.empty())
        return;
    HFSUniStr255 name = ResourceForkName();
    FSIORefNum fork = 0;
    ASSERT_EQ(noErr, FSOpenFork(&ref, name.length, name.unicode, fsRdWrPerm, &fork));
    ByteCount written = 0;
    ASSERT_EQ(noErr, FSWriteFork(fork, fsFromStart, 0, ByteCount(rsrc.size()), rsrc.data(), &written));
    FSCloseFork(fork);
}

std::string TypeCreator(const std::string& path)
{
    FSRef ref = Ref(path);
    FSCatalogInfo info{};
    FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr);
    return std::string(reinterpret_cast<const char*>(info.finderInfo), 8);
}

// Gives at most the resource fork's first 256 bytes, or an empty string when the fork cannot be
// opened. Every fork written in these tests is shorter than that.
std::string ResourceFork(const std::string& path)
{
    FSRef ref = Ref(path);
    HFSUniStr255 name = ResourceForkName();
    FSIORefNum fork = 0;
    if (FSOpenFork(&ref, name.length, name.unicode, fsRdPerm, &fork) != noErr)
        return "";
    char buffer[256];
    ByteCount got = 0;
    FSReadFork(fork, fsFromStart, 0, sizeof buffer, buffer, &got);
    FSCloseFork(fork);
    return std::string(buffer, got);
}

// Widens each byte to one UTF-16 unit, which is right only for ASCII paths.
std::u16string U16(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

// lstat does not follow a link, so a link counts as existing even when its target does not.
bool Exists(const std::string& mac)
{
    struct stat st;
    return ::lstat(wyntest::HostPath(mac).c_str(), &st) == 0;
}

// Every entry of a simulated folder as the host sees it, hidden companions excluded.
std::set<std::string> Entries(const std::string& mac)
{
    std::set<std::string> names;
    // rfind starting at position 0 can match only at the start, so this skips names that begin
    // with the prefix.
    for (const auto& entry : fs::directory_iterator(wyntest::HostPath(mac)))
        if (entry.path().filename().string().rfind(".~side~.", 0) != 0)
            names.insert(entry.path().filename().string());
    return names;
}

// These are shared with the engine and with the worker thread. The callback adds up bytes and
// calls, and every copy polls the cancel and pause flags.
std::atomic<long long> gProgressTotal{0};
std::atomic<int> gProgressCalls{0};
std::atomic<bool> gCancel{false};
std::atomic<bool> gPause{false};
std::atomic<bool> gCancelOnFirstChunk{false};

void CountProgress(SInt64 bytes)
{
    gProgressTotal += bytes;
    ++gProgressCalls;
    // With this set, the first progress call cancels the copy, so exactly one chunk is reported.
    if (gCancelOnFirstChunk)
        gCancel = true;
}

class CopyEngine : public testing::Test {
protected:
    void SetUp() override
    {
        ::umask(022);
        gProgressTotal = 0;
        gProgressCalls = 0;
        gCancel = false;
        gPause = false;
        gCancelOnFirstChunk = false;
        // Folder copies record the files they place through the global app, here the fixture's
        // services.
        app = &services;
    }
    void TearDown() override { app = nullptr; }

    // Passes writable buffers, since the engine takes non-const paths.
    int CopyFile(const std::string& from, const std::string& to, SInt64* copied = nullptr)
    {
        std::u16string a = U16(from), b = U16(to);
        return FileCopyMac(&a[0], &b[0], copied, CountProgress, &gCancel, &gPause);
    }

    InstallAppServices services;
};

}  // namespace

TEST_F(CopyEngine, CopiesForksAndFinderInformationAndRecordsEachFile)
{
    wyntest::WriteFile("/Src/Doc.qix", "scene data");
    wyntest::WriteFile("/Src/Plain", "no resource fork");
    Decorate("/Src/Doc.qix", "QIX WYNa", "resource bytes");
    Decorate("/Src/Plain", "TEXTttxt", "");
    ::chmod(wyntest::HostPath("/Src/Plain").c_str(), 0777);

    // A default Dossier has an empty name list, so every file of the folder is copied.
    Dossier everything;
    ASSERT_EQ(CopyFolder(&everything, u"\\Src", u"\\Applications\\Demo", CountProgress, nullptr,
                         &gCancel, &gPause, false),
              1);
    EXPECT_EQ(wyntest::ReadFile("/Applications/Demo/Doc.qix"), "scene data");
    EXPECT_EQ(ResourceFork("/Applications/Demo/Doc.qix"), "resource bytes");
    EXPECT_EQ(TypeCreator("/Applications/Demo/Doc.qix"), "QIX WYNa");
    EXPECT_EQ(ResourceFork("/Applications/Demo/Plain"), "");
    EXPECT_EQ(TypeCreator("/Applications/Demo/Plain"), "TEXTttxt");
    struct stat st;
    ASSERT_EQ(::stat(wyntest::HostPath("/Applications/Demo/Plain").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);  // executable stays so, never writable by others
    EXPECT_EQ(Entries("/Applications/Demo"), (std::set<std::string>{"Doc.qix", "Plain"}));

    // Each copied file is recorded once, by its final Mac path.
    ASSERT_EQ(services.aInstalledFiles.GetSize(), 2);
    std::set<std::string> recorded{services.aInstalledFiles[0], services.aInstalledFiles[1]};
    EXPECT_EQ(recorded, (std::set<std::string>{"/Applications/Demo/Doc.qix", "/Applications/Demo/Plain"}));
}

// A folder copy over an earlier install replaces each file under the spelling already on
// disk, the new file's forks replacing the old ones.
TEST_F(CopyEngine, FolderCopyReplacesFilesWhateverTheirCase)
{
    wyntest::WriteFile("/Src/ReadMe", "new text");
    wyntest::WriteFile("/Src/Tool", "new tool");
    Decorate("/Src/Tool", "APPLWYNa", "new rsrc");
    wyntest::WriteFile("/Dest/README", "old text");
    Decorate("/Dest/README", "TEXTold ", "old rsrc");
    wyntest::WriteFile("/Dest/tool", "old tool");
    // The destination already holds README and tool under another case. Each new file goes under
    // the spelling already on disk, so the entries stay README and tool. ReadMe has no forks of
    // its own, so the old type and resource fork leave with the old file.
    ASSERT_EQ(CopyFolder(nullptr, u"/Src", u"/Dest", nullptr, nullptr, &gCancel, &gPause, false), 1);
    // The install ends: what it kept aside goes.
    EXPECT_TRUE(services.aInstalledFiles.Kept().Drop());
    EXPECT_EQ(Entries("/Dest"), (std::set<std::string>{"README", "tool"}));
    const struct {
        const char* path;
        const char* data;
        std::string typeCreator;
        const char* rsrc;
    } expected[] = {
        {"/Dest/README", "new text", std::string(8, '\0'), ""},
        {"/Dest/tool", "new tool", "APPLWYNa", "new rsrc"},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(wyntest::ReadFile(e.path), e.data) << e.path;
        EXPECT_EQ(TypeCreator(e.path), e.typeCreator) << e.path;
        EXPECT_EQ(ResourceFork(e.path), e.rsrc) << e.path;
    }
}

// The name list matches by exact case. With inclusion 0 the listed ReadMe is left out but readme
// is copied; with 1 only ReadMe is. When recursing, the list applies inside Sub too, which comes
// out empty.
TEST_F(CopyEngine, NameListLeavesOutOrSelectsFiles)
{
    for (const char* name : {"ReadMe", "readme", "App"})
        wyntest::WriteFile(std::string("/Src/") + name, name);
    wyntest::WriteFile("/Src/Sub/ReadMe", "nested");
    const struct {
        int inclusion;
        bool recurse;
        std::set<std::string> copied;
    } cases[] = {
        {0, false, {"readme", "App"}},
        {1, false, {"ReadMe"}},
        {0, true, {"readme", "App", "Sub"}},
    };
    int round = 0;
    for (const auto& c : cases) {
        Dossier folder;
        folder.names.Add(FilePath("ReadMe"));
        folder.inclusionList = c.inclusion;
        std::string to = "/Dest" + std::to_string(round++);
        ASSERT_EQ(CopyFolder(&folder, u"/Src", U16(to).c_str(), nullptr, nullptr, &gCancel, &gPause, c.recurse), 1);
        EXPECT_EQ(Entries(to), c.copied) << to;
        if (c.recurse) {
            EXPECT_TRUE(Entries(to + "/Sub").empty());  // the list applies at every level
        }
    }
}

TEST_F(CopyEngine, SymbolicLinksAreCopiedAsLinks)
{
    wyntest::WriteFile("/Src/Real", "data");
    wyntest::WriteFile("/Outside/Secret", "secret");
    fs::create_directory_symlink(wyntest::HostPath("/Outside"), wyntest::HostPath("/Src/FolderLink"));
    fs::create_symlink("Real", wyntest::HostPath("/Src/FileLink"));

    // Links are recreated as links with their stored target. The folder link's target is never
    // entered, so Secret is not copied, and all three items are recorded.
    ASSERT_EQ(CopyFolder(nullptr, u"/Src", u"/Dest", nullptr, nullptr, &gCancel, &gPause, true), 1);
    EXPECT_TRUE(fs::is_symlink(wyntest::HostPath("/Dest/FileLink")));
    EXPECT_EQ(fs::read_symlink(wyntest::HostPath("/Dest/FileLink")), "Real");
    EXPECT_TRUE(fs::is_symlink(wyntest::HostPath("/Dest/FolderLink")));
    EXPECT_EQ(Entries("/Dest"), (std::set<std::string>{"FileLink", "FolderLink", "Real"}));
    EXPECT_EQ(services.aInstalledFiles.GetSize(), 3);
}

// A hostile disc: a link, then a folder and a file whose names differ from the link's
// only in letter case. Looked up as the Mac would, each name finds the link copied a
// moment before; nothing may be written through it.
TEST_F(CopyEngine, HostileDiscLinkThenItemsOfTheSameNameInOtherCase)
{
    wyntest::WriteFile("/Outside/Kept", "outside");
    const struct {
        const char* link;
        const char* target;
        bool folder;  // the item after the link: a folder holding a file, or a plain file
        int result;
    } cases[] = {
        {"ALINK", "/Outside", true, 0},
        {"ALINK", "../Outside/Kept", false, 1},
        {"ALINK", "../Src2/alink", false, 1},  // the link names the very file copied
    };
    int round = 0;
    // Each round uses fresh source and destination folders. The host is case-sensitive, so ALINK
    // and alink can both exist in the source, while the copy looks names up without case.
    for (const auto& c : cases) {
        const std::string src = "/Src" + std::to_string(round), dest = "/Dest" + std::to_string(round++);
        wyntest::WriteFile(src + (c.folder ? "/alink/Planted" : "/alink"), "from the disc");
        fs::create_symlink(c.target, wyntest::HostPath(src + "/" + c.link));

        // When the second item is a folder, the copy returns 0 instead of writing through the
        // link. When it is a file, the copy succeeds.
        EXPECT_EQ(CopyFolder(nullptr, U16(src).c_str(), U16(dest).c_str(), nullptr, nullptr, &gCancel,
                             &gPause, true),
                  c.result)
            << src;
        EXPECT_EQ(Entries("/Outside"), std::set<std::string>{"Kept"}) << src;
        EXPECT_EQ(wyntest::ReadFile("/Outside/Kept"), "outside") << src;
        if (!c.folder) {
            // The file replaces the link it met rather than being taken as copied already.
            struct stat st;
            ASSERT_EQ(::lstat(wyntest::HostPath(dest + "/" + c.link).c_str(), &st), 0) << src;
            EXPECT_TRUE(S_ISREG(st.st_mode)) << src;
            EXPECT_EQ(wyntest::ReadFile(dest + "/" + c.link), "from the disc") << src;
        }
    }
}

// The first copy fails because /Dest is missing and reports 0 bytes. Once the folder exists,
// copied counts only the 600000 data bytes. Progress also adds the 100 resource bytes, 600100 in
// all, over four calls.
TEST_F(CopyEngine, ProgressCountsBothForksAndCopiedCountsTheData)
{
    std::string data(600000, 'd');
    wyntest::WriteFile("/Src/Big", data);
    Decorate("/Src/Big", "BINAWYNa", std::string(100, 'r'));
    SInt64 copied = -1;
    ASSERT_EQ(CopyFile("/Src/Big", "/Dest/Big", &copied), 0);  // the folder is missing
    EXPECT_EQ(copied, 0);
    fs::create_directory(wyntest::HostPath("/Dest"));
    ASSERT_EQ(CopyFile("/Src/Big", "/Dest/Big", &copied), 1);
    EXPECT_EQ(copied, 600000);
    EXPECT_EQ(gProgressTotal, 600100);
    EXPECT_EQ(gProgressCalls, 4);  // three data chunks, one resource chunk
    EXPECT_EQ(wyntest::ReadFile("/Dest/Big"), data);
}

// The worker starts paused. After 100 ms no chunk has been reported and nothing exists under the
// destination name. Clearing the flag lets the copy finish and return 1.
TEST_F(CopyEngine, PauseHoldsTheCopyUntilCleared)
{
    wyntest::WriteFile("/Src/File", std::string(300000, 'p'));
    fs::create_directory(wyntest::HostPath("/Dest"));
    gPause = true;
    int result = -1;
    std::thread worker([&] { result = CopyFile("/Src/File", "/Dest/File"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(gProgressCalls, 0);
    EXPECT_FALSE(Exists("/Dest/File"));
    gPause = false;
    worker.join();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(wyntest::ReadFile("/Dest/File").size(), 300000u);
}

// Cancelling after the first chunk still returns 1. The old destination stays as it was, and no
// partial file is left beside it.
TEST_F(CopyEngine, CancelMidCopyKeepsWhatWasThere)
{
    wyntest::WriteFile("/Src/File", std::string(600000, 'n'));
    wyntest::WriteFile("/Dest/File", "old version");
    gCancelOnFirstChunk = true;
    EXPECT_EQ(CopyFile("/Src/File", "/Dest/File"), 1);
    EXPECT_EQ(gProgressCalls, 1);
    EXPECT_EQ(wyntest::ReadFile("/Dest/File"), "old version");
    EXPECT_EQ(Entries("/Dest"), (std::set<std::string>{"File"}));

    // In a folder copy the cut-short file is neither there nor recorded.
    gCancel = false;
    // gCancelOnFirstChunk is still set, so the folder copy is cancelled during its only file.
    ASSERT_EQ(CopyFolder(nullptr, u"/Src", u"/Fresh", CountProgress, nullptr, &gCancel, &gPause, false), 1);
    EXPECT_TRUE(Entries("/Fresh").empty());
    EXPECT_EQ(services.aInstalledFiles.GetSize(), 0);
}

// A folder standing at the destination, a parent that is a file and a missing source each return
// 0. Each leaves the destination folder's contents as they were.
TEST_F(CopyEngine, FailedCopyLeavesNothingUnderTheFinalName)
{
    wyntest::WriteFile("/Src/File", "new");
    wyntest::WriteFile("/Dest/File/Inside", "a folder stands where the file should go");
    EXPECT_EQ(CopyFile("/Src/File", "/Dest/File"), 0);
    EXPECT_EQ(wyntest::ReadFile("/Dest/File/Inside"), "a folder stands where the file should go");
    EXPECT_EQ(Entries("/Dest"), (std::set<std::string>{"File"}));

    wyntest::WriteFile("/NotAFolder", "x");
    EXPECT_EQ(CopyFile("/Src/File", "/NotAFolder/File"), 0);
    EXPECT_EQ(CopyFile("/Src/Missing", "/Dest/Other"), 0);
    EXPECT_EQ(Entries("/Dest"), (std::set<std::string>{"File"}));

    Dossier folder;
    // The folder copy meets the same folder at /Dest/File, fails and records nothing.
    EXPECT_EQ(CopyFolder(&folder, u"/Src", u"/Dest", nullptr, nullptr, &gCancel, &gPause, false), 0);
    EXPECT_EQ(services.aInstalledFiles.GetSize(), 0);
}

// A folder copy that fails tells its own cause (a full disk told from the rest by it), not
// a general input/output error.
TEST_F(CopyEngine, AFailedFolderCopyTellsItsOwnCause)
{
    // Each case lays its cause inside a child process. A folder where the file goes must give
    // EISDIR, and a file-size limit of 4096 bytes must give EFBIG.
    const struct {
        const char* name;
        int cause;
        void (*lay)();
    } cases[] = {
        {"a folder where a file goes", EISDIR, [] { wyntest::WriteFile("/Dest/File/Inside", "a folder's"); }},
        {"a file larger than the process may write", EFBIG,
         [] {
             // SIGXFSZ is ignored so that a write past the limit fails with EFBIG instead of
             // ending the child.
             const struct rlimit limit = {4096, 4096};
             ::signal(SIGXFSZ, SIG_IGN);
             ::setrlimit(RLIMIT_FSIZE, &limit);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing /Dest gives each case a fresh destination, since the first case's folder was
        // laid on disk by its child.
        std::filesystem::remove_all(wyntest::HostPath("/Dest"));
        wyntest::WriteFile("/Src/File", std::string(100000, 'n'));
        // In a child: a limit on the size of files is the whole process's.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            c.lay();
            // errno is cleared so the exit status carries the engine's own error. A copy that
            // succeeds exits with 255, which no case expects.
            errno = 0;
            const int copied = CopyFolder(nullptr, u"/Src", u"/Dest", nullptr, nullptr, &gCancel, &gPause, true);
            ::_exit(copied == 0 ? errno : 255);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        // WEXITSTATUS gives back the errno value the child exited with.
        EXPECT_EQ(WEXITSTATUS(status), c.cause) << std::strerror(WEXITSTATUS(status));
    }
}

// Copying a file onto itself, by the same spelling or another letter case, returns 1 and leaves
// its data and resource fork intact.
TEST_F(CopyEngine, CopyOntoItselfKeepsTheFile)
{
    wyntest::WriteFile("/Src/File", "precious");
    Decorate("/Src/File", "TEXTWYNa", "rsrc");
    EXPECT_EQ(CopyFile("/Src/File", "/Src/File"), 1);
    EXPECT_EQ(CopyFile("/Src/File", "/src/FILE"), 1);  // the same item by another spelling
    EXPECT_EQ(wyntest::ReadFile("/Src/File"), "precious");
    EXPECT_EQ(ResourceFork("/Src/File"), "rsrc");
}

// FileCopy copies only the data fork. The old resource fork goes, the Finder information comes out
// as zero bytes, and copied counts the 4 data bytes.
TEST_F(CopyEngine, DataOnlyCopyDropsTheOldResourceFork)
{
    wyntest::WriteFile("/Src/File", "data");
    wyntest::WriteFile("/Dest/File", "old");
    Decorate("/Src/File", "TEXTWYNa", "rsrc");
    Decorate("/Dest/File", "OLD OLD ", "old rsrc");
    std::u16string from = u"\\Src\\File", to = u"\\Dest\\File";
    SInt64 copied = 0;
    ASSERT_EQ(FileCopy(&from[0], &to[0], &copied, nullptr, &gCancel, &gPause), 1);
    EXPECT_EQ(from, u"/Src/File");  // separators turned in place
    EXPECT_EQ(copied, 4);
    EXPECT_EQ(wyntest::ReadFile("/Dest/File"), "data");
    EXPECT_EQ(ResourceFork("/Dest/File"), "");
    EXPECT_EQ(TypeCreator("/Dest/File"), std::string(8, '\0'));
}

// CreateDirs makes each missing folder of the path with mode 0755 and sets the custom icon bit,
// 0x04 in the high byte of the Finder flags at finderInfo[8]. The existing parent keeps its 0775
// mode and gets no sidecar.
TEST_F(CopyEngine, CreateDirsMarksOnlyTheFoldersItMakes)
{
    fs::create_directory(wyntest::HostPath("/Applications"));
    ::chmod(wyntest::HostPath("/Applications").c_str(), 0775);
    std::u16string path = u"\\Applications\\Product\\Data\\";
    CreateDirs(&path[0]);
    struct stat st;
    ASSERT_EQ(::stat(wyntest::HostPath("/Applications").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0775u);
    EXPECT_FALSE(macsim::ReadSidecar(wyntest::HostPath("/Applications")).exists);
    for (const char* made : {"/Applications/Product", "/Applications/Product/Data"}) {
        ASSERT_EQ(::stat(wyntest::HostPath(made).c_str(), &st), 0) << made;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0755u) << made;
        FSRef ref;
        FSCatalogInfo info{};
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(made), &ref, nullptr), noErr) << made;
        ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr), noErr);
        EXPECT_EQ(info.finderInfo[8] & 0x04, 0x04) << made;  // custom icon
    }
}

TEST(FileTypes, ByExtension)
{
    const struct {
        const char* name;
        OSType type;
    } cases[] = {
        {"scene.qix", MacFourCC("QIX ")}, {"a.b.qxd", MacFourCC("QXD ")},
        {"scene.QIX", MacFourCC("????")}, {"noextension", MacFourCC("????")},
        {"trailing.", MacFourCC("????")}, {"x.qixx", MacFourCC("????")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetOSTypeFromName(c.name), c.type) << c.name;
    EXPECT_STREQ(mystrrchr("a/b\\c") , "\\c");
    EXPECT_STREQ(mystrrchr("a\\b/c"), "/c");
    EXPECT_EQ(mystrrchr("name"), nullptr);
}
