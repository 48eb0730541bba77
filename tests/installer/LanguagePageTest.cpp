// The language page: the product's languages with their flags, the current one chosen,
// and the installer going on in the language chosen with Next.
#include "PageTestSupport.h"

#include "InstallerGlobals.h"
#include "InstallerStartup.h"
#include "WYNDialogLanguage.h"
#include "WYNListBoxCtrl.h"

#include <vector>

namespace {

using namespace pagetest;
using Language = Driven<WYNDialogLanguage>;

// SetUp lays the language files, initialises the installer in language 1 and turns the language
// page on.
struct LanguagePageTest : PageTest {
    void SetUp() override
    {
        PageTest::SetUp();
        // The sample ships English and French; German here is a copy of the English files,
        // and Japanese lacks its strings.
        const std::string languages = "/Installer/Setup.app/Contents/Resources/Setup files/Languages/";
        // French gets its real files. German gets a copy of every English file, and Japanese gets
        // each English file except the .ers one.
        for (const char* ext : {".erf", ".erb", ".erd", ".erm", ".era", ".ers"}) {
            wyntest::LayHostFile(std::string(WYN_SAMPLE_DATA "/Languages/French/Setup") + ext,
                                 languages + "French/Setup" + ext);
            const std::string english = std::string(WYN_SAMPLE_DATA "/Languages/English/Setup") + ext;
            wyntest::LayHostFile(english, languages + "German/Setup" + ext);
            if (std::string(ext) != ".ers")
                wyntest::LayHostFile(english, languages + "Japanese/Setup" + ext);
        }
        std::string error;
        ASSERT_TRUE(Initialize(&error)) << error;
        WYNString rel;
        SetLanguage(1, rel);
        install.nLanguage = 1;
        install.config.languagePage = 1;
    }
};

// A click on a row of the list, at its centre.
std::function<void(Language&)> ClickRow(int row)
{
    // The click lands at the horizontal centre of the list and halfway down the given row,
    // measured from the list's top. The Point takes the vertical coordinate first.
    return [row](Language& page) {
        auto* list = dynamic_cast<WYNListBoxCtrl*>(page.GetControlFromID(1002));
        ASSERT_NE(list, nullptr);
        const WYNRect r = list->GetListRect();
        const int h = list->GetItemHeight();
        const WYNPoint p = page.PointToScreen(WYNPoint((r.left + r.right) / 2, r.top + row * h + h / 2));
        ClickAt(Point{SInt16(p.y), SInt16(p.x)});
    };
}

struct Seen {
    std::vector<std::string> rows;
    int selected = -1;
    std::string greeting;
};

std::function<void(Language&)> Look(Seen& seen)
{
    // The lambda captures seen by reference, so it must outlive the page's run. Reading it first
    // records the list as the page opened it.
    return [&seen](Language& page) {
        auto* list = dynamic_cast<WYNListBoxCtrl*>(page.GetControlFromID(1002));
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->GetCount(); ++i)
            seen.rows.push_back(list->GetLine(i)->m_sText.ToString());
        seen.selected = list->GetCurSel();
        seen.greeting = page.GetDlgItemText(1000).ToString();
    };
}

TEST_F(LanguagePageTest, ListsTheProductsLanguagesAndKeepsTheChoice)
{
    struct Case {
        const char* name;
        int mask, current;
        std::vector<std::function<void(Language&)>> actions;
        std::vector<std::string> rows;
        int selected, result, language;
    } cases[] = {
        {"the second row", 1 | 2, 1, {ClickRow(1), ClickOn<Language>(1101)}, {"English", "French"}, 0, 15, 2},
        {"a language not shipped: the first row", 1 | 4, 8, {Press<Language>("Return")}, {"English", "German"}, 0,
         15, 1},
        {"every language, in bit order", 15, 8, {ClickRow(2), ClickOn<Language>(1101)},
         {"English", "French", "German", "Japanese"}, 3, 15, 4},
        {"English and German, the German row", 1 | 4, 1, {ClickRow(1), ClickOn<Language>(1101)},
         {"English", "German"}, 0, 15, 4},
        {"the disabled Back keeps the page", 1 | 2, 2, {ClickOn<Language>(1100), ClickOn<Language>(1101)},
         {"English", "French"}, 1, 15, 2},
    };
    // Each case is put back in language 1 through SwitchLanguage, so strings chosen by an earlier
    // case do not carry over. nLanguage is then set to the case's value.
    for (const Case& c : cases) {
        install.nLanguage = 1;
        ASSERT_TRUE(install.SwitchLanguage(1));
        install.config.languageMask = c.mask;
        install.nLanguage = c.current;
        Language& page = NewPage<Language>();
        Seen seen;
        page.script = {Look(seen)};
        page.script.insert(page.script.end(), c.actions.begin(), c.actions.end());
        // nLanguage holds a mask bit, not a row. For example, in the mask 1|4, row 1 is German and
        // gives 4. A current language outside the mask, such as 8, selects row 0 and leaves 1.
        EXPECT_EQ(page.DoModal(0, 0), c.result) << c.name;
        EXPECT_EQ(seen.rows, c.rows) << c.name;
        EXPECT_EQ(seen.selected, c.selected) << c.name;
        EXPECT_EQ(seen.greeting, "Welcome to the installer of Wyn Sample") << c.name;
        EXPECT_EQ(install.nLanguage, c.language) << c.name;
    }
}

TEST_F(LanguagePageTest, TheInstallerGoesOnInTheChosenLanguage)
{
    install.config.languageMask = 1 | 2;
    Language& page = NewPage<Language>();
    // The reference picture is taken before any click, with the page as it opened.
    page.script = {[](Language& p) { ExpectReference(p, "language"); }, ClickRow(1), ClickOn<Language>(1101)};
    ASSERT_EQ(page.DoModal(0, 0), 15);
    EXPECT_EQ(install.nLanguage, 2);
    EXPECT_EQ(install.GetString(100).ToString(), "Bienvenue dans l'installation de %s");
    EXPECT_EQ(strLangPath.ToString(), "/Installer/Setup.app/Contents/Resources/Setup files/Languages/French");

    // A language whose files cannot be used leaves the installer in the one it had.
    install.config.languageMask = 1 | 2 | 8;
    // The mask 1|2|8 lists English, French, Japanese, so row 2 is Japanese, whose files lack .ers.
    // Choosing it must keep language 2 and the French strings and path.
    Language& again = NewPage<Language>();
    again.script = {ClickRow(2), ClickOn<Language>(1101)};
    ASSERT_EQ(again.DoModal(0, 0), 15);
    EXPECT_EQ(install.nLanguage, 2);
    EXPECT_EQ(install.GetString(106).ToString(), "Anglais");
    EXPECT_EQ(strLangPath.ToString(), "/Installer/Setup.app/Contents/Resources/Setup files/Languages/French");
}

}  // namespace
