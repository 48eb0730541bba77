/*
 * Tests the Windows-style file layer over the test root: WYNCreateFile across access and
 * disposition combinations, folder creation and deletion, file comparison, times and free space,
 * WYNfopen lookup and modes, the big-endian Ecrit and Lit writers and readers, JoinResources, and
 * confinement of paths to MACSIM_ROOT. Paths match without regard to case and may use either
 * slash. Relative paths resolve from the current directory, which the fixture sets to the folder
 * holding the simulated application bundle. Results are checked on the host side through the
 * wyntest helpers.
 */
#include "EcritLit.h"
#include "ProcessInfo.h"
#include "TestRoot.h"
#include "WYNFile.h"
#include "WYNPath.h"
#include "WYNStdio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <utime.h>

namespace fs = std::filesystem;

namespace {

class File : public testing::Test {
protected:
    void SetUp() override
    {
        ::umask(022);
        wyntest::WriteFile("/Applications/Setup.app/Contents/MacOS/Setup", "");
        // This executable path inside Setup.app is what makes /Applications the current directory
        // for relative paths.
        macsim::SetOwnExecutablePath("/Applications/Setup.app/Contents/MacOS/Setup");
    }
    void TearDown() override
    {
        // Clears the executable path and the current directory so that later tests start from the
        // defaults.
        macsim::SetOwnExecutablePath("");
        WYNResetCurrentDirectory();
    }
    static bool Exists(const std::string& mac) { return fs::exists(wyntest::HostPath(mac)); }
    static mode_t ModeOf(const std::string& mac)
    {
        struct stat st;
        // Returns only the permission bits, or 0 when the file is missing.
        return ::stat(wyntest::HostPath(mac).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
};

TEST_F(File, CreateFileFollowsTheAccessAndDispositionTable)
{
    const DWORD R = GENERIC_READ, W = GENERIC_WRITE, RW = R | W;
    // Each row gives the access, the disposition, whether "old" exists first, the content after
    // one "N" is written when the handle allows writing, and whether a handle comes back.
    struct Case {
        DWORD access;
        DWORD disposition;
        bool existing;
        const char* after;  // content after writing "N" through the handle; null: no file
        bool opens;
    } cases[] = {
        {R, CREATE_NEW, true, "old", true},
        {R, CREATE_ALWAYS, true, "old", true},
        {R, OPEN_ALWAYS, false, nullptr, false},
        {R, OPEN_EXISTING, false, nullptr, false},
        {RW, CREATE_NEW, true, "old", false},  // never deleted to make room
        {RW, CREATE_NEW, false, "N", true},
        {RW, CREATE_ALWAYS, true, "N", true},
        {RW, CREATE_ALWAYS, false, "N", true},
        {RW, OPEN_EXISTING, true, "Nld", true},
        {RW, OPEN_EXISTING, false, nullptr, false},
        {RW, OPEN_ALWAYS, true, "Nld", true},
        {RW, OPEN_ALWAYS, false, "N", true},
        {RW, TRUNCATE_EXISTING, true, "N", true},
        {RW, TRUNCATE_EXISTING, false, nullptr, false},
        {W, CREATE_ALWAYS, true, "N", true},
        {W, CREATE_ALWAYS, false, "N", true},
        {W, OPEN_EXISTING, true, "oldN", true},  // writes append
        {W, OPEN_EXISTING, false, nullptr, false},
        {W, CREATE_NEW, false, nullptr, false},
        {W, OPEN_ALWAYS, true, "old", false},
        {W, TRUNCATE_EXISTING, true, "old", false},
        {0, OPEN_ALWAYS, true, "old", false},
        {RW, 9, true, "old", false},
    };
    // In these rows, read-only access never creates or truncates a file; read-write writes from
    // the start, so "old" becomes "Nld"; write-only OPEN_EXISTING appends; write-only refuses
    // CREATE_NEW, OPEN_ALWAYS and TRUNCATE_EXISTING; and zero access or disposition 9 fails.
    int n = 0;
    for (const Case& c : cases) {
        std::string mac = "/Data/f" + std::to_string(n++);
        // Rewrites a file in /Data so the folder exists for every row.
        wyntest::WriteFile("/Data/keep", "");
        if (c.existing)
            wyntest::WriteFile(mac, "old");
        std::string winName = "\\Data\\f" + std::to_string(n - 1);
        std::u16string wide(winName.begin(), winName.end());
        HANDLE h = WYNCreateFile(wide.c_str(), c.access, 0, nullptr, c.disposition, 0, nullptr);
        // The label prints access >> 30, which shows GENERIC_READ as 2, GENERIC_WRITE as 1 and
        // both together as 3.
        std::string label = winName + " access " + std::to_string(c.access >> 30) + " disposition " +
                            std::to_string(c.disposition) + (c.existing ? " existing" : " missing");
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << label;
        if (h != INVALID_HANDLE_VALUE) {
            EXPECT_NE(h, nullptr) << label;
            if (c.access & W) {
                SInt32 count = 1;
                // Writes one byte through the Mac file reference behind the handle.
                EXPECT_EQ(FSWrite(WYNFileRefNum(h), &count, "N"), noErr) << label;
            }
            EXPECT_TRUE(WYNCloseHandle(h)) << label;
        }
        if (c.after) {
            EXPECT_EQ(wyntest::ReadFile(mac), c.after) << label;
        } else {
            EXPECT_FALSE(Exists(mac)) << label;
        }
    }
    // f5 is the read-write CREATE_NEW file made from nothing, so the fixture's umask gives it
    // 0644.
    EXPECT_EQ(ModeOf("/Data/f5"), 0644u);
    // A relative path is taken from the current directory, the folder of the bundle.
    HANDLE h = WYNCreateFile(u"rel.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    WYNCloseHandle(h);
    EXPECT_TRUE(Exists("/Applications/rel.txt"));
}

TEST_F(File, FoldersDeletionAndComparison)
{
    wyntest::WriteFile("/Applications/Old/x", "");
    // An existing folder gives 0 and a new one gives 1; a trailing separator is allowed.
    EXPECT_EQ(WYNCreateDirectory(u"\\Applications\\Old"), 0);
    EXPECT_EQ(WYNCreateDirectory(u"\\Applications\\New\\"), 1);
    EXPECT_EQ(ModeOf("/Applications/New"), 0755u);
    // A missing parent fails, and so does a bare relative name without a trailing separator, while
    // "New2\\" is created in /Applications.
    EXPECT_EQ(WYNCreateDirectory(u"\\Missing\\New"), 0);
    EXPECT_EQ(WYNCreateDirectory(u"Bare"), 0);
    EXPECT_EQ(WYNCreateDirectory(u"New2\\"), 1);  // relative, in the current directory
    EXPECT_TRUE(Exists("/Applications/New2"));

    EXPECT_EQ(WYNDeleteFile(u"\\Applications\\Old"), 0);  // not empty
    // Deletion matches names without regard to case; a folder that is not empty is refused, and
    // deleting something already gone returns 0.
    EXPECT_EQ(WYNDeleteFile(u"\\applications\\old\\X"), 1);
    EXPECT_EQ(WYNDeleteFile(u"\\Applications\\Old"), 1);
    EXPECT_EQ(WYNDeleteFile(u"\\Applications\\Old"), 0);

    std::string block(16384, 'a');
    wyntest::WriteFile("/e1", "");
    wyntest::WriteFile("/e2", "");
    wyntest::WriteFile("/a", block + block + "z");
    wyntest::WriteFile("/b", block + block + "z");
    std::string differs = block + block + "z";
    // Offset 16484 lies in the second 16384-byte block, so the comparison has to go past the first
    // block.
    differs[16384 + 100] = 'b';  // in the second block
    wyntest::WriteFile("/c", differs);
    wyntest::WriteFile("/short", block);
    // Two empty files are equal and names match without regard to case; a different length or a
    // missing file compares unequal.
    EXPECT_TRUE(WYNEqualFiles(u"\\e1", u"\\e2"));
    EXPECT_TRUE(WYNEqualFiles(u"\\a", u"\\B"));
    EXPECT_FALSE(WYNEqualFiles(u"\\a", u"\\c"));
    EXPECT_FALSE(WYNEqualFiles(u"\\a", u"\\short"));
    EXPECT_FALSE(WYNEqualFiles(u"\\a", u"\\missing"));
}

TEST_F(File, TimesAndFreeSpace)
{
    wyntest::WriteFile("/Applications/t.txt", "");
    // The access time is 1000000000 and the modification time is 1234567890, so returning the
    // wrong one would show.
    struct utimbuf times = {1000000000, 1234567890};
    ASSERT_EQ(::utime(wyntest::HostPath("/Applications/t.txt").c_str(), &times), 0);
    // The modification time comes back in seconds, whether the file is named in other case or by a
    // relative path; a missing file gives 0.
    EXPECT_EQ(WYNFileLastModif(u"\\Applications\\T.TXT"), 1234567890);
    EXPECT_EQ(WYNFileLastModif(u"t.txt"), 1234567890);
    EXPECT_EQ(WYNFileLastModif(u"\\missing"), 0);

    DWORD spc = 0, bps = 0, freeC = 0, total = 0;
    EXPECT_EQ(WYNGetDiskFreeSpace(u"\\Applications\\t.txt", &spc, &bps, &freeC, &total), 1);
    // Expects one sector per cluster, with a nonzero sector size and total.
    EXPECT_EQ(spc, 1u);
    EXPECT_GT(bps, 0u);
    EXPECT_GT(total, 0u);
    EXPECT_EQ(WYNGetDiskFreeSpace(u"\\Missing\\x", &spc, &bps, &freeC, &total), 0);
    EXPECT_EQ(spc + bps + freeC + total, 4u * 1024);
}

TEST_F(File, FopenFindsFilesAndLeavesModesAlone)
{
    wyntest::WriteFile("/Applications/ReadMe.txt", "line1\r\nline2\nlast");
    ASSERT_EQ(::chmod(wyntest::HostPath("/Applications/ReadMe.txt").c_str(), 0600), 0);
    // Opens one file four ways: in lower case, in capitals with forward slashes, by a char path,
    // and by a relative name; char and char16_t forms of both path and mode are accepted.
    FILE* opened[] = {
        WYNfopen(u"\\applications\\readme.txt", "r"),
        WYNfopen(u"/APPLICATIONS/README.TXT", u"rb"),
        WYNfopen("\\Applications\\readme.TXT", "r"),
        WYNfopen("readme.txt", u"r"),  // from the current directory
    };
    for (FILE* f : opened) {
        ASSERT_NE(f, nullptr);
        char line[32];
        ASSERT_NE(WYNfgets(line, sizeof line, f), nullptr);
        EXPECT_STREQ(line, "line1\r");  // of CR LF only the LF goes
        ASSERT_NE(WYNfgets(line, sizeof line, f), nullptr);
        EXPECT_STREQ(line, "line2");
        ASSERT_NE(WYNfgets(line, sizeof line, f), nullptr);
        EXPECT_STREQ(line, "last");
        EXPECT_EQ(WYNfgets(line, sizeof line, f), nullptr);
        std::fclose(f);
    }
    FILE* f = WYNfopen(u"\\Applications\\readme.txt", "a");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(ModeOf("/Applications/ReadMe.txt"), 0600u);  // opening never changes the mode

    f = WYNfopen(u"\\Applications\\New.txt", "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // A new file gets 0644 under the umask.
    EXPECT_EQ(ModeOf("/Applications/New.txt"), 0644u);

    // A 301-unit path, an overlong mode string, a path that is not UTF-8 and a missing folder each
    // return null.
    EXPECT_EQ(WYNfopen((u"\\" + std::u16string(300, u'x')).c_str(), "w"), nullptr);
    EXPECT_EQ(WYNfopen(u"\\Applications\\x", u"wwwwwwwwwwwwwwwwwwwwwwww"), nullptr);
    EXPECT_EQ(WYNfopen("\\Applications\\\xff", "w"), nullptr);  // not UTF-8
    EXPECT_EQ(WYNfopen(u"\\Missing\\x", "r"), nullptr);
}

TEST_F(File, EcritAndLitUseBigEndianOnDisk)
{
    FILE* f = WYNfopen(u"\\values", "wb");
    ASSERT_NE(f, nullptr);
    // Each value is written most significant byte first: 1.0f as the IEEE bits 3F800000, and the
    // string as three big-endian 16-bit units.
    EcritBYTE(f, 0xAB);
    EcritShort(f, -2);
    EcritWORD(f, 0x1234);
    EcritInt(f, -16909061);  // 0xFEFDFCFB
    EcritDWORD(f, 0x01020304);
    EcritLONG(f, 0x7F000001);
    EcritFloat(f, 1.0f);
    EcritString(f, u"AB\u00E9", 3);
    std::fclose(f);
    const unsigned char expected[] = {0xAB, 0xFF, 0xFE, 0x12, 0x34, 0xFE, 0xFD, 0xFC, 0xFB,
                                      0x01, 0x02, 0x03, 0x04, 0x7F, 0x00, 0x00, 0x01, 0x3F,
                                      0x80, 0x00, 0x00, 0x00, 0x41, 0x00, 0x42, 0x00, 0xE9};
    EXPECT_EQ(wyntest::ReadFile("/values"), std::string(reinterpret_cast<const char*>(expected),
                                                        sizeof expected));

    f = WYNfopen(u"\\values", "rb");
    ASSERT_NE(f, nullptr);
    BYTE b = 0;
    short s = 0;
    WORD w = 0;
    int i = 0;
    DWORD d = 0;
    LONG l = 0;
    float fl = 0;
    // With flag 0, values are read big-endian; flag 1 on a single byte changes nothing.
    LitBYTE(f, b, 1);
    LitShort(f, s, 0);
    LitWORD(f, w, 1);  // the swap flag reads the other order
    LitInt(f, i, 0);
    LitDWORD(f, d, 0);
    LitLONG(f, l, 0);
    LitFloat(f, fl, 0);
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(s, -2);
    EXPECT_EQ(w, 0x3412);
    EXPECT_EQ(i, -16909061);
    EXPECT_EQ(d, 0x01020304u);
    EXPECT_EQ(l, 0x7F000001);
    EXPECT_EQ(fl, 1.0f);
    std::fseek(f, -2, SEEK_END);
    d = 77;
    LitDWORD(f, d, 0);  // two bytes left: the value stays
    EXPECT_EQ(d, 77u);
    std::fclose(f);
}

TEST_F(File, JoinResourcesNeedsBothFiles)
{
    wyntest::WriteFile("/Fonts/face", "data");
    EXPECT_EQ(JoinResources(u"\\Fonts\\face", nullptr, 0), 0);  // no "face.rsrc"
    // A missing first file fails.
    EXPECT_EQ(JoinResources(u"\\Fonts\\missing", u"\\Fonts\\face", 0), 0);
    wyntest::WriteFile("/Fonts/face.rsrc", "");
    // An empty companion is already in place: the file has no resource fork either.
    EXPECT_EQ(JoinResources(u"\\Fonts\\face", nullptr, 0), 1);
}

// Every call of the path and file layer lands under MACSIM_ROOT, whatever the path says.
TEST_F(File, NothingIsCreatedOutsideTheRoot)
{
    const std::string base = wyntest::Root();
    // The simulated root becomes a subfolder, so anything created beside it inside base lies
    // outside the root.
    const std::string root = base + "/root";
    fs::create_directories(root + "/Applications/Setup.app/Contents/MacOS");
    fs::create_directories(base + "/outside");
    // A symlink inside the root points at a host folder outside it; the check on "outside" shows
    // that nothing reaches it through the link.
    fs::create_directory_symlink(base + "/outside", root + "/Applications/hostlink");
    setenv("MACSIM_ROOT", root.c_str(), 1);

    // The paths climb with "..", both absolute and relative, and go through the symlink, through
    // /Volumes, and through forward slashes.
    const std::u16string paths[] = {u"\\..\\..\\escape", u"..\\..\\..\\..\\escape",
                                    u"\\Applications\\..\\..\\escape", u"hostlink\\escape",
                                    u"\\Volumes\\..\\..\\escape", u"/../outside/escape"};
    int n = 0;
    for (const std::u16string& p : paths) {
        // Appending the index digit gives each path its own file names, suffixed a to e per call.
        std::u16string tag = p + char16_t(u'0' + n++);
        WYNCloseHandle(WYNCreateFile((tag + u"a").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                     OPEN_ALWAYS, 0, nullptr));
        WYNCloseHandle(WYNCreateFile((tag + u"b").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     0, nullptr));
        if (FILE* f = WYNfopen((tag + u"c").c_str(), "w"))
            std::fclose(f);
        WYNCreateDirectory((tag + u"d").c_str());
        // Changing into the escaping path and then opening a relative name checks that the current
        // directory is confined too.
        WYNSetCurrentDirectory(p.c_str());
        if (FILE* f = WYNfopen(u"e", "w"))
            std::fclose(f);
        WYNResetCurrentDirectory();
    }
    // Points the root back at base so that ListTree sees both inside and outside.
    setenv("MACSIM_ROOT", base.c_str(), 1);
    EXPECT_EQ(wyntest::ListTree(base + "/outside"), "");
    std::string tree = wyntest::ListTree(base);
    std::string outsideRoot;
    for (size_t pos = 0; pos < tree.size();) {
        size_t end = tree.find('\n', pos);
        std::string line = tree.substr(pos, end - pos);
        // A line that names an escape file but does not start with "root/" lies outside the
        // simulated root.
        if (line.find("escape") != std::string::npos && line.rfind("root/", 0) != 0)
            outsideRoot += line + "\n";
        pos = end + 1;
    }
    EXPECT_EQ(outsideRoot, "");
    EXPECT_NE(tree.find("escape"), std::string::npos);  // the calls did create things, inside
}

}  // namespace
