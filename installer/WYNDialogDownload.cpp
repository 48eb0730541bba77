/*
 * Runs a download on a worker thread while the modal loop's idle hook watches it. The first idle
 * call clears the application's done, cancel and pause flags and starts DownloadWYNThread, whose
 * Run reaches StartDownload through pDownloadDlg; SetupWindow sets that pointer, so it must run
 * first. The free InitDL and UpdateCopiedDL callbacks reach the dialog the same way, updating
 * atomics, the bar and a mutex-guarded label that ShowLabel paints on the main thread.
 * StartDownload sets bDownloadDone last, after the error code, and the idle hook then waits for
 * the thread and ends the dialog.
 */
#include "WYNDialogDownload.h"

#include "Download.h"
#include "DestinationCheck.h"
#include "InstallerGlobals.h"
#include "TextEncoding.h"
#include "WYNDialogInstalling.h"
#include "WYNInstallApp.h"
#include "WYNProgressBarCtrl.h"
#include "WYNSystemInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>

BEGIN_WYN_MESSAGE_MAP(WYNDialogDownload, WYNDialog)
ON_WYN_MESSAGE(eMsgCommand, 1102, OnCancel)
END_WYN_MESSAGE_MAP()

WYNDialogDownload::WYNDialogDownload(WYNWnd* parent, const char* url, const WCHAR* destination)
    : WYNDialog(parent, kResource, -1)
{
    // Without a URL, parts mode is selected and both buffers stay zeroed.
    if (!url) {
        bPartsMode = 1;
        return;
    }
    // Copying at most kUrlSize-1 bytes keeps the zeroed last byte as the terminator; a longer URL
    // is cut.
    std::strncpy(szUrl, url, kUrlSize - 1);
    for (int i = 0; destination && i < kDestinationSize - 1 && destination[i]; ++i)
        szDestination[i] = destination[i];
}

WYNDialogDownload::~WYNDialogDownload()
{
    delete thread_;  // joins a worker still running
    // The global is cleared only if it still points here, so a newer dialog's pointer survives.
    if (pDownloadDlg == this)
        pDownloadDlg = nullptr;
}

void WYNDialogDownload::SetupWindow()
{
    WYNRect rect;
    GetWindowRect(&rect);
    const int w = rect.Width(), h = rect.Height();
    SetWindowPos(nullptr, (GetSystemMetrics(1) - w) / 2, GetSystemMetrics(2) - h - 70, w, h, 4, false);
    pDownloadDlg = this;
    app_ = static_cast<WYNInstallApp*>(pWYNApplication);
    bar_ = dynamic_cast<WYNProgressBarCtrl*>(GetControlFromID(1000));
    if (bar_)
        bar_->SetRange(float(app_->nInstallSize));
    bThreadStarted = 0;
    nProgressCalls.store(0);
}

void WYNDialogDownload::OnCancel() { AskToCancel(*app_); }

int WYNDialogDownload::OnModalDialogIdle()
{
    if (!bThreadStarted) {
        bThreadStarted = 1;
        app_->bDownloadDone.store(0);
        app_->bCancel.store(false);
        app_->bPause.store(false);
        thread_ = new DownloadWYNThread;
        thread_->Start();
    }
    ShowLabel();
    if (app_->bDownloadDone.load(std::memory_order_acquire)) {
        // The worker has set the flag but may still be returning; polling every 10 ms lets the
        // delete happen only after it finishes.
        while (!thread_->IsFinished())
            usleep(10000);
        delete thread_;
        thread_ = nullptr;
        // Paints any label written between the last idle call and the worker's end.
        ShowLabel();
        const int error = app_->nDownloadError.load();
        EndDialog(error == kDownloadCancelled || error == kDownloadFailed ? 2 : 1);
    }
    return 0;
}

void WYNDialogDownload::StartDownload()
{
    nFileNumber.store(0);
    app_->nDownloadError.store(kDownloadOk);
    const int ok = bPartsMode ? app_->archive.GetInternetFiles(::InitDL, ::UpdateCopiedDL, &app_->bCancel)
                              : DownloadFile(szUrl, szDestination, ::InitDL, ::UpdateCopiedDL, &app_->bCancel);
    if (!ok) {
        app_->nDownloadError.store(kDownloadFailed);
        WYNString text;
        text.LoadString(126);
        std::fill(std::begin(app_->szErrorText), std::end(app_->szErrorText), 0);
        // Zero fill first, then at most kErrorTextSize-1 units, so the text stays terminated.
        std::copy_n(static_cast<const WCHAR*>(text), std::min(text.GetLength(), int(kErrorTextSize) - 1),
                    app_->szErrorText);
    }
    // The user's cancel makes the download fail: it is reported as the cancel it is.
    if (app_->bCancel.load(std::memory_order_acquire))
        app_->nDownloadError.store(kDownloadCancelled);
    // The release store pairs with the idle hook's acquire load, making the error code visible
    // there.
    app_->bDownloadDone.store(1, std::memory_order_release);
}

void WYNDialogDownload::InitDL(int range)
{
    nProgressCalls.store(0);
    // A zero or negative range is stored as 1.
    nRange.store(std::max(range, 1));
    if (bar_) {
        bar_->Reset();
        bar_->SetRange(float(range));
    }
    // Counts InitDL calls, so the first file shows as 1 and the second as 2.
    nFileNumber.fetch_add(1);
}

void WYNDialogDownload::UpdateCopiedDL(int bytes)
{
    // One unit per report whatever the byte count: the range is the reports expected.
    const int calls = nProgressCalls.fetch_add(1) + 1;
    if (bar_)
        bar_->SetPosition(float(calls));
    char sizeText[128];
    UnicodeToSBCS(FormatSizeText(*app_, double(bytes)), sizeText, sizeof sizeText);
    char text[260];
    std::snprintf(text, sizeof text, " %d      %s", nFileNumber.load(), sizeText);
    WCHAR wide[260] = {};
    SBCSToUnicode(text, wide, 260);
    // The lock covers only the store; ShowLabel copies under the same lock and paints outside it.
    std::lock_guard<std::mutex> hold(labelLock_);
    label_ = wide;
    labelChanged_ = true;
}

// Main thread: the label the worker last wrote, shown.
void WYNDialogDownload::ShowLabel()
{
    std::u16string label;
    {
        std::lock_guard<std::mutex> hold(labelLock_);
        // An unchanged label skips the repaint.
        if (!labelChanged_)
            return;
        labelChanged_ = false;
        label = label_;
    }
    SetDlgItemText(1001, label.c_str());
}

void DownloadWYNThread::Run()
{
    if (pDownloadDlg)
        pDownloadDlg->StartDownload();
}

void InitDL(int range)
{
    if (pDownloadDlg)
        pDownloadDlg->InitDL(range);
}

void UpdateCopiedDL(int bytes)
{
    if (pDownloadDlg)
        pDownloadDlg->UpdateCopiedDL(bytes);
}
