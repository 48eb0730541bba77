// The spin edit: stepping, typed values, buddies and the up-down button.
#include "DialogTestSupport.h"
#include "PointerAssociation.h"
#include "WYNEditCtrl.h"
#include "WYNMessageMapHelper.h"
#include "WYNUpDownEditCtrl.h"

namespace {

using namespace dlgtest;

// Records every (message, id) pair the dialog receives before the normal handling, so tests can
// count one control's change notices or check that nothing at all arrived.
class SpinDialog : public TestDialog {
public:
    SpinDialog() : TestDialog(-1) {}
    int OnWYNCommand(int message, int id, void* param) override
    {
        heard.push_back({message, id});
        return TestDialog::OnWYNCommand(message, id, param);
    }
    std::vector<std::pair<int, int>> heard;
};

// Each test gets a fresh SpinDialog holding spin id 100, formatted "%.1f". Tests that add controls
// use ids from 101 upward so they do not collide with it.
class SpinEditTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        dialog = std::make_unique<SpinDialog>();
        dialog->InitialSetup();
        spin = Add(100, WYNRect(10, 10, 110, 30), u"%.1f");
    }
    // The dialog is released before DialogTest::TearDown runs, the reverse of the order SetUp
    // built them in.
    void TearDown() override
    {
        dialog.reset();
        DialogTest::TearDown();
    }
    // Every spin added here starts with a line step of 1 and a range of -1000 to 1000. Tests that
    // need other bounds or steps set them afterwards. `variable` turns on the magnitude-dependent
    // steps.
    WYNUpDownEditCtrl* Add(int id, const WYNRect& r, const char16_t* format, bool variable = false)
    {
        auto* s = new WYNUpDownEditCtrl(dialog.get(), id, r, format, true, variable, 0, 1);
        dialog->AddControl(s);
        s->SetLineMagnitude(1);
        s->SetRange(-1000, 1000);
        return s;
    }
    // GetText returns a WCHAR buffer; copying it into a u16string lets it be compared with u""
    // literals.
    static std::u16string Text(const WYNControl* c) { return std::u16string(static_cast<const WCHAR*>(c->GetText())); }
    void Type(const std::string& text)
    {
        // Feeds the characters one at a time through OnChar, as separate key presses.
        for (char c : text)
            spin->OnChar(UINT(c), 0, 0);
    }
    // Counts only eMsgChanged notices from id 100, so changes from buddies or other controls are
    // not counted.
    int Changes() const
    {
        return int(std::count(dialog->heard.begin(), dialog->heard.end(), std::make_pair(int(eMsgChanged), 100)));
    }

    std::unique_ptr<SpinDialog> dialog;
    WYNUpDownEditCtrl* spin = nullptr;
};

TEST_F(SpinEditTest, StepsShowTheFormattedValueAndTypingIsTakenAsTyped)
{
    spin->SetFocus();
    Type("1.25");
    EXPECT_FLOAT_EQ(spin->GetPosition(), 1.25f);
    EXPECT_EQ(Text(spin), u"1.25");  // typing is not reformatted
    struct Case {
        UINT key;
        const char16_t* text;
    } steps[] = {{10, u"2.0"}, {10, u"3.0"}, {12, u"2.0"}, {3, u"25.0"}, {4, u"0.0"}};
    spin->SetPageMagnitude(25);
    for (const Case& k : steps) {
        EXPECT_EQ(spin->OnKeyDown(k.key, 0, 0), 0);
        EXPECT_EQ(Text(spin), k.text) << k.key;
    }
    spin->SetRange(0, 10);
    spin->SetPosition(9.5f, true);
    spin->OnKeyDown(10, 0, 0);
    EXPECT_EQ(Text(spin), u"10.0");  // held at the end of the range
}

TEST_F(SpinEditTest, TypedValuesAreParsedAndAnEmptyTextKeepsThePosition)
{
    spin->SetFocus();
    struct Case {
        const char* typed;
        float position;
    } cases[] = {{"3e25", 3e19f}, {"1e-25", 1e-19f}, {"abc", 0.0f}, {"-42", -42.0f}};
    for (const Case& k : cases) {
        spin->OnChar(1, 0, 0);  // select all, so typing replaces it
        Type(k.typed);
        EXPECT_FLOAT_EQ(spin->GetPosition(), k.position) << k.typed;
    }
    const int before = Changes();
    // Select all, then backspace (8), empties the text. The position stays at -42, yet exactly one
    // change is still reported.
    spin->OnChar(1, 0, 0);
    spin->OnChar(8, 0, 0);
    EXPECT_EQ(Text(spin), u"");
    EXPECT_FLOAT_EQ(spin->GetPosition(), -42.0f);
    EXPECT_EQ(Changes(), before + 1);
}

TEST_F(SpinEditTest, VariableStepsFollowTheMagnitude)
{
    // "%g" drops trailing zeros, so the variable steps show as whole numbers. For example, 300
    // steps up by 20 to 320, while -300 steps up only by 10 to -290.
    WYNUpDownEditCtrl* v = Add(101, WYNRect(10, 40, 110, 60), u"%g", true);
    struct Case {
        float from;
        UINT key;
        const char16_t* text;
    } cases[] = {{300, 10, u"320"}, {-300, 10, u"-290"}, {300, 3, u"400"},
                 {2, 10, u"3"}, {2, 12, u"1"}};  // never below the minimum increment (1)
    for (const Case& k : cases) {
        v->SetPosition(k.from, true);
        v->OnKeyDown(k.key, 0, 0);
        EXPECT_EQ(Text(v), k.text) << k.from << " key " << k.key;
    }
}

TEST_F(SpinEditTest, BuddiesFollowWithoutAnsweringBack)
{
    WYNUpDownEditCtrl* buddy = Add(101, WYNRect(10, 40, 110, 60), u"%.0f");
    auto* plain = new WYNEditCtrl(dialog.get(), 102, WYNRect(10, 70, 110, 90), 0, 1);
    dialog->AddControl(plain);
    plain->SetText(u"untouched");
    spin->SetBuddyControlID1(101);
    spin->SetBuddyControlID2(102);  // no stepping helper: skipped
    // The buddy points back at the spin, closing a loop. The checks below show that the loop does
    // not echo back.
    buddy->SetBuddyControlID1(100);
    spin->SetPosition(7.0f, true);
    EXPECT_EQ(Text(buddy), u"7");
    EXPECT_EQ(Text(plain), u"untouched");
    spin->SetFocus();
    spin->OnChar(1, 0, 0);
    Type("1.25");
    EXPECT_FLOAT_EQ(buddy->GetPosition(), 1.25f);
    // The buddy's own change reaches this edit's text only, not its buddies or the dialog.
    dialog->heard.clear();
    buddy->SetPosition(4.0f, true);
    EXPECT_EQ(Text(spin), u"4.0");
    EXPECT_TRUE(dialog->heard.empty());
}

TEST_F(SpinEditTest, AFormatFromDataIsUsedOnlyWhenItIsOneFloatConversion)
{
    // A format made of string and write-back conversions is refused, and the value shows as plain
    // "3". A single float conversion with trailing text is kept.
    spin->SetFormatSpecifier(u"%s%s%n");
    spin->SetPosition(3.0f, true);
    EXPECT_EQ(Text(spin), u"3");
    spin->SetFormatSpecifier(u"%.2f mm");
    spin->SetPosition(4.0f, true);
    EXPECT_EQ(Text(spin), u"4.00 mm");
}

TEST_F(SpinEditTest, AClickStepsOnReleaseByTheHalfReleasedOn)
{
    WYNRect button;
    spin->GetButtonRect(&button);
    // Both points sit 2 px inside the button's top and bottom edges, in the upper and lower
    // halves.
    const int x = (button.left + button.right) / 2, upper = button.top + 2, lower = button.bottom - 2;
    struct Case {
        int pressY, moveY, releaseY;
        const char16_t* text;
    } cases[] = {
        {upper, upper, upper, u"11.0"},
        {lower, lower, lower, u"9.0"},
        {upper, upper + 3, upper + 3, u"11.0"},  // a 3-pixel move is still a click
    };
    for (const Case& k : cases) {
        spin->SetPosition(10.0f, true);
        EXPECT_EQ(spin->OnLButtonDown(1, WYNPoint(x, k.pressY)), 0);
        EXPECT_EQ(Text(spin), u"10.0");  // nothing on the press
        spin->OnMouseMove(1, WYNPoint(x, k.moveY));
        EXPECT_FALSE(spin->IsDragged());
        spin->OnLButtonUp(0, WYNPoint(x, k.releaseY));
        EXPECT_EQ(Text(spin), k.text) << k.pressY << "->" << k.releaseY;
        EXPECT_FALSE(spin->IsPressed());
    }
}

TEST_F(SpinEditTest, DraggingStepsByDisplacementWithThePointerHeldAtThePress)
{
    // The dialog is created so that ClientToScreen gives the real screen point the pointer is
    // expected to be put back to.
    ASSERT_EQ(dialog->Create(0, 0), 1);
    spin->SetPageMagnitude(10);
    spin->SetPosition(50.0f, true);
    WYNRect button;
    spin->GetButtonRect(&button);
    const WYNPoint press((button.left + button.right) / 2, button.top + 8);
    WYNPoint screen = press;
    dialog->ClientToScreen(&screen);
    spin->OnLButtonDown(1, press);
    // Each move is measured from the press point; only steps (and the start of the drag,
    // at 4 pixels) put the pointer back there.
    struct Step {
        int dy;
        const char16_t* text;
        bool warped;
    } steps[] = {{-4, u"50.0", true},  {-12, u"51.0", true}, {-20, u"60.0", true},
                 {12, u"59.0", true},  {20, u"40.0", true},  {8, u"40.0", false}};
    for (const Step& s : steps) {
        // The pointer is parked at (0, 0) before each move. A warp then shows up as a jump to the
        // press point's screen position, and no warp leaves it at 0.
        macsim::PointerAssociation::SetPosition(CGPoint{0, 0});
        spin->OnMouseMove(1, WYNPoint(press.x, press.y + s.dy));
        EXPECT_EQ(Text(spin), s.text) << s.dy;
        EXPECT_TRUE(spin->IsDragged());
        const CGPoint at = macsim::PointerAssociation::Position();
        EXPECT_EQ(int(at.x), s.warped ? screen.x : 0) << s.dy;
        EXPECT_EQ(int(at.y), s.warped ? screen.y : 0) << s.dy;
        EXPECT_TRUE(macsim::PointerAssociation::IsAssociated());
    }
    EXPECT_TRUE(spin->IsCapture());
    spin->OnLButtonUp(0, press);
    EXPECT_FALSE(spin->IsCapture());
    EXPECT_EQ(Text(spin), u"40.0");  // a drag's release adds no step
}

}  // namespace

namespace {

// Dialog resource 102 holds the spin edit as control 202 and a plain edit as control 200.
TEST_F(DialogTest, RecordSpinEditStartsAtAHundredShowingItsText)
{
    TestDialog dialog(102);
    ASSERT_TRUE(dialog.LoadDialogResources());
    auto* spin = dynamic_cast<WYNUpDownEditCtrl*>(dialog.GetControlFromID(202));
    ASSERT_NE(spin, nullptr);
    // The position is 100 while the text reads "50". The text comes from the record and is not
    // reformatted from the position until a step.
    EXPECT_FLOAT_EQ(spin->GetPosition(), 100.0f);
    EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(spin->GetText())), u"50");
    EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(spin->GetFormatSpecifier())), u"%.0f");
    EXPECT_FLOAT_EQ(spin->GetMax(), 100.0f);
    EXPECT_FLOAT_EQ(spin->GetLineMagnitude(), 1.0f);
    EXPECT_FLOAT_EQ(spin->GetPageMagnitude(), 10.0f);
    EXPECT_EQ(spin->GetBuddyControlID1(), -1);
    WYNRect button;
    spin->GetButtonRect(&button);
    EXPECT_TRUE(spin->IsPointInUpDownButton(WYNPoint(button.left, button.top)));  // it has the button (0x10)
    EXPECT_FALSE(spin->IsVariableIncrement());
    spin->OnKeyDown(10, 0, 0);
    EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(spin->GetText())), u"100");  // clamped at the maximum
    auto* edit = dynamic_cast<WYNEditCtrl*>(dialog.GetControlFromID(200));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetTextAlign(), 2);  // centred unless the record says otherwise
}

}  // namespace
