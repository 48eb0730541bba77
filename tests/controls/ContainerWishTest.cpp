// Show and enable wishes of controls held by groups and tab controls, nested in each
// other, and removal and replacement reaching every container that holds a control.
#include "ContainerSupport.h"
#include "DialogTestSupport.h"
#include "WYNGroupCtrl.h"
#include "WYNTabCtrl.h"

namespace {

using namespace dlgtest;
using namespace ctest;

// A tab control (10) whose first tab holds group 20 with members 21 and 22 and whose
// second tab holds control 30; group 40 holds group 41, which holds control 42.
struct Nested {
    explicit Nested(TestDialog& d) : d(d)
    {
        // Tab 10 uses rect (10,10,300,33), mode 0 and a fixed tab width of 100; members 21, 22 and
        // 30 take Rec's default rect. Once built, the first tab is on display, so control 30
        // starts hidden: the first case expects "1110111".
        CreateControlFromResource(
            &d, TabRec(10, WYNRect(10, 10, 300, 33), 0, 100,
                       {{u"One", {GroupRec(20, {Rec(1, 21), Rec(1, 22)})}}, {u"Two", {Rec(1, 30)}}}));
        CreateControlFromResource(&d, GroupRec(40, {GroupRec(41, {Rec(1, 42)})}));
    }
    // Looks the id up in the dialog at every call, so a control built in another's place is the
    // one returned.
    WYNControl* operator[](int id) const { return d.GetControlFromID(id); }
    WYNTabCtrl* Tab() const { return static_cast<WYNTabCtrl*>(d.GetControlFromID(10)); }
    // The static_cast is unchecked; use it only with ids that were built as tab controls or
    // groups.
    WYNGroupCtrl* Group(int id) const { return static_cast<WYNGroupCtrl*>(d.GetControlFromID(id)); }
    // '1' visible (or enabled), '0' not, for each id.
    std::string States(bool enabled, std::initializer_list<int> ids) const
    {
        std::string s;
        for (int id : ids)
            s += (enabled ? (*this)[id]->IsEnabled() != 0 : (*this)[id]->IsVisible()) ? '1' : '0';
        return s;
    }
    // Not owned: the dialog must outlive this object.
    TestDialog& d;
};

struct Step {
    char what;  // 's' Show, 'a' ShowAll (groups), 'e' Enable, 'E' EnableAll, 't' SelectTab
    int id;     // the control; the tab index for 't'
    bool on;
};

struct WishCase {
    const char* name;
    std::vector<Step> steps;
    const char* visible;  // ids 20, 21, 22, 30, 40, 41, 42
    const char* enabled;  // the same ids
};

TEST_F(DialogTest, WishesOfMembersFollowTheirGroupsAndTabs)
{
    // A wish recorded while a container is hidden shows up only when the container returns. Hiding
    // 20 and 21 and then showing 22 gives "0000..." for 20, 21, 22 and 30. Showing 20 afterwards
    // gives "1010", because 21 keeps its hide wish.
    const WishCase cases[] = {
        {"built: the first tab on display", {}, "1110111", "1111111"},
        {"a member hidden before its group stays hidden when the group returns",
         {{'s', 22, false}, {'s', 20, false}, {'s', 20, true}},
         "1100111",
         "1111111"},
        {"showing a member of a hidden group waits for the group",
         {{'s', 20, false}, {'s', 21, false}, {'s', 22, true}},
         "0000111",
         "1111111"},
        {"... and the wishes apply when it returns",
         {{'s', 20, false}, {'s', 21, false}, {'s', 20, true}},
         "1010111",
         "1111111"},
        {"ShowAll brings back every member", {{'s', 22, false}, {'s', 20, false}, {'a', 20, true}}, "1110111", "1111111"},
        {"the other tab", {{'t', 1, true}}, "0001111", "1111111"},
        {"and back", {{'t', 1, true}, {'t', 0, false}}, "1110111", "1111111"},
        {"a member hidden on the displayed tab stays hidden after a round trip",
         {{'s', 22, false}, {'t', 1, true}, {'t', 0, false}},
         "1100111",
         "1111111"},
        {"a member of a group on a hidden tab records its wish",
         {{'t', 1, true}, {'s', 21, false}, {'t', 0, false}},
         "1010111",
         "1111111"},
        {"a control of a hidden tab hidden by the program stays hidden on its tab",
         {{'s', 30, false}, {'t', 1, true}},
         "0000111",
         "1111111"},
        {"hiding the tab control hides its displayed tab", {{'s', 10, false}}, "0000111", "1111111"},
        {"showing it again restores that tab", {{'s', 10, false}, {'s', 10, true}}, "1110111", "1111111"},
        {"hiding an outer group hides the groups inside", {{'s', 40, false}}, "1110000", "1111111"},
        {"a wish deep inside a hidden group",
         {{'s', 40, false}, {'s', 42, false}, {'s', 40, true}},
         "1110110",
         "1111111"},
        {"disabling a group disables its members", {{'e', 20, false}}, "1110111", "0001111"},
        {"enabling a member of a disabled group waits",
         {{'e', 22, false}, {'e', 20, false}, {'e', 22, true}, {'e', 21, false}},
         "1110111",
         "0001111"},
        {"... and the wishes apply when it is enabled",
         {{'e', 22, false}, {'e', 20, false}, {'e', 22, true}, {'e', 21, false}, {'e', 20, true}},
         "1110111",
         "1011111"},
        {"EnableAll enables every member", {{'e', 22, false}, {'e', 20, false}, {'E', 20, true}}, "1110111", "1111111"},
        {"disabling an outer group reaches the innermost control",
         {{'e', 42, false}, {'e', 40, false}, {'e', 40, true}},
         "1110111",
         "1111110"},
    };
    for (const WishCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh dialog for each case, so the steps of one case never affect the next.
        TestDialog d(-1);
        Nested n(d);
        for (const Step& s : c.steps) {
            // A letter outside the five listed falls through and does nothing.
            switch (s.what) {
            case 's': n[s.id]->Show(s.on); break;
            case 'a': n.Group(s.id)->ShowAll(s.on); break;
            case 'e': n[s.id]->Enable(s.on); break;
            case 'E': n.Group(s.id)->EnableAll(s.on); break;
            // For 't', s.id is the tab index and s.on is not read.
            case 't': n.Tab()->SelectTab(s.id); break;
            }
        }
        EXPECT_EQ(n.States(false, {20, 21, 22, 30, 40, 41, 42}), c.visible);
        EXPECT_EQ(n.States(true, {20, 21, 22, 30, 40, 41, 42}), c.enabled);
    }
}

TEST_F(DialogTest, RemovingOrReplacingAControlReachesEveryContainer)
{
    TestDialog d(-1);
    Nested n(d);
    WYNControl* member = n[21];
    // RemoveControl takes the control out of the dialog and out of group 20 but does not delete
    // it; the test deletes it itself. The group's member count drops from 2 to 1.
    d.RemoveControl(member);
    EXPECT_EQ(n.Group(20)->FindControl(member), -1);
    EXPECT_EQ(n.Group(20)->GetMemberCount(), 1);
    delete member;

    // A control built in another's place inherits its container and its wishes.
    WYNControl* deep = n[42];
    // Building from deep puts the new control at index 0 of group 41 with 41 as its parent. Hiding
    // outer group 40 then reaches it through 41.
    auto* replacement = new WYNControl(deep);
    EXPECT_EQ(n.Group(41)->FindControl(replacement), 0);
    EXPECT_EQ(replacement->GetParentControl(), n.Group(41));
    n[40]->Show(false);
    EXPECT_FALSE(replacement->IsVisible());
    n[40]->Show(true);
    EXPECT_TRUE(replacement->IsVisible());

    // Removing a container leaves its members without one, and its tab without it.
    WYNControl* group = n[20];
    // The members of group 20 stay in the dialog, so n[22] still finds 22, but they are left with
    // no parent control.
    d.RemoveControl(group);
    EXPECT_EQ(n.Tab()->GetOwnerTabIndex(group), -1);
    EXPECT_EQ(n[22]->GetParentControl(), nullptr);
    delete group;
}

TEST_F(DialogTest, RemovingAMemberFromItsGroupRestoresItsOwnWishes)
{
    TestDialog d(-1);
    Nested n(d);
    n[22]->Show(false);
    n[20]->Show(false);
    n[20]->Enable(false);
    // Returns 1 when the control was a member and 0 otherwise, as the second call shows. Control
    // 21 never recorded a wish of its own, so it becomes visible and enabled even though group 20
    // is hidden and disabled.
    EXPECT_EQ(n.Group(20)->RemoveControlFromGroup(n[21]), 1);
    EXPECT_TRUE(n[21]->IsVisible());
    EXPECT_TRUE(n[21]->IsEnabled());
    EXPECT_EQ(n.Group(20)->RemoveControlFromGroup(n[21]), 0);
    EXPECT_EQ(n.Group(20)->RemoveControlFromGroup(n[22]), 1);
    // Control 22's own hide wish outlives its removal from the group.
    EXPECT_FALSE(n[22]->IsVisible());
}

TEST_F(DialogTest, MovingAGroupMovesItsMembersByTheSameOffset)
{
    TestDialog d(-1);
    CreateControlFromResource(&d, GroupRec(40, {Rec(1, 41, WYNRect(10, 10, 40, 30)), Rec(1, 42, WYNRect(50, 5, 60, 9))}));
    // The members shift by (7,-3): 41's (10,10,40,30) becomes (17,7,47,27), and 42's (50,5,60,9)
    // becomes (57,2,67,6).
    d.GetControlFromID(40)->SetControlPos(7, -3, 0, 0, 0);
    EXPECT_EQ(d.GetControlFromID(41)->GetControlRect(), WYNRect(17, 7, 47, 27));
    EXPECT_EQ(d.GetControlFromID(42)->GetControlRect(), WYNRect(57, 2, 67, 6));
    // Built from a record, a hidden group hides the members it is given.
    CreateControlFromResource(&d, GroupRec(50, {Rec(1, 51)}, WYNControl::kHidden | WYNControl::kDisabled));
    EXPECT_FALSE(d.GetControlFromID(51)->IsVisible());
    EXPECT_FALSE(d.GetControlFromID(51)->IsEnabled());
}

}  // namespace
