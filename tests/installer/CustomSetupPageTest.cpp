// The custom setup page, driven with clicks at control centres and typed keys: the group
// list, ticks and sizes, the free-space label, the checks of its Next, the ticks kept
// apart from the other setup types, and the two destination pages in the wizard.
#include "DestinationPageSupport.h"
#include "InstallLock.h"

#include "WYNColumnListBoxCtrl.h"
#include "WYNColumnListBoxLineBis.h"
#include "WYNDialogCustomSetup.h"
#include "WYNDialogSetupType.h"
#include "WYNFont.h"

#include <string>
#include <vector>

namespace {

using namespace pagetest;
using Custom = Driven<WYNDialogCustomSetup>;
using SetupType = Driven<WYNDialogSetupType>;

// One line of the group list as the tests compare it: the name column, whether its box is ticked,
// and the size column's text. The equality lets EXPECT_EQ compare whole vectors of rows.
struct Row {
    std::string name;
    bool ticked;
    std::string size;
    bool operator==(const Row& o) const { return name == o.name && ticked == o.ticked && size == o.size; }
};
// Lets gtest print a mismatched row as its three fields instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Row& r)
{
    return out << "{" << r.name << " " << r.ticked << " " << r.size << "}";
}

// Reads the page's group list top to bottom. A page with no list gives an empty vector rather than
// a crash, because the loop checks the pointer first.
std::vector<Row> Rows(const Custom& page)
{
    std::vector<Row> rows;
    WYNColumnListBoxCtrl* list = page.GetGroupList();
    for (int i = 0; list && i < list->GetCount(); ++i) {
        // The cast relies on every line of the group list being a WYNColumnListBoxLine. Any
        // nonzero m_bCheckState counts as ticked.
        auto* line = static_cast<WYNColumnListBoxLine*>(list->GetLine(i));
        rows.push_back({line->GetColumnText(0).ToString(), line->m_bCheckState != 0,
                        line->GetColumnText(1).ToString()});
    }
    return rows;
}

// A click on a row: on its check box, or right of it on the row's name.
std::function<void(Custom&)> ClickRow(int row, bool onBox)
{
    // Returns a script step, so the click happens while the page runs modally. The box rectangle
    // is taken relative to the control, so the control's left edge is added; a name click lands
    // 120 pixels into the list instead.
    return [row, onBox](Custom& page) {
        WYNColumnListBoxCtrl* list = page.GetGroupList();
        WYNRect box;
        list->GetLine(row)->GetCheckBoxRect(&box);
        const WYNRect rows = list->GetListRect();
        const int x = onBox ? list->GetControlRect().left + (box.left + box.right) / 2 : rows.left + 120;
        // The vertical middle of the row. For example, with an item height of 16 and the list top
        // at 40, row 1 gives 40 + 16 + 8 = 64.
        const int y = rows.top + row * list->GetItemHeight() + list->GetItemHeight() / 2;
        const WYNPoint p = page.PointToScreen(WYNPoint(x, y));
        // A Mac Point holds the vertical coordinate first, so y goes before x.
        const Point where{SInt16(p.y), SInt16(p.x)};
        // The move is dispatched before the click, so the page has seen the pointer over the row
        // when the button goes down.
        macsim::EventClock::Advance(1);
        macsim::TestApi::MouseMove(where);
        macsim::TestApi::DispatchPending();
        macsim::TestApi::Click(where);
    };
}

TEST_F(DestinationPageTest, CustomSetupListsTheCustomGroupsOfTheLanguage)
{
    // French is unselected and limited to French while the install runs in English, so it must
    // stay off the list.
    french->selected = 0;
    Custom& page = NewPage<Custom>();
    std::vector<Row> rows;
    std::string total, titles;
    int widths[2] = {}, itemHeight = 0, fontHeight = 0;
    // The first step records what the page shows; the click on 1100 then ends the page with 14.
    page.script = {[&](Custom& p) {
                       rows = Rows(p);
                       total = p.GetDlgItemText(1002).ToString();
                       WYNColumnListBoxCtrl* list = p.GetGroupList();
                       ASSERT_EQ(list->GetColumnCount(), 2);
                       titles = list->Columns()[0]->GetString().ToString() + "|" +
                                list->Columns()[1]->GetString().ToString();
                       widths[0] = list->GetColumnWidth(0);
                       widths[1] = list->GetColumnWidth(1);
                       itemHeight = list->GetItemHeight();
                       fontHeight = list->GetFont()->height;
                       EXPECT_EQ(list->GetControlID(), 1006);
                   },
                   ClickOn<Custom>(1100)};
    EXPECT_EQ(page.DoModal(0, 0), 14);
    // Extras is not selected: it shows 0 bytes and adds nothing; the French manual is not listed.
    EXPECT_EQ(rows, (std::vector<Row>{{"Base", true, "3.93 KB"}, {"Extras", false, "0 bytes"}}));
    // Base's folders are 3000 + 1024 = 4024 bytes, and 4024 / 1024 gives 3.93 KB. Extras adds
    // nothing while unticked.
    EXPECT_EQ(total, "3.93 KB");
    EXPECT_EQ(titles, "Component|Size");
    EXPECT_EQ(widths[0], 223);
    EXPECT_EQ(widths[1], 82);
    EXPECT_EQ(itemHeight, fontHeight + 4);
    EXPECT_EQ(base->lineIndex, 0);
    EXPECT_EQ(extras->lineIndex, 1);
    // The group keeps its full size of 2 × 1048576 even though its row shows 0 bytes.
    EXPECT_EQ(extras->sizeBytes, 2097152);
    // Back stored the ticks with the custom type; the groups' own flags did not move.
    EXPECT_EQ(install.aCustomTicks.count(french), 0u);
    EXPECT_EQ(install.aCustomTicks.at(extras), 0);
    EXPECT_EQ(french->selected, 0);
}

TEST_F(DestinationPageTest, CustomSetupWithoutACustomTypeListsNothing)
{
    // Empties the product of setup types, so the only one left is named "custom" in lower case.
    while (install.config.setupTypes.GetSize() > 0)
        install.config.RemoveSetup(install.config.setupTypes[0]);
    AddType("custom", {base});
    Custom& page = NewPage<Custom>();
    // Starts at 9, so a script step that never ran fails the check for 0.
    size_t rows = 9;
    std::string total;
    page.script = {[&](Custom& p) {
                       rows = Rows(p).size();
                       total = p.GetDlgItemText(1002).ToString();
                   },
                   ClickOn<Custom>(1100)};
    EXPECT_EQ(page.DoModal(0, 0), 14);
    EXPECT_EQ(rows, 0u);
    EXPECT_EQ(total, "0 bytes");
}

// Each click is followed by a check of the rows, the selected bytes and the total label. The
// second step clicks Extras' name and leaves every tick as it was. Ticking Extras gives 4024 +
// 2097152 = 2101176 bytes, shown as 2.00 MB.
TEST_F(DestinationPageTest, CustomSetupTicksChangeTheSizes)
{
    struct Step {
        int row;
        bool onBox;
        std::vector<Row> rows;
        int64_t bytes;
        const char* total;
    } steps[] = {
        {1, true, {{"Base", true, "3.93 KB"}, {"Extras", true, "2.00 MB"}}, 2101176, "2.00 MB"},
        {1, false, {{"Base", true, "3.93 KB"}, {"Extras", true, "2.00 MB"}}, 2101176, "2.00 MB"},
        {0, true, {{"Base", false, "0 bytes"}, {"Extras", true, "2.00 MB"}}, 2097152, "2.00 MB"},
        {1, true, {{"Base", false, "0 bytes"}, {"Extras", false, "0 bytes"}}, 0, "0 bytes"},
        {0, true, {{"Base", true, "3.93 KB"}, {"Extras", false, "0 bytes"}}, 4024, "3.93 KB"},
    };
    Custom& page = NewPage<Custom>();
    int step = 0;
    for (const Step& s : steps) {
        page.script.push_back(ClickRow(s.row, s.onBox));
        // The index is captured while the script is built, so each check reads its own row of the
        // table.
        page.script.push_back([&, i = step++](Custom& p) {
            EXPECT_EQ(Rows(p), steps[i].rows) << "step " << i;
            EXPECT_EQ(p.GetSelectedBytes(), steps[i].bytes) << "step " << i;
            EXPECT_EQ(p.GetDlgItemText(1002).ToString(), steps[i].total) << "step " << i;
        });
    }
    page.script.push_back(ClickOn<Custom>(1101));
    EXPECT_EQ(page.DoModal(0, 0), 15);
    // step counts the checks added to the script, not the checks that ran.
    EXPECT_EQ(step, 5);
    // Next leaves only Base ticked, which is 4024 bytes.
    EXPECT_EQ(install.nInstallSize, 4024);
}

TEST_F(DestinationPageTest, CustomSetupFreeSpaceFollowsTheDestination)
{
    wyntest::WriteFile("/Volumes/Big/Apps/.keep", "");
    ASSERT_EQ(macsim::MountTable::Mount("/dev/disk3", "/Volumes/Big", false), 0);
    // 5368709120 bytes is 5 × 1024³, shown as 5.00 GB. The root volume keeps the 1 << 30 bytes set
    // up by the fixture, shown as 1024.00 MB.
    ASSERT_EQ(macsim::MountTable::SetFreeSpace("/Volumes/Big", 5368709120ULL, 4096), 0);
    struct Step {
        std::function<void(Custom&)> act;
        const char* label;
    } steps[] = {
        {[](Custom&) {}, "1024.00 MB"},
        {ClickOn<Custom>(1302), "1024.00 MB"},
        {[](Custom&) { macsim::TestApi::PressKey("a", cmdKey); }, "1024.00 MB"},
        {[](Custom&) { macsim::TestApi::Type("/Volumes/Big/Wyn"); }, "5.00 GB"},
        {[](Custom&) { macsim::TestApi::PressKey("Home", 0); }, "5.00 GB"},
        {[](Custom&) { macsim::TestApi::PressKey("Delete", 0); }, "?"},  // "Volumes/Big/Wyn"
        {[](Custom&) { macsim::TestApi::Type("/"); }, "5.00 GB"},
        {[](Custom&) { macsim::TestApi::AnswerChooseFolder("/Applications"); }, "5.00 GB"},
        {ClickOn<Custom>(1300), "1024.00 MB"},
    };
    Custom& page = NewPage<Custom>();
    std::vector<std::string> labels;
    for (const Step& s : steps) {
        page.script.push_back(s.act);
        // Reads the free-space label after every action, so each row of the table names what its
        // action leaves.
        page.script.push_back([&](Custom& p) { labels.push_back(p.GetDlgItemText(1001).ToString()); });
    }
    page.script.push_back(ClickOn<Custom>(1100));
    EXPECT_EQ(page.DoModal(0, 0), 14);
    // A step the page never reached would leave labels short, so the count is asserted first.
    ASSERT_EQ(labels.size(), std::size(steps));
    for (size_t i = 0; i < labels.size(); ++i)
        EXPECT_EQ(labels[i], steps[i].label) << "step " << i;
    EXPECT_EQ(install.strDestination.ToString(), "\\Applications");
}

TEST_F(DestinationPageTest, CustomSetupNextChecksAccessAndRoom)
{
    struct Case {
        const char* name;
        const char* destination;
        unsigned long long freeBytes;
        std::vector<int> answers;
        int result;
        std::vector<int> boxes;  // flags of the messages shown
        bool held = false;  // another run, into another folder, holds the install lock
    } cases[] = {
        {"room enough", "/Applications/Wyn Sample", 1 << 30, {}, 15, {}},
        {"too small, No stays", "/Applications/Wyn Sample", 2048, {7}, 14, {0x4000C}},
        {"too small, Yes", "/Applications/Wyn Sample", 2048, {6}, 15, {0x4000C}},
        {"room unknown, No stays", "/Applications/Wyn Sample", kUnknownRoom, {7}, 14, {0x4000C}},
        {"not writable", "/Applications/.keep/In", 1 << 30, {1}, 14, {0x10001}},
        {"not a full path", "Applications", 1 << 30, {1}, 14, {0x10001}},
        {"another run installs elsewhere", "/Applications/Wyn Sample", 1 << 30, {1}, kPageFailed, {0x10001}, true},
    };
    // Each case builds a fresh page over the same fixture. The volume's room, the destination, the
    // queued answers and the shown boxes are reset first.
    for (const Case& c : cases) {
        // An unmeasurable volume comes from SetSpaceUnknown; otherwise the room is set with
        // 512-byte blocks. A case with 2048 bytes is too small for Base's 4024.
        ASSERT_EQ(c.freeBytes == kUnknownRoom ? macsim::MountTable::SetSpaceUnknown("/")
                                              : macsim::MountTable::SetFreeSpace("/", c.freeBytes, 512),
                  0);
        install.strDestination = c.destination;
        install.nSetupType = kSetupCustom;
        boxes.shown.clear();
        boxes.answers.assign(c.answers.begin(), c.answers.end());
        InstallLock otherRun;
        // The lock is taken only when the case needs another run to hold it. It is let go when
        // otherRun leaves scope at the end of the iteration.
        ASSERT_TRUE(!c.held || otherRun.Take()) << c.name;
        Custom& page = NewPage<Custom>();
        std::string freeLabel;
        // Back follows Next in the script. It only runs when the page is still open after Next's
        // message box, which is why No gives 14 and Yes gives 15.
        page.script = {[&](Custom& p) {
                           if (p.GetDlgItemText(1001) == WYNString("?"))
                               freeLabel = "?";
                       },
                       ClickOn<Custom>(1101), ClickOn<Custom>(1100)};
        EXPECT_EQ(page.DoModal(0, 0), c.result) << c.name;
        std::vector<int> flags;
        for (const ShownBox& box : boxes.shown)
            flags.push_back(int(box.flags));
        EXPECT_EQ(flags, c.boxes) << c.name;
        // "?" where the room cannot be found: an unmeasured volume, or no full path.
        EXPECT_EQ(freeLabel == "?", c.freeBytes == kUnknownRoom || c.destination[0] != '/') << c.name;
    }
}

TEST_F(DestinationPageTest, CustomTicksLeaveTheOtherSetupTypesAlone)
{
    Custom& page = NewPage<Custom>();
    // Unticks Base and ticks Extras, then presses Next.
    page.script = {ClickRow(0, true), ClickRow(1, true), ClickOn<Custom>(1101)};
    install.nSetupType = kSetupCustom;
    ASSERT_EQ(page.DoModal(0, 0), 15);
    EXPECT_EQ(install.pInstallType, install.CustomType());
    EXPECT_EQ(install.nInstallSize, 2097152);  // Extras alone

    // Typical, which shares both groups, installs what the product chose for it.
    install.nSetupType = kSetupTypical;
    // Typical's size comes from the groups' own flags (Base 1, Extras 0), so it is Base's 4024
    // bytes. The custom ticks do not leak into it.
    install.PrepareInstall();
    EXPECT_EQ(install.nInstallSize, 4024);
    EXPECT_EQ(base->selected, 1);
    EXPECT_EQ(extras->selected, 0);

    // The ticks come back with the custom page.
    Custom& again = NewPage<Custom>();
    std::vector<Row> rows;
    again.script = {[&](Custom& p) { rows = Rows(p); }, ClickOn<Custom>(1100)};
    ASSERT_EQ(again.DoModal(0, 0), 14);
    EXPECT_EQ(rows, (std::vector<Row>{{"Base", false, "0 bytes"}, {"Extras", true, "2.00 MB"}}));
}

TEST_F(DestinationPageTest, TheWizardGoesThroughTheCustomStepOnlyForCustom)
{
    // Every page before the setup type page is switched off, so the wizard starts there.
    install.config.languagePage = install.config.welcomePage = install.config.licencePage = 0;
    install.config.userInfoPage = 0;
    install.config.setupTypePage = 1;
    install.config.copyFiles = 1;
    struct Case {
        const char* name;
        std::vector<std::vector<int>> setupTypeClicks;  // per visit, Next or Back last
        std::vector<int> customClicks;                  // per visit: 1100 Back or 1101 Next
        std::vector<int> steps;
        int setupType;
    } cases[] = {
        {"Custom, then Next", {{1001, 1101}}, {1101}, {kStepSetupType, kStepCustom}, kSetupCustom},
        {"Custom, Back, then Typical", {{1001, 1101}, {1002, 1101}}, {1100}, {kStepSetupType, kStepCustom, kStepSetupType},
         kSetupTypical},
        {"Compact skips the custom step", {{1000, 1101}}, {}, {kStepSetupType}, kSetupCompact},
    };
    for (const Case& c : cases) {
        std::vector<int> steps;
        size_t setupVisits = 0, customVisits = 0;
        // The callback plays one page per step with the clicks queued for that visit. A step with
        // no visit left is reported and cancels the wizard.
        const int end = install.RunWizard(
            [&](int step) {
                steps.push_back(step);
                if (step == kStepSetupType && setupVisits < c.setupTypeClicks.size()) {
                    SetupType& page = NewPage<SetupType>();
                    for (int id : c.setupTypeClicks[setupVisits])
                        page.script.push_back(ClickOn<SetupType>(id));
                    ++setupVisits;
                    return page.DoModal(0, 0);
                }
                if (step == kStepCustom && customVisits < c.customClicks.size()) {
                    Custom& page = NewPage<Custom>();
                    // In the Back case, a second setup-type visit picks 1002 and goes on to the
                    // end, never coming back to the custom step.
                    page.script = {ClickOn<Custom>(c.customClicks[customVisits++])};
                    return page.DoModal(0, 0);
                }
                ADD_FAILURE() << c.name << ": an unexpected step " << step;
                return int(kPageCancel);
            },
            nullptr);
        EXPECT_EQ(end, kWizardInstall) << c.name;
        EXPECT_EQ(steps, c.steps) << c.name;
        EXPECT_EQ(install.nSetupType, c.setupType) << c.name;
    }
}

TEST_F(DestinationPageTest, CustomSetupLooksAsDrawn)
{
    Custom& page = NewPage<Custom>();
    // Compares the page as drawn with the stored "custom-setup" reference, then leaves with Back.
    page.script = {[](Custom& p) { ExpectReference(p, "custom-setup"); }, ClickOn<Custom>(1100)};
    EXPECT_EQ(page.DoModal(0, 0), 14);
}

}  // namespace
