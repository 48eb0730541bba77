// The button's pointer and key state machine, the queued click and the cursor helper.
#include "ButtonTestSupport.h"
#include "QuickDraw.h"
#include "WYNCursor.h"
#include "WYNCursorHelper.h"

namespace {

using namespace buttontest;

// A shown dialog with one plain button.
struct Bench {
    Bench()
    {
        EXPECT_EQ(dialog.Create(0, 0), 1);
        // The button spans 10..70 by 10..31.
        button = new PaintedButton(&dialog, 300, WYNRect(10, 10, 70, 31));
        dialog.AddControl(button);
    }
    // One letter a step: m move inside, o move outside, d press inside, u release inside,
    // U release outside, x disable.
    void Run(const std::string& steps)
    {
        // (90, 80) lies outside that rect, so 'o' and 'U' act away from the button.
        const WYNPoint in = Centre(*button), out(90, 80);
        for (char s : steps) {
            switch (s) {
            case 'm': dialog.OnWYNMouseMove(0, in); break;
            case 'o': dialog.OnWYNMouseMove(1, out); break;
            case 'd': dialog.OnWYNLButtonDown(1, in); break;
            case 'u': dialog.OnWYNLButtonUp(0, in); break;
            case 'U': dialog.OnWYNLButtonUp(0, out); break;
            // Disables the button directly, with no pointer event.
            case 'x': button->Enable(false); break;
            }
        }
    }
    CountingDialog dialog;
    PaintedButton* button = nullptr;
};

class ButtonTest : public dlgtest::DialogTest {
protected:
    // Gives each case its own dialog and button, so no state carries over between cases.
    void Fresh() { bench = std::make_unique<Bench>(); }
    void SetUp() override
    {
        DialogTest::SetUp();
        Fresh();
    }
    // The bench goes before the base fixture's tear-down runs.
    void TearDown() override
    {
        bench.reset();
        DialogTest::TearDown();
    }
    void Run(const std::string& steps) { bench->Run(steps); }
    std::unique_ptr<Bench> bench;
};

// hovers gets '+' on each enter and '-' on each leave; commands are counted only after Serve
// empties the queue. Example: "mdudu" clicks twice but counts one command.
TEST_F(ButtonTest, PointerStateMachine)
{
    struct Case {
        const char* steps;
        bool hovering, pressed, capture;
        WYNButtonCtrl::EButtonState state;
        int commands;
        const char* hovers;
    } cases[] = {
        {"m", true, false, true, WYNButtonCtrl::eOver, 0, "+"},
        {"md", true, true, true, WYNButtonCtrl::ePressed, 0, "+"},
        {"mdu", true, false, true, WYNButtonCtrl::eOver, 1, "+"},
        {"mdo", false, false, false, WYNButtonCtrl::eNormal, 0, "+-"},
        {"mdoU", false, false, false, WYNButtonCtrl::eNormal, 0, "+-"},
        {"mdomu", true, false, true, WYNButtonCtrl::eOver, 0, "+-+"},  // leaving cancelled it
        {"mo", false, false, false, WYNButtonCtrl::eNormal, 0, "+-"},
        {"du", false, false, false, WYNButtonCtrl::eNormal, 1, ""},  // a click with no move first
        {"mdudu", true, false, true, WYNButtonCtrl::eOver, 1, "+"},  // one queued record
        {"xmdu", false, false, false, WYNButtonCtrl::eNormal, 0, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.steps);
        Fresh();
        CountingDialog& dialog = bench->dialog;
        PaintedButton* button = bench->button;
        Run(k.steps);
        EXPECT_EQ(button->IsHovering(), k.hovering);
        EXPECT_EQ(button->IsPressed(), k.pressed);
        // Capture is expected exactly when the button is hovered.
        EXPECT_EQ(dialog.GetCapture() == 300, k.capture);
        EXPECT_EQ(button->GetButtonState(), k.state);
        // The click is read only after the queue has been served.
        dialog.Serve();
        EXPECT_EQ(dialog.commands[300], k.commands);
        EXPECT_EQ(dialog.hovers, k.hovers);
    }
}

TEST_F(ButtonTest, DisabledButtonTakesNoPress)
{
    CountingDialog& dialog = bench->dialog;
    PaintedButton* button = bench->button;
    button->Enable(false);
    // A disabled button returns 0 for both press and release and never becomes pressed.
    EXPECT_EQ(button->OnLButtonDown(1, Centre(*button)), 0);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(button->OnLButtonUp(0, Centre(*button)), 0);
    dialog.Serve();
    EXPECT_EQ(dialog.commands[300], 0);
}

// Repeat counts: 0 for the first key-down, 1, 2... for the repeats. A tap presses too.
TEST_F(ButtonTest, SpaceBarActsOncePerPress)
{
    // Key-downs with repeat counts above 0 press nothing more, and a press with no release runs
    // nothing. A release with no key-down first returns 1 and runs nothing.
    struct Case {
        std::vector<UINT> downs;  // repeat counts of the key-downs before the release
        bool release;
        int commands;
    } cases[] = {
        {{0}, true, 1},
        {{0, 1, 2, 3}, true, 1},
        {{0, 1}, false, 0},
        {{}, true, 0},
    };
    for (const Case& k : cases) {
        Fresh();
        CountingDialog& dialog = bench->dialog;
        PaintedButton* button = bench->button;
        for (UINT repeat : k.downs)
            EXPECT_EQ(button->OnKeyDown(WYNButtonCtrl::kKeySpace, repeat, 0), 0);
        EXPECT_EQ(button->IsPressed(), !k.downs.empty());
        if (k.release) {
            EXPECT_EQ(button->OnKeyUp(WYNButtonCtrl::kKeySpace, 0, 0), k.downs.empty() ? 1 : 0);
        }
        dialog.Serve();
        EXPECT_EQ(dialog.commands[300], k.commands) << k.downs.size();
    }
    // A key other than space returns 1, unlike the space key's 0.
    EXPECT_EQ(bench->button->OnKeyDown('A', 0, 0), 1);
}

TEST_F(ButtonTest, FocusLossEndsHoverAndPress)
{
    PaintedButton* button = bench->button;
    Run("md");
    // Losing focus mid-press clears both hover and press.
    button->OnKillFocus();
    EXPECT_FALSE(button->IsHovering());
    EXPECT_FALSE(button->IsPressed());
}

TEST_F(ButtonTest, ToggleButtonShowsToggledWhateverThePointerDoes)
{
    CountingDialog& dialog = bench->dialog;
    PaintedButton* button = bench->button;
    auto* toggle = new PaintedButton(&dialog, 301, WYNRect(10, 40, 70, 61), true);
    dialog.AddControl(toggle);
    EXPECT_FALSE(toggle->IsDown());
    // ButtonAction flips a toggle button down, and it then paints as eToggled.
    toggle->ButtonAction();
    EXPECT_TRUE(toggle->IsDown());
    EXPECT_EQ(toggle->GetButtonState(), WYNButtonCtrl::eToggled);
    // On a plain button IsToggleDown turns 1 while IsDown stays false.
    button->ButtonAction();  // a plain button flips too, but reports its press
    EXPECT_EQ(button->IsToggleDown(), 1);
    EXPECT_FALSE(button->IsDown());
    dialog.PaintDialog();
    ASSERT_FALSE(toggle->painted.empty());
    EXPECT_EQ(toggle->painted.back(), WYNButtonCtrl::eToggled);
}

class CursorCtrl : public WYNControl, public WYNCursorHelper {
public:
    // Passes 2 to the cursor helper and routes every mouse move through it with the control
    // itself.
    CursorCtrl(WYNDialog* d, int id, const WYNRect& r) : WYNControl(d, id, r, 0, 1, 0), WYNCursorHelper(2) {}
    int OnMouseMove(UINT flags, const WYNPoint& p) override { return OnHelperMouseMove(this, flags, p); }
};

TEST_F(ButtonTest, CursorHelperGivesTheCursorBackOnLeaving)
{
    CountingDialog& dialog = bench->dialog;
    struct Case {
        bool disableWhileOver;
        bool disabledBefore;
        ThemeCursor over;
    } cases[] = {
        {false, false, kThemeIBeamCursor},
        {true, false, kThemeIBeamCursor},  // disabled meanwhile: the cursor still comes back
        {false, true, kThemeArrowCursor},
    };
    for (const Case& k : cases) {
        // Each case starts from a reset cursor state set to cursor 1.
        WYNResetCursorState();
        WYNSetCursor(1);
        // Id 400 plus the case's index, so each case's control has its own id.
        auto* c = new CursorCtrl(&dialog, 400 + int(&k - cases), WYNRect(10, 40, 70, 61));
        dialog.AddControl(c);
        c->Enable(!k.disabledBefore);
        c->OnMouseMove(0, Centre(*c));
        // An enabled control shows the I-beam on entry; one disabled beforehand keeps the arrow.
        EXPECT_EQ(macsim::CurrentCursor().theme, k.over);
        if (k.disableWhileOver)
            c->Enable(false);
        // (90, 5) lies outside 10..70 by 40..61, so this is a leave.
        c->OnMouseMove(0, WYNPoint(90, 5));
        EXPECT_EQ(macsim::CurrentCursor().theme, kThemeArrowCursor);
        // The dialog outlives the cases, so the control is taken out of it before being deleted.
        dialog.RemoveControl(c);
        delete c;
    }
}

}  // namespace
