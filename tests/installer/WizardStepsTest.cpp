// The order of the wizard's pages under the product's options and the user's answers.
#include "InstallTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One scripted reply to a page. `result` is what the page callback returns. A `setupType` of 0 or
// more is written into `install.nSetupType` before the return.
struct Answer {
    int result;
    int setupType = -1;  // the setup type the page leaves chosen; -1 unchanged
};

// Each case switches the four pages on or off, then records which steps the wizard asks for. With
// every page on, the shown steps run 1 to 4, and step 5 appears only after the custom setup type
// is chosen. In the case descriptions, 15 moves on and 14 goes back. For example, in "back from
// the setup type to the user page", the steps 1, 3, 4 are followed by 14, which returns to 3; two
// more 15s end at install.
TEST(WizardSteps, PagesFollowTheOptionsAndTheAnswers)
{
    const struct {
        const char* what;
        int welcome, licence, userInfo, setupType;
        std::vector<Answer> answers;
        std::vector<int> shown;
        int outcome;
    } cases[] = {
        {"every page", 1, 1, 1, 1, {{15}, {15}, {15}, {15}}, {1, 2, 3, 4}, kWizardInstall},
        {"no page at all", 0, 0, 0, 0, {}, {}, kWizardInstall},
        {"back onto switched-off pages shows the same page", 1, 0, 0, 1, {{15}, {14}, {15}},
         {1, 4, 4}, kWizardInstall},
        {"back from the setup type to the user page", 1, 0, 1, 1, {{15}, {15}, {14}, {15}, {15}},
         {1, 3, 4, 3, 4}, kWizardInstall},
        {"without the user page, licence then setup type", 0, 1, 0, 1, {{15}, {14}, {15}, {15}},
         {2, 4, 2, 4}, kWizardInstall},
        {"custom setup and back", 1, 0, 0, 1,
         {{15}, {15, kSetupCustom}, {14}, {15, kSetupTypical}}, {1, 4, 5, 4}, kWizardInstall},
        {"custom setup through", 0, 0, 0, 1, {{15, kSetupCustom}, {15}}, {4, 5}, kWizardInstall},
        {"back from the welcome page shows it again", 1, 0, 0, 0, {{14}, {1}}, {1, 1}, kWizardInstall},
        {"a cancel on the licence", 1, 1, 1, 1, {{15}, {2}}, {1, 2}, kWizardEnded},
        {"any other result ends it", 0, 0, 1, 1, {{7}}, {3}, kWizardEnded},
    };
    for (const auto& c : cases) {
        WYNInstallApp install(wyntest::InstallerBundle());
        install.config.languagePage = 0;
        install.config.welcomePage = c.welcome;
        install.config.licencePage = c.licence;
        install.config.userInfoPage = c.userInfo;
        install.config.setupTypePage = c.setupType;
        std::vector<int> shown;
        int repaints = 0;
        const int outcome = install.RunWizard(
            [&](int step) {
                shown.push_back(step);
                // When the scripted answers run out, the callback returns `kPageCancel`, so a
                // wizard that asks for more pages than expected stops. The extra step is still
                // pushed onto `shown`, which fails the comparison.
                if (shown.size() > c.answers.size())
                    return int(kPageCancel);
                const Answer& answer = c.answers[shown.size() - 1];
                // The setup type is set before the answer is returned, so the wizard sees the
                // choice when it picks the next step. In "custom setup through", `kSetupCustom` on
                // step 4 leads on to step 5.
                if (answer.setupType >= 0)
                    install.nSetupType = answer.setupType;
                return answer.result;
            },
            [&] { ++repaints; });
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ(outcome, c.outcome) << c.what;
        // At least one repaint per page shown; the wizard may repaint more often, hence `>=`.
        EXPECT_GE(repaints, int(shown.size())) << c.what;
    }
}

// With every page switched off, the outcome is `kWizardInstall` even though the page callback
// would cancel. What gets prepared then depends only on whether files will be copied.
TEST(WizardSteps, WithoutTheSetupTypePageTheTypicalTypeIsPrepared)
{
    WYNInstallApp install(wyntest::InstallerBundle());
    install.config.languagePage = install.config.welcomePage = install.config.licencePage = 0;
    install.config.userInfoPage = install.config.setupTypePage = 0;
    // The test later compares `pInstallType` with this very pointer, not with a copy.
    InstallType* typical = new InstallType;
    typical->name = "Typical";
    install.config.setupTypes.Add(typical);
    int repaints = 0;
    // With `copyFiles` 0, `WillCopyFiles` is false (first row of the next test), so no install
    // type is chosen.
    install.config.copyFiles = 0;
    EXPECT_EQ(install.RunWizard([](int) { return int(kPageCancel); }, [&] { ++repaints; }), kWizardInstall);
    EXPECT_EQ(install.pInstallType, nullptr);  // nothing to copy: nothing prepared
    EXPECT_EQ(repaints, 4);  // after steps 0, 1, 2 and 4: without the user page, 2 leads to 4
    install.config.copyFiles = 1;
    // No repaint callback is passed for this run.
    install.RunWizard([](int) { return int(kPageCancel); }, nullptr);
    EXPECT_EQ(install.pInstallType, typical);
}

// With `copyFiles` 0, nothing is copied. With `updateMode` 0, files are copied whatever version
// was found (9 against 1). With `updateMode` 1, they are copied only when the found version is
// below the threshold: 3 against 5 copies, while 5 and 6 do not.
TEST(WizardSteps, WillCopyFiles)
{
    const struct {
        int copyFiles, updateMode, found, threshold;
        bool copies;
    } cases[] = {
        {0, 0, 0, 0, false}, {1, 0, 9, 1, true}, {1, 1, 3, 5, true}, {1, 1, 5, 5, false}, {1, 1, 6, 5, false},
    };
    for (const auto& c : cases) {
        WYNInstallApp install(wyntest::InstallerBundle());
        install.config.copyFiles = c.copyFiles;
        install.config.updateMode = c.updateMode;
        install.nFoundVersion = c.found;
        install.config.updateThreshold = c.threshold;
        // Found and threshold identify the failing row.
        EXPECT_EQ(install.WillCopyFiles(), c.copies) << c.found << " " << c.threshold;
    }
}

}  // namespace
