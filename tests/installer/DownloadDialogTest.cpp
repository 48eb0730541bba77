// The download dialog over the test's own HTTP server: progress by report, the label, a
// failure reported as error 6 and a cancel as 4, even when the transfer failed too.
#include "DownloadTestServer.h"
#include "InstallerGlobals.h"
#include "ProgressDialogSupport.h"
#include "WYNDialogDownload.h"
#include "WYNDialogInstalling.h"

#include <vector>

using wyntest::DownloadTestServer;
using wyntest::ReadFile;

namespace {

int gAnswer = 7;
int gAsked = 0;
int Answer(WYNWnd*, const WCHAR*, const WCHAR*, UINT, int)
{
    ++gAsked;
    return gAnswer;
}

std::string Body(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char(i * 31 + i / 7);
    return s;
}

// Records what each idle pass shows; `onPass` acts before the dialog's own pass.
class DrivenDownload : public WYNDialogDownload {
public:
    using WYNDialogDownload::WYNDialogDownload;
    int OnModalDialogIdle() override
    {
        if (onPass)
            onPass(*this);
        if (noWorker)
            return 0;
        const int answer = WYNDialogDownload::OnModalDialogIdle();
        calls.push_back(ProgressCalls());
        bar.push_back(GetDlgItemPosition(1000));
        if (!GetDlgItemText(1001).IsEmpty())
            label = GetDlgItemText(1001).ToString();
        return answer;
    }
    std::function<void(DrivenDownload&)> onPass;
    bool noWorker = false;
    std::vector<int> calls;
    std::vector<float> bar;
    std::string label;
};

struct DownloadDialog : ProgressDialogTest {
    DownloadTestServer server;
    void SetUp() override
    {
        ProgressDialogTest::SetUp();
        gAnswer = 7;
        gAsked = 0;
        SetInstallMessageBox(Answer);
        const char* units[] = {"bytes", "KB", "MB", "GB"};
        for (int i = 0; i < 4; ++i)
            std::strcpy(install->szSizeUnits[i], units[i]);
        wyntest::WriteFile("/Dl/keep", "");
    }
    void TearDown() override
    {
        SetInstallMessageBox(nullptr);
        ProgressDialogTest::TearDown();
    }
};

TEST_F(DownloadDialog, FetchesOneFileCountingEachReport)
{
    const std::string body = Body(300000);
    server.Serve("/Demo.zwyn", {200, body});
    DrivenDownload dialog(nullptr, server.Url("/Demo.zwyn").c_str(), u"/Dl/Demo.zwyn");
    EXPECT_EQ(dialog.DoModal(int(0x80000000), 0), 1);
    EXPECT_EQ(install->nDownloadError, 0);
    EXPECT_EQ(ReadFile("/Dl/Demo.zwyn"), body);
    EXPECT_EQ(dialog.FileNumber(), 1);
    EXPECT_EQ(dialog.Range(), 100);
    ASSERT_GT(dialog.ProgressCalls(), 0);
    for (size_t i = 1; i < dialog.calls.size(); ++i)
        ASSERT_LE(dialog.calls[i - 1], dialog.calls[i]);
    // One unit a report, whatever the bytes it carried (the bar moves a segment at a time).
    EXPECT_LE(dialog.bar.back(), float(dialog.ProgressCalls()));
    EXPECT_EQ(dialog.label, " 1      292.97 KB");
    EXPECT_EQ(gAsked, 0);
}

TEST_F(DownloadDialog, FailureIs6AndACancelWinsAs4)
{
    // This transfer pauses after its first bytes, so the question comes in the middle.
    server.Serve("/Slow.zwyn", {200, Body(40000), 12000, 30000});
    server.Serve("/Whole.zwyn", {200, Body(3000000)});
    server.Serve("/Missing.zwyn", {404, "not here"});
    struct Case {
        const char* path;
        bool cancel;
        int answer;
        int result;
        int error;
    } cases[] = {
        {"/Missing.zwyn", false, 7, 2, 6},
        {"/Whole.zwyn", true, 7, 1, 0},  // No: the download goes on
        // Last: the server, one connection at a time, stays in the pause.
        {"/Slow.zwyn", true, 6, 2, 4},  // the cancel fails the transfer: reported as the cancel
    };
    WYNString failed;
    failed.LoadString(126);
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.path) + " answered " + std::to_string(k.answer));
        std::memset(install->szErrorText, 0, sizeof install->szErrorText);
        gAnswer = k.answer;
        gAsked = 0;
        DrivenDownload dialog(nullptr, server.Url(k.path).c_str(), u"/Dl/Demo.zwyn");
        bool asked = false;
        int pass = 0;
        dialog.onPass = [&](DrivenDownload& d) {
            if (k.cancel && !asked && (d.ProgressCalls() > 0 || ++pass > 1)) {
                asked = true;
                d.Notify(eMsgCommand, 1102, nullptr);
            }
        };
        std::remove(wyntest::HostPath("/Dl/Demo.zwyn").c_str());
        EXPECT_EQ(dialog.DoModal(int(0x80000000), 0), k.result);
        EXPECT_EQ(install->nDownloadError, k.error);
        EXPECT_EQ(gAsked, k.cancel ? 1 : 0);
        EXPECT_EQ(WYNString(install->szErrorText).ToString(),
                  k.result == 2 ? failed.ToString() : "");
        EXPECT_EQ(ReadFile("/Dl/Demo.zwyn").empty(), k.result == 2);
    }
}

}  // namespace

namespace {

// Each file restarts the count and raises the file number; the label shows both.
TEST_F(DownloadDialog, EachFileRestartsTheCountAndRaisesItsNumber)
{
    DrivenDownload dialog(nullptr, nullptr, nullptr);
    dialog.noWorker = true;
    struct Step {
        bool newFile;
        int bytes;
        int calls;
        int file;
        const char* label;
    } steps[] = {
        {true, 500, 1, 1, " 1      500 bytes"},
        {false, 3000, 2, 1, " 1      2.93 KB"},
        {false, 3000, 3, 1, " 1      2.93 KB"},  // the same bytes still count a report
        {true, 2 << 20, 1, 2, " 2      2.00 MB"},
    };
    dialog.onPass = [&](DrivenDownload& d) {
        for (const Step& s : steps) {
            if (s.newFile)
                InitDL(100);
            UpdateCopiedDL(s.bytes);
            EXPECT_EQ(d.ProgressCalls(), s.calls);
            EXPECT_EQ(d.FileNumber(), s.file);
            d.ShowLabel();
            EXPECT_EQ(d.GetDlgItemText(1001).ToString(), s.label);
        }
        d.EndDialog(1);
    };
    EXPECT_EQ(dialog.DoModal(int(0x80000000), 0), 1);
}

}  // namespace
