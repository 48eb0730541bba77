// The colour swatch: its colour rectangle and look, its context menu answered by the test
// API, and colours copied and pasted between swatches through the "WYNc" flavour.
#include "DialogTestSupport.h"

#include "Menus.h"
#include "TestApi.h"
#include "WYNClipboard.h"
#include "WYNColorCtrl.h"
#include "WYNColorSelectionDialog.h"
#include "WYNMessageMapHelper.h"
#include "WYNStream.h"

#include <gtest/gtest.h>

using namespace dlgtest;

namespace {

// NotifyDialog records the change notifications its controls send, with the control id, so a test
// can check exactly which were sent and in what order.
class NotifyDialog : public TestDialog {
public:
    using TestDialog::TestDialog;
    int OnWYNCommand(int message, int id, void* param) override
    {
        // Only about-to-change and changed are logged. Other commands pass through unrecorded, so
        // an empty log means neither was sent.
        if (message == eMsgChanged || message == eMsgAboutToChange)
            log.push_back({message, id});
        return TestDialog::OnWYNCommand(message, id, param);
    }
    std::vector<std::pair<int, int>> log;
};

// Builds a swatch record 40 wide and 20 high whose left edge is at left. With the default left of
// 10 it covers (10,20)-(50,40), the rectangle the paint test expects. Lefts of 60 and 110 put
// further swatches side by side without overlap.
ControlRecord SwatchRec(int id, int flags, int left = 10)
{
    ControlRecord rec = ControlRecord::Make(37);
    rec.id = uint32_t(id);
    rec.left = left;
    rec.top = 20;
    rec.right = left + 40;
    rec.bottom = 40;
    rec.flags = uint32_t(flags);
    return rec;
}

// Collects only the items whose command is non-zero, so the menu comparison looks at commands
// alone.
std::vector<int> Commands(const macsim::PopUpRecord& shown)
{
    std::vector<int> ids;
    for (const auto& item : shown.items)
        if (item.command)
            ids.push_back(int(item.command));
    return ids;
}

}  // namespace

// In a frame of (10,20)-(50,40), the framed colour lies at (12,22)-(49,39): 2 pixels in on the top
// and left, 1 on the right and bottom. A frameless swatch fills the whole rectangle, and a hollow
// one paints no colour.
TEST_F(DialogTest, SwatchPaintsItsColourInsideItsFrameOrOverItsWholeRectangle)
{
    struct Case {
        const char* name;
        int flags;
        bool hollow;
        WYNRect colour;  // where the colour lies
    } cases[] = {
        {"framed", 0, false, WYNRect(12, 22, 49, 39)},
        {"frameless", WYNColorCtrl::kFrameless, false, WYNRect(10, 20, 50, 40)},
        {"hollow", 0, true, WYNRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDialog d(-1);
        ASSERT_EQ(d.Create(0, 0), 1);
        auto* s = static_cast<WYNColorCtrl*>(CreateControlFromResource(&d, SwatchRec(5, c.flags)));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetColor(), WYNColorCtrl::csclrUndefined);  // no colour given: its own
        s->SetColor(CLR(10, 200, 30));
        s->SetHollow(c.hollow);
        d.UpdateWindow();
        // x runs from 9 to 50, one pixel outside the left edge through the frame to the last
        // column. Row 21 is inside the rectangle but above the framed colour, which starts at 22,
        // so it separates framed from frameless. 0x0AC81E is CLR(10, 200, 30) written as hex RGB.
        for (int x = 9; x <= 50; ++x) {
            for (int y : {21, 30})
                EXPECT_EQ(d.Rgb(x, y) == 0x0AC81Eu, c.colour.PtInRect(WYNPoint(x, y))) << x << "," << y;
        }
        d.DestroyWindow();
    }
}

TEST_F(DialogTest, SwatchMenuOffersItsCommandsByReadOnlyAndPasteSwitch)
{
    struct Case {
        const char* name;
        int flags;
        bool paste, hollow;
        std::vector<int> items;  // empty: no menu at all
    } cases[] = {
        {"editable", 0, true, false, {100, 101, 102, 103}},
        {"read-only", WYNColorCtrl::kReadOnly, true, false, {101, 102}},
        {"paste switched off", 0, false, false, {100, 101, 102}},
        {"hollow", 0, true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the recorded pop-ups keeps ShownPopUps to this case's menu alone.
        macsim::TestApi::Reset();
        TestDialog d(-1);
        ASSERT_EQ(d.Create(0, 0), 1);
        auto* s = static_cast<WYNColorCtrl*>(CreateControlFromResource(&d, SwatchRec(5, c.flags)));
        s->SetPasteEnabled(c.paste);
        s->SetHollow(c.hollow);
        // An empty answer dismisses the menu without a command, so the right-click only shows it.
        macsim::TestApi::AnswerPopUp({});
        EXPECT_EQ(s->OnRButtonDown(0, WYNPoint(30, 30)), 0);
        const auto shown = macsim::ShownPopUps();
        if (c.items.empty()) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(Commands(shown[0]), c.items);
        // The menu opens at the click point turned into screen coordinates.
        const WYNPoint at = d.PointToScreen(WYNPoint(30, 30));
        EXPECT_EQ(shown[0].where.h, at.x);
        EXPECT_EQ(shown[0].where.v, at.y);
        d.DestroyWindow();
    }
}

TEST_F(DialogTest, ColourCopiedInOneSwatchIsPastedIntoAnotherThroughTheMenu)
{
    NotifyDialog d(-1);
    ASSERT_EQ(d.Create(0, 0), 1);
    CLR callers(1, 2, 3);
    // Built directly around &callers, this swatch edits the caller's colour in place, which is
    // checked below. The swatches built from records hold their own colour.
    auto* from = new WYNColorCtrl(&d, 5, WYNRect(10, 20, 50, 40), &callers, 0, 1);
    d.AddControl(from);
    auto* to = static_cast<WYNColorCtrl*>(CreateControlFromResource(&d, SwatchRec(6, 0, 60)));
    auto* locked = static_cast<WYNColorCtrl*>(CreateControlFromResource(&d, SwatchRec(7, WYNColorCtrl::kReadOnly, 110)));

    from->SetColor(CLR(250, 128, 7));
    EXPECT_EQ(callers, CLR(250, 128, 7));  // the caller's colour is the one edited
    // The answer is queued before the right-click, so the menu returns the copy command as soon as
    // it is shown.
    macsim::TestApi::AnswerPopUp({"", WYNColorCtrl::kCmdCopy});
    from->OnRButtonDown(0, WYNPoint(30, 30));
    EXPECT_TRUE(d.log.empty());  // copying changes nothing

    macsim::TestApi::AnswerPopUp({"", WYNColorCtrl::kCmdPaste});
    // (80,30) lies inside `to`, which spans (60,20)-(100,40).
    to->OnRButtonDown(0, WYNPoint(80, 30));
    EXPECT_EQ(to->GetColor(), CLR(250, 128, 7));
    // A paste sends about-to-change, then changed, both with the receiving swatch's id 6.
    EXPECT_EQ(d.log, (std::vector<std::pair<int, int>>{{eMsgAboutToChange, 6}, {eMsgChanged, 6}}));

    // A read-only swatch takes no paste, even when asked without its menu.
    EXPECT_FALSE(locked->OnPaste());
    EXPECT_EQ(locked->GetColor(), WYNColorCtrl::csclrUndefined);

    // Reset brings back the reset colour, grey until a caller sets one.
    d.log.clear();
    macsim::TestApi::AnswerPopUp({"", WYNColorCtrl::kCmdReset});
    to->OnRButtonDown(0, WYNPoint(80, 30));
    EXPECT_EQ(to->GetColor(), WYNColorCtrl::csclrUndefined);
    EXPECT_EQ(d.log, (std::vector<std::pair<int, int>>{{eMsgAboutToChange, 6}, {eMsgChanged, 6}}));
    d.DestroyWindow();
}

TEST_F(DialogTest, PasteIgnoresAClipboardWithoutATaggedColour)
{
    NotifyDialog d(-1);
    auto* s = static_cast<WYNColorCtrl*>(CreateControlFromResource(&d, SwatchRec(5, 0)));
    // The dialog is never created here; the swatch only needs its clipboard handling.
    EXPECT_FALSE(s->OnPaste());  // nothing on the clipboard
    // The clipboard carries the swatch's colour flavour, but its stream holds just the integer 7,
    // so the flavour is present without a tagged colour inside.
    WYNClipboard clipboard(&WYNColorCtrl::cscfColor);
    WYNStream junk(eStreamMemoryWrite, nullptr, 0, 1);
    ASSERT_TRUE(junk.WriteInt(7));
    ASSERT_TRUE(clipboard.SetData(junk));
    EXPECT_FALSE(s->OnPaste());
    EXPECT_EQ(s->GetColor(), WYNColorCtrl::csclrUndefined);
    // A rejected paste sends no notification at all.
    EXPECT_TRUE(d.log.empty());
}

TEST_F(DialogTest, EditOpensOneModelessColourDialogUnlessReadOnly)
{
    struct Case {
        const char* name;
        int flags;
        bool opens;
    } cases[] = {{"editable", 0, true}, {"read-only", WYNColorCtrl::kReadOnly, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotifyDialog d(-1);
        ASSERT_EQ(d.Create(0, 0), 1);
        auto* s = static_cast<WYNColorCtrl*>(CreateControlFromResource(&d, SwatchRec(5, c.flags)));
        // The colour is set first, so the dialog opens on it.
        s->SetColor(CLR(40, 50, 60));
        s->OnLButtonDblClk(0, WYNPoint(30, 30));
        WYNColorSelectionDialog* first = s->GetOpenDialog();
        EXPECT_EQ(first != nullptr, c.opens);
        if (!c.opens) {
            EXPECT_TRUE(d.log.empty());
            d.DestroyWindow();
            continue;
        }
        EXPECT_EQ(first->GetResourceID(), WYNColorSelectionDialog::kResourceID);
        EXPECT_EQ(first->GetEditedColor(), CLR(40, 50, 60));
        macsim::TestApi::AnswerPopUp({"", WYNColorCtrl::kCmdEdit});
        s->OnRButtonDown(0, WYNPoint(30, 30));
        ASSERT_NE(s->GetOpenDialog(), nullptr);  // the first was destroyed, a new one opened
        // Each of the two openings sends about-to-change for id 5, and neither is followed by a
        // changed message.
        EXPECT_EQ(d.log, (std::vector<std::pair<int, int>>{{eMsgAboutToChange, 5}, {eMsgAboutToChange, 5}}));
        d.DestroyWindow();
    }
}
