/*
 * Tests how the application finds and opens its resource files. A module name without an
 * extension, or a missing file, ends the process with an alert. A language mismatch is reported.
 * The files are mapped read-only and private, and the temp folder is removed only when this run
 * made it. The language comes from the registry, the locale or the bundle folder. SetUp and
 * TearDown clear MACSIM_LANGUAGE so no locale carries over between tests.
 */
#include "AppTestSupport.h"

#include "Alerts.h"
#include "Posix.h"
#include "WYNRegistry.h"

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace {

using namespace apptest;

bool Exists(const std::string& macPath)
{
    struct stat st;
    return macsim::stat(macPath.c_str(), &st) == 0;
}

std::vector<std::string> AlertTexts()
{
    std::vector<std::string> texts;
    for (const macsim::AlertRecord& alert : macsim::RecordedAlerts())
        texts.push_back(alert.message + " | " + alert.explanation);
    return texts;
}

// Opens each key in turn under HKEY_LOCAL_MACHINE, reusing key for the next level. A failed open
// stops the test before the value is set.
void SetRegistryValue(const std::vector<std::string>& keys, const char* name, const char* value)
{
    HKEY key = HKEY_LOCAL_MACHINE;
    for (const std::string& sub : keys)
        ASSERT_EQ(WYNRegOpenKeyEx(key, sub.c_str(), 0, 6, &key), 0);
    WYNRegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), DWORD(std::strlen(value) + 1));
}

// Returns "(no key)" when a level is missing, and "(no value)" once enumeration ends without
// finding the wanted name.
std::string RegistryValue(const std::vector<std::string>& keys, const char* wanted)
{
    HKEY key = HKEY_LOCAL_MACHINE;
    for (const std::string& sub : keys)
        if (WYNRegOpenKeyEx(key, sub.c_str(), 0, 9, &key) != 0)
            return "(no key)";
    char name[260];
    BYTE data[100];
    const DWORD nameSize = sizeof name, dataSize = sizeof data;
    // Values are enumerated by index until the name matches.
    for (DWORD i = 0;; ++i) {
        DWORD type = 0;
        if (WYNRegEnumValue(key, i, name, &nameSize, nullptr, &type, data, &dataSize) != 0)
            return "(no value)";
        if (!std::strcmp(name, wanted))
            return reinterpret_cast<const char*>(data);
    }
}

class ResourceSetTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        unsetenv("MACSIM_LANGUAGE");
    }
    void TearDown() override
    {
        unsetenv("MACSIM_LANGUAGE");
        AppTest::TearDown();
    }
};

TEST_F(ResourceSetTest, ModuleNameWithoutExtensionEndsTheProcess)
{
    // A "." higher up in the path does not count.
    macsim::SetOwnExecutablePath("/Applications/v1.2/Setup");
    wyntest::WriteFile("/Applications/v1.2/Setup", "program");
    MakeApp();
    EXPECT_TRUE(app->ConstructionFailed());
    EXPECT_EQ(macsim::ExitRequests(), 1);
    EXPECT_EQ(AlertTexts(), (std::vector<std::string>{"Wyn installer | Error initializing application.  Please re-install."}));
}

TEST_F(ResourceSetTest, MissingResourceFileEndsTheProcessWithItsName)
{
    LayResourceSet(kBase, 0, {});
    // Lays a full set, then deletes the .erm file, so the alert must name that file's path.
    std::remove(wyntest::HostPath(std::string(kBase) + ".erm").c_str());
    app = std::make_unique<TestApp>("Wyn installer", "1.0", "Res", nullptr, false);
    EXPECT_TRUE(app->ConstructionFailed());
    EXPECT_EQ(macsim::ExitRequests(), 1);
    ASSERT_EQ(macsim::RecordedAlerts().size(), 1u);
    EXPECT_EQ(macsim::RecordedAlerts()[0].message, "Fatal");
    EXPECT_NE(macsim::RecordedAlerts()[0].explanation.find("Error opening file \"/Applications/Res.erm\" : "),
              std::string::npos);
}

TEST_F(ResourceSetTest, LanguageMismatchIsReportedOnceAndTheDialogFileDecides)
{
    LayResourceSet(kBase, 1, {{1, u"Bonjour"}});
    // The set is language 1, but its .ers is replaced with a language 0 file. This gives one
    // alert, construction still succeeds, and the language reported is 1.
    wyntest::WriteFile(std::string(kBase) + ".ers", Bytes(BuildStringResourceFile(0, {{1, u"Hello"}})));
    app = std::make_unique<TestApp>("Wyn installer", "1.0", "Res", nullptr, false);
    EXPECT_FALSE(app->ConstructionFailed());
    EXPECT_EQ(AlertTexts(), (std::vector<std::string>{
                                "Fatal | Incompatible languages found! Please re-install the application."}));
    EXPECT_EQ(app->GetResourceLanguage(), 1);
    EXPECT_STREQ(app->GetHelpPath(), "\\Applications\\Help\\Res_csh.htm");
    EXPECT_EQ(app->m_bActive, 1);
}

TEST_F(ResourceSetTest, ResourceFilesAreMappedReadOnlyAndPrivate)
{
    MakeApp();
    // Finds the line of /proc/self/maps whose path ends with the .ers host path and reads its four
    // permission characters. r--p means readable, not writable, not executable and private.
    std::string host = wyntest::HostPath(std::string(kBase) + ".ers");
    std::ifstream maps("/proc/self/maps");
    std::string line, perms;
    while (std::getline(maps, line))
        if (line.size() >= host.size() && line.compare(line.size() - host.size(), host.size(), host) == 0)
            perms = line.substr(line.find(' ') + 1, 4);
    EXPECT_EQ(perms, "r--p");
}

TEST_F(ResourceSetTest, TempFolderIsTheFrameworksOnlyWhenThisRunMadeIt)
{
    // A Temp folder that already holds a file is not used, and that file survives the application.
    // A folder made by this run is removed when the application goes.
    wyntest::WriteFile("/Applications/Temp/notes.txt", "the user's own");
    MakeApp();
    EXPECT_NE(app->GetTempFolder(), WYNString(u"\\Applications\\Temp\\"));
    app.reset();
    EXPECT_EQ(wyntest::ReadFile("/Applications/Temp/notes.txt"), "the user's own");

    std::remove(wyntest::HostPath("/Applications/Temp/notes.txt").c_str());
    macsim::rmdir("/Applications/Temp");
    MakeApp();
    EXPECT_EQ(app->GetTempFolder(), WYNString(u"\\Applications\\Temp\\"));
    EXPECT_TRUE(Exists("/Applications/Temp"));
    app.reset();
    EXPECT_FALSE(Exists("/Applications/Temp"));
}

TEST_F(ResourceSetTest, LanguageBesideTheBundleFromRegistryOrLocale)
{
    // The key under which the language value is read.
    const std::vector<std::string> readKey = {"SOFTWARE", "Wyn software", "Wyn installer", "1.0"};
    struct Case {
        const char* registry;  // null: no value
        const char* locale;
        std::u16string expected;
    } cases[] = {
        {nullptr, "fr_FR", u"Bonjour"},
        {nullptr, "fra_XX", u"Hello"},  // only exactly "fr" is French
        {nullptr, "de", u"Hallo"},
        {"German", "fr_FR", u"Hallo"},
        {"English", "de_DE", u"Hello"},
    };
    // Each case lays three language folders beside the application. A registry value wins over the
    // locale. Without one, fr_FR and de pick their folders, and fra_XX falls back to English.
    for (const Case& c : cases) {
        SetUp();
        LayResourceSet("/Applications/Languages/English/Res", 0, {{1, u"Hello"}});
        LayResourceSet("/Applications/Languages/French/Res", 1, {{1, u"Bonjour"}});
        LayResourceSet("/Applications/Languages/German/Res", 2, {{1, u"Hallo"}});
        if (c.registry)
            SetRegistryValue(readKey, "Language", c.registry);
        setenv("MACSIM_LANGUAGE", c.locale, 1);
        app = std::make_unique<TestApp>("Wyn installer", "1.0", "Res", nullptr, false);
        ASSERT_FALSE(app->ConstructionFailed()) << c.locale;
        EXPECT_EQ(std::u16string(app->GetString(1)), c.expected) << c.locale;
        // The language folder is not the framework's to remove.
        EXPECT_TRUE(Exists("/Applications/Languages/French/Res.ers")) << c.locale;
        TearDown();
    }
}

TEST_F(ResourceSetTest, LanguageValueIsWrittenUnderTheLastWordOfTheName)
{
    MakeApp({{1, u"Hallo"}}, 2);
    // Language 2 is written as German under the last word of "Wyn installer".
    EXPECT_EQ(RegistryValue({"SOFTWARE", "Wyn software", "installer", "1.0"}, "Language"), "German");
    app.reset();
    MakeApp({{1, u"Hallo"}}, 2, "Setup");
    // This time the Setup key does not exist at all.
    EXPECT_EQ(RegistryValue({"SOFTWARE", "Wyn software", "Setup", "1.0"}, "Language"), "(no key)");
}

TEST_F(ResourceSetTest, LanguageFromTheBundleFolderWithFallback)
{
    const std::string resources = std::string(kBundle) + "/Contents/Resources/Languages";
    struct Case {
        const char* locale;
        std::u16string expected;
    } cases[] = {
        {"fr_FR", u"Bonjour"},
        {"de_DE", u"Hello"},  // no German folder: English
    };
    // The sets lie under the bundle's Resources/Languages and are found with true as the
    // application's last argument. With no German folder, de_DE gets English. The French set's
    // missing .era comes from the shared folder, and no alert is raised.
    for (const Case& c : cases) {
        SetUp();
        LayResourceSet(resources + "/English/Res", 0, {{1, u"Hello"}});
        LayResourceSet(resources + "/French/Res", 1, {{1, u"Bonjour"}});
        // The French set lacks its accelerators; the shared folder has them.
        std::remove(wyntest::HostPath(resources + "/French/Res.era").c_str());
        wyntest::WriteFile(resources + "/Res.era", Bytes(BuildIdTableFile(1, {})));
        setenv("MACSIM_LANGUAGE", c.locale, 1);
        app = std::make_unique<TestApp>("Wyn installer", "1.0", "Res", nullptr, true);
        ASSERT_FALSE(app->ConstructionFailed()) << c.locale;
        EXPECT_TRUE(macsim::RecordedAlerts().empty()) << c.locale;
        EXPECT_EQ(std::u16string(app->GetString(1)), c.expected) << c.locale;
        TearDown();
    }
}

}  // namespace
