/*
 * Exercises WYNFindFile over a small tree written in SetUp, where the executable path also fixes
 * the default current directory that relative patterns start from. Walk drains one enumeration
 * into a single string so that each case compares names, their order and folder marks at once. The
 * cases show that results come back in byte order, with the pattern's own spelling of the folder
 * part and backslashes throughout. The later tests check that returned names open their files, and
 * that counting consumes the enumeration.
 */
#include "ProcessInfo.h"
#include "TestRoot.h"
#include "WYNFindFile.h"
#include "WYNPath.h"
#include "WYNStdio.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

class FindFile : public testing::Test {
protected:
    void SetUp() override
    {
        // Two bundles in /Applications, so a relative "*.app" has exactly two matches.
        wyntest::WriteFile("/Applications/Setup.app/Contents/MacOS/Setup", "");
        wyntest::WriteFile("/Applications/Tool.app/Contents/MacOS/Tool", "");
        // Two text files whose extensions differ in case, plus a folder (Data) that exists only
        // through the file written into it.
        wyntest::WriteFile("/Applications/Product/Readme.txt", "r");
        wyntest::WriteFile("/Applications/Product/notes.TXT", "n");
        wyntest::WriteFile("/Applications/Product/Data/a", "a");
        // The installer's location makes /Applications the current directory for relative
        // patterns; TearDown clears it so later tests do not inherit it.
        macsim::SetOwnExecutablePath("/Applications/Setup.app/Contents/MacOS/Setup");
    }
    void TearDown() override { macsim::SetOwnExecutablePath(""); }

    // Every name the pattern gives, "/" after folders when the folder flag is asked for.
    static std::string Walk(const std::u16string& pattern, bool askFolder = false)
    {
        WYNFindFile find(WYNString(pattern.c_str()));
        std::string out;
        WYNString name;
        // When the flag is not asked for, a null pointer is passed and this stays 0, so no "/" is
        // ever appended.
        int folder = 0;
        while (find.GetNextFile(&name, askFolder ? &folder : nullptr))
            out += name.ToString() + (folder ? "/" : "") + ";";
        return out;
    }
};

}  // namespace

// Expected strings keep the pattern's prefix as typed (lower case stays lower case, "/" becomes
// "\\"), while the names come back as stored. "*.txt" still matches notes.TXT, and a missing
// folder yields nothing.
TEST_F(FindFile, MatchesWildcardsAndGivesPathsInThePatternsForm)
{
    struct Case {
        std::u16string pattern;
        bool askFolder;
        std::string expected;
    } cases[] = {
        {u"\\Applications\\Product\\*", false,
         "\\Applications\\Product\\Data;\\Applications\\Product\\Readme.txt;\\Applications\\Product\\notes.TXT;"},
        {u"\\Applications\\Product\\*", true,
         "\\Applications\\Product\\Data/;\\Applications\\Product\\Readme.txt;\\Applications\\Product\\notes.TXT;"},
        {u"/applications/product/*.txt", false,
         "\\applications\\product\\Readme.txt;\\applications\\product\\notes.TXT;"},
        {u"*.app", false, "Setup.app;Tool.app;"},
        {u"Product\\?eadme.*", false, "Readme.txt;"},
        {u"\\Nowhere\\*", false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Walk(c.pattern, c.askFolder)) << std::string(c.pattern.begin(), c.pattern.end());
}

// The companion file must not be listed, and each listed name must be accepted by WYNfopen exactly
// as returned.
TEST_F(FindFile, NamesComeBackAsStoredSoTheyOpenTheirFiles)
{
    // A ':' of the disk's name, a decomposed accent, and a hidden companion that never shows.
    wyntest::WriteFile("/Names/a:b", "colon");
    wyntest::WriteFile("/Names/Cafe\xcc\x81", "decomposed");
    wyntest::WriteFile("/Names/.~side~.a:b", "companion");
    WYNFindFile find(WYNString(u"\\Names\\*"));
    WYNString name;
    std::vector<std::string> seen;
    while (find.GetNextFile(&name, nullptr)) {
        seen.push_back(name.ToString());
        FILE* f = WYNfopen(static_cast<const WCHAR*>(name), "r");
        EXPECT_NE(nullptr, f) << seen.back();
        if (f)
            std::fclose(f);
    }
    // "Cafe..." sorts before "a:b" because upper-case C precedes lower-case a in byte order.
    EXPECT_EQ((std::vector<std::string>{"\\Names\\Cafe\xcc\x81", "\\Names\\a:b"}), seen);
}

// After CountMatchingFiles has walked all three entries, the same finder has nothing left to
// return, and a missing folder counts 0.
TEST_F(FindFile, CountingUsesTheEnumerationUp)
{
    WYNFindFile find(WYNString(u"\\Applications\\Product\\*"));
    EXPECT_EQ(3, find.CountMatchingFiles());
    WYNString name;
    EXPECT_EQ(0, find.GetNextFile(&name, nullptr));
    EXPECT_EQ(0, WYNFindFile(WYNString(u"\\Nowhere\\*")).CountMatchingFiles());
}
