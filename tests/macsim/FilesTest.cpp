/*
 * Drives the simulated File Manager over a host directory: path lookup with case folding and links
 * kept inside the simulated root, creating, listing, moving, renaming and deleting through FSRefs,
 * catalog info and FSSpec round trips, fork reads and writes including offsets past 32 bits,
 * special folders and process information. Fixtures are written with the wyntest helpers and
 * results are compared as simulated paths made by FSRefMakePath. Case-sensitive lookup and the own
 * executable path are global settings, so the tests that change them set them back before they
 * end.
 */
#include "Files.h"
#include "Folders.h"
#include "ProcessInfo.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

OSStatus MakeRef(const std::string& path, FSRef& ref, Boolean* isDir = nullptr)
{
    return FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, isDir);
}

// Answers "<error>" on failure, so a bad reference shows plainly in an equality check.
std::string PathOf(const FSRef& ref)
{
    UInt8 buffer[1100];
    if (FSRefMakePath(&ref, buffer, sizeof buffer) != noErr)
        return "<error>";
    return reinterpret_cast<char*>(buffer);
}

// Answers the resolved path, or "err " followed by the status, so failures can be compared as
// strings too.
std::string Resolve(const std::string& path)
{
    FSRef ref;
    OSStatus err = MakeRef(path, ref);
    return err == noErr ? PathOf(ref) : "err " + std::to_string(err);
}

std::string NameText(const HFSUniStr255& name)
{
    std::string out;
    for (UInt16 i = 0; i < name.length; ++i)
        out += char(name.unicode[i]);  // the tests use ASCII names
    return out;
}

// Widens each byte into one UTF-16 unit, which gives the right characters only for ASCII input.
std::u16string U(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

TEST(Files, ResolvesPathsWithoutRegardToCase)
{
    wyntest::WriteFile("/Applications/Nimbo/ReadMe.txt", "x");
    wyntest::WriteFile("/Volumes/MyDisc/Setup/a", "x");
    wyntest::WriteFile("/Both/a", "lower");
    wyntest::WriteFile("/Both/A", "upper");
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"/Applications/Nimbo/ReadMe.txt", "/Applications/Nimbo/ReadMe.txt"},
        {"/applications/NIMBO/readme.TXT", "/Applications/Nimbo/ReadMe.txt"},
        {"/volumes/mydisc/setup", "/Volumes/MyDisc/Setup"},
        {"/Volumes/MYDISC", "/Volumes/MyDisc"},
        {"//Applications/./Nimbo/../Nimbo/", "/Applications/Nimbo"},
        {"Applications", "/Applications"},  // relative paths start at "/"
        {"/", "/"},
        {"/Both/a", "/Both/a"},  // an exact match wins over a folded one
        {"/Both/A", "/Both/A"},
        {"/Applications/Nimbo/ReadMe.txt/x", "err -120"},
        {"/Applications/Missing", "err -43"},
        {"/Missing/x", "err -43"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Resolve(c.in), c.out) << c.in;

    // Case-sensitive lookup is a global setting, so it is switched off again before the test goes
    // on.
    macsim::SetCaseSensitiveLookup(true);
    EXPECT_EQ(Resolve("/applications/nimbo"), "err -43");
    EXPECT_EQ(Resolve("/Applications/Nimbo"), "/Applications/Nimbo");
    macsim::SetCaseSensitiveLookup(false);

    // A path of 1101 characters must fail with some error rather than resolve.
    std::string tooLong = "/" + std::string(1100, 'a');
    EXPECT_NE(Resolve(tooLong).rfind("err", 0), std::string::npos);
}

TEST(Files, LinksStayInsideTheSimulatedVolume)
{
    wyntest::WriteFile("/etc/passwd", "simulated");
    wyntest::WriteFile("/Data/file", "data");
    const std::string root = wyntest::Root();
    fs::create_directories(root + "/Links");
    // The absolute link to "/etc" is taken inside the simulated volume, and the "up" link climbs
    // far past the top, yet both lead to simulated files.
    fs::create_directory_symlink("/etc", root + "/Links/abs");
    fs::create_directory_symlink("../../../../../../../..", root + "/Links/up");
    fs::create_directory_symlink("../Data", root + "/Links/rel");
    fs::create_symlink("loop", root + "/Links/loop");

    EXPECT_EQ(Resolve("/Links/abs/passwd"), "/etc/passwd");
    EXPECT_EQ(Resolve("/Links/up/Data/file"), "/Data/file");
    EXPECT_EQ(Resolve("/links/REL/File"), "/Data/file");
    // A link that points to itself must not resolve to its own path.
    EXPECT_NE(Resolve("/Links/loop"), "/Links/loop");
    FSRef ref;
    ASSERT_EQ(MakeRef("/Links/abs/passwd", ref), noErr);
    FSIORefNum fork = 0;
    ASSERT_EQ(FSOpenFork(&ref, 0, nullptr, fsRdPerm, &fork), noErr);
    char buffer[32] = {};
    ByteCount got = 0;
    // The 32-byte buffer is larger than the 9-byte file, so the read answers eofErr and reports 9
    // bytes.
    EXPECT_EQ(FSReadFork(fork, fsFromStart, 0, sizeof buffer, buffer, &got), eofErr);
    EXPECT_EQ(std::string(buffer, got), "simulated");
    FSCloseFork(fork);

    // Listed, a link shows its own name and leads to its target.
    FSRef links, refs[8];
    FSCatalogInfo infos[8];
    HFSUniStr255 names[8];
    FSIterator it = nullptr;
    ASSERT_EQ(MakeRef("/Links", links), noErr);
    ASSERT_EQ(FSOpenIterator(&links, kFSIterateFlat, &it), noErr);
    UInt32 count = 0;
    // Asking for 8 items from a folder of 4 returns all 4 together with errFSNoMoreItems; in name
    // order they are abs, loop, rel and up, so index 2 is rel.
    EXPECT_EQ(FSGetCatalogInfoBulk(it, 8, &count, nullptr, kFSCatInfoNodeFlags, infos, refs,
                                   nullptr, names), errFSNoMoreItems);
    FSCloseIterator(it);
    ASSERT_EQ(count, 4u);
    EXPECT_EQ(NameText(names[2]), "rel");
    EXPECT_EQ(PathOf(refs[2]), "/Data");
    EXPECT_TRUE(infos[2].nodeFlags & kFSNodeIsDirectoryMask);
}

TEST(Files, CreatesListsMovesRenamesAndDeletes)
{
    ::umask(022);
    FSRef root, folder, sub, file, moved;
    ASSERT_EQ(MakeRef("/", root), noErr);
    std::u16string folderName = U("Folder"), sub16 = U("Sub"), name = U("Read/Me"), other = U("zz");
    ASSERT_EQ(FSCreateDirectoryUnicode(&root, folderName.size(), folderName.data(), 0, nullptr,
                                       &folder, nullptr, nullptr), noErr);
    ASSERT_EQ(FSCreateDirectoryUnicode(&folder, sub16.size(), sub16.data(), 0, nullptr, &sub,
                                       nullptr, nullptr), noErr);
    ASSERT_EQ(FSCreateFileUnicode(&folder, name.size(), name.data(), 0, nullptr, &file, nullptr), noErr);
    ASSERT_EQ(FSCreateFileUnicode(&folder, other.size(), other.data(), 0, nullptr, nullptr, nullptr), noErr);
    // A '/' in a File Manager name is a ':' on disk.
    EXPECT_EQ(PathOf(file), "/Folder/Read:Me");
    struct stat st;
    ASSERT_EQ(::stat(wyntest::HostPath("/Folder/Read:Me").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ASSERT_EQ(::stat(wyntest::HostPath("/Folder/Sub").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);

    std::u16string sameOtherCase = U("FOLDER");
    // Lookup folds case, so "FOLDER" collides with the existing "Folder".
    EXPECT_EQ(FSCreateDirectoryUnicode(&root, sameOtherCase.size(), sameOtherCase.data(), 0,
                                       nullptr, nullptr, nullptr, nullptr), dupFNErr);
    for (const std::u16string& bad : {U(".."), U("a:b"), U("")})
        EXPECT_EQ(FSCreateFileUnicode(&folder, bad.size(), bad.data(), 0, nullptr, nullptr, nullptr),
                  bdNamErr);

    // Listing: name order, names as the File Manager shows them, one at a time to the end.
    FSIterator it = nullptr;
    ASSERT_EQ(FSOpenIterator(&folder, kFSIterateFlat, &it), noErr);
    std::vector<std::string> seen;
    // The item is recorded before the error is checked, so a last item delivered together with
    // errFSNoMoreItems is still counted.
    for (;;) {
        UInt32 count = 0;
        HFSUniStr255 itemName;
        FSCatalogInfo info;
        OSErr err = FSGetCatalogInfoBulk(it, 1, &count, nullptr, kFSCatInfoNodeFlags, &info,
                                         nullptr, nullptr, &itemName);
        if (count == 1)
            seen.push_back(NameText(itemName) + ((info.nodeFlags & kFSNodeIsDirectoryMask) ? "/" : ""));
        if (err != noErr) {
            EXPECT_EQ(err, errFSNoMoreItems);
            break;
        }
    }
    FSCloseIterator(it);
    EXPECT_EQ(seen, (std::vector<std::string>{"Read/Me", "Sub/", "zz"}));

    // Move into Sub, then change only the case of the name.
    ASSERT_EQ(FSMoveObject(&file, &sub, &moved), noErr);
    EXPECT_EQ(PathOf(moved), "/Folder/Sub/Read:Me");
    // A folder can't be moved into its own subfolder.
    EXPECT_EQ(FSMoveObject(&folder, &sub, nullptr), badMovErr);
    std::u16string upper = U("READ/ME");
    FSRef renamed;
    // A rename that changes only the case of the name must succeed rather than collide with
    // itself.
    ASSERT_EQ(FSRenameUnicode(&moved, upper.size(), upper.data(), kTextEncodingUnknown, &renamed), noErr);
    EXPECT_EQ(PathOf(renamed), "/Folder/Sub/READ:ME");
    std::u16string taken = U("zz");
    FSRef zz;
    ASSERT_EQ(MakeRef("/Folder/zz", zz), noErr);
    // zz is moved into Sub first, so renaming READ/ME to zz there collides.
    ASSERT_EQ(FSMoveObject(&zz, &sub, &zz), noErr);
    EXPECT_EQ(FSRenameUnicode(&renamed, taken.size(), taken.data(), kTextEncodingUnknown, nullptr),
              dupFNErr);

    // Deleting: a folder with entries stays; a deleted item's reference no longer works.
    EXPECT_EQ(FSDeleteObject(&sub), fBsyErr);
    EXPECT_EQ(FSDeleteObject(&renamed), noErr);
    EXPECT_EQ(FSDeleteObject(&renamed), fnfErr);
    EXPECT_EQ(FSGetCatalogInfo(&renamed, kFSCatInfoNone, nullptr, nullptr, nullptr, nullptr), fnfErr);
    EXPECT_EQ(FSDeleteObject(&root), fBsyErr);
    FSRef garbage = {};
    // An all-zero FSRef is rejected as a bad reference.
    EXPECT_EQ(FSDeleteObject(&garbage), errFSBadFSRef);
}

TEST(Files, CatalogInfoAndSpecs)
{
    wyntest::WriteFile("/Applications/Tool.app/Contents/Info", "12345");
    std::string longName(80, 'n');
    wyntest::WriteFile("/Applications/" + longName, "");
    FSRef ref, parent, back;
    ASSERT_EQ(MakeRef("/Applications/Tool.app/Contents/Info", ref), noErr);
    FSCatalogInfo info;
    HFSUniStr255 name;
    FSSpec spec;
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoGettableInfo, &info, &name, &spec, &parent), noErr);
    EXPECT_EQ(info.dataLogicalSize, 5u);
    EXPECT_EQ(info.nodeFlags & kFSNodeIsDirectoryMask, 0);
    // Items on the main volume report volume -1, while those under /Volumes report numbers below
    // -1, as the CD1 check shows.
    EXPECT_EQ(info.volume, -1);
    EXPECT_EQ(NameText(name), "Info");
    EXPECT_EQ(PathOf(parent), "/Applications/Tool.app/Contents");
    FSCatalogInfo parentInfo;
    ASSERT_EQ(FSGetCatalogInfo(&parent, kFSCatInfoNodeID | kFSCatInfoValence, &parentInfo,
                               nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(info.parentDirID, parentInfo.nodeID);
    // The Contents folder holds only Info, so its valence is 1 and its node ID is Info's parent
    // ID.
    EXPECT_EQ(parentInfo.valence, 1u);

    ASSERT_EQ(FSpMakeFSRef(&spec, &back), noErr);
    EXPECT_EQ(PathOf(back), "/Applications/Tool.app/Contents/Info");
    // A name too long for an FSSpec still makes a usable one.
    ASSERT_EQ(MakeRef("/Applications/" + longName, ref), noErr);
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr), noErr);
    ASSERT_EQ(FSpMakeFSRef(&spec, &back), noErr);
    EXPECT_EQ(PathOf(back), "/Applications/" + longName);

    FSRef volumeRef;
    wyntest::WriteFile("/Volumes/CD1/x", "");
    ASSERT_EQ(MakeRef("/Volumes/CD1/x", volumeRef), noErr);
    ASSERT_EQ(FSGetCatalogInfo(&volumeRef, kFSCatInfoVolume, &info, nullptr, nullptr, nullptr), noErr);
    EXPECT_LT(info.volume, -1);
    FSVolumeInfo vol;
    FSRef volumeRoot;
    ASSERT_EQ(FSGetVolumeInfo(info.volume, 0, nullptr, kFSVolInfoBlocks, &vol, nullptr, &volumeRoot), noErr);
    EXPECT_EQ(PathOf(volumeRoot), "/Volumes/CD1");
    EXPECT_GT(vol.blockSize, 0u);
    // A volume number that belongs to no volume answers nsvErr.
    EXPECT_EQ(FSGetVolumeInfo(-2000, 0, nullptr, kFSVolInfoBlocks, &vol, nullptr, nullptr), nsvErr);
}

TEST(Files, ForksReadWriteSeekAndReportTheEnd)
{
    wyntest::WriteFile("/f", "0123456789");
    FSRef ref;
    ASSERT_EQ(MakeRef("/f", ref), noErr);
    FSIORefNum a = 0, b = 0;
    // Two opens of the same file give two different positive reference numbers with their own
    // permissions.
    ASSERT_EQ(FSOpenFork(&ref, 0, nullptr, fsRdWrPerm, &a), noErr);
    ASSERT_EQ(FSOpenFork(&ref, 0, nullptr, fsRdPerm, &b), noErr);
    EXPECT_GT(a, 0);
    EXPECT_GT(b, 0);
    EXPECT_NE(a, b);

    char buffer[16] = {};
    SInt32 count = 4;
    ASSERT_EQ(FSRead(a, &count, buffer), noErr);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    SInt64 pos = 0;
    ASSERT_EQ(GetFPos(a, &pos), noErr);
    EXPECT_EQ(pos, 4);
    count = 10;
    EXPECT_EQ(FSRead(a, &count, buffer), eofErr);  // six were left
    EXPECT_EQ(count, 6);
    // Seeking to 20 in a 10-byte file answers eofErr and leaves the mark at 10; seeking back 11
    // from there would go before the start.
    EXPECT_EQ(SetFPos(a, fsFromStart, 20), eofErr);  // past the end: left at the end
    ASSERT_EQ(GetFPos(a, &pos), noErr);
    EXPECT_EQ(pos, 10);
    EXPECT_EQ(SetFPos(a, fsFromMark, -11), posErr);
    // Two bytes before the end is position 8, so writing "abc" gives "01234567abc" and an EOF of
    // 11.
    ASSERT_EQ(SetFPos(a, fsFromLEOF, -2), noErr);
    count = 3;
    ASSERT_EQ(FSWrite(a, &count, "abc"), noErr);
    SInt64 eof = 0;
    ASSERT_EQ(GetEOF(a, &eof), noErr);
    EXPECT_EQ(eof, 11);
    count = 1;
    EXPECT_EQ(FSWrite(b, &count, "x"), wrPermErr);
    // Cutting the EOF to 3 leaves "012" on disk after the close.
    ASSERT_EQ(SetEOF(a, 3), noErr);
    ASSERT_EQ(FSClose(a), noErr);
    ASSERT_EQ(FSClose(b), noErr);
    EXPECT_EQ(FSClose(a), rfNumErr);
    EXPECT_EQ(FSClose(0), rfNumErr);
    EXPECT_EQ(wyntest::ReadFile("/f"), "012");

    HFSUniStr255 rsrc;
    FSGetResourceForkName(&rsrc);
    // Only the data fork exists, and a folder has no fork to open.
    EXPECT_EQ(FSOpenFork(&ref, rsrc.length, rsrc.unicode, fsRdPerm, &a), errFSForkNotFound);
    FSRef folder;
    ASSERT_EQ(MakeRef("/", folder), noErr);
    EXPECT_EQ(FSOpenFork(&folder, 0, nullptr, fsRdPerm, &a), notAFileErr);
}

TEST(Files, ForkOffsetsPastFourGigabytes)
{
    wyntest::WriteFile("/big", "");
    FSRef ref;
    ASSERT_EQ(MakeRef("/big", ref), noErr);
    FSIORefNum fork = 0;
    ASSERT_EQ(FSOpenFork(&ref, 0, nullptr, fsRdWrPerm, &fork), noErr);
    // 5 GiB plus 7 bytes needs 64-bit offsets throughout; a write of 3 bytes ending exactly there
    // leaves the position at that size.
    const SInt64 far = (SInt64(5) << 30) + 7;  // sparse on the host
    ASSERT_EQ(FSSetForkSize(fork, fsFromStart, far), noErr);
    ASSERT_EQ(FSWriteFork(fork, fsFromStart, far - 3, 3, "end", nullptr), noErr);
    SInt64 size = 0, pos = 0;
    ASSERT_EQ(FSGetForkSize(fork, &size), noErr);
    EXPECT_EQ(size, far);
    ASSERT_EQ(FSGetForkPosition(fork, &pos), noErr);
    EXPECT_EQ(pos, far);
    char buffer[3];
    ASSERT_EQ(FSReadFork(fork, fsFromLEOF, -3, 3, buffer, nullptr), noErr);
    EXPECT_EQ(std::string(buffer, 3), "end");
    FSCloseFork(fork);
}

TEST(Files, SpecialFoldersAndTheOwnApplication)
{
    FSRef ref;
    // The test expects no Applications folder yet, so it is only found once creation is allowed.
    EXPECT_EQ(FSFindFolder(kOnSystemDisk, kApplicationsFolderType, kDontCreateFolder, &ref), fnfErr);
    ASSERT_EQ(FSFindFolder(kOnSystemDisk, kApplicationsFolderType, kCreateFolder, &ref), noErr);
    EXPECT_EQ(PathOf(ref), "/Applications");
    ASSERT_EQ(FSFindFolder(kUserDomain, kPreferencesFolderType, kCreateFolder, &ref), noErr);
    EXPECT_EQ(PathOf(ref), macsim::HomeFolder() + "/Library/Preferences");
    ASSERT_EQ(FSFindFolder(0, kTemporaryFolderType, kCreateFolder, &ref), noErr);
    EXPECT_EQ(FSFindFolder(0, MacFourCC("zzzz"), kCreateFolder, &ref), fnfErr);

    wyntest::WriteFile("/Applications/Setup.app/Contents/MacOS/Setup", "");
    // With the executable inside a bundle, the process's application spec is the .app folder and
    // its name is a length-prefixed string, "Setup".
    macsim::SetOwnExecutablePath("/Applications/Setup.app/Contents/MacOS/Setup");
    ProcessSerialNumber psn;
    ASSERT_EQ(GetCurrentProcess(&psn), noErr);
    FSSpec spec;
    UInt8 name[32];
    ProcessInfoRec info = {};
    info.processAppSpec = &spec;
    info.processName = name;
    ASSERT_EQ(GetProcessInformation(&psn, &info), noErr);
    ASSERT_EQ(FSpMakeFSRef(&spec, &ref), noErr);
    EXPECT_EQ(PathOf(ref), "/Applications/Setup.app");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Setup");
    ProcessSerialNumber other = {0, 1};
    EXPECT_EQ(GetProcessInformation(&other, &info), procNotFound);
    // An executable outside any bundle is its own application path; the empty path at the end
    // restores the global setting.
    macsim::SetOwnExecutablePath("/Tools/plain");
    EXPECT_EQ(macsim::OwnApplicationPath(), "/Tools/plain");
    macsim::SetOwnExecutablePath("");
}

}  // namespace
