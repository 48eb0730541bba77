// Radio groups, check boxes and the text buttons built from dialog records.
#include "ButtonTestSupport.h"
#include "WYNCheckBoxCtrl.h"
#include "WYNLabelCtrl.h"
#include "WYNRadioButtonCtrl.h"
#include "WYNTextButtonCtrl.h"

namespace {

using namespace buttontest;
using dlgtest::ProbeCtrl;
class TextButtons : public dlgtest::DialogTest {};

// A dialog whose controls follow a pattern, one letter each: r a radio button, L a label
// (ends a group), f a control that takes the focus. Ids are 200 + the index.
struct Row {
    explicit Row(const std::string& pattern)
    {
        EXPECT_EQ(dialog.Create(0, 0), 1);
        for (size_t i = 0; i < pattern.size(); ++i) {
            const int id = 200 + int(i);
            const WYNRect r(4, 2 + 14 * int(i), 90, 14 + 14 * int(i));
            WYNControl* c = pattern[i] == 'r' ? static_cast<WYNControl*>(new WYNRadioButtonCtrl(&dialog, id, r, 0, 1))
                            : pattern[i] == 'f' ? new ProbeCtrl(&dialog, id, r)
                                                : new ProbeCtrl(&dialog, id, r, false);
            dialog.AddControl(c);
        }
    }
    WYNRadioButtonCtrl* Radio(int i) { return dynamic_cast<WYNRadioButtonCtrl*>(dialog.GetControlFromID(200 + i)); }
    void Click(int i)
    {
        const WYNPoint p = Centre(*dialog.GetControlFromID(200 + i));
        dialog.OnWYNLButtonDown(1, p);
        dialog.OnWYNLButtonUp(0, p);
        dialog.Serve();
    }
    // The selected radio buttons as a string of their indices.
    std::string Selected()
    {
        std::string s;
        for (int i = 0; i < dialog.GetControlCount(); ++i)
            if (Radio(i) && Radio(i)->IsToggleDown())
                s += char('0' + i);
        return s;
    }
    CountingDialog dialog;
};

TEST_F(TextButtons, RadioGroupIsTheRunAroundTheButton)
{
    struct Case {
        const char* pattern;
        std::vector<int> before;
        int disabled;  // -1 none
        int click;
        const char* selected;
    } cases[] = {
        {"rrLrrL", {0, 3}, -1, 1, "13"},   // labels keep the groups apart
        {"rrLrr", {0}, -1, 3, "3"},       // one label: the ring joins both runs
        {"rLrr", {0}, -1, 2, "2"},         // the runs at the end and the start are one ring
        {"rrr", {0}, -1, 2, "2"},          // only radio buttons: the walk ends where it began
        {"rrr", {1}, 1, 0, "01"},          // a disabled member keeps its selection
        {"Lrrr", {3}, -1, 1, "1"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pattern);
        Row row(k.pattern);
        for (int i : k.before)
            row.Radio(i)->SetToggleDown(true);
        if (k.disabled >= 0)
            row.Radio(k.disabled)->Enable(false);
        row.Click(k.click);
        EXPECT_EQ(row.Selected(), k.selected);
        EXPECT_EQ(row.dialog.commands[200 + k.click], 1);
    }
}

TEST_F(TextButtons, ClickingTheSelectedRadioSendsNothing)
{
    Row row("rr");
    row.Click(0);
    row.Click(0);
    EXPECT_EQ(row.dialog.commands[200], 1);
    EXPECT_EQ(row.Selected(), "0");
    EXPECT_EQ(row.Radio(0)->OnKeyDown(WYNButtonCtrl::kKeySpace, 0, 0), 1);  // space is the dialog's
}

TEST_F(TextButtons, ArrowsCycleAndTabStopsAtTheSelectedRadio)
{
    Row row("frrrf");
    row.Radio(2)->SetToggleDown(true);
    // Tab from the first control lands on the selected radio, the next Tab leaves the group.
    row.dialog.SetFocusControlID(200);
    row.dialog.OnWYNKeyDown(9, 0, 0);
    EXPECT_EQ(row.dialog.GetFocusControl(), row.Radio(2));
    row.dialog.OnWYNKeyDown(9, 0, 0);
    EXPECT_EQ(row.dialog.GetFocusControl()->GetControlID(), 204);

    struct Step {
        UINT key;
        const char* selected;
        int focus;
    } steps[] = {{12, "3", 203}, {10, "2", 202}, {10, "1", 201}, {10, "1", 201}};  // above 1 lies no radio
    row.dialog.SetFocusControlID(202);
    for (const Step& s : steps) {
        EXPECT_EQ(row.dialog.OnWYNKeyDown(s.key, 0, 0), 0);
        EXPECT_EQ(row.Selected(), s.selected) << s.key;
        EXPECT_EQ(row.dialog.GetFocusControl()->GetControlID(), s.focus);
    }
    Row ring("rrr");
    ring.Radio(2)->SetToggleDown(true);
    ring.dialog.SetFocusControlID(202);
    ring.dialog.OnWYNKeyDown(12, 0, 0);  // the down arrow wraps to the first
    EXPECT_EQ(ring.Selected(), "0");
}

TEST_F(TextButtons, CheckBoxStepsAndNotifies)
{
    struct Case {
        int flags;
        int clicks;
        int immediate;  // commands before the queue is served
        int served;     // commands after
        int state;
    } cases[] = {
        {WYNCheckBoxCtrl::kThreeState, 3, 3, 3, 0},
        {WYNCheckBoxCtrl::kThreeState, 2, 2, 2, 2},
        {0, 1, 0, 1, 1},
        {0, 2, 0, 1, 0},  // two quick clicks: one queued notification
    };
    for (const Case& k : cases) {
        CountingDialog dialog;
        ASSERT_EQ(dialog.Create(0, 0), 1);
        auto* box = new WYNCheckBoxCtrl(&dialog, 300, WYNRect(4, 4, 90, 20), 0, 2);
        box->SetFlags(k.flags);
        dialog.AddControl(box);
        EXPECT_EQ(box->GetTextAlign(), 1);
        for (int i = 0; i < k.clicks; ++i) {
            dialog.OnWYNLButtonDown(1, Centre(*box));
            dialog.OnWYNLButtonUp(0, Centre(*box));
        }
        EXPECT_EQ(dialog.commands[300], k.immediate);
        dialog.Serve();
        EXPECT_EQ(dialog.commands[300], k.served);
        EXPECT_EQ(box->IsToggleDown(), k.state);
        EXPECT_EQ(dialog.IsDlgButtonChecked(300), k.state);
    }
}

TEST_F(TextButtons, RecordsBuildTheButtonClasses)
{
    dlgtest::TestDialog dialog(101);
    ASSERT_TRUE(dialog.LoadDialogResources());
    EXPECT_NE(dynamic_cast<WYNTextButtonCtrl*>(dialog.GetControlFromID(1)), nullptr);
    EXPECT_EQ(dialog.GetControlFromID(1)->GetTextAlign(), 2);
    auto* box = dynamic_cast<WYNCheckBoxCtrl*>(dialog.GetControlFromID(106));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsToggle());
    auto* radio = dynamic_cast<WYNRadioButtonCtrl*>(dialog.GetControlFromID(107));
    ASSERT_NE(radio, nullptr);
    EXPECT_TRUE(radio->IsToggle());
    EXPECT_EQ(radio->GetTextAlign(), 1);
    EXPECT_TRUE(radio->IsCommandControl());
}

// A disabled text button draws grey text over its skin; an empty one only its skin.
TEST_F(TextButtons, DisabledTextButtonDrawsGreyText)
{
    struct Case {
        const WCHAR* text;
        bool enabled;
    } cases[] = {{u"WWWW", true}, {u"WWWW", false}, {u"", true}};
    std::vector<std::vector<uint32_t>> looks;
    for (const Case& k : cases) {
        dlgtest::TestDialog dialog(-1);
        ASSERT_EQ(dialog.Create(0, 0), 1);
        auto* b = new WYNTextButtonCtrl(&dialog, 300, WYNRect(4, 4, 84, 26), 0, 2);
        b->SetText(k.text);
        b->Enable(k.enabled);
        dialog.AddControl(b);
        dialog.PaintDialog();
        std::vector<uint32_t> row;
        for (int x = 30; x < 60; ++x)
            row.push_back(dialog.Rgb(x, 13));
        looks.push_back(row);
    }
    EXPECT_NE(looks[0], looks[1]);
    EXPECT_NE(looks[0], looks[2]);
    EXPECT_NE(looks[1], looks[2]);
}

}  // namespace
