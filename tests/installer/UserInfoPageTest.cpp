// The user information page: the name and company edits pre-filled and read back on
// Next and Back (the hidden ones too), the heading that names both fields only when both
// show, and the page staying at the shared position.
#include "PageTestSupport.h"

#include "WYNDialogUserInformation.h"

#include <vector>

namespace {

using namespace pagetest;
using UserInfo = Driven<WYNDialogUserInformation>;

// Returns a script step that types the text through the simulated keyboard into whichever control
// has focus. The page argument is unused, so the step fits any page's script.
std::function<void(UserInfo&)> Type(const char* text)
{
    return [text](UserInfo&) { macsim::TestApi::Type(text); };
}

TEST_F(PageTest, UserInformationIsPrefilledAndReadBack)
{
    const char* kBoth = "Please enter your name and the name of your company.";
    const char* kOwn = "Please enter your information.";
    struct Case {
        const char* name;
        int nameField, companyField;
        std::vector<std::function<void(UserInfo&)>> actions;  // the end button last
        int result;
        const char *userName, *company, *heading;
        bool nameShown, companyShown;
    } cases[] = {
        {"both typed into, Next", 1, 1,
         {ClickOn<UserInfo>(1000), Press<UserInfo>("End"), Type(" Lee"), ClickOn<UserInfo>(1001), Type("Acme Ltd"),
          ClickOn<UserInfo>(1101)},
         15, "Ann Lee", "Acme Ltd", kBoth, true, true},
        {"the hidden name edit is still read", 0, 1, {ClickOn<UserInfo>(1101)}, 15, "", "Acme", kOwn, false, true},
        {"Back keeps what was typed", 1, 0, {ClickOn<UserInfo>(1000), Press<UserInfo>("End"), Type("e"), ClickOn<UserInfo>(1100)}, 14,
         "Anne", "", kOwn, true, false},
        {"Cancel keeps nothing", 1, 1, {ClickOn<UserInfo>(1000), Type(" Lee"), ClickOn<UserInfo>(1102)}, 2, "Ann",
         "Acme", kBoth, true, true},
    };
    // Each case starts from the same stored name "Ann" and company "Acme", so what the edits show
    // and what the page writes back both trace to them. The first case, for example, clicks the
    // name edit, moves to its end and types " Lee", giving "Ann Lee".
    for (const Case& c : cases) {
        install.config.userNameField = c.nameField;
        install.config.companyField = c.companyField;
        install.strUserName = u"Ann";
        install.strCompany = u"Acme";
        // The quit question is answered Yes, so the Cancel case ends the page with 2.
        Boxes().answers = {6};
        UserInfo& page = NewPage<UserInfo>();
        std::string prefilled[2], heading;
        bool shown[4] = {};
        // This first step runs once the page is shown and before any action. It records what both
        // edits and the heading hold, and whether each edit and its paired control show.
        page.script = {[&](UserInfo& p) {
            prefilled[0] = p.GetDlgItemText(1000).ToString();
            prefilled[1] = p.GetDlgItemText(1001).ToString();
            heading = p.GetDlgItemText(1003).ToString();
            shown[0] = p.IsDlgItemVisible(1000);
            shown[1] = p.IsDlgItemVisible(1006);
            shown[2] = p.IsDlgItemVisible(1001);
            shown[3] = p.IsDlgItemVisible(1005);
        }};
        page.script.insert(page.script.end(), c.actions.begin(), c.actions.end());
        EXPECT_EQ(page.DoModal(0, 0), c.result) << c.name;
        // A hidden edit starts empty but is still read on Next, so the second case ends with an
        // empty name. Cancel leaves both stored values as they were.
        EXPECT_EQ(install.strUserName.ToString(), c.userName) << c.name;
        EXPECT_EQ(install.strCompany.ToString(), c.company) << c.name;
        EXPECT_EQ(heading, c.heading) << c.name;
        EXPECT_EQ(prefilled[0], c.nameShown ? "Ann" : "") << c.name;
        EXPECT_EQ(prefilled[1], c.companyShown ? "Acme" : "") << c.name;
        EXPECT_EQ(shown[0], c.nameShown) << c.name;
        EXPECT_EQ(shown[1], c.nameShown) << c.name;
        EXPECT_EQ(shown[2], c.companyShown) << c.name;
        EXPECT_EQ(shown[3], c.companyShown) << c.name;
    }
}

TEST_F(PageTest, UserInformationOpensAtTheSharedPositionNotARememberedOne)
{
    // A first visit moved away leaves its position in the dialog files too.
    UserInfo& first = NewPage<UserInfo>();
    // The first visit moves its window to 40,60 and ends with Next, so a position the page
    // remembered would differ from the shared one set below.
    first.script = {[](UserInfo& p) { p.SetWindowPos(nullptr, 40, 60, 512, 386, 4); }, ClickOn<UserInfo>(1101)};
    ASSERT_EQ(first.DoModal(0, 0), 15);
    // Another page then moved the shared position.
    *install.pPageRect = WYNRect(100, 120, 612, 506);
    UserInfo& again = NewPage<UserInfo>();
    WYNRect seen;
    again.script = {[&](UserInfo& p) { p.GetWindowRect(&seen); }, ClickOn<UserInfo>(1101)};
    ASSERT_EQ(again.DoModal(0, 0), 15);
    // The second visit opens at the shared rectangle, not at 40,60.
    EXPECT_EQ(seen, WYNRect(100, 120, 612, 506));
}

// Accented capitals and descenders show whole in the edits.
TEST_F(PageTest, UserInformationLooksAsDrawn)
{
    install.strUserName = u"\u00C9\u00C0\u00CA\u00C5 \u00DCgjpqy";
    install.strCompany = u"Quigley & Jay";
    UserInfo& page = NewPage<UserInfo>();
    // The look is checked while the page is open; then Next ends it.
    page.script = {[](UserInfo& p) { ExpectReference(p, "user-information"); }, ClickOn<UserInfo>(1101)};
    EXPECT_EQ(page.DoModal(0, 0), 15);
}

}  // namespace
