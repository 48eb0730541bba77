// The licence agreement page: Next only once the user has chosen, Return only after
// agreeing, not agreeing ends the installer; the licence file in any byte order, or the
// built-in text when there is none.
#include "PageTestSupport.h"

#include "InstallerGlobals.h"
#include "InstallerStartup.h"
#include "WYNDialogSoftwareLicense.h"
#include "WYNSystemFolders.h"

#include <vector>

namespace {

using namespace pagetest;
using Licence = Driven<WYNDialogSoftwareLicense>;

// The English language folder, where the licence files for language 1 are written.
const std::string kEnglish = "/Installer/Setup.app/Contents/Resources/Setup files/Languages/English";

struct LicencePageTest : PageTest {
    void SetUp() override
    {
        PageTest::SetUp();
        std::string error;
        ASSERT_TRUE(Initialize(&error)) << error;
        WYNString rel;
        SetLanguage(1, rel);
        install.config.licenceFile = "Licence.txt";
    }
    // The text page 1600 shows.
    std::string ShownText()
    {
        // The page is opened, field 1600 is read on the first pass, and Back (1100) is clicked,
        // which ends the page with 14.
        Licence& page = NewPage<Licence>();
        std::string text;
        page.script = {[&](Licence& p) { text = p.GetDlgItemText(1600).ToString(); }, ClickOn<Licence>(1100)};
        EXPECT_EQ(page.DoModal(0, 0), 14);
        return text;
    }
};

TEST_F(LicencePageTest, NextWaitsForAChoiceAndReturnForAgreement)
{
    struct Case {
        const char* name;
        std::vector<std::function<void(Licence&)>> actions;
        int result;  // -99: the page stayed open
    } cases[] = {
        {"nothing chosen: Next and Return do nothing", {ClickOn<Licence>(1101), Press<Licence>("Return")}, -99},
        {"agree, Next", {ClickOn<Licence>(1501), ClickOn<Licence>(1101)}, 15},
        {"agree, Return", {ClickOn<Licence>(1501), Press<Licence>("Return")}, 15},
        {"not agreeing: Return does nothing", {ClickOn<Licence>(1502), Press<Licence>("Return")}, -99},
        {"changing one's mind", {ClickOn<Licence>(1502), ClickOn<Licence>(1501), ClickOn<Licence>(1101)}, 15},
        {"Back without a choice", {ClickOn<Licence>(1100)}, 14},
    };
    for (const Case& c : cases) {
        Licence& page = NewPage<Licence>();
        // This starts true, so the check below fails if the script's first step never ran.
        bool nextAtFirst = true;
        std::string heading;
        page.script = {[&](Licence& p) {
            nextAtFirst = p.IsDlgItemEnabled(1101);
            heading = p.GetDlgItemText(1500).ToString();
        }};
        page.script.insert(page.script.end(), c.actions.begin(), c.actions.end());
        EXPECT_EQ(page.DoModal(0, 0), c.result) << c.name;
        EXPECT_FALSE(nextAtFirst) << c.name;
        EXPECT_EQ(heading, "Please read the following licence agreement for Wyn Sample carefully.") << c.name;
    }
}

TEST_F(LicencePageTest, NotAgreeingEndsTheInstallerAsQuittingDoes)
{
    // Both the shared temporary folder and the installer's own temp folder exist before the page
    // runs.
    install.strTempFiles = "/private/tmp/TemporaryFiles";
    wyntest::WriteFile("/private/tmp/TemporaryFiles/InstallFiles/config.ini", "x");
    const WYNString ownTemp = install.GetTempFolder();
    ASSERT_TRUE(WYNDirectoryExists(ownTemp));
    // The user went on to the destination, whose write test made its folder, then back.
    ASSERT_TRUE(install.TestDestination(u"/Applications/Tried"));
    Licence& page = NewPage<Licence>();
    page.script = {ClickOn<Licence>(1502), ClickOn<Licence>(1101)};
    // Not agreeing and then pressing Next must exit the process with kExitCancelled.
    EXPECT_EXIT(page.DoModal(0, 0), ::testing::ExitedWithCode(kExitCancelled), "");
    // The exit must have removed both temp folders and the destination folder made by the write
    // test.
    EXPECT_FALSE(WYNDirectoryExists(u"/private/tmp/TemporaryFiles"));
    EXPECT_FALSE(WYNDirectoryExists(ownTemp));
    EXPECT_FALSE(WYNDirectoryExists(u"/Applications/Tried"));
}

TEST_F(LicencePageTest, TheLicenceFileInEveryByteOrderOrTheBuiltInText)
{
    const std::string builtIn =
        "Wyn Sample 1.0\n\nSOFTWARE LICENCE\n\nThis software is licensed, not sold. You may install and use one "
        "copy on one computer. You may not rent, lend or resell it, nor decompile or disassemble it.\n\nThe "
        "software is provided as it is, without warranty of any kind. In no event shall the makers of Wyn "
        "Sample 1.0 be liable for any damage arising from its use.";
    // "Été 𝄞\n" in each form.
    struct Case {
        const char* name;
        const char* fileName;  // null: no file
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"UTF-16, big-endian mark", "Licence.txt",
         std::string("\xFE\xFF\x00\xC9\x00\x74\x00\xE9\x00\x20\xD8\x34\xDD\x1E\x00\x0A", 16), "\xC3\x89t\xC3\xA9 \xF0\x9D\x84\x9E\n"},
        {"UTF-16, little-endian mark", "Licence.txt",
         std::string("\xFF\xFE\xC9\x00\x74\x00\xE9\x00\x20\x00\x34\xD8\x1E\xDD\x0A\x00", 16), "\xC3\x89t\xC3\xA9 \xF0\x9D\x84\x9E\n"},
        {"UTF-16 of an odd size drops its last byte", "Licence.txt", std::string("\xFF\xFE\x41\x00\x42", 5), "A"},
        {"UTF-8 with its mark", "Licence.txt", "\xEF\xBB\xBF\xC3\x89t\xC3\xA9 \xF0\x9D\x84\x9E\n", "\xC3\x89t\xC3\xA9 \xF0\x9D\x84\x9E\n"},
        {"UTF-8 without a mark", "Licence.txt", "\xC3\x89t\xC3\xA9 \xF0\x9D\x84\x9E\n", "\xC3\x89t\xC3\xA9 \xF0\x9D\x84\x9E\n"},
        {"8-bit text that is not UTF-8", "Licence.txt", "\xC9t\xE9", "\xC3\x89t\xC3\xA9"},
        {"an empty file", "Licence.txt", "", ""},
        {"no file", nullptr, "", builtIn},
        {"a name that leaves the language folder", "../Licence.txt", "outside", builtIn},
    };
    for (const Case& c : cases) {
        // The file is removed before each case, so the no-file and outside-name cases find nothing
        // in the language folder.
        std::remove(wyntest::HostPath(kEnglish + "/Licence.txt").c_str());
        install.config.licenceFile = c.fileName ? c.fileName : "Licence.txt";
        if (c.fileName)
            wyntest::WriteFile(kEnglish + "/" + c.fileName, c.bytes);
        EXPECT_EQ(ShownText(), c.shown) << c.name;
    }
}

TEST_F(LicencePageTest, TheDemonstrationTextNamesTheProductFourTimes)
{
    // Setting altLicenceIntro switches the built-in text to the demonstration licence.
    install.config.altLicenceIntro = 1;
    const std::string text = ShownText();
    EXPECT_EQ(text.rfind("Wyn Sample 1.0\n\nDEMONSTRATION LICENCE\n\nThis is a demonstration version of Wyn Sample 1.0.", 0), 0u);
    size_t names = 0;
    // Each search starts one past the last match, so every occurrence of the name is counted once.
    for (size_t at = text.find("Wyn Sample 1.0"); at != std::string::npos; at = text.find("Wyn Sample 1.0", at + 1))
        ++names;
    EXPECT_EQ(names, 4u);
    EXPECT_NE(text.find("To buy the full version of Wyn Sample 1.0, please contact your dealer."), std::string::npos);
}

TEST_F(LicencePageTest, LooksAsDrawnWithTheSampleLicence)
{
    // The sample licence is laid under the name License.txt, and the config names that same file.
    wyntest::LayHostFile(WYN_SAMPLE_DATA "/Languages/English/License.txt", kEnglish + "/License.txt");
    install.config.licenceFile = "License.txt";
    Licence& page = NewPage<Licence>();
    std::string text;
    // Agreeing comes first, so the picture and the text are taken with Next enabled, and Next then
    // ends the page with 15.
    page.script = {ClickOn<Licence>(1501),
                   [&](Licence& p) {
                       text = p.GetDlgItemText(1600).ToString();
                       ExpectReference(p, "licence");
                   },
                   ClickOn<Licence>(1101)};
    EXPECT_EQ(page.DoModal(0, 0), 15);
    EXPECT_EQ(text.rfind("WYN SAMPLE - SOFTWARE LICENCE AGREEMENT\n", 0), 0u);
}

}  // namespace
