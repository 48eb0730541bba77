// The installer's start-up: its own bundle and data folder, the redirect to a product disc
// through "archivelocalurl.ini", the install source of a relaunched copy, and the language.
#include "InstallTestSupport.h"

#include "InstallerGlobals.h"
#include "InstallerStartup.h"
#include "MountTable.h"
#include "ProcessInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using wyntest::HostPath;
using wyntest::WriteFile;

namespace {

// Each test starts from blank state: TearDown clears the simulated executable path, the language
// override and the path globals the tests read, and resets bLoadedFromTemp to 0.
struct Startup : ::testing::Test {
    void TearDown() override
    {
        macsim::SetOwnExecutablePath("");
        unsetenv("MACSIM_LANGUAGE");
        for (WYNString* global : {&strAppName, &strModuleName, &strInstallerPath, &strInstallerPathSpecial,
                                  &strAppFolderPath, &strInstallSrc, &strLangPath})
            global->Empty();
        bLoadedFromTemp = 0;
    }

    // Runs Initialize for the program at that simulated path.
    static bool Start(const std::string& program, std::string* error = nullptr)
    {
        // Initialize finds its own location from the simulated executable path, so that path must
        // be set first.
        macsim::SetOwnExecutablePath(program);
        return Initialize(error);
    }

    // A data folder, as the bundle in that folder would have it.
    static void LayDataFolder(const std::string& folder)
    {
        // Makes the "Setup files" data folder of a bundle named Setup whose program is also Setup.
        std::filesystem::create_directories(HostPath(folder + "/Setup.app/Contents/Resources/Setup files"));
    }
};

TEST_F(Startup, OwnPathForms)
{
    const struct {
        const char* program;
        bool ok;
        const char* appName;
        const char* module;
        const char* installerPath;
    } cases[] = {
        {"/Installer/Setup.app/Contents/MacOS/Setup", true, "Setup", "Setup", "/Installer"},
        // Dots elsewhere in the path belong to the names.
        {"/Disc v1.2/My.Setup.app/Contents/MacOS/Setup.bin", true, "Setup.bin", "My.Setup", "/Disc v1.2"},
        {"/Setup.app/Contents/MacOS/Setup", true, "Setup", "Setup", ""},
        // A bundle inside a bundle: the program belongs to the inner one.
        {"/Outer.app/Contents/MacOS/Inner.app/Contents/MacOS/Run", true, "Run", "Inner", "/Outer.app/Contents/MacOS"},
        {"/Tools/plain", false, "", "", ""},
        {"/Tools/.app/Contents/MacOS/Setup", false, "", "", ""},
        {"/Tools/Setup.app", false, "", "", ""},
        {"", false, "", "", ""},
    };
    for (const auto& c : cases) {
        std::string error;
        // Cleared per case because TearDown runs only after the loop, and a refused start is
        // expected to leave these empty.
        strAppName.Empty();
        strModuleName.Empty();
        strInstallerPath.Empty();
        ASSERT_EQ(Start(c.program, &error), c.ok) << c.program;
        // The error text is filled exactly when the start is refused.
        EXPECT_EQ(error.empty(), c.ok) << c.program;
        EXPECT_EQ(strAppName.ToString(), c.appName) << c.program;
        EXPECT_EQ(strModuleName.ToString(), c.module) << c.program;
        EXPECT_EQ(strInstallerPath.ToString(), c.installerPath) << c.program;
        if (!c.ok)
            continue;
        // The data folder is built from the three parts: "/Disc
        // v1.2/My.Setup.app/Contents/MacOS/Setup.bin" gives "/Disc
        // v1.2/My.Setup.app/Contents/Resources/Setup.bin files".
        EXPECT_EQ(strAppFolderPath.ToString(), std::string(c.installerPath) + "/" + c.module +
                                                   ".app/Contents/Resources/" + c.appName + " files")
            << c.program;
        // With no redirect and no relaunch file, the install source and the special path equal the
        // installer folder.
        EXPECT_EQ(strInstallSrc, strInstallerPath) << c.program;
        EXPECT_EQ(strInstallerPathSpecial, strInstallerPath) << c.program;
        EXPECT_EQ(bLoadedFromTemp, 0) << c.program;
    }
}

TEST_F(Startup, DiscRedirectTriesTheVolumesInMountOrder)
{
    // Mounted B before A: the mount order, not the names, decides.
    ASSERT_EQ(macsim::MountTable::Mount("/dev/disk2", "/Volumes/B", true), 0);
    // B is mounted first, so when both hold the Disc bundle, B wins; a volume is used only if its
    // "Disc" folder holds the Setup data folder.
    ASSERT_EQ(macsim::MountTable::Mount("/dev/disk3", "/Volumes/A", true), 0);
    LayDataFolder("/Local");
    const char* const kIni = "/Local/Setup.app/Contents/Resources/Setup files/archivelocalurl.ini";
    const struct {
        const char* what;
        const char* ini;  // null: no file
        std::vector<const char*> discs;  // volumes whose "Disc" folder holds the bundle
        const char* installerPath;
    } cases[] = {
        {"no file", nullptr, {"/Volumes/A", "/Volumes/B"}, "/Local"},
        {"both volumes hold it", "<CD>/Disc", {"/Volumes/A", "/Volumes/B"}, "/Volumes/B/Disc"},
        {"only the second", "<CD>/Disc", {"/Volumes/A"}, "/Volumes/A/Disc"},
        {"line end trimmed", "<CD>/Disc\r\n", {"/Volumes/A", "/Volumes/B"}, "/Volumes/B/Disc"},
        {"backslashes", "<CD>\\Disc", {"/Volumes/A"}, "/Volumes/A/Disc"},
        {"on the startup volume", "<CD>/Disc", {""}, "/Disc"},
        {"no volume holds it", "<CD>/Nowhere", {"/Volumes/A"}, "/Local"},
        {"not a disc redirect", "/Volumes/A/Disc", {"/Volumes/A"}, "/Local"},
        {"leaves the volume", "<CD>/../Local", {}, "/Local"},
    };
    // A redirect counts only with the "<CD>" prefix: "/Volumes/A/Disc" is ignored, "<CD>/../Local"
    // is refused as leaving the volume, and the startup volume is tried too, giving "/Disc".
    for (const auto& c : cases) {
        // Every Disc folder and the ini are removed before each case, so no earlier layout leaks
        // in.
        for (const char* volume : {"", "/Volumes/A", "/Volumes/B"})
            std::filesystem::remove_all(HostPath(std::string(volume) + "/Disc"));
        for (const char* disc : c.discs)
            LayDataFolder(std::string(disc) + "/Disc");
        std::filesystem::remove(HostPath(kIni));
        if (c.ini)
            WriteFile(kIni, c.ini);
        // The ini is read from the local data folder; a redirect that finds a volume replaces the
        // installer folder.
        ASSERT_TRUE(Start("/Local/Setup.app/Contents/MacOS/Setup")) << c.what;
        EXPECT_EQ(strInstallerPath.ToString(), c.installerPath) << c.what;
        EXPECT_EQ(strAppFolderPath.ToString(),
                  std::string(c.installerPath) + "/Setup.app/Contents/Resources/Setup files")
            << c.what;
        // Both follow the redirect as well.
        EXPECT_EQ(strInstallerPathSpecial, strInstallerPath) << c.what;
        EXPECT_EQ(strInstallSrc, strInstallerPath) << c.what;
    }
}

TEST_F(Startup, InstallPathFileNamesTheSourceOfARelaunchedCopy)
{
    const struct {
        const char* text;  // null: no file
        const char* source;
        int loadedFromTemp;
    } cases[] = {
        {nullptr, "/Temp", 0},
        {"/Volumes/CD1", "/Volumes/CD1", 1},
        {"/Volumes/CD1\n", "/Volumes/CD1", 1},
        {"/Volumes/CD1\r\n", "/Volumes/CD1", 1},
        {"/Volumes/CD1\nsecond line", "/Volumes/CD1", 1},
        {"/Volumes/My Disc 2", "/Volumes/My Disc 2", 1},
    };
    for (const auto& c : cases) {
        // The file sits beside the running bundle in "/Temp"; it is removed per case so that its
        // absence is tested too.
        std::filesystem::remove(HostPath("/Temp/InstallPathFile.txt"));
        if (c.text)
            WriteFile("/Temp/InstallPathFile.txt", c.text);
        ASSERT_TRUE(Start("/Temp/Setup.app/Contents/MacOS/Setup"));
        // Only the first line counts, with "\n" or "\r\n" cut and inner spaces kept; with no file,
        // the source is the installer folder and bLoadedFromTemp stays 0.
        EXPECT_EQ(strInstallSrc.ToString(), c.source) << (c.text ? c.text : "none");
        EXPECT_EQ(bLoadedFromTemp, c.loadedFromTemp) << (c.text ? c.text : "none");
        // The installer folder stays "/Temp" whatever the file says.
        EXPECT_EQ(strInstallerPath.ToString(), "/Temp");
    }
}

TEST_F(Startup, LanguageOfTheLocale)
{
    const struct {
        const char* locale;
        int language;
    } cases[] = {
        {"fr", 2}, {"fr_CA", 2}, {"de_DE", 4}, {"ja_JP", 8}, {"en_GB", 1}, {"fra", 1}, {"dee", 1}, {"es", 1},
    };
    for (const auto& c : cases) {
        // The simulated locale is read from this variable, set anew per case and unset in
        // TearDown.
        setenv("MACSIM_LANGUAGE", c.locale, 1);
        // Only a two-letter code, alone or before "_", is recognised: "fr_CA" gives 2, but "fra"
        // and "dee" give 1, as do "es" and "en_GB".
        EXPECT_EQ(LanguageOfLocale(), c.language) << c.locale;
    }
}

TEST_F(Startup, LanguageFoldersDecideTheLanguage)
{
    const std::string languages = "/Installer/Setup.app/Contents/Resources/Setup files/Languages/";
    const struct {
        const char* locale;
        std::vector<const char*> complete;    // language folders with their ".era"
        std::vector<const char*> incomplete;  // language folders without it
        int language;                         // 0: none usable
        const char* folder;
    } cases[] = {
        {"fr_FR", {"English", "French"}, {}, 2, "French"},
        {"fr_FR", {"English"}, {}, 1, "English"},
        {"de_DE", {"English"}, {"German"}, 1, "English"},
        {"de_DE", {"German"}, {}, 4, "German"},
        {"ja_JP", {"English", "Japanese"}, {}, 8, "Japanese"},
        {"ja_JP", {"English"}, {}, 1, "English"},
        {"it_IT", {"English", "French"}, {}, 1, "English"},
        {"it_IT", {"French"}, {"English"}, 0, nullptr},
        {"de_DE", {}, {"German", "English"}, 0, nullptr},
        {"en_US", {}, {}, 0, nullptr},
    };
    for (const auto& c : cases) {
        // Rebuilt per case; a folder counts only with its "Setup.era", and one holding only
        // "Setup.erd" does not.
        std::filesystem::remove_all(HostPath(languages));
        for (const char* folder : c.complete)
            WriteFile(languages + folder + "/Setup.era", "accelerators");
        for (const char* folder : c.incomplete)
            WriteFile(languages + folder + "/Setup.erd", "dialogs");
        setenv("MACSIM_LANGUAGE", c.locale, 1);
        ASSERT_TRUE(Start("/Installer/Setup.app/Contents/MacOS/Setup"));
        WYNString rel;
        // The locale's folder wins, then English; no other folder stands in, so "it_IT" with
        // French and an incomplete English gives 0.
        EXPECT_EQ(ChooseLanguage(rel), c.language) << c.locale;
        if (!c.language)
            continue;
        EXPECT_EQ(strLangPath.ToString(), languages + c.folder) << c.locale;
        // rel is relative to the Resources folder, and ResourceBaseOf puts
        // "Setup.app/Contents/Resources/" before it.
        EXPECT_EQ(rel.ToString(), std::string("Setup files/Languages/") + c.folder + "/Setup") << c.locale;
        EXPECT_EQ(ResourceBaseOf(rel), "Setup.app/Contents/Resources/Setup files/Languages/" + std::string(c.folder) +
                                           "/Setup")
            << c.locale;
    }
}

TEST_F(Startup, UnknownLanguageBitNamesNoLanguageFolder)
{
    ASSERT_TRUE(Start("/Installer/Setup.app/Contents/MacOS/Setup"));
    // None of these is one of the values seen above (1, 2, 4, 8); each leaves the folder name
    // empty, so rel is "/Setup" and strLangPath ends at "Resources/".
    for (int language : {0, 3, 16}) {
        WYNString rel;
        SetLanguage(language, rel);
        EXPECT_EQ(rel.ToString(), "/Setup") << language;
        EXPECT_EQ(strLangPath.ToString(), "/Installer/Setup.app/Contents/Resources/") << language;
    }
}

}  // namespace
