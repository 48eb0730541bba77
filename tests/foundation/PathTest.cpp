/*
 * Checks path handling between backslash paths and "/" disk paths: separator conversion, absolute
 * tests, and resolution with any letter case, on disks that ignore case and on disks that tell it
 * apart. It also covers the 259-unit length limit, the module file name and the current directory.
 * Resolve turns a backslash path into a ref and back into a disk path, or into "err N". Each test
 * runs as the installer, which makes /Applications the default current directory. TearDown puts
 * back the executable path, lookup mode and current directory so tests do not leak into each
 * other.
 */
#include "ProcessInfo.h"
#include "TestRoot.h"
#include "WYNPath.h"
#include "WYNString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Each test runs as the installer at /Applications/Setup.app unless it says otherwise,
// with the default current directory.
class Path : public testing::Test {
protected:
    void SetUp() override { RunAs("/Applications/Setup.app/Contents/MacOS/Setup"); }
    void TearDown() override
    {
        macsim::SetOwnExecutablePath("");
        macsim::SetCaseSensitiveLookup(false);
        WYNResetCurrentDirectory();
    }
    static void RunAs(const std::string& exe)
    {
        wyntest::WriteFile(exe, "");
        macsim::SetOwnExecutablePath(exe);
    }
    // On failure the error code is what gets compared; on success the ref is written back as a
    // disk path.
    static std::string Resolve(const std::u16string& path)
    {
        FSRef ref;
        OSErr err = FSRefFromFullPathName(path.c_str(), &ref);
        if (err != noErr)
            return "err " + std::to_string(err);
        UInt8 buffer[1100];
        FSRefMakePath(&ref, buffer, sizeof buffer);
        return reinterpret_cast<char*>(buffer);
    }
};

TEST_F(Path, ConvertsSeparators)
{
    struct Case {
        const char16_t* in;
        const char16_t* mac;
        const char16_t* win;
    } cases[] = {
        {u"\\Applications\\Tool", u"/Applications/Tool", u"\\Applications\\Tool"},
        {u"/Volumes/CD1/Setup", u"/Volumes/CD1/Setup", u"\\Volumes\\CD1\\Setup"},
        {u"a\\b/c\\", u"a/b/c/", u"a\\b\\c\\"},
        {u"", u"", u""},
    };
    for (const Case& c : cases) {
        std::u16string mac(c.in), win(c.in);
        // The pointer overloads convert in place, so writable copies of the input are converted.
        ConvertToMacFS(mac.data());
        ConvertToWinFS(win.data());
        EXPECT_EQ(mac, c.mac);
        EXPECT_EQ(win, c.win);
        WYNString s(c.in);
        ConvertToMacFS(s);
        EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(s)), c.mac);
    }
    char narrow[] = "\\Library\\Preferences/x";
    ConvertToMacFS(narrow);
    EXPECT_STREQ(narrow, "/Library/Preferences/x");
    ConvertToWinFS(narrow);
    EXPECT_STREQ(narrow, "\\Library\\Preferences\\x");
    // A null pointer must simply return.
    ConvertToMacFS(static_cast<WCHAR*>(nullptr));

    EXPECT_TRUE(WYNIsAbsolutePath(u"/x"));
    EXPECT_TRUE(WYNIsAbsolutePath(u"\\x"));
    EXPECT_FALSE(WYNIsAbsolutePath(u"x\\y"));
    EXPECT_FALSE(WYNIsAbsolutePath(u""));
    EXPECT_FALSE(WYNIsAbsolutePath(nullptr));

    WCHAR shortPath[8];
    // "\a\b" fits, so the answer is its length, 4. A 10-unit path does not fit in 8, so the answer
    // is 11, the room it needs with its terminator.
    EXPECT_EQ(WYNGetShortPathName(u"\\a\\b", shortPath, 8), 4u);
    EXPECT_EQ(std::u16string(shortPath), u"\\a\\b");
    EXPECT_EQ(WYNGetShortPathName(u"\\a\\bcdefgh", shortPath, 8), 11u);  // the room needed
}

// The same table on a disk that ignores case and on one that tells it apart: on the
// latter the framework's own scan must find the names.
TEST_F(Path, ResolvesWhateverTheCaseOnEitherKindOfDisk)
{
    wyntest::WriteFile("/Applications/X/file.txt", "");
    wyntest::WriteFile("/Applications/file.txt", "");
    wyntest::WriteFile("/Volumes/MyDisc/Setup/a", "");
    struct Case {
        const char16_t* in;
        const char* out;
    } cases[] = {
        {u"\\Applications\\X", "/Applications/X"},
        {u"/Applications/X", "/Applications/X"},
        {u"\\applications\\x", "/Applications/X"},
        {u"\\APPLICATIONS\\x\\FILE.TXT", "/Applications/X/file.txt"},
        {u"/volumes/mydisc/Setup", "/Volumes/MyDisc/Setup"},
        {u"\\VOLUMES\\MYDISC\\setup\\A", "/Volumes/MyDisc/Setup/a"},
        {u"/Volumes/MyDisc", "/Volumes/MyDisc"},
        {u"/volumes/mydisc/", "/Volumes/MyDisc"},
        {u"\\Applications\\", "/Applications"},
        {u"\\\\Applications\\\\X", "/Applications/X"},  // empty components are one separator
        {u"file.txt", "/Applications/file.txt"},         // from the default current directory
        {u"X\\file.txt", "/Applications/X/file.txt"},
        {u"\\", "/"},
        {u"\\Applications\\Missing", "err -43"},
        {u"/Volumes/NoDisc/x", "err -43"},
        {u"\\Applications\\file.txt\\x", "err -120"},
    };
    // Every case runs in both lookup modes and must give the same stored spelling.
    for (bool caseSensitive : {false, true}) {
        macsim::SetCaseSensitiveLookup(caseSensitive);
        for (const Case& c : cases) {
            std::string in(c.in, c.in + std::char_traits<char16_t>::length(c.in));
            EXPECT_EQ(Resolve(c.in), c.out) << in << (caseSensitive ? " (case-sensitive)" : "");
        }
    }
}

TEST_F(Path, OverlongPathsAreRefusedNotCut)
{
    // A path of 259 units (260 with its end) is the longest; a longer one whose first 259
    // units name an existing file must not reach that file.
    const std::string longest = "/" + std::string(200, 'a') + "/" + std::string(57, 'b');
    wyntest::WriteFile(longest, "");
    std::u16string path(longest.begin(), longest.end());
    ASSERT_EQ(path.size(), 259u);
    EXPECT_EQ(Resolve(path), longest);
    EXPECT_EQ(Resolve(path + u"c"), "err " + std::to_string(errFSPathTooLong));

    WCHAR full[MAX_PATH];
    FSRef ref;
    const std::string longer = longest + "c";
    wyntest::WriteFile(longer, "");
    // The longer file exists and has a ref, but turning it back into a full name fails and leaves
    // an empty string.
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(longer.c_str()), &ref, nullptr), noErr);
    EXPECT_EQ(FSFullPathNameFromRef(&ref, full), errFSPathTooLong);
    EXPECT_EQ(full[0], 0);
}

TEST_F(Path, ModuleFileNameAndCurrentDirectory)
{
    WCHAR out[MAX_PATH];
    // "\Applications\Setup.app" is 23 units: the bundle is named, not the executable inside
    // Contents/MacOS.
    EXPECT_EQ(WYNGetModuleFileName(nullptr, out, MAX_PATH, FALSE), 23u);
    EXPECT_EQ(std::u16string(out), u"\\Applications\\Setup.app");
    // A buffer of exactly 23 leaves no room for the terminator, so the answer is 0 with an empty
    // string.
    EXPECT_EQ(WYNGetModuleFileName(nullptr, out, 23, FALSE), 0u);  // no room for the end
    EXPECT_EQ(out[0], 0);

    struct Case {
        const char* exe;
        BOOL keepAll;
        const char16_t* out;
    } cases[] = {
        {"/Tools/v1.2/setup", FALSE, u"\\Tools\\v1.2\\setup"},  // a dot in a parent stays put
        {"/Tools/prog.data1", FALSE, u"\\Tools\\prog.dat"},
        {"/Tools/prog.data1", TRUE, u"\\Tools\\prog.data1"},
        {"/My.Apps/Setup.app/Contents/MacOS/Setup", FALSE, u"\\My.Apps\\Setup.app"},
    };
    for (const Case& c : cases) {
        RunAs(c.exe);
        ASSERT_GT(WYNGetModuleFileName(nullptr, out, MAX_PATH, c.keepAll), 0u) << c.exe;
        EXPECT_EQ(std::u16string(out), c.out) << c.exe;
    }

    RunAs("/Applications/Setup.app/Contents/MacOS/Setup");
    // The current directory comes back with a trailing backslash; a buffer of 5 is too small,
    // giving 0 and an empty string.
    ASSERT_EQ(WYNGetCurrentDirectory(MAX_PATH, out), 1);
    EXPECT_EQ(std::u16string(out), u"\\Applications\\");
    EXPECT_EQ(WYNGetCurrentDirectory(5, out), 0);
    EXPECT_EQ(out[0], 0);

    wyntest::WriteFile("/Users/Shared/doc.txt", "");
    EXPECT_EQ(WYNSetCurrentDirectory(u"\\Users\\Shared"), 1);
    EXPECT_EQ(Resolve(u"doc.txt"), "/Users/Shared/doc.txt");
    // The relative name is joined to the current directory and kept, but the call answers 0.
    EXPECT_EQ(WYNSetCurrentDirectory(u"Missing"), 0);  // kept although it does not resolve
    ASSERT_EQ(WYNGetCurrentDirectory(MAX_PATH, out), 1);
    EXPECT_EQ(std::u16string(out), u"\\Users\\Shared\\Missing");
    // A 301-unit path is refused and leaves the current directory unchanged.
    EXPECT_EQ(WYNSetCurrentDirectory((u"\\" + std::u16string(300, u'x')).c_str()), 0);
    ASSERT_EQ(WYNGetCurrentDirectory(MAX_PATH, out), 1);
    EXPECT_EQ(std::u16string(out), u"\\Users\\Shared\\Missing");
}

}  // namespace
