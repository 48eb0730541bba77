// The installing dialog over a product of a few thousand files: the worker started from
// the idle hook, progress shown on the main thread, the cancel question, the results.
#include "ConfigReader.h"
#include "InstallerGlobals.h"
#include "MountTable.h"
#include "ProductWriter.h"
#include "ProgressDialogSupport.h"
#include "TestApi.h"
#include "WYNDialogInstalling.h"
#include "WYNSystemInfo.h"

#include <filesystem>
#include <vector>

using wyntest::HostPath;
using wyntest::ReadFile;
using wyntest::WriteFile;

namespace {

// Forty folders of 75 files give 3000 files. Each file's length grows with its index (see
// FileText), so SetUp sums the real sizes into total instead of multiplying.
constexpr int kFolders = 40, kFilesPerFolder = 75;  // 3000 files

// What the message box was asked and what it answers.
struct Question {
    // Defaults to 7, which the cancel cases show lets the install go on, so a question nobody
    // expected does not stop a run. Those cases use 6 to stop it.
    int answer = 7;
    int asked = 0;
    UINT flags = 0;
    // The worker's pause flag as it stood while the box was up. The cancel test expects it set,
    // which shows the worker is held while the user answers.
    bool paused = false;
};
// These are globals because the message box hook is a plain function with no context argument.
// SetUp resets gQuestion and points gInstall at the fixture's app before any hook can fire.
Question gQuestion;
WYNInstallApp* gInstall = nullptr;

// Installed as the installer's message box in SetUp. It counts each call and records the flags and
// the pause flag at that moment, then returns the canned answer.
int AnswerQuestion(WYNWnd*, const WCHAR*, const WCHAR*, UINT flags, int)
{
    ++gQuestion.asked;
    gQuestion.flags = flags;
    gQuestion.paused = gInstall->bPause.load();
    return gQuestion.answer;
}

// Finds the copy-folder entry by its display name. If it is missing, it records a test failure but
// still returns the first folder, so callers never dereference null.
Dossier* Extras(WYNInstallApp& app)
{
    for (int i = 0; i < app.config.folders.GetSize(); ++i)
        if (std::string(app.config.folders[i]->displayName.c_str()) == "Extras")
            return app.config.folders[i];
    ADD_FAILURE() << "no Extras folder";
    return app.config.folders[0];
}

// Each file's content is unique and its length differs. For example, folder 2, file 5 is "file
// 2/5" followed by 105 x's, so a misplaced, swapped or truncated file fails the comparison.
std::string FileText(int folder, int file) { return "file " + std::to_string(folder) + "/" + std::to_string(file) + std::string(100 + file, 'x'); }

// Records what each idle pass shows; `onPass` acts on the pass it is given.
class DrivenInstalling : public WYNDialogInstalling {
public:
    using WYNDialogInstalling::WYNDialogInstalling;
    // onPass runs before the base idle pass, so a Cancel or key it sends is handled in this same
    // pass. The samples are taken after it.
    int OnModalDialogIdle() override
    {
        if (onPass)
            onPass(*this);
        const int answer = WYNDialogInstalling::OnModalDialogIdle();
        bytes.push_back(BytesCopied());
        bar.push_back(GetDlgItemPosition(1000));
        // The name is kept only when the field is non-empty, so the last file name shown survives
        // passes where the field is cleared.
        if (!GetDlgItemText(1001).IsEmpty())
            name = GetDlgItemText(1001).ToString();
        return answer;
    }
    std::function<void(DrivenInstalling&)> onPass;
    std::vector<int64_t> bytes;
    std::vector<float> bar;
    std::string name;
};

// SetUp lays the payload and the disc, builds the product archive, extracts its pre-install files
// and loads their config, ready for a dialog's DoModal.
struct InstallingDialog : ProgressDialogTest {
    int64_t total = 0;

    void SetUp() override
    {
        ProgressDialogTest::SetUp();
        gInstall = install.get();
        gQuestion = Question();
        SetInstallMessageBox(AnswerQuestion);
        // total ends as the exact byte count of the App payload. Every file is at least 100 bytes,
        // so it is over 300000.
        for (int f = 0; f < kFolders; ++f)
            for (int i = 0; i < kFilesPerFolder; ++i) {
                WriteFile("/Payload/App/F" + std::to_string(f) + "/" + std::to_string(i) + ".txt", FileText(f, i));
                total += int64_t(FileText(f, i).size());
            }
        // The copyfolder in the description below reads from the mounted disc, so extra.txt must
        // be there and the volume mounted before the install runs.
        WriteFile("/Volumes/CD1/Extras/extra.txt", "extra\n");
        ASSERT_EQ(macsim::MountTable::Mount("/dev/disk3", "/Volumes/CD1", true), 0);
        wynpack::ProductDescription d;
        wynpack::ProductFiles product;
        std::string error;
        ASSERT_TRUE(wynpack::ParseProductDescription(
            "product base=Demo name=\"Demo Product\" exe=Demo version=1.0 folder=Demo\n"
            "folder App payload=App dest=App\n"
            "copyfolder Extras source=Extras dest=Extras\n"
            "group Main folders=0,1\n"
            "setup Typical groups=0\n",
            HostPath("/Payload"), d, error)) << error;
        // Of the built product, only Demo.zwyn is written to the installer folder, which OpenR
        // then opens by its base name.
        ASSERT_TRUE(wynpack::BuildProduct(d, product, error)) << error;
        WriteFile("/Installer/Demo.zwyn", product["Demo.zwyn"]);
        WYNInstallApp& app = *install;
        ASSERT_EQ(app.archive.OpenR(u"/Installer", u"/Installer", u"Demo", 0), 0);
        std::u16string files = u"/Tmp/InstallFiles";
        // The pre-install section holds config.ini, which is why it is extracted to
        // /Tmp/InstallFiles before the config path is set to it.
        ASSERT_EQ(app.archive.ExtractFolder(files.data(), app.archive.GetPreInstallOffset(), nullptr, nullptr,
                                            nullptr, nullptr, nullptr, 0), 0);
        app.config.path = "/Tmp/InstallFiles/config.ini";
        ASSERT_EQ(LoadFile(&app.config), 1);
        SetDemoInstallFields(app);
        // The extra 6 is the length of "extra\n", so nInstallSize is exactly the bytes of both
        // folders.
        app.nInstallSize = total + 6;
    }
    void TearDown() override
    {
        // The hook is removed so later tests never call AnswerQuestion through a stale gInstall.
        SetInstallMessageBox(nullptr);
        ProgressDialogTest::TearDown();
    }

    // Every installed file whole, and how many there are.
    int CheckInstalledFiles()
    {
        // A missing file reads as empty and is skipped, so a tree left partly installed by a
        // cancel can be counted. Any file that is present must match byte for byte.
        int whole = 0;
        for (int f = 0; f < kFolders; ++f)
            for (int i = 0; i < kFilesPerFolder; ++i) {
                const std::string path = "/Applications/Demo/App/F" + std::to_string(f) + "/" + std::to_string(i) + ".txt";
                const std::string text = ReadFile(path);
                if (text.empty())
                    continue;
                EXPECT_EQ(text, FileText(f, i)) << path;
                ++whole;
            }
        return whole;
    }
};

TEST_F(InstallingDialog, InstallsWithProgressThatOnlyGrowsAndEndsWith1)
{
    auto dialog = std::make_unique<DrivenInstalling>(nullptr);
    // A finished install returns 1. The cancel and failure tests below expect 2.
    EXPECT_EQ(dialog->DoModal(int(0x80000000), 0), 1);
    EXPECT_EQ(install->nInstallError, kInstallOk);
    ASSERT_FALSE(dialog->bytes.empty());
    // Bytes and bar are compared pass by pass, so a single step backwards anywhere fails the test.
    for (size_t i = 1; i < dialog->bytes.size(); ++i) {
        ASSERT_LE(dialog->bytes[i - 1], dialog->bytes[i]) << "pass " << i;
        ASSERT_LE(dialog->bar[i - 1], dialog->bar[i]) << "pass " << i;
    }
    // Every extracted byte counted (the small copied file may be reported in one go or
    // not at all); the bar, moving a segment at a time, full or nearly.
    EXPECT_GE(dialog->bytes.back(), total);
    // Bytes never exceed the whole size (total + 6), and the bar never runs ahead of the bytes.
    EXPECT_LE(dialog->bytes.back(), install->nInstallSize);
    EXPECT_LE(dialog->bar.back(), float(dialog->bytes.back()));
    EXPECT_GT(dialog->bar.back(), 0.9f * float(install->nInstallSize));
    EXPECT_FALSE(dialog->name.empty());
    EXPECT_EQ(CheckInstalledFiles(), kFolders * kFilesPerFolder);
    EXPECT_EQ(ReadFile("/Applications/Demo/Extras/extra.txt"), "extra\n");
    EXPECT_EQ(gQuestion.asked, 0);
    dialog.reset();
    // Destroying the dialog must clear the global installing pointer.
    EXPECT_EQ(installing, nullptr);  // the worker's callbacks reach no dialog once it is gone
}

TEST_F(InstallingDialog, PlacedCentredAboveTheScreensBottom)
{
    DrivenInstalling dialog(nullptr);
    WYNRect placed;
    // The rectangle is taken on every pass, so the value checked is the one from the last pass.
    dialog.onPass = [&](DrivenInstalling& d) { d.GetWindowRect(&placed); };
    dialog.DoModal(int(0x80000000), 0);
    EXPECT_EQ(placed.left, (GetSystemMetrics(1) - placed.Width()) / 2);
    EXPECT_EQ(placed.bottom, GetSystemMetrics(2) - 70);
}

// Cancel, Return and the close box each ask; the worker waits paused while asked.
TEST_F(InstallingDialog, CancelDuringExtractionAsksAndYesStopsTheInstall)
{
    // Each case is an action, the answer given and the expected DoModal result and error. An
    // answer of 6 stops the install with 2, and 7 lets it finish with 1.
    struct Case {
        const char* how;
        int answer;
        int result;
        int error;
    } cases[] = {
        {"Cancel", 6, 2, kInstallCancelled},
        {"Cancel", 7, 1, kInstallOk},
        {"Return", 6, 2, kInstallCancelled},
        {"Close", 7, 1, kInstallOk},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.how) + " answered " + std::to_string(k.answer));
        // The destination is cleared before each case, so the file count below reflects only this
        // run.
        std::filesystem::remove_all(HostPath("/Applications/Demo"));
        gQuestion = Question();
        gQuestion.answer = k.answer;
        DrivenInstalling dialog(nullptr);
        bool asked = false;
        // This fires once, on the first pass after some bytes are copied, so the question comes
        // during extraction rather than before it starts.
        dialog.onPass = [&](DrivenInstalling& d) {
            if (asked || d.BytesCopied() == 0)
                return;
            asked = true;
            if (std::string(k.how) == "Cancel")
                d.Notify(eMsgCommand, 1102, nullptr);
            else if (std::string(k.how) == "Return")
                d.OnOK();
            else
                d.OnClose();
        };
        EXPECT_EQ(dialog.DoModal(int(0x80000000), 0), k.result);
        EXPECT_EQ(gQuestion.asked, 1);
        EXPECT_EQ(gQuestion.flags, 0x2000Cu);
        EXPECT_TRUE(gQuestion.paused);
        // Whatever the answer, the worker must be unpaused once the question is gone.
        EXPECT_FALSE(install->bPause.load());
        EXPECT_EQ(install->nInstallError, k.error);
        const int whole = CheckInstalledFiles();
        // A finished run leaves all 3000 files. A stopped one must leave fewer, which shows it
        // really stopped early.
        if (k.result == 1)
            EXPECT_EQ(whole, kFolders * kFilesPerFolder);
        else
            EXPECT_LT(whole, kFolders * kFilesPerFolder);
    }
}

// A cancelled install, and one the disk has no room for, are undone while the dialog stays
// up saying so, its Cancel button off; it ends once nothing of the run is left.
TEST_F(InstallingDialog, UndoesACancelledOrFailedInstallBeforeItEnds)
{
    // room is the free space given to the startup volume.
    const struct {
        const char* what;
        int room;  // bytes left on the startup volume; 0 for no limit
        int error;
    } cases[] = {
        {"cancel", 0, kInstallCancelled},
        {"full disk", 100000, kInstallExtractFailed},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        std::filesystem::remove_all(HostPath("/Applications/Demo"));
        gQuestion = Question();
        gQuestion.answer = 6;
        if (k.room) {
            // With a large capacity and 100000 bytes free, the payload of over 300000 bytes cannot
            // fit, so extraction fails partway.
            ASSERT_EQ(macsim::MountTable::SetCapacity("/", 1ull << 40), 0);
            ASSERT_EQ(macsim::MountTable::SetFreeSpace("/", k.room, 1), 0);
        }
        DrivenInstalling dialog(nullptr);
        bool cancelled = false, removingShown = false, cancelOff = false;
        dialog.onPass = [&](DrivenInstalling& d) {
            // Only the cancel case, which has no room limit, sends Cancel, once, after the first
            // copied bytes. The full-disk case fails on its own.
            if (!k.room && !cancelled && d.BytesCopied() > 0) {
                cancelled = true;
                d.Notify(eMsgCommand, 1102, nullptr);
            }
            // cancelOff is taken on the same pass the removal message is seen, so it shows the
            // button's state while the undo runs.
            if (d.GetDlgItemText(1020).ToString() == "The installed files are being removed. Please wait.") {
                removingShown = true;
                cancelOff = !d.IsDlgItemEnabled(1102);
            }
        };
        EXPECT_EQ(dialog.DoModal(int(0x80000000), 0), 2);
        EXPECT_EQ(install->nInstallError, k.error);
        EXPECT_TRUE(removingShown);
        EXPECT_TRUE(cancelOff);
        // Nothing of the run may remain, either on disk or in the list of installed files.
        EXPECT_EQ(Tree(HostPath("/Applications/Demo")), "");
        EXPECT_EQ(install->aInstalledFiles.GetSize(), 0);
    }
}

TEST_F(InstallingDialog, FailedInstallsEndWith2)
{
    struct Case {
        const char* what;
        std::function<void(WYNInstallApp&)> arrange;
        int error;
    } cases[] = {
        {"copy", [](WYNInstallApp&) { WriteFile("/Applications/Demo/Extras", "a file"); }, kInstallCopyFailed},
        {"extraction", [](WYNInstallApp& a) { a.config.folders[0]->archiveOffset += 3; }, kInstallExtractFailed},
        {"registry",
         [](WYNInstallApp& a) { AddKey(a.config, "HKEY_USERS\\Demo", {{"a", "b"}}); }, kInstallRegistryFailed},
        // The next disc is asked for and refused with Escape (the disc is ejected: last).
        {"disc refused", [](WYNInstallApp& a) { Extras(a)->disc = 2; }, kInstallCancelled},
    };
    // The extraction case shifts this offset. It is restored after each case, along with the disc,
    // current disc and source, so each case starts from the fixture's state.
    const auto offset = install->config.folders[0]->archiveOffset;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.arrange(*install);
        DrivenInstalling dialog(nullptr);
        // Any request for a disc is answered with Escape, which refuses it.
        dialog.onPass = [&](DrivenInstalling&) {
            if (install->bRequest.load())
                macsim::TestApi::PressKey("Escape");
        };
        EXPECT_EQ(dialog.DoModal(int(0x80000000), 0), 2);
        EXPECT_EQ(install->nInstallError, k.error);
        std::filesystem::remove_all(HostPath("/Applications/Demo"));
        install->config.folders[0]->archiveOffset = offset;
        Extras(*install)->disc = 1;
        install->nCurrentDisc = 1;
        install->strInstallSource = "/Volumes/CD1";
    }
}

TEST_F(InstallingDialog, BillboardAtEachCrossingOf8MiB)
{
    struct Case {
        std::vector<int64_t> reports;
        int billboards;
    } cases[] = {
        {{4 << 20, (4 << 20) - 1}, 0},
        {{4 << 20, 4 << 20}, 1},
        {{(8 << 20) - 1, 1, 1}, 1},
        {{int64_t(40) << 20}, 1},  // several multiples in one report count once
        {{3 << 20, 6 << 20, 6 << 20, 6 << 20}, 2},
    };
    // A fresh dialog is set up without DoModal, and the reports go straight to UpdateCopied. They
    // add up to a running total, and a billboard is counted when that total crosses a multiple of
    // 8 MiB. For example, 3+6 MiB crosses 8, 15 does not cross, and 21 crosses 16, giving 2.
    for (const Case& k : cases) {
        DrivenInstalling dialog(nullptr);
        dialog.SetupWindow();
        for (int64_t n : k.reports)
            UpdateCopied(n);
        EXPECT_EQ(dialog.BillboardsShown(), k.billboards);
    }
}

}  // namespace
