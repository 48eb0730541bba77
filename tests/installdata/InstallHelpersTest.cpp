/*
 * Table tests for the path, text and size helpers used during install. They cover joining and
 * normalising paths, splitting words, formatting byte counts, taking the host from a URL,
 * rejecting relative paths that climb out, and keeping installed paths within their limit. Most
 * tests run a table of cases through one helper and print the inputs on failure. Utf8 narrows wide
 * results for comparison and only works because every expected string is ASCII.
 */
#include "InstallPaths.h"
#include "InstalledFiles.h"
#include "InstallText.h"
#include "WYNString.h"
#include "WideCLib.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Utf8(const WCHAR* text)
{
    std::string out;
    for (; *text; ++text)
        out += char(*text);  // the tables below are ASCII
    return out;
}

}  // namespace

TEST(InstallHelpers, AddPath)
{
    const struct {
        const char16_t* base;
        const char16_t* relative;
        int maximum;
        const char* expected;
    } cases[] = {
        {u"\\Volumes\\CD\\", u"Data\\..\\Setup", 260, "\\Volumes\\CD\\Setup"},
        {u"\\Volumes\\CD", u".", 260, "\\Volumes\\CD"},
        {u"\\Volumes\\CD\\\\", u"", 260, "\\Volumes\\CD"},
        {u"\\Volumes\\CD", u"a\\\\b\\", 260, "\\Volumes\\CD\\a\\b"},
        {u"\\Volumes\\CD", u"..\\..\\..\\x", 260, ""},  // ".." with nothing left stops
        {u"CD", u"..\\x", 260, "CD"},
        {u"\\Volumes\\CD\\", u"LongComponentName", 16, "\\Volumes\\CD"},  // would pass the maximum
        {u"\\abc", u"de\\fghij", 12, "\\abc\\de"},                        // result fits 12 units
    };
    // Trailing and doubled separators collapse, and "." adds nothing. A component that would bring
    // the result up to the maximum is left off. For example, "\abc\de\fghij" is 13 units, so with
    // a maximum of 12 only "\abc\de" is kept.
    for (const auto& c : cases) {
        WCHAR base[300] = {};
        wcscpy(base, c.base);
        // Joins in place and returns the base pointer.
        EXPECT_EQ(AddPath(base, c.relative, c.maximum), base);
        EXPECT_EQ(Utf8(base), c.expected) << Utf8(c.base) << " + " << Utf8(c.relative);
        // Every result stays below the maximum, leaving room for the terminator.
        EXPECT_LT(wcslen(base), size_t(c.maximum));
    }
}

TEST(InstallHelpers, GetNextWordAndTrailingUnits)
{
    WCHAR out[4];
    int count = -1;
    // With a limit of 3 units, "ab" fits whole, its count is 2, and the returned pointer lies past
    // the separator.
    const WCHAR* next = GetNextWord(u"ab\\cdefg", out, u'\\', 3, &count);
    EXPECT_EQ(Utf8(out), "ab");
    EXPECT_EQ(count, 2);
    // The remaining "cdefg" has no separator, so nullptr comes back and the word is cut to 3
    // units, "cde".
    next = GetNextWord(next, out, u'\\', 3, &count);
    EXPECT_EQ(next, nullptr);
    EXPECT_EQ(Utf8(out), "cde");

    WCHAR path[] = u"a//";
    // Every trailing separator goes, not just the last one.
    EXPECT_EQ(Utf8(RemoveAllFromEnd(path, u'/')), "a");
}

TEST(InstallHelpers, RemoveTooManyAntiSlash)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a\\\\\\\\b\\\\", "a\\b"}, {"\\\\a", "\\a"}, {"a\\b", "a\\b"}, {"\\", ""}, {"", ""},
    };
    // Runs of separators shrink to one and a trailing one is dropped, so a lone separator becomes
    // empty.
    for (const auto& c : cases) {
        char path[64];
        std::strcpy(path, c.in);
        RemoveTooManyAntiSlash(path, '\\');
        EXPECT_STREQ(path, c.out) << c.in;
        WCHAR wide[64];
        // Widens the case byte by byte, terminator included, so the wide version runs on the same
        // input.
        for (size_t i = 0;; ++i)
            if (!(wide[i] = WCHAR(c.in[i])))
                break;
        RemoveTooManyAntiSlashW(wide, u'\\');
        EXPECT_EQ(Utf8(wide), c.out) << c.in;
    }
}

TEST(InstallHelpers, FormatSize)
{
    const struct {
        double bytes;
        const char* text;
    } cases[] = {
        {0, "0 B"},
        {1024, "1024 B"},
        {1025, "1.00 KB"},
        {1048576, "1024.00 KB"},
        {1048577, "1.00 MB"},
        {1073741825, "1.00 GB"},
        {5.5 * 1073741824.0, "5.50 GB"},
        {-3, "0 B"},
        {1, "1 byte"},  // the singular, where the language has one
        {1.5, "1 byte"},
        {2, "2 B"},
    };
    // Up to 1024 bytes the count stays in bytes. Above that it moves to the next unit with two
    // decimals, so 1048576 shows as 1024.00 KB and one more byte as 1.00 MB. Negative counts show
    // as 0 B, and the singular word is used for 1 and also for 1.5.
    for (const auto& c : cases) {
        WCHAR out[32];
        FormatSize(c.bytes, out, 32, u"B", u"KB", u"MB", u"GB", u"byte");
        EXPECT_EQ(Utf8(out), c.text) << c.bytes;
    }
    WCHAR plural[32];
    // An empty singular falls back to the plural unit.
    FormatSize(1, plural, 32, u"B", u"KB", u"MB", u"GB", u"");
    EXPECT_EQ(Utf8(plural), "1 B");
    WCHAR small[5];
    // A 5-unit buffer keeps 4 units and the terminator, cutting "1.00 MB" to "1.00".
    FormatSize(1048577, small, 5, u"B", u"KB", u"MB", u"GB");
    EXPECT_EQ(Utf8(small), "1.00");
}

// A figure the reader is to give in full is written no smaller than it is: giving what the
// text says always gives enough.
TEST(InstallHelpers, SizeShownAtLeast)
{
    const struct {
        double bytes;
        const char* text;
    } cases[] = {
        {0, "0 B"},
        {0.2, "1 B"},
        {813, "813 B"},
        {1024, "1024 B"},
        {1025, "1.01 KB"},         // 1034.24 bytes, not the 1.00 KB of rounding to the nearest
        {1034, "1.01 KB"},
        {1035, "1.02 KB"},
        {1048575, "1024.00 KB"},
        {1048577, "1.01 MB"},
        {5.5 * 1073741824.0, "5.50 GB"},
    };
    // 1025 bytes are 1.00098 KB, which rounds up to 1.01 KB, or 1034.24 bytes; 1035 bytes are
    // 1.0107 KB, so they show as 1.02 KB. A fraction of a byte becomes 1.
    for (const auto& c : cases) {
        const double shown = SizeShownAtLeast(c.bytes);
        EXPECT_GE(shown, c.bytes);
        WCHAR out[32];
        FormatSize(shown, out, 32, u"B", u"KB", u"MB", u"GB");
        EXPECT_EQ(Utf8(out), c.text) << c.bytes;
    }
}

TEST(InstallHelpers, GetSiteFromUrl)
{
    const struct {
        const char* url;
        const char* site;
    } cases[] = {
        {"http://www.example.com/path/file.zwyn", "www.example.com"},
        {"https://host:8080", "host:8080"},
        {"file:///local/path", ""},
        {"host/only", ""},
        {"nothing", ""},
    };
    // The site is what lies between "://" and the next slash, port included. No host or no scheme
    // gives an empty result, which still overwrites the junk in the buffer.
    for (const auto& c : cases) {
        char out[64] = "junk";
        GetSiteFromUrl(c.url, out, sizeof out);
        EXPECT_STREQ(out, c.site) << c.url;
    }
    char small[5];
    // Five bytes hold four characters and the terminator.
    GetSiteFromUrl("http://www.example.com/", small, sizeof small);
    EXPECT_STREQ(small, "www.");
}

TEST(InstallHelpers, PathsFromOutsideMustStayInside)
{
    const struct {
        const char* path;
        bool unsafe;
    } cases[] = {
        {"Data", false},       {"Data/Sub\\x", false}, {"..foo", false}, {"a/..b", false},
        {"/etc", true},        {"\\etc", true},        {"..", true},     {"a/../b", true},
        {"a\\..\\..\\b", true}, {"a/..", true},
    };
    // Absolute paths, and any component that is exactly "..", are unsafe with either separator;
    // names that merely begin with ".." are not.
    for (const auto& c : cases)
        EXPECT_EQ(IsUnsafeRelativePath(c.path), c.unsafe) << c.path;
}

TEST(InstallHelpers, AppFolderPath)
{
    char out[32];
    // A path inside an app bundle is cut back to the .app folder; the path with no .app folder
    // comes back as given.
    GetAppFolderPath(out, "/Applications/Demo.app/Contents", sizeof out);
    EXPECT_STREQ(out, "/Applications/Demo.app");
    GetAppFolderPath(out, "/Library/x", sizeof out);
    EXPECT_STREQ(out, "/Library/x");
}

// Paths are kept whole up to 519 bytes and cut before a character that would not fit.
TEST(InstallHelpers, InstalledFilesKeepPathsWholeUpToTheirLimit)
{
    // over is 518 bytes, a 2-byte character and a z, 521 bytes in all. Since 518 plus 2 passes
    // 519, the character and the z are both dropped.
    const std::string fits(519, 'a'), over = std::string(518, 'b') + "\xc3\xa9z";
    InstalledFiles list;
    // An empty path is kept as an entry of its own.
    for (const std::string& path : {std::string("/Applications/x"), std::string(), fits, over})
        list.Add(path.c_str());
    ASSERT_EQ(list.GetSize(), 4);
    EXPECT_STREQ(list[0], "/Applications/x");
    EXPECT_STREQ(list[1], "");
    EXPECT_EQ(std::string(list[2]), fits);
    EXPECT_EQ(std::string(list[3]), std::string(518, 'b'));  // the two-byte character would pass 519
}
