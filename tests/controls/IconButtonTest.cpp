// Icon buttons: the pictures a group position and a state choose, the record written and
// read back, the menu button's long press and the double button's second command.
#include "ButtonTestSupport.h"
#include "ContainerSupport.h"
#include "EventClock.h"
#include "InputEvents.h"
#include "Menus.h"
#include "ReferenceImage.h"
#include "TestApi.h"
#include "WYNBarButtonCtrl.h"
#include "WYNCursor.h"
#include "WYNDoubleIconButtonCtrl.h"
#include "TDialogExpandedButton.h"
#include "WYNExpandableIconButtonCtrl.h"
#include "WYNExpandableMenuIconButtonCtrl.h"
#include "WYNPicture.h"
#include "WYNMenuIconButtonCtrl.h"
#include "WYNMessageMapHelper.h"

#include <algorithm>
#include <cstdlib>

namespace {

using namespace dlgtest;
using namespace ctest;

using EState = WYNButtonCtrl::EButtonState;
// Short names for the draw modes expected in the second field of SPart: normal, highlighted and
// disabled.
constexpr int N = WYNTrueColorDC::kNormal, H = WYNTrueColorDC::kHighlight, D = WYNTrueColorDC::kDisabled;

// Builds an icon button record at (10, 20, 40, 50) with the given kind, id and flags. Picture,
// part picture and forced part go into the extra fields, where -1 is stored with all bits set and
// reads back as none in the tests below.
ControlRecord IconRec(uint32_t kind, int id, uint32_t flags, int picture = 190, int part = -1, int forced = -1)
{
    ControlRecord rec = Rec(kind, id, WYNRect(10, 20, 40, 50), flags);
    rec.extra.Find("picture")->word = uint32_t(picture);
    rec.extra.Find("partpicture")->word = uint32_t(part);
    rec.extra.Find("iconpart")->word = uint32_t(forced);
    return rec;
}

// Creates a kind 10 button with id 5 through IconRec. Here the picture comes last, while IconRec
// takes it third.
WYNIconButtonCtrl* Icon(WYNDialog& d, uint32_t flags, int part = -1, int forced = -1, int picture = 190)
{
    return static_cast<WYNIconButtonCtrl*>(CreateControlFromResource(&d, IconRec(10, 5, flags, picture, part, forced)));
}

// The group position sits in the bits 0x3C0000, as the flip test and the record test read them:
// 0x40000 is position 1, and each further 0x40000 adds one. Positions 1 to 8 give part picture 97
// plus the position and state picture 89 plus the position, so 0x80000 gives 99 and 91. Positions
// 3, 4, 7 and 8 end a group. No bits set and the value 0x3C0000 both give no pictures and no
// offsets.
TEST_F(DialogTest, GroupPositionChoosesPicturesAndOffsets)
{
    struct Case {
        uint32_t flags;
        int part, state;  // part picture and state picture
        int bx, by, ix, iy;
        bool ends;
    } cases[] = {
        {0, -1, -1, 0, 0, 0, 0, false},          {0x40000, 98, 90, 4, 2, 7, 3, false},
        {0x80000, 99, 91, 0, 2, 1, 3, false},    {0xC0000, 100, 92, 0, 2, 1, 3, true},
        {0x100000, 101, 93, 4, 2, 7, 3, true},   {0x140000, 102, 94, 2, 4, 4, 7, false},
        {0x180000, 103, 95, 2, 0, 4, 1, false},  {0x1C0000, 104, 96, 2, 0, 4, 1, true},
        {0x200000, 105, 97, 2, 4, 4, 7, true},   {0x3C0000, -1, -1, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        // Prints the flags in hex so a failing case names its bits.
        SCOPED_TRACE(testing::Message() << std::hex << c.flags);
        TestDialog d(-1);
        WYNIconButtonCtrl* b = Icon(d, c.flags);
        EXPECT_EQ(b->GetPartPicture(), c.part);
        WYNRect background, icon;
        EXPECT_EQ(b->Layout(&background, &icon), c.state);
        // The background keeps its right and bottom edges and only its top left moves by bx, by;
        // the icon's top left moves by ix, iy. For example, position 1 gives a background at (14,
        // 22) and an icon at (17, 23).
        EXPECT_EQ(background, WYNRect(10 + c.bx, 20 + c.by, 40, 50));
        EXPECT_EQ(WYNPoint(icon.left, icon.top), WYNPoint(10 + c.ix, 20 + c.iy));
        EXPECT_EQ(b->FindeGroupe(), c.ends);
    }
    // A free-standing button with a part picture of its own draws that as its state picture.
    TestDialog d(-1);
    WYNRect background, icon;
    // A button outside any group that has its own part picture 99 gets 99 back from Layout as its
    // state picture, not -1.
    EXPECT_EQ(Icon(d, 0, 99)->Layout(&background, &icon), 99);
}

// StatePart(state, n) picks a part of an n-part picture and its draw mode. With four parts,
// normal, over, pressed and state 3 map to parts 0 to 3. When n is too small for the state, part 0
// is used, highlighted for over with one part and for state 3 with three parts. A toggle button
// held down draws part 1 highlighted under the mouse and part 0 away from it. A disabled button
// takes part 4 only with five parts; otherwise it draws part 0, or part 3 when toggled down, in
// disabled mode.
TEST_F(DialogTest, StateAndPartCountChooseThePartDrawn)
{
    struct Case {
        const char* name;
        bool enabled, toggle, down, over;
        EState state;
        int n;
        WYNIconButtonCtrl::SPart want;
    } cases[] = {
        {"normal", true, false, false, false, WYNButtonCtrl::eNormal, 4, {0, N, 1}},
        {"over, one part: highlighted", true, false, false, true, WYNButtonCtrl::eOver, 1, {0, H, 1}},
        {"over", true, false, false, true, WYNButtonCtrl::eOver, 4, {1, N, 1}},
        {"pressed, two parts", true, false, false, true, WYNButtonCtrl::ePressed, 2, {0, N, 1}},
        {"pressed", true, false, false, true, WYNButtonCtrl::ePressed, 3, {2, N, 1}},
        {"state 3 of a plain button", true, false, false, false, WYNButtonCtrl::eToggled, 4, {3, N, 1}},
        {"state 3 of a plain button, three parts", true, false, false, false, WYNButtonCtrl::eToggled, 3, {0, H, 1}},
        {"toggled down, over", true, true, true, true, WYNButtonCtrl::eToggled, 4, {1, H, 1}},
        {"toggled down, away", true, true, true, false, WYNButtonCtrl::eToggled, 4, {0, N, 1}},
        {"disabled, five parts", false, false, false, false, WYNButtonCtrl::eNormal, 5, {4, N, 1}},
        {"disabled toggled down", false, true, true, false, WYNButtonCtrl::eToggled, 4, {3, D, 1}},
        {"disabled", false, false, false, false, WYNButtonCtrl::eNormal, 4, {0, D, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDialog d(-1);
        d.InitialSetup();
        // Flag 0x4 is set for the cases marked toggle, and every button gets part picture 99.
        WYNIconButtonCtrl* b = Icon(d, (c.toggle ? 0x4 : 0) | (c.enabled ? 0 : WYNControl::kDisabled), 99);
        b->SetToggleDown(c.down);
        // Moving to (20, 30), inside the rect (10, 20, 40, 50), puts the button under the mouse
        // before the paint.
        if (c.over)
            b->OnMouseMove(0, WYNPoint(20, 30));
        d.UpdateWindow();  // the first paint measures the icon
        EXPECT_EQ(b->StatePart(c.state, c.n), c.want);
    }
}

// IconPart applies the button's own settings on top of the state. A forced part wins in every
// state, and a resting group member is drawn with factor 0.8 but with 1 when pressed. A disabled
// button with a part picture draws part 0 in disabled mode at 0.4; without one, it takes part 4 of
// picture 191.
TEST_F(DialogTest, IconPartFollowsStateForcedPartAndGroup)
{
    struct Case {
        const char* name;
        uint32_t flags;
        int part, forced, picture;
        EState state;
        WYNIconButtonCtrl::SPart want;
    } cases[] = {
        {"one part, over: highlighted", 0, -1, -1, 52, WYNButtonCtrl::eOver, {0, H, 1}},
        {"one part, pressed", 0, -1, -1, 52, WYNButtonCtrl::ePressed, {0, N, 1}},
        {"four parts, over", 0, -1, -1, 190, WYNButtonCtrl::eOver, {1, N, 1}},
        {"forced part 2 in every state", 0, -1, 2, 190, WYNButtonCtrl::eOver, {2, N, 1}},
        {"forced part 2, normal", 0, -1, 2, 190, WYNButtonCtrl::eNormal, {2, N, 1}},
        {"in a group, at rest: 80 %", 0x80000, -1, -1, 190, WYNButtonCtrl::eNormal, {0, N, 0.8f}},
        {"in a group, pressed", 0x80000, -1, -1, 190, WYNButtonCtrl::ePressed, {0, N, 1}},
        {"disabled, many parts, no part picture", WYNControl::kDisabled, -1, -1, 191, WYNButtonCtrl::eNormal, {4, N, 1}},
        {"disabled on a part picture", WYNControl::kDisabled, 99, -1, 191, WYNButtonCtrl::eNormal, {0, D, 0.4f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDialog d(-1);
        d.InitialSetup();  // the first paint measures the icon
        WYNIconButtonCtrl* b = Icon(d, c.flags, c.part, c.forced, c.picture);
        d.UpdateWindow();
        EXPECT_EQ(b->IconPart(c.state), c.want);
    }
}

// Flipping swaps the rect's x and y, so (10, 20, 40, 50) becomes (20, 10, 50, 40). It also moves
// position 2 to 6 with part picture 103. A second flip restores position 2 and picture 99.
TEST_F(DialogTest, FlippingAButtonTurnsItsGroupPosition)
{
    TestDialog d(-1);
    WYNIconButtonCtrl* b = Icon(d, 0x80000);
    b->FlipControl();
    EXPECT_EQ(b->GetGroupPosition(), 6);
    EXPECT_EQ(b->GetPartPicture(), 103);
    EXPECT_EQ(b->GetControlRect(), WYNRect(20, 10, 50, 40));
    b->FlipControl();
    EXPECT_EQ(b->GetGroupPosition(), 2);
    EXPECT_EQ(b->GetPartPicture(), 99);
}

// Each record, created and then written back, must match its input byte for byte after two
// adjustments. A record in a group writes part picture -1, because the position chooses it, and
// every written record carries style 2. The three records cover a toggle button with a forced
// part, a menu button of kind 13 and a double button of kind 11 with a second command.
TEST_F(DialogTest, IconButtonRecordsReadBackAsTheSameButtons)
{
    ControlRecord menu = IconRec(13, 6, 0, 190, 98);
    menu.extra.Find("menu")->word = 1;
    ControlRecord twice = IconRec(11, 7, 0x80000, 190, 5);
    twice.extra.Find("command2")->word = 77;
    for (const ControlRecord& rec : {IconRec(10, 5, 0x4, 191, 98, 2), menu, twice}) {
        SCOPED_TRACE(rec.kind);
        TestDialog d(-1);
        ControlRecord written;
        // WriteControl returns the kind it wrote, which must equal the record's kind.
        EXPECT_EQ(CreateControlFromResource(&d, rec)->WriteControl(written), rec.kind);
        ControlRecord want = rec;
        if (rec.flags & 0x3C0000)
            want.extra.Find("partpicture")->word = uint32_t(-1);  // the position chooses it
        want.style = 2;
        // Both records go through the same writer, so every field is compared, the extra ones
        // included.
        ResourceWriter a, b;
        WriteControlRecord(a, written);
        WriteControlRecord(b, want);
        EXPECT_EQ(a.Bytes(), b.Bytes());
    }
}

// A press starts a timer with the button's id 6. A release before the timer fires cancels it and
// queues one command, which Serve delivers. Firing the timer opens the popup menu instead, and the
// release after it queues nothing more.
TEST_F(DialogTest, MenuButtonHeldOpensItsMenuAndAShortClickCommands)
{
    buttontest::CountingDialog d;
    ASSERT_EQ(d.Create(0, 0), 1);  // queued clicks reach only a dialog with a window
    d.SetWindowRect(WYNRect(100, 100, 300, 200));
    ControlRecord rec = IconRec(13, 6, 0);
    rec.extra.Find("menu")->word = 1;
    auto* b = static_cast<WYNMenuIconButtonCtrl*>(CreateControlFromResource(&d, rec));
    b->ShowMenuOnLeftClick(false);
    auto timing = [&] {
        // Counts the application's pending timers whose id is 6, the button's id.
        return std::count_if(app->m_aTimers.begin(), app->m_aTimers.end(), [](auto* t) { return t->id == 6; });
    };
    d.OnWYNMouseMove(0, WYNPoint(20, 30));
    d.OnWYNLButtonDown(1, WYNPoint(20, 30));
    ASSERT_EQ(timing(), 1);
    d.OnWYNLButtonUp(0, WYNPoint(20, 30));
    EXPECT_EQ(timing(), 0);
    EXPECT_TRUE(macsim::ShownPopUps().empty());
    d.Serve();
    EXPECT_EQ(d.commands[6], 1);

    d.OnWYNLButtonDown(1, WYNPoint(20, 30));
    d.OnTimer(6);  // 500 ms later
    ASSERT_EQ(macsim::ShownPopUps().size(), 1u);
    const WYNPoint corner = d.PointToScreen(WYNPoint(10, 20));
    // The menu opens at an offset from the button's top left (10, 20), converted to screen
    // coordinates.
    EXPECT_EQ(macsim::ShownPopUps()[0].where.h, corner.x + 20);  // two thirds of 30
    EXPECT_EQ(macsim::ShownPopUps()[0].where.v, corner.y + 20);
    d.OnWYNLButtonUp(0, WYNPoint(20, 30));
    EXPECT_EQ(timing(), 0);
    d.Serve();
    EXPECT_EQ(d.commands[6], 1);  // the menu, and no click besides
}

// Records the id of every eMsgCommand it receives, in order, before the dialog handles it.
class CommandDialog : public TestDialog {
public:
    using TestDialog::TestDialog;
    int OnWYNCommand(int message, int id, void* param) override
    {
        if (message == eMsgCommand)
            commands.push_back(id);
        return TestDialog::OnWYNCommand(message, id, param);
    }
    std::vector<int> commands;
};

// The first command is the button id 50 and the second is 77, taken from command2. A left press
// with flag 0x4 or 0x8, a press held until the timer with the button's id fires, or a right click
// sends 77 instead of 50. Each path sends exactly one command and leaves the mode back at 0.
TEST_F(DialogTest, DoubleButtonChoosesItsCommandByModifierHoldOrRightClick)
{
    struct Case {
        const char* name;
        UINT flags;
        bool held, right;
        int command;
    } cases[] = {
        {"plain click", 1, false, false, 50},
        {"with Shift", 1 | 0x4, false, false, 77},
        {"with Command", 1 | 0x8, false, false, 77},
        {"held 500 ms", 1, true, false, 77},
        {"right click", 0, false, true, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandDialog d(-1);
        ControlRecord rec = IconRec(11, 50, 0);
        rec.extra.Find("command2")->word = 77;
        auto* b = static_cast<WYNDoubleIconButtonCtrl*>(CreateControlFromResource(&d, rec));
        const WYNPoint at(20, 30);
        if (c.right) {
            d.OnWYNRButtonDown(0, at);
            d.OnWYNRButtonUp(0, at);
        } else {
            d.OnWYNLButtonDown(c.flags, at);
            if (c.held)
                d.OnTimer(50);
            d.OnWYNLButtonUp(0, at);
        }
        EXPECT_EQ(d.commands, std::vector<int>{c.command});
        EXPECT_EQ(b->GetMode(), 0);
    }
}

// Kind 30 takes its menu from the record. A left click sends id 60, and a right click opens the
// popup menu in place of any command, so the list keeps its single 60. Writing the button back
// gives kind 30 with menu 1.
TEST_F(DialogTest, ExpandableMenuButtonOpensItsMenuInsteadOfASecondCommand)
{
    CommandDialog d(-1);
    ControlRecord rec = IconRec(30, 60, 0);
    rec.extra.Find("menu")->word = 1;
    auto* b = static_cast<WYNExpandableMenuIconButtonCtrl*>(CreateControlFromResource(&d, rec));
    EXPECT_EQ(b->GetMenuID(), 1);
    const WYNPoint at(20, 30);
    d.OnWYNLButtonDown(1, at);
    d.OnWYNLButtonUp(0, at);
    EXPECT_EQ(d.commands, std::vector<int>{60});
    d.OnWYNRButtonDown(0, at);
    d.OnWYNRButtonUp(0, at);
    ASSERT_EQ(macsim::ShownPopUps().size(), 1u);
    EXPECT_EQ(d.commands, std::vector<int>{60});
    EXPECT_EQ(b->GetMode(), 0);
    ControlRecord written;
    EXPECT_EQ(b->WriteControl(written), 30u);
    EXPECT_EQ(written.extra.Int("menu"), 1);
}

// The bar button's icon is drawn as a group member's whatever its own position, and the
// button with id 13 has its own cursor.
TEST_F(DialogTest, BarButtonDrawsItsIconAsAGroupMember)
{
    TestDialog d(-1);
    d.InitialSetup();
    // Built directly rather than from a record, with picture 190 and the same size as the plain
    // button added below.
    auto* b = new WYNBarButtonCtrl(&d, 13, WYNRect(10, 20, 40, 50), 190, 0, false, -1, -1);
    d.AddControl(b);
    d.UpdateWindow();
    // At rest a group member's icon is drawn at 80 %: the icon's colour is lighter than
    // a free-standing button's full copy.
    auto* plain = new WYNIconButtonCtrl(&d, 14, WYNRect(50, 20, 80, 50), 190, 0, false, -1, -1);
    d.AddControl(plain);
    d.UpdateWindow();
    // Both buttons use picture 190 at the same size, so the pixels at the same offset, (20, 30)
    // and (60, 30), can be compared.
    EXPECT_NE(d.Rgb(20, 30), d.Rgb(60, 30));
    EXPECT_EQ(b->GetGroupPosition(), 0);  // the bits are its own again after painting
    WYNResetCursorState();
    d.OnWYNMouseMove(0, WYNPoint(20, 30));
    // The cursor read back is 8 over button 13 and 1 at (200, 200), away from it.
    EXPECT_EQ(WYNSetCursor(0), 8);
    d.OnWYNMouseMove(0, WYNPoint(200, 200));
    EXPECT_EQ(WYNSetCursor(0), 1);
}

// A row of three joined buttons, a free-standing one, a disabled one, a menu button and a
// double button. WYN_UPDATE_REFERENCE=1 rewrites the reference.
TEST_F(DialogTest, IconButtonsMatchTheReferencePicture)
{
    // The fixture dialog's controls are replaced by seven buttons 30 high at y 30. The first three
    // touch (10 to 40, 40 to 66 and 66 to 96) and hold positions 1, 2 and 3 of one group.
    DialogRecord record = FixtureDialog(103);
    record.width = 300;
    record.height = 80;
    auto at = [](ControlRecord rec, int x, int w) {
        rec.left = x;
        rec.right = x + w;
        rec.top = 30;
        rec.bottom = 60;
        return rec;
    };
    ControlRecord menu = IconRec(13, 15, 0, 190, 98);
    menu.extra.Find("menu")->word = 1;
    ControlRecord twice = IconRec(11, 16, 0, 191, 98);
    twice.extra.Find("command2")->word = 99;
    record.controls = {at(IconRec(10, 10, 0x40000), 10, 30),   at(IconRec(10, 11, 0x80000, 191), 40, 26),
                       at(IconRec(10, 12, 0xC0000), 66, 30),   at(IconRec(10, 13, 0, 191, 98), 110, 26),
                       at(IconRec(10, 14, WYNControl::kDisabled, 191, 98), 146, 26), at(menu, 182, 26),
                       at(twice, 218, 26)};
    // The record is written as a resource file and loaded by a new dialog, so the buttons are read
    // through the resource path before they are painted.
    const auto bytes = BuildDialogResourceFile(0, {{0, record}});
    wyntest::WriteFile("/Applications/icons.erd", std::string(bytes.begin(), bytes.end()));
    TestDialog dialog(0, nullptr, u"\\Applications\\icons.erd");
    dialog.InitialSetup();
    dialog.UpdateWindow();

    ExpectMatchesReference(dialog, "iconbuttons");
}

}  // namespace

namespace {

using namespace dlgtest;
using namespace ctest;

// Expandable button 70 over picture 191 (three items of four looks each) with the
// commands 340, 341 and 342, in a dialog with a window.
struct Expandable {
    // Create gives the dialog a window and a screen position. The items are entries of the
    // record's last field, built from that field's entry layout, and only item 1 gets a tooltip.
    explicit Expandable(CommandDialog& d, int picture = 191)
    {
        EXPECT_EQ(d.Create(0, 0), 1);
        d.SetWindowRect(WYNRect(100, 100, 300, 200));
        ControlRecord rec = IconRec(12, 70, 0, picture);
        const ControlEntryLayout* layout = rec.Spec()->fields.back().entry;
        for (int i = 0; i < 3; ++i) {
            ControlFields item = ControlFields::For(layout->fields);
            item.Find("command")->word = uint32_t(340 + i);
            item.Find("tooltip")->text = i == 1 ? u"Square" : u"";
            rec.extra.Find("items")->entries.push_back(item);
        }
        button = static_cast<WYNExpandableIconButtonCtrl*>(CreateControlFromResource(&d, rec));
    }
    WYNExpandableIconButtonCtrl* button;
};

// A plain click sends the current item's command, 340 at first. Holding until timer 70 fires opens
// the palette with a snapshot. Releasing over a cell sends that cell's command, makes it current
// and drops the snapshot, so the next plain click sends 342. A right press opens the palette at
// once, and a release outside it at x -20 closes it with no command and no change.
TEST_F(DialogTest, PaletteOpensOnAHoldAndChoosesTheCurrentCommand)
{
    CommandDialog d(-1);
    Expandable e(d);
    const WYNPoint at(20, 30);
    d.OnWYNLButtonDown(1, at);
    d.OnWYNLButtonUp(0, at);
    EXPECT_EQ(d.commands, std::vector<int>{340});  // a plain click: the first item

    d.OnWYNLButtonDown(1, at);
    d.OnTimer(70);  // held 500 ms
    TDialogExpandedButton* palette = e.button->GetPalette();
    ASSERT_NE(palette, nullptr);
    EXPECT_TRUE(palette->HasSnapshot());
    WYNRect r;
    palette->GetWindowRect(&r);
    // The palette's top left lies at a fixed offset from the button's corner (10, 20), converted
    // to screen coordinates.
    EXPECT_EQ(r.TopLeft(), d.PointToScreen(WYNPoint(10 + 20 + 2, 20 + 9)));
    // Released over the third cell: it becomes the current item and is sent.
    const WYNRect third = palette->CellRect(2);
    palette->OnWYNMouseMove(1, WYNPoint(third.left + 2, 5));
    EXPECT_EQ(palette->GetHoveredItem(), 2);
    palette->OnWYNLButtonUp(0, WYNPoint(third.left + 2, 5));
    EXPECT_EQ(d.commands, (std::vector<int>{340, 342}));
    EXPECT_EQ(e.button->GetCurrentButton(), 2);
    EXPECT_FALSE(palette->HasSnapshot());
    d.OnWYNLButtonDown(1, at);
    d.OnWYNLButtonUp(0, at);
    EXPECT_EQ(d.commands, (std::vector<int>{340, 342, 342}));

    // Released outside the palette: closed, nothing changes.
    d.OnWYNRButtonDown(0, at);
    EXPECT_TRUE(palette->HasSnapshot());
    palette->OnWYNRButtonUp(0, WYNPoint(-20, 5));
    EXPECT_FALSE(palette->HasSnapshot());
    EXPECT_EQ(e.button->GetCurrentButton(), 2);
    EXPECT_EQ(d.commands.size(), 3u);
}

TEST_F(DialogTest, PaletteShowsTheScreenUnderItAroundItsCells)
{
    CommandDialog d(-1);
    Expandable e(d);
    d.InitialSetup();
    d.OnWYNRButtonDown(0, WYNPoint(20, 30));
    TDialogExpandedButton* palette = e.button->GetPalette();
    ASSERT_NE(palette, nullptr);
    const WYNPicture first(110, 0), last(111, 0), middle(109, 0);
    WYNRect client;
    palette->GetClientRect(&client);
    // The expected width is the widths of pictures 110, 111 and 112 plus 9, and the height is that
    // of picture 109.
    EXPECT_EQ(palette->ComputeDialogSize(), WYNSize(first.width + last.width + WYNPicture(112, 0).width + 9, middle.height));
    // Right of the last cell the palette shows its frame over the snapshot, not black.
    WYNTrueColorDC dc(palette);
    // A pixel three in from the right edge at mid height must not be zero in all three channels.
    const BYTE* p = dc.Pixel(client.Width() - 3, middle.height / 2);
    EXPECT_NE(p[0] | p[1] | p[2], 0);
    // Hovers the middle cell so the reference shows it under the mouse.
    palette->OnWYNMouseMove(0, WYNPoint(palette->CellRect(1).left + 4, 8));

    // The palette over the dialog's caption, its middle item under the mouse.
    // WYN_UPDATE_REFERENCE=1 rewrites the reference.
    ExpectMatchesReference(*palette, "palette");
    // Closes the palette the right press opened.
    e.button->HideExpandedButtons();
}

// For picture 191 the part is the current item plus three times the look (normal 0, over 1,
// pressed 2, disabled 3). Item 1 pressed gives 1 + 2 * 3 = 7, and item 2 over gives 2 + 3 = 5. For
// picture 190 the table expects the item alone: 2 when over and 1 when disabled.
TEST_F(DialogTest, ExpandableIconPartsFollowTheCurrentItem)
{
    struct Case {
        int picture, current;
        bool enabled;
        WYNButtonCtrl::EButtonState state;
        int part;
    } cases[] = {
        {191, 1, true, WYNButtonCtrl::eNormal, 1},  {191, 1, true, WYNButtonCtrl::eOver, 4},
        {191, 1, true, WYNButtonCtrl::ePressed, 7}, {191, 1, false, WYNButtonCtrl::eNormal, 10},
        {191, 2, true, WYNButtonCtrl::eOver, 5},    {190, 2, true, WYNButtonCtrl::eOver, 2},
        {190, 1, false, WYNButtonCtrl::eNormal, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture << " item " << c.current << " state " << c.state);
        CommandDialog d(-1);
        Expandable e(d, c.picture);
        e.button->SetCurrentButton(c.current);
        // Only indices 0 to 2 exist, so the current item stays c.current.
        e.button->SetCurrentButton(7);  // not an item: ignored
        e.button->Enable(c.enabled);
        EXPECT_EQ(e.button->FindPicButton(c.state), c.part);
    }
}

// One item: its cell alone, and the palette is the owner's to free.
TEST_F(DialogTest, PaletteOfOneItemLaysOutItsCellAlone)
{
    // A one-item palette is one cell wide: picture 110's width plus 9. Point (3, 3) finds item 0,
    // and a point just past that picture's width finds none. Releasing over item 0 sends command
    // 5, and the button writes kind 12 with one item.
    CommandDialog d(-1);
    ASSERT_EQ(d.Create(0, 0), 1);
    const int command = 5;
    auto* b = new WYNExpandableIconButtonCtrl(&d, 71, WYNRect(10, 20, 40, 50), 190, 1, &command, 0);
    d.AddControl(b);
    b->ShowExpandedButtons();
    TDialogExpandedButton* palette = b->GetPalette();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->ComputeDialogSize().cx, WYNPicture(110, 0).width + 9);
    EXPECT_EQ(palette->FindIconOver(WYNPoint(3, 3)), 0);
    EXPECT_EQ(palette->FindIconOver(WYNPoint(WYNPicture(110, 0).width + 1, 3)), -1);
    palette->OnWYNLButtonUp(0, WYNPoint(3, 3));
    EXPECT_EQ(d.commands, std::vector<int>{5});
    ControlRecord written;
    EXPECT_EQ(b->WriteControl(written), 12u);
    EXPECT_EQ(written.extra.Entries("items").size(), 1u);
}

// An item's tooltip shows once the pointer has rested 600 ms over it, and at once when the
// pointer reaches it while another tooltip shows or just after one closed. Only the middle
// item has one.
TEST_F(DialogTest, PaletteTooltipsShowAfterARest)
{
    // Each step warps the pointer onto a cell, optionally sends a move, advances the clock by the
    // rest and runs pending events. Trace: 590 ms on item 1 shows nothing, a new move restarts the
    // count, and 590 more still shows nothing; 10 more make 600, so the tooltip shows. Moving to
    // item 2, which has none, closes it; returning to item 1 shows it at once. After 400 ms over
    // item 0, item 1 needs its full 600 ms again.
    CommandDialog d(-1);
    Expandable e(d);
    d.InitialSetup();
    d.OnWYNRButtonDown(0, WYNPoint(20, 30));
    TDialogExpandedButton* palette = e.button->GetPalette();
    ASSERT_NE(palette, nullptr);
    const auto shown = [&] {
        WindowRef tip = app->m_Tooltip.GetHWND();
        return tip && IsWindowVisible(tip);
    };
    const struct {
        bool move;
        int cell, rest;  // the rest in ms after the move
        bool shown;
    } steps[] = {
        {true, 1, 590, false},
        {true, 1, 0, false},  // a move on the same item starts the rest again
        {true, 1, 590, false},
        {false, 1, 10, true},
        {true, 2, 0, false},  // the next item has none: the shown one closes at once
        {true, 1, 0, true},   // just closed: shown at once
        {true, 0, 400, false},
        {true, 1, 0, false},  // closed too long ago: the rest again
        {false, 1, 600, true},
    };
    for (const auto& s : steps) {
        const WYNRect cell = palette->CellRect(s.cell);
        // The x shifts by rest % 3 pixels, 2 for 590 and 0 for 0, so the first three steps on cell
        // 1 land on different points.
        const WYNPoint at(cell.left + 4 + s.rest % 3, 8);
        const WYNPoint screen = palette->PointToScreen(at);
        // Point takes the vertical coordinate first, so y comes before x.
        macsim::InputEvents::Warp(Point{SInt16(screen.y), SInt16(screen.x)});
        if (s.move)
            palette->OnWYNMouseMove(1, at);
        // The clock advances in seconds, so 590 ms becomes 0.59.
        macsim::EventClock::Advance(s.rest / 1000.0);
        macsim::TestApi::DispatchPending();
        EXPECT_EQ(shown(), s.shown) << "cell " << s.cell << " after " << s.rest << " ms";
    }
    e.button->HideExpandedButtons();
    // Hiding the palette also removes the tooltip shown over it in the last step.
    EXPECT_FALSE(shown());
}

}  // namespace
