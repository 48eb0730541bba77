/*
 * Tests reading a configuration file into LoadFileParams. configtest::Load writes the bytes as the
 * simulated config.ini and calls LoadFile, which returns 1 once the file was read. A full fixture
 * checks every section, from product texts through folders, groups, setup types, discs, parts,
 * registry keys and options, along with the LoadFileReport tallies of dropped entries. Other tests
 * vary one thing, such as line endings, the Windows-group switch, the optional folder values or
 * the format version, and check what that changes in the model.
 */
#include "ConfigReader.h"
#include "ConfigTestSupport.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <string>

using configtest::Fixture;
using configtest::Load;
using configtest::Replace;

TEST(ConfigReader, ReadsEverySectionOfAFullFile)
{
    LoadFileParams p;
    LoadFileReport report;
    // complete tells whether the reader got through the final section. The two counters tally
    // entries that were dropped or refused while reading went on.
    ASSERT_EQ(Load(Fixture("full-2.01.ini"), p, &report), 1);
    EXPECT_TRUE(report.complete);
    EXPECT_EQ(report.badIndices, 3);    // a group's 7 and -1, a setup type's 5
    EXPECT_EQ(report.refusedPaths, 3);  // "../../etc", "/etc/passwd", "..\..\outside"

    EXPECT_STREQ(p.windowsGroup, "Wyn Apps");
    EXPECT_STREQ(p.licenceFile, "licence.txt");
    EXPECT_STREQ(p.defaultFolderName, "Wyn Demo");
    EXPECT_STREQ(p.longAppName, "Wyn Demo Suite");
    EXPECT_STREQ(p.exeName, "WynDemo");
    EXPECT_STREQ(p.versionText, "1.5");
    EXPECT_STREQ(p.headerText7, "seven");
    EXPECT_STREQ(p.archiveBaseName, "demo");
    EXPECT_EQ(p.languageMask, 3);
    EXPECT_EQ(p.line10Flag, 0);
    EXPECT_EQ(p.multiPart, 1);
    EXPECT_EQ(p.line12Value, 7);

    ASSERT_EQ(p.folders.GetSize(), 3);
    const Dossier& main = *p.folders[0];
    EXPECT_STREQ(main.displayName, "Main Files");
    EXPECT_STREQ(main.windowsGroup, "Grp");  // group mode 0: kept as it is
    EXPECT_STREQ(main.destSubPath, "Data");
    EXPECT_STREQ(main.tag, "tag1");
    EXPECT_EQ(main.inArchive, 1);
    EXPECT_EQ(main.platform, kPlatformMac);
    // The source subpath keeps its backslash as written; only the configuration file's own path is
    // turned into slash form.
    EXPECT_STREQ(main.sourceSubPath, "Src\\Main");
    EXPECT_EQ(main.destArea, kDestDocuments);
    EXPECT_EQ(main.archiveOffset, 1024);
    EXPECT_EQ(main.part, 2);
    EXPECT_EQ(main.size, 123456);
    EXPECT_EQ(main.noCopy, 1);
    EXPECT_EQ(main.runAfter, 0);
    EXPECT_EQ(main.inclusionList, 1);
    EXPECT_EQ(main.disc, 3);
    EXPECT_EQ(main.spare, 9);
    ASSERT_EQ(main.names.GetSize(), 2);
    EXPECT_STREQ(main.names[0].path, "ReadMe");
    // Line reading ends a line at a lone CR, so this carriage return inside a name must come from
    // an escape byte turned back after the line was read.
    EXPECT_STREQ(main.names[1].path, "Lib\rFolder");
    ASSERT_EQ(main.shortcuts.GetSize(), 1);
    EXPECT_STREQ(main.shortcuts[0]->name, "My Link");
    EXPECT_STREQ(main.shortcuts[0]->target, "Data\\App");

    const Dossier& extras = *p.folders[1];
    EXPECT_EQ(extras.inArchive, 0);  // "true" is not "TRUE"
    EXPECT_EQ(extras.platform, kPlatformBoth);
    EXPECT_STREQ(extras.windowsGroup, "Wyn Apps");  // group mode 1 while the switch is 0
    EXPECT_EQ(extras.noCopy, 0);                    // "{" ended the optional values
    EXPECT_EQ(extras.disc, 1);

    // This folder's destination is one of the refused paths, so its destSubPath is left empty.
    const Dossier& unsafe = *p.folders[2];
    EXPECT_TRUE(unsafe.destSubPath.IsEmpty());
    EXPECT_EQ(unsafe.platform, kPlatformPC);
    EXPECT_EQ(unsafe.disc, 1);
    EXPECT_EQ(unsafe.predecompressed, 0);
    EXPECT_TRUE(unsafe.shortcuts.IsEmpty());

    ASSERT_EQ(p.groups.GetSize(), 3);
    EXPECT_STREQ(p.groups[0]->registryBaseName, "CoreBase");
    EXPECT_EQ(p.groups[0]->enabled, 0);
    EXPECT_EQ(p.groups[0]->selected, 0);
    ASSERT_EQ(p.groups[0]->folders.GetSize(), 2);
    // A group's folder list holds the very Dossier objects of p.folders, so they are compared by
    // pointer.
    EXPECT_EQ(p.groups[0]->folders[1], p.folders[1]);
    EXPECT_TRUE(p.groups[1]->registryBaseName.IsEmpty());
    EXPECT_EQ(p.groups[1]->selected, 1);
    EXPECT_EQ(p.groups[1]->languageMask, 2);
    EXPECT_EQ(p.groups[2]->enabled, 1);
    ASSERT_EQ(p.groups[2]->folders.GetSize(), 1);

    ASSERT_EQ(p.setupTypes.GetSize(), 2);
    EXPECT_STREQ(p.setupTypes[0]->name, "Typical");
    ASSERT_EQ(p.setupTypes[0]->groups.GetSize(), 2);
    // Setup types likewise point at the group objects in p.groups rather than holding copies.
    EXPECT_EQ(p.setupTypes[0]->groups[1], p.groups[1]);
    EXPECT_TRUE(p.setupTypes[1]->groups.IsEmpty());

    ASSERT_EQ(p.uninstallExtras.GetSize(), 1);
    EXPECT_STREQ(p.uninstallExtras[0].path, "Prefs/Wyn Demo.plist");
    ASSERT_EQ(p.firstPaths.GetSize(), 1);
    EXPECT_TRUE(p.secondPaths.IsEmpty());
    ASSERT_EQ(p.thirdPaths.GetSize(), 1);
    EXPECT_STREQ(p.thirdPaths[0].path, "three");

    ASSERT_EQ(p.discs.GetSize(), 2);
    EXPECT_STREQ(p.discs[0].name, "Disc One");
    EXPECT_STREQ(p.discs[0].secondText, "second");
    EXPECT_EQ(p.discs[0].flag, 1);
    EXPECT_EQ(p.discs[1].flag, 0);

    ASSERT_EQ(p.parts.GetSize(), 2);
    EXPECT_EQ(p.parts[0]->shipped, 1);
    EXPECT_STREQ(p.parts[0]->url, "http://example.com/a.zwyn");
    EXPECT_EQ(p.parts[1]->shipped, 0);

    ASSERT_EQ(p.registryKeys.GetSize(), 2);
    const Registre& user = *p.registryKeys[0];
    EXPECT_STREQ(user.keyPath, "HKEY_CURRENT_USER\\Software\\Wyn");
    EXPECT_EQ(user.windowsOnly, 1);
    EXPECT_EQ(user.keepAtUninstall, 0);
    ASSERT_EQ(user.values.GetSize(), 2);
    EXPECT_STREQ(user.values[0]->name, "Name");
    EXPECT_STREQ(user.values[0]->text, "<USERNAME>");
    EXPECT_EQ(user.values[1]->number, 17);
    EXPECT_EQ(p.registryKeys[1]->keepAtUninstall, 1);  // the last key is kept

    EXPECT_EQ(p.altLicenceIntro, 1);
    EXPECT_EQ(p.centerPages, 0);
    EXPECT_EQ(p.useRegistryFile, 1);
    EXPECT_STREQ(p.registryFileName, "My Registry.reg");
    EXPECT_EQ(p.updateMode, 1);
    EXPECT_EQ(p.updateThreshold, 42);
    EXPECT_STREQ(p.sourceSubPath, "Install Source");
    EXPECT_STREQ(p.keyName, "DemoKey");
    EXPECT_EQ(p.prefillDestination, 1);
    EXPECT_EQ(p.setupTypeLayout, 2);
    EXPECT_STREQ(p.option34Text, "t34");
    // The shell command keeps its inner quotes and its two-byte UTF-8 letter intact.
    EXPECT_STREQ(p.shellCommand, "open \"/Applications/Wyn Demo.app\" --name=J\xC3\xA4ger");
    EXPECT_STREQ(p.option36Text, "\"x\"");
}

TEST(ConfigReader, LineEndingsAndPathFormDoNotMatter)
{
    // The fixture read with LF endings is the reference. Each pass rewrites it with lone CR or CR
    // LF endings and must give an equal model.
    std::string lf = Fixture("full-2.01.ini");
    LoadFileParams expected;
    ASSERT_EQ(Load(lf, expected), 1);
    for (const char* ending : {"\r", "\r\n"}) {
        LoadFileParams p;
        wyntest::WriteFile(configtest::kConfigPath, Replace(lf, "\n", ending));
        // The path is given in backslash form; LoadFile stores it in slash form, as the check
        // after the read confirms.
        p.path = "\\InstallFiles\\config.ini";
        ASSERT_EQ(LoadFile(&p), 1);
        EXPECT_STREQ(p.path, configtest::kConfigPath);
        // Putting back the reference path makes the equality compare only what was read from the
        // file.
        p.path = expected.path;
        // ending[1] is the terminator for "\r" and LF for "\r\n", so a failure prints 0 or 10.
        EXPECT_TRUE(p == expected) << "line ending " << int(ending[1]);
    }
}

// The Extras folder is given its own group "Own". With the switch at 0 it is put under the
// product's Windows group, giving "Wyn Apps\Own". At 1 it stays as written.
TEST(ConfigReader, WindowsGroupSwitchKeepsFolderGroups)
{
    std::string text = Replace(Fixture("full-2.01.ini"), "Extras \"\" Extra", "Extras Own Extra");
    const struct {
        int switchValue;
        const char* group;
    } cases[] = {{0, "Wyn Apps\\Own"}, {1, "Own"}};
    for (const auto& c : cases) {
        LoadFileParams p;
        p.windowsGroupSwitch = c.switchValue;
        ASSERT_EQ(Load(text, p), 1);
        EXPECT_STREQ(p.folders[1]->windowsGroup, c.group);
    }
}

// The folder line's optional values run until a word beginning with "{", which still fills
// its own slot (as 0).
TEST(ConfigReader, BraceEndsTheOptionalFolderValuesInItsOwnSlot)
{
    // The values fill noCopy, runAfter, a third slot, disc and spare in turn. In "0 1 0 4 {5 9", 4
    // lands in disc and "{5" fills spare with 0, so the 9 is never read. With "{" alone, noCopy
    // gets 0 and disc keeps its default of 1. Words after spare, as in the last case, are ignored.
    const struct {
        const char* values;
        int noCopy, runAfter, disc, spare;
    } cases[] = {
        {"{", 0, 0, 1, 0},
        {"1 1 0 {", 1, 1, 0, 0},
        {"1 1 0 { 7", 1, 1, 0, 0},
        {"0 1 0 4 {5 9", 0, 1, 4, 0},
        {"1 0 0 4 6", 1, 0, 4, 6},
        {"1 0 0 4 6 1 0 {", 1, 0, 4, 6},
    };
    for (const auto& c : cases) {
        LoadFileParams p;
        // Only the Extras folder's line changes: its fixed values stay and its trailing "{" is
        // replaced by the case's values.
        std::string text = Replace(Fixture("full-2.01.ini"), "Src\\Extra 1 0 0 1 10 0 {",
                                   std::string("Src\\Extra 1 0 0 1 10 0 ") + c.values);
        ASSERT_EQ(Load(text, p), 1) << c.values;
        const Dossier& folder = *p.folders[1];
        EXPECT_EQ(folder.noCopy, c.noCopy) << c.values;
        EXPECT_EQ(folder.runAfter, c.runAfter) << c.values;
        EXPECT_EQ(folder.disc, c.disc) << c.values;
        EXPECT_EQ(folder.spare, c.spare) << c.values;
        // Whatever the values, no shortcut is made for this folder.
        EXPECT_TRUE(folder.shortcuts.IsEmpty()) << c.values;
    }
}

// In the older format a folder line may be followed by a predecompression line and a shortcut
// line. The fixture's second folder has both, and an option count of 4 leaves the later options at
// their defaults.
TEST(ConfigReader, OldFormatReadsPredecompAndShortcutLines)
{
    LoadFileParams p;
    LoadFileReport report;
    ASSERT_EQ(Load(Fixture("old-1.1.ini"), p, &report), 1);
    EXPECT_TRUE(report.complete);
    EXPECT_EQ(report.badIndices, 1);  // the shortcut of folder 9
    EXPECT_STREQ(p.windowsGroup, "Old");
    ASSERT_EQ(p.folders.GetSize(), 2);
    EXPECT_EQ(p.folders[0]->predecompressed, 0);
    EXPECT_EQ(p.folders[1]->predecompressed, 1);
    ASSERT_EQ(p.folders[1]->shortcuts.GetSize(), 1);
    EXPECT_STREQ(p.folders[1]->shortcuts[0]->name, "App Link");
    EXPECT_STREQ(p.folders[1]->shortcuts[0]->target, "Target\\App");
    ASSERT_EQ(p.discs.GetSize(), 1);
    EXPECT_STREQ(p.discs[0].name, "Default CD");
    ASSERT_EQ(p.registryKeys.GetSize(), 1);
    // An option count of 4 sets options 1 to 4 only.
    EXPECT_EQ(p.altLicenceIntro, 1);
    EXPECT_EQ(p.offerLaunch, 0);
    EXPECT_EQ(p.useRegistryFile, 0);
    EXPECT_EQ(p.userInfoPage, 1);
    EXPECT_EQ(p.setupTypeLayout, 1);

    // "1.10001" counts as above 1.10001: no predecomp line, so that line is a folder.
    LoadFileParams q;
    // Only the version text changes, so any difference in the model comes from which lines the
    // reader expects at that version.
    ASSERT_EQ(Load(Replace(Fixture("old-1.1.ini"), "Version 1.1", "Version 1.10001"), q), 1);
    EXPECT_STREQ(q.folders[0]->displayName, "");  // "predecomp 1" read as a folder line
}

// Disc lines gain fields as the version rises. Before 1.35 only the name is read, from 1.35 a
// second text follows, and from 2.01 a flag as well.
TEST(ConfigReader, DiscLinesFollowTheVersion)
{
    const struct {
        const char* fixture;
        const char* version;
        const char* secondText;
        int flag;
    } cases[] = {
        {"discs-1.x.ini.in", "1.25", "", 0},
        {"discs-1.x.ini.in", "1.29", "", 0},  // its float lies below 1.29
        {"discs-1.x.ini.in", "1.3", "", 0},
        {"discs-1.x.ini.in", "1.315", "", 0},
        {"discs-1.x.ini.in", "1.33", "", 0},
        {"discs-1.x.ini.in", "1.35", "Second", 0},  // 3 + 6 + 1 words dropped first
        {"discs-2.x.ini.in", "2.0", "Second", 0},   // no flag at 2.0
        {"discs-2.x.ini.in", "2.01", "Second", 1},
    };
    for (const auto& c : cases) {
        LoadFileParams p;
        LoadFileReport report;
        // The template's @VERSION@ is replaced by the case's version before reading.
        ASSERT_EQ(Load(Replace(Fixture(c.fixture), "@VERSION@", c.version), p, &report), 1);
        EXPECT_TRUE(report.complete) << c.version;
        ASSERT_EQ(p.discs.GetSize(), 1) << c.version;
        EXPECT_STREQ(p.discs[0].name, "Name") << c.version;
        EXPECT_STREQ(p.discs[0].secondText, c.secondText) << c.version;
        EXPECT_EQ(p.discs[0].flag, c.flag) << c.version;
    }
}

// A file that stops after the parts section has no registry keys. The reader appends the default
// registry script to the file and reads it, which yields five keys; the report stays incomplete
// because no options follow.
TEST(ConfigReader, FileEndingAfterThePartsGetsTheDefaultScriptAppended)
{
    std::string original = Fixture("ends-after-parts.ini");
    LoadFileParams p;
    LoadFileReport report;
    ASSERT_EQ(Load(original, p, &report), 1);
    EXPECT_FALSE(report.complete);  // no options after the script
    ASSERT_EQ(p.registryKeys.GetSize(), 5);
    EXPECT_STREQ(p.registryKeys[0]->keyPath,
                 "HKEY_LOCAL_MACHINE\\SOFTWARE\\Wyn software\\<LONGAPPNAME>\\<VERSION>");
    EXPECT_EQ(p.registryKeys[0]->values.GetSize(), 4);
    EXPECT_EQ(p.registryKeys[4]->values.GetSize(), 9);
    ASSERT_EQ(p.parts.GetSize(), 1);
    EXPECT_STREQ(p.parts[0]->url, "http://example.com/p1");

    // The file grew by the script, on lines of its own, and reads the same way again.
    std::string grown = wyntest::ReadFile(configtest::kConfigPath);
    // The original bytes remain the file's prefix; the script is only appended.
    EXPECT_EQ(grown.compare(0, original.size(), original), 0);
    EXPECT_NE(grown.find(kDefaultRegistryScript), std::string::npos);
    LoadFileParams again;
    again.path = configtest::kConfigPath;
    // A second read of the grown file must neither append again nor read differently.
    ASSERT_EQ(LoadFile(&again), 1);
    EXPECT_EQ(wyntest::ReadFile(configtest::kConfigPath), grown);
    EXPECT_TRUE(again == p);

    // With the heading present and a line end after it, no second heading is written.
    LoadFileParams q;
    // With a heading line added to the original, the read still yields the same five keys.
    ASSERT_EQ(Load(original + "\nHeading\n", q), 1);
    EXPECT_EQ(q.registryKeys.GetSize(), 5);
}

// When the file cannot be opened, LoadFile returns 0, turns only the path's separators into
// slashes and leaves every other field at its default.
TEST(ConfigReader, MissingFileLeavesTheModelAlone)
{
    LoadFileParams p;
    LoadFileParams untouched;
    p.path = "\\Nowhere\\config.ini";
    EXPECT_EQ(LoadFile(&p), 0);
    EXPECT_STREQ(p.path, "/Nowhere/config.ini");
    p.path = untouched.path;
    EXPECT_TRUE(p == untouched);
}
