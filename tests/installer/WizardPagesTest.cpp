// The wizard's shared page frame, the welcome page and the setup complete page, driven
// with clicks at control centres and keys.
#include "PageTestSupport.h"

#include "WYNDialogInstall.h"
#include "WYNDialogSetupComplete.h"
#include "WYNPicture.h"
#include "WYNPictureCtrl.h"

#include <vector>

namespace {

using namespace pagetest;
using Welcome = Driven<WYNDialogInstall>;
using Complete = Driven<WYNDialogSetupComplete>;

// Sends a command straight to the page instead of clicking. It reaches Back (1100) even though a
// click on the first page's disabled Back does nothing, and it also carries the close-box command.
std::function<void(Welcome&)> Notify(int id)
{
    return [id](Welcome& page) { page.Notify(eMsgCommand, id, nullptr); };
}

TEST_F(PageTest, ButtonsKeysAndTheCancelQuestionEndThePage)
{
    struct Case {
        const char* name;
        std::vector<int> answers;  // 6 Yes, 7 No
        std::vector<std::function<void(Welcome&)>> script;
        int result;
        size_t questions;
    } cases[] = {
        {"Next", {}, {ClickOn<Welcome>(1101)}, 15, 0},
        {"Return acts as Next", {}, {Press<Welcome>("Return")}, 15, 0},
        {"the disabled Back of the first page does nothing", {}, {ClickOn<Welcome>(1100), ClickOn<Welcome>(1101)}, 15, 0},
        {"Back", {}, {Notify(1100)}, 14, 0},
        {"Cancel answered Yes", {6}, {ClickOn<Welcome>(1102)}, 2, 1},
        {"Cancel answered No stays", {7}, {ClickOn<Welcome>(1102), ClickOn<Welcome>(1101)}, 15, 1},
        {"the close box asks the same", {6}, {Notify(eCmdClose)}, 2, 1},
        {"Escape asks the same", {7}, {Press<Welcome>("Escape"), Press<Welcome>("Return")}, 15, 1},
    };
    // Each case starts with a fresh record of message boxes, its own queued answers to the quit
    // question, and its own script. A No answer leaves the page open, so those cases end it with
    // Next or Return and still count one question.
    for (const Case& c : cases) {
        Boxes() = MessageBoxes();
        Boxes().answers.assign(c.answers.begin(), c.answers.end());
        Welcome& page = NewPage<Welcome>();
        page.script.assign(c.script.begin(), c.script.end());
        EXPECT_EQ(page.DoModal(0, 0), c.result) << c.name;
        const std::vector<AskedBox> asked = Boxes().asked;
        ASSERT_EQ(asked.size(), c.questions) << c.name;
        // Every path that asks shows the same question, caption and flags.
        if (!asked.empty()) {
            EXPECT_EQ(asked[0].text, "Do you really want to quit the installation of Wyn Sample 1.0?");
            EXPECT_EQ(asked[0].caption, "Wyn installer");
            EXPECT_EQ(asked[0].flags, 0x2000Cu);
        }
    }
}

TEST_F(PageTest, TheFirstPageIsCentredBelowTheTopMargin)
{
    struct Case {
        int screenHeight, topMargin, centre;
        int top;
    } cases[] = {
        {768, 0, 1, 191},   // (768 - 386) / 2
        {430, 0, 1, 22},    // centred, already below the margin
        {420, 0, 1, 14},    // 17 is above 20, and 20 would push the bottom too close
        {426, 0, 1, 20},    // exactly room for the margins
        {768, 200, 1, 220}, // the top margin pushes it down
        {600, 0, 0, 191},   // not centred: where its window was made (the resource centres it on the screen)
    };
    // Each case deletes the shared page rectangle, so the page places itself afresh. The page then
    // stores where it opened, and the last check compares the two.
    for (const Case& c : cases) {
        delete install.pPageRect;
        install.pPageRect = nullptr;
        install.nScreenHeight = c.screenHeight;
        install.nTopMargin = c.topMargin;
        install.config.centerPages = c.centre;
        Welcome& page = NewPage<Welcome>();
        WYNRect seen;
        page.script = {[&](Welcome& p) { p.GetWindowRect(&seen); }, ClickOn<Welcome>(1101)};
        ASSERT_EQ(page.DoModal(0, 0), 15);
        // The left edge is taken as (1024 - 512) / 2 = 256 in every case; only the top varies.
        const int left = (1024 - 512) / 2;
        EXPECT_EQ(seen, WYNRect(left, c.top, left + 512, c.top + 386)) << c.screenHeight << " " << c.topMargin;
        ASSERT_NE(install.pPageRect, nullptr);
        EXPECT_EQ(*install.pPageRect, seen);
    }
}

TEST_F(PageTest, TheNextPageOpensWhereTheUserLeftThePrevious)
{
    Welcome& first = NewPage<Welcome>();
    // The user moves the first page to 40,60 and ends it with Next. The next page, of another
    // kind, opens there at the same 512 by 386 size, so its rectangle runs from 40,60 to 552,446.
    first.script = {[](Welcome& p) { p.SetWindowPos(nullptr, 40, 60, 512, 386, 4); }, ClickOn<Welcome>(1101)};
    ASSERT_EQ(first.DoModal(0, 0), 15);
    Complete& next = NewPage<Complete>();
    WYNRect seen;
    next.script = {[&](Complete& p) { p.GetWindowRect(&seen); }, ClickOn<Complete>(1100)};
    // Finish (1100) ends the setup complete page with 1.
    ASSERT_EQ(next.DoModal(0, 0), 1);
    EXPECT_EQ(seen, WYNRect(40, 60, 552, 446));
}

TEST_F(PageTest, TheLeftPictureReplacesTheResourcePicture)
{
    // With no loaded picture, the control keeps picture ID 205 from the resource; with one loaded,
    // it reports 0. Either way it keeps the same rectangle.
    for (bool loaded : {false, true}) {
        delete install.pLeftPicture;
        install.pLeftPicture = loaded ? new WYNPicture(205, 0) : nullptr;
        Welcome& page = NewPage<Welcome>();
        int pictureId = -1;
        WYNRect rect;
        page.script = {[&](Welcome& p) {
                           auto* picture = dynamic_cast<WYNPictureCtrl*>(p.GetControlFromID(1200));
                           ASSERT_NE(picture, nullptr);
                           pictureId = picture->GetPictureID();
                           rect = picture->GetControlRect();
                       },
                       ClickOn<Welcome>(1101)};
        ASSERT_EQ(page.DoModal(0, 0), 15);
        EXPECT_EQ(pictureId, loaded ? 0 : 205);
        EXPECT_EQ(rect, WYNRect(12, 24, 125, 377));
    }
}

TEST_F(PageTest, WelcomeGreetsWithTheFolderNameUnlessTheLanguagePageCameFirst)
{
    WYNRect bodyWithout, bodyWith;
    WYNString greeting[2];
    // When the language page came first, the greeting is empty and the body text moves up by 76
    // with its height unchanged. The look is checked only without the language page.
    for (int languagePage : {0, 1}) {
        install.config.languagePage = languagePage;
        Welcome& page = NewPage<Welcome>();
        page.script = {[&](Welcome& p) {
                           greeting[languagePage] = p.GetDlgItemText(1002);
                           (languagePage ? bodyWith : bodyWithout) = p.GetDlgItemRect(1000);
                           if (!languagePage)
                               ExpectReference(p, "welcome");
                       },
                       ClickOn<Welcome>(1101)};
        ASSERT_EQ(page.DoModal(0, 0), 15);
    }
    EXPECT_EQ(greeting[0].ToString(), "Welcome to the installer of Wyn Sample");
    EXPECT_EQ(greeting[1].ToString(), "");
    EXPECT_EQ(bodyWith.top, bodyWithout.top - 76);
    EXPECT_EQ(bodyWith.Height(), bodyWithout.Height());
}

TEST_F(PageTest, SetupCompleteStoresTheBoxesAsTheUserLeftThem)
{
    // No box stores this value, so a field still at -5 shows that the page stored nothing, as on
    // Cancel.
    const int kUnset = -5;
    struct Case {
        const char* name;
        int launch, login;
        bool runAfter;
        std::vector<int> clicks;
        const char* end;  // "finish", "return", "cancel"
        int result;
        int bLaunch, bLogin, bRun;
        bool shown[3];
    } cases[] = {
        {"login unticked by the user", 1, 1, true, {1004}, "finish", 1, 0, 0, 0, {true, true, true}},
        {"every box ticked, Return", 1, 1, true, {1000, 1007}, "return", 1, 1, 1, 1, {true, true, true}},
        {"login left ticked", 0, 1, false, {}, "finish", 1, 0, 1, 0, {false, true, false}},
        {"nothing offered", 0, 0, false, {1000, 1004, 1007}, "finish", 1, 0, 0, 0, {false, false, false}},
        {"cancel stores nothing", 1, 1, true, {1000}, "cancel", 2, kUnset, kUnset, kUnset, {true, true, true}},
    };
    // The launch and run-others boxes start unticked and the login box starts ticked. Clicking
    // 1000 and 1007 stores 1 for both, clicking 1004 stores 0 for login, and leaving it alone
    // stores 1. A box that isn't offered stays hidden and stores 0 even when clicked.
    for (const Case& c : cases) {
        install.config.offerLaunch = c.launch;
        install.config.offerLoginItem = c.login;
        // One run-after entry is enough to offer the third box.
        install.aRunAfter.assign(c.runAfter ? 1 : 0, RunAfterFolder{});
        install.bLaunchApp = install.bLoginItem = install.bRunOthers = kUnset;
        // The quit question is answered Yes, so Cancel ends the page with 2.
        Boxes().answers = {6};
        Complete& page = NewPage<Complete>();
        bool shown[3] = {};
        page.script.push_back([&](Complete& p) {
            // Each box counts as shown only when it and its paired control both show.
            shown[0] = p.IsDlgItemVisible(1000) && p.IsDlgItemVisible(1003);
            shown[1] = p.IsDlgItemVisible(1004) && p.IsDlgItemVisible(1005);
            shown[2] = p.IsDlgItemVisible(1007) && p.IsDlgItemVisible(1006);
        });
        for (int id : c.clicks)
            page.script.push_back(ClickOn<Complete>(id));
        const std::string end = c.end;
        page.script.push_back(end == "return" ? Press<Complete>("Return")
                                              : ClickOn<Complete>(end == "finish" ? 1100 : 1102));
        EXPECT_EQ(page.DoModal(0, 0), c.result) << c.name;
        EXPECT_EQ(install.bLaunchApp, c.bLaunch) << c.name;
        EXPECT_EQ(install.bLoginItem, c.bLogin) << c.name;
        EXPECT_EQ(install.bRunOthers, c.bRun) << c.name;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(shown[i], c.shown[i]) << c.name << " box " << i;
    }
}

TEST_F(PageTest, SetupCompleteLooksAsDrawn)
{
    // The login item is offered and one run-after entry is given, so those boxes are drawn in the
    // look being checked.
    install.config.offerLoginItem = 1;
    install.aRunAfter.assign(1, RunAfterFolder{});
    Complete& page = NewPage<Complete>();
    page.script = {[](Complete& p) { ExpectReference(p, "setup-complete"); }, ClickOn<Complete>(1100)};
    EXPECT_EQ(page.DoModal(0, 0), 1);
}

TEST_F(PageTest, BrowseFolderAnswersTheChosenFolderOrLeavesThePath)
{
    // A real folder, so choosing it succeeds; a missing one is refused just like a cancel.
    wyntest::WriteFile("/Applications/Wyn Sample/readme", "");
    struct Case {
        const char* answer;  // empty: the user cancels
        int chosen;
        const char* ending;
    } cases[] = {
        {"/Applications/Wyn Sample", 1, "Wyn Sample"},
        {"", 0, "Start"},
        {"/Applications/Missing", 0, "Start"},
    };
    for (const Case& c : cases) {
        macsim::TestApi::AnswerChooseFolder(c.answer);
        // The buffer starts as "Start" and is overwritten only when a folder is chosen. Only the
        // path's ending is compared.
        WCHAR path[kFolderBufferSize] = u"Start";
        EXPECT_EQ(BrowseFolder(path, u"Select folder..."), c.chosen) << c.answer;
        const std::string got = WYNString(path).ToString();
        EXPECT_EQ(got.substr(got.size() - std::string(c.ending).size()), c.ending) << c.answer;
    }
}

}  // namespace
