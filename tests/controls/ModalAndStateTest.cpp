// Modal loops, nested and quit, and the placement remembered across runs.
#include "DialogTestSupport.h"
#include "WYNApplication.h"
#include "WYNApplicationStatics.h"
#include "WYNStream.h"

namespace {

using namespace dlgtest;

// Each case's idle callback runs inside the modal loop and decides how it ends. For example, the
// first posts a delayed OK, and its `&& false` still makes the callback return 0, so DoModal
// answers 1.
TEST_F(DialogTest, ModalDialogAnswersWhatEndedIt)
{
    struct Case {
        std::function<int(TestDialog&)> idle;
        int result;
    } cases[] = {
        {[](TestDialog& d) { return int(d.PostDelayedNotification(eMsgCommand, eCmdOK, nullptr) && false); }, 1},
        {[](TestDialog& d) { return d.PostDelayedNotification(eMsgCommand, eCmdCancel, nullptr), 0; }, 2},
        {[](TestDialog& d) { return d.EndDialog(7), d.EndDialog(9), 0; }, 9},  // the last end counts
        {[](TestDialog& d) { return d.Notify(eMsgCommand, eCmdClose, nullptr), 0; }, 8},
        {[](TestDialog&) -> int { throw 1; }, 2},  // a failure inside the loop ends it as a cancel
    };
    for (const Case& k : cases) {
        TestDialog dialog(101);
        dialog.idle = k.idle;
        EXPECT_EQ(dialog.DoModal(int(0x80000000), 0), k.result);
        // After DoModal returns, no modal dialog may remain, the application's modal state must be
        // back to 0, and the window must be gone.
        EXPECT_FALSE(WYNDialog::IsThereAModalDialog());
        EXPECT_EQ(app->m_nModalState, 0);
        EXPECT_EQ(dialog.GetHWND(), nullptr);
    }
}

// The outer dialog's OK arrives while the inner loop runs; each keeps its own answer.
TEST_F(DialogTest, NestedModalDialogsKeepTheirOwnResults)
{
    TestDialog outer(101);
    int inner = -1;
    std::vector<WYNDialog*> modalSeen;
    int step = 0;
    outer.idle = [&](TestDialog& o) {
        // The guard makes the outer loop open the inner dialog only once. Later idles just return,
        // so the outer loop can handle its pending OK.
        if (inner != -1)
            return 0;
        TestDialog in(102, &o);
        in.idle = [&](TestDialog& d) {
            modalSeen.push_back(app->m_pModalDialog);
            // The first inner idle posts OK to the outer dialog and the second ends the inner one
            // with 7. The OK is only handled once the outer loop runs again, so each dialog keeps
            // its own answer.
            if (step++ == 0)
                o.PostDelayedNotification(eMsgCommand, eCmdOK, nullptr);
            else
                d.EndDialog(7);
            return 0;
        };
        inner = in.DoModal(int(0x80000000), 0);
        // Once the inner loop has returned, the outer dialog is the application's modal dialog
        // again, one level deep.
        EXPECT_EQ(app->m_pModalDialog, &o);
        EXPECT_EQ(app->m_nModalState, 1);
        EXPECT_TRUE(WYNDialog::IsThereAModalDialog());
        return 0;
    };
    EXPECT_EQ(outer.DoModal(int(0x80000000), 0), 1);
    EXPECT_EQ(inner, 7);
    EXPECT_EQ(outer.oks, 1);
    ASSERT_FALSE(modalSeen.empty());
    // While the inner loop ran, the dialog recorded as modal was not the outer one.
    EXPECT_NE(modalSeen[0], &outer);
    EXPECT_EQ(app->m_pModalDialog, nullptr);
    EXPECT_EQ(app->m_nModalState, 0);
}

TEST_F(DialogTest, AQuitDuringAModalLoopAnswersCancel)
{
    // Presetting 1 shows that the quit yields 2 rather than a leftover result.
    app->m_nModalResult = 1;  // a stale answer of an earlier dialog
    TestDialog dialog(101);
    dialog.idle = [&](TestDialog&) { return app->m_bQuitting = 1, 0; };
    EXPECT_EQ(dialog.DoModal(int(0x80000000), 0), 2);
    // Clears the quit flag again once the loop has ended.
    app->m_bQuitting = 0;
}

// A resizable dialog built in code.
class SizedDialog : public TestDialog {
public:
    SizedDialog() : TestDialog(-1) { SetFlags(kFrame | kResizable); }
};

// A dialog whose own SetupWindow places it without counting itself open.
class SelfPlacedDialog : public TestDialog {
public:
    SelfPlacedDialog() : TestDialog(101) {}
    // The empty override skips the base setup, so this instance never adds itself to the open
    // count.
    void SetupWindow() override {}
};

TEST_F(DialogTest, PositionAndSizeAreRememberedAcrossRuns)
{
    {
        SizedDialog first;
        ASSERT_EQ(first.Create(0, 0), 1);
        // A width of 501 is remembered as 502, so the next run spans 50 to 552, and 60 to 460 for
        // the height of 400.
        first.SetWindowPos(nullptr, 50, 60, 501, 400, 0x4, false);
        // Ending the dialog is what stores its placement for the next run.
        first.EndDialog(1);
    }
    SizedDialog second;
    ASSERT_EQ(second.Create(0, 0), 1);
    WYNRect r;
    second.GetWindowRect(&r);
    EXPECT_EQ(r, WYNRect(50, 60, 552, 460));  // the width was rounded to even

    // A second instance opens where its defaults put it, keeping the size.
    SizedDialog third;
    ASSERT_EQ(third.Create(0, 0), 1);
    third.GetWindowRect(&r);
    EXPECT_EQ(r.Size(), WYNSize(502, 400));
    EXPECT_NE(r.TopLeft(), WYNPoint(50, 60));
    // Both open instances share the identifier derived from the resource number -1.
    EXPECT_EQ(WYNDialog::OpenInstances(u"Dialog-1"), 2);
}

TEST_F(DialogTest, SavingAKnownIdentifierRewritesItsRecordInPlace)
{
    WriteToFile(PosStatesFileName, u"Dialog5", 1, 2);
    WriteToFile(PosStatesFileName, u"Dialog6", 3, 4);
    const WYNString path = app->GetModuleFolder() + PosStatesFileName;
    WYNStream probe(eStreamFileReadHeader, path, 1);
    // The file length is taken before the rewrite. An unchanged length afterwards shows that the
    // record was overwritten rather than appended.
    const int64_t length = probe.GetFileSize();
    probe.CloseFile();
    WriteToFile(PosStatesFileName, u"Dialog5", 10, 20);
    WYNStream again(eStreamFileReadHeader, path, 1);
    EXPECT_EQ(again.GetFileSize(), length);
    again.CloseFile();
    int a = 0, b = 0;
    ASSERT_TRUE(ReadFromFile(PosStatesFileName, u"Dialog5", a, b));
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(10, 20));
    ASSERT_TRUE(ReadFromFile(PosStatesFileName, u"Dialog6", a, b));
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(3, 4));
    // An identifier that was never written reads back as not found.
    EXPECT_FALSE(ReadFromFile(PosStatesFileName, u"Dialog7", a, b));
}

TEST_F(DialogTest, OnlyTheInstanceThatCountedItselfOpenCountsItselfClosed)
{
    TestDialog counted(101);
    ASSERT_EQ(counted.Create(0, 0), 1);
    EXPECT_EQ(WYNDialog::OpenInstances(u"Dialog101"), 1);
    {
        SelfPlacedDialog other;
        ASSERT_EQ(other.Create(0, 0), 1);
        other.EndDialog(1);
    }
    // Ending the instance that never counted itself leaves the other's count at 1.
    EXPECT_EQ(WYNDialog::OpenInstances(u"Dialog101"), 1);
    counted.EndDialog(1);
    EXPECT_EQ(WYNDialog::OpenInstances(u"Dialog101"), 0);
}

}  // namespace
