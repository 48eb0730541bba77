// The progress dialog of a download: one URL into one file, or (without a URL) every
// archive part the configuration marks as not shipped. Its idle hook starts the download
// worker and ends the dialog once the worker is done: 1 on success, 2 when the download
// failed (error 6) or was cancelled (error 4, which wins over a failure).
//
// Threads: the worker records the label's text for the main thread's idle hook to show,
// and moves the progress bar, which only asks the main thread to paint.
#pragma once

#include "WYNDialog.h"
#include "WYNMessageMapHelper.h"
#include "WYNThread.h"

#include <atomic>
#include <mutex>
#include <string>

class WYNInstallApp;
class WYNProgressBarCtrl;

class WYNDialogDownload : public WYNDialog {
    DECLARE_WYN_MESSAGE_MAP()
public:
    enum { kResource = 16, kUrlSize = 400, kDestinationSize = 260 };
    enum { kDownloadOk = 0, kDownloadCancelled = 4, kDownloadFailed = 6 };

    // A null url selects the archive parts; otherwise url (at most 399 bytes) is fetched
    // into destination (at most 259 units).
    WYNDialogDownload(WYNWnd* parent, const char* url, const WCHAR* destination);
    ~WYNDialogDownload() override;

    void SetupWindow() override;
    void OnOK() override { OnCancel(); }
    void OnClose() override { OnCancel(); }
    void OnCancel() override;
    int OnModalDialogIdle() override;

    // The worker's body.
    void StartDownload();
    // Worker side: a file starts with its progress range; a progress report.
    void InitDL(int range);
    void UpdateCopiedDL(int bytes);

    int ProgressCalls() const { return nProgressCalls.load(); }
    int FileNumber() const { return nFileNumber.load(); }
    int Range() const { return nRange.load(); }

    // Main thread: shows the label the worker last wrote.
    void ShowLabel();

private:

    std::atomic<int> nProgressCalls{0};
    std::atomic<int> nFileNumber{0};
    std::atomic<int> nRange{100};
    int bPartsMode = 0;
    char szUrl[kUrlSize] = {};
    WCHAR szDestination[kDestinationSize] = {};
    int bThreadStarted = 0;
    WYNInstallApp* app_ = nullptr;
    WYNThread* thread_ = nullptr;
    WYNProgressBarCtrl* bar_ = nullptr;
    std::mutex labelLock_;
    std::u16string label_;
    bool labelChanged_ = false;
};

// Runs StartDownload of the dialog pDownloadDlg points to.
class DownloadWYNThread : public WYNThread {
public:
    DownloadWYNThread() : WYNThread("") {}
    ~DownloadWYNThread() override { TerminateAndWait(); }
    void Run() override;
};

// The download services' callbacks: forwarded to the dialog pDownloadDlg points to.
void InitDL(int range);
void UpdateCopiedDL(int bytes);
