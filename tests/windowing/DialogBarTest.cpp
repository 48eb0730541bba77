// The dialog bar's picture buttons and the close box, and a modal dialog raised with its
// parent while it runs.
#include "../controls/ButtonTestSupport.h"
#include "../controls/ReferenceImage.h"
#include "WYNApplication.h"
#include "WYNBarButtonCtrl.h"
#include "WYNIconButtonCtrl.h"

#include <cstdlib>
#include <string>

namespace {

using namespace dlgtest;
using buttontest::Centre;

struct Cell {
    int id;
    WYNRect rect;
    int position;
};

// A 100 x 100 dialog built in code with the flags given; the test pictures of the bar are
// all 16 x 16, so the cells are 16 high against the right edge, the bottom one ending at 99.
std::unique_ptr<buttontest::CountingDialog> BarDialog(unsigned flags)
{
    auto d = std::make_unique<buttontest::CountingDialog>();
    EXPECT_EQ(d->Create(0, 0), 1);
    d->SetFlags(int(flags));
    d->RedrawCompleteDialog();
    d->UpdateWindow();
    return d;
}

TEST_F(DialogTest, DialogBarBuildsItsButtonsFromTheBottomUp)
{
    const struct {
        unsigned flags;
        std::vector<Cell> cells;  // bottom first
    } cases[] = {
        // OK counts one more when Cancel is there without Help.
        {0x18, {{eCmdCancel, WYNRect(83, 83, 99, 99), 0}, {eCmdOK, WYNRect(83, 67, 99, 83), 2}}},
        // The file buttons sit 10 pixels apart from Help; the count restarts at 4 with a grip.
        {0x10060,
         {{13, WYNRect(83, 83, 99, 99), 0}, {eCmdNew, WYNRect(83, 67, 99, 83), 1}, {eCmdHelp, WYNRect(83, 41, 99, 57), 4}}},
        {0x108, {{eCmdSave, WYNRect(83, 83, 99, 99), 0}, {eCmdOK, WYNRect(83, 57, 99, 73), 3}}},
    };
    for (const auto& k : cases) {
        auto d = BarDialog(k.flags);
        ASSERT_EQ(d->GetControlCount(), int(k.cells.size())) << std::hex << k.flags;
        for (size_t i = 0; i < k.cells.size(); ++i) {
            auto* b = dynamic_cast<WYNBarButtonCtrl*>(d->GetControlAt(int(i)));
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->GetControlID(), k.cells[i].id) << std::hex << k.flags << " cell " << i;
            EXPECT_EQ(b->GetControlRect(), k.cells[i].rect) << std::hex << k.flags << " cell " << i;
            EXPECT_EQ(b->GetBarPosition(), k.cells[i].position) << std::hex << k.flags << " cell " << i;
            EXPECT_EQ(b->GetCellPicture(), i == 0 ? 68 : 67);
        }
        // Painting again rebuilds the strip rather than adding a second one.
        d->RedrawCompleteDialog();
        EXPECT_EQ(d->GetControlCount(), int(k.cells.size()));
        d->UpdateWindow();
        if (const char* shots = std::getenv("MACSIM_SHOTS"))
            macsim::WritePng(std::string(shots) + "/dialogbar-" + std::to_string(k.flags) + ".png",
                             dlgtest::ImageOf(*d, WYNRect(0, 0, 100, 100)));
    }
}

TEST_F(DialogTest, DialogBarButtonsSendTheirCommandsAndKeepTheStripUnderThem)
{
    auto d = BarDialog(0x18);
    WYNControl* ok = d->GetControlFromID(eCmdOK);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(d->GetFocusControl(), ok);
    const WYNPoint at = Centre(*ok);
    const WYNPoint corner(ok->GetControlRect().left + 1, ok->GetControlRect().top + 1);
    const uint32_t atRest = d->Rgb(corner.x, corner.y);
    // The strip is drawn, not the dialog's gradient.
    EXPECT_NE(atRest, d->Rgb(corner.x - 20, corner.y));

    d->OnWYNMouseMove(0, at);
    d->UpdateWindow();
    EXPECT_NE(d->Rgb(corner.x, corner.y), atRest);
    d->OnWYNMouseMove(0, WYNPoint(10, 10));
    d->UpdateWindow();
    EXPECT_EQ(d->Rgb(corner.x, corner.y), atRest);

    d->OnWYNLButtonDown(1, at);
    d->OnWYNLButtonUp(0, at);
    d->Serve();
    EXPECT_EQ(d->oks, 1);
}

TEST_F(DialogTest, CloseBoxSitsTopRightAndClosesTheDialog)
{
    auto d = BarDialog(WYNDialog::kCloseBox | WYNDialog::kCaption);
    auto* close = dynamic_cast<WYNIconButtonCtrl*>(d->GetControlFromID(eCmdClose));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->GetControlRect(), WYNRect(81, 4, 94, 17));
    EXPECT_EQ(close->GetHorizontalConstraint(), 0x4000);
    WCHAR tip[50] = {};
    EXPECT_TRUE(close->GetTooltip(tip, 50, Centre(*close)));
    EXPECT_EQ(WYNString(tip), WYNString(u"Close"));
    d->RedrawCompleteDialog();
    EXPECT_EQ(d->GetControlCount(), 1);

    // It follows the right edge when the dialog widens.
    d->SetWindowPos(nullptr, 0, 0, 140, 100, 0x6);
    EXPECT_EQ(d->GetControlFromID(eCmdClose)->GetControlRect(), WYNRect(121, 4, 134, 17));

    const WYNPoint at = Centre(*d->GetControlFromID(eCmdClose));
    d->OnWYNLButtonDown(1, at);
    d->OnWYNLButtonUp(0, at);
    d->Serve();
    EXPECT_EQ(d->GetResult(), eCmdClose);
}

// While it runs a modal dialog is raised with its parent's window; it leaves the list when
// its loop ends.
TEST_F(DialogTest, ModalDialogIsOwnedByItsParentWhileItRuns)
{
    WYNWnd owner(nullptr, 0);
    ASSERT_TRUE(owner.Create(nullptr, "Owner", 0, WYNRect(10, 10, 200, 200)));
    TestDialog modal(101, &owner);
    bool ownedWhileRunning = false;
    modal.idle = [&](TestDialog& d) {
        const auto& owned = owner.OwnedWindows();
        ownedWhileRunning = std::count(owned.begin(), owned.end(), &d) == 1;
        d.EndDialog(eCmdOK);
        return 0;
    };
    EXPECT_EQ(modal.DoModal(int(0x80000000), 0), eCmdOK);
    EXPECT_TRUE(ownedWhileRunning);
    EXPECT_TRUE(owner.OwnedWindows().empty());
    owner.DestroyWindow();
}

}  // namespace
