#include "WYNDialogInstalling.h"

#include "InstallerGlobals.h"
#include "MyWYNThread.h"
#include "RunWatch.h"
#include "TextEncoding.h"
#include "WYNDialogNextCD.h"
#include "WYNInstallApp.h"
#include "WYNMessageBox.h"
#include "WYNProgressBarCtrl.h"
#include "WYNSystemInfo.h"

#include <algorithm>

namespace {

InstallMessageBoxProc messageBox = nullptr;

}  // namespace

void SetInstallMessageBox(InstallMessageBoxProc proc) { messageBox = proc; }

int InstallMessageBox(WYNWnd* parent, const WCHAR* text, const WCHAR* caption, UINT flags, int helpId)
{
    return messageBox ? messageBox(parent, text, caption, flags, helpId)
                      : WYNMessageBox(parent, text, caption, flags, helpId);
}

void AskToCancel(WYNInstallApp& app)
{
    // The paused worker waits on the answer, which nobody may give.
    macsim::RunWatch::Asking asking;
    app.bPause.store(true, std::memory_order_release);
    WYNString text, caption;
    text.LoadString(112);
    caption.LoadString(113);
    if (InstallMessageBox(nullptr, text, caption, 0x2000C, -1) == 6)
        app.bCancel.store(true, std::memory_order_release);
    app.bPause.store(false, std::memory_order_release);
}

BEGIN_WYN_MESSAGE_MAP(WYNDialogInstalling, WYNDialog)
ON_WYN_MESSAGE(eMsgCommand, 1102, OnCancel)
END_WYN_MESSAGE_MAP()

WYNDialogInstalling::WYNDialogInstalling(WYNWnd* parent) : WYNDialog(parent, kResource, -1) {}

WYNDialogInstalling::~WYNDialogInstalling()
{
    delete thread_;  // joins a worker still running
    if (installing == this)
        installing = nullptr;
}

void WYNDialogInstalling::SetupWindow()
{
    // Centred, its bottom a little above the screen's: the remembered placement of the
    // framework's set-up does not apply to a progress window.
    WYNRect rect;
    GetWindowRect(&rect);
    const int w = rect.Width(), h = rect.Height();
    SetWindowPos(nullptr, (GetSystemMetrics(1) - w) / 2, GetSystemMetrics(2) - h - kBottomMargin, w, h, 4,
                 false);
    installing = this;
    app_ = static_cast<WYNInstallApp*>(pWYNApplication);
    bar_ = dynamic_cast<WYNProgressBarCtrl*>(GetControlFromID(1000));
    if (bar_)
        bar_->SetRange(float(app_->nInstallSize));
    nBytesCopied.store(0);
}

void WYNDialogInstalling::OnCancel()
{
    if (!undoing_)
        AskToCancel(*app_);
}

void WYNDialogInstalling::EndDialog(int result)
{
    ShowName();
    if (pWYNApplication)
        pWYNApplication->PerformDelayedCalls();
    WYNDialog::EndDialog(result);
}

int WYNDialogInstalling::OnModalDialogIdle()
{
    if (m_bEnded)
        return 0;  // the loop is about to close; the worker is gone
    if (!bThreadStarted) {
        bThreadStarted = 1;
        app_->bInstallDone.store(0);
        app_->bCancel.store(false);
        app_->bPause.store(false);
        thread_ = new MyWYNThread(*app_, ::UpdateCopied, ::UpdateName);
        thread_->Start();
    }
    ShowName();
    if (app_->bRequest.load(std::memory_order_acquire) && !bServingRequest)
        ServeRequest();
    if (app_->bInstallDone.load(std::memory_order_acquire)) {
        app_->bInstallDone.store(0);
        thread_->WaitForExit();
        delete thread_;
        thread_ = nullptr;
        const int error = app_->nInstallError.load();
        const bool failed = error >= kInstallCopyFailed && error <= kInstallCancelled;
        if (failed && !undoing_ && StartUndo())
            return 1;
        EndDialog(failed ? 2 : 1);
    }
    // Nothing more until the worker wakes the loop (WakeForWorker) or its wait times out:
    // asking again at once would only spin a core the extraction needs.
    return 0;
}

bool WYNDialogInstalling::StartUndo()
{
    undoing_ = true;
    thread_ = new MyWYNThread(*app_, nullptr, nullptr, MyWYNThread::Job::kUndo);
    if (!thread_->Start()) {
        delete thread_;
        thread_ = nullptr;
        return false;
    }
    // The dialog stays up, saying what it does, until the files are gone.
    WYNString text;
    text.LoadString(kRemovingText);
    if (text.IsEmpty())
        text = u"The installed files are being removed. Please wait.";
    SetDlgItemText(1020, text);
    {
        std::lock_guard<std::mutex> hold(nameLock_);
        name_.clear();
        nameChanged_ = true;
    }
    ShowName();
    EnableDlgItem(1102, false);
    return true;
}

void WYNDialogInstalling::ServeRequest()
{
    bServingRequest = 1;
    // The worker waits on the answer, which nobody may give.
    macsim::RunWatch::Asking asking;
    int answer;
    if (app_->nRequestKind == kRequestDisc) {
        WYNDialogNextCD prompt(this, app_);
        answer = prompt.DoModal(int(0x80000000), 0);
    } else {
        answer = InstallMessageBox(this, app_->strRequestText, app_->strRequestCaption, UINT(app_->nRequestStyle),
                                   -1);
    }
    app_->AnswerRequest(answer);
    bServingRequest = 0;
}

// Main thread: the name the worker last reported, shown.
void WYNDialogInstalling::ShowName()
{
    std::string name;
    {
        std::lock_guard<std::mutex> hold(nameLock_);
        if (!nameChanged_)
            return;
        nameChanged_ = false;
        name = name_;
    }
    WCHAR text[260] = {};
    SBCSToUnicode(name.c_str(), text, 260);
    SetDlgItemText(1001, text);
}

void WYNDialogInstalling::UpdateCopied(int64_t bytes)
{
    const int64_t before = nBytesCopied.fetch_add(bytes, std::memory_order_relaxed);
    if (before / kBillboardBytes < (before + bytes) / kBillboardBytes) {
        nBillboards.fetch_add(1, std::memory_order_relaxed);
        app_->DrawNextBillBoard();
    }
    if (bar_)
        bar_->SetPosition(float(before + bytes));
}

void WYNDialogInstalling::UpdateName(const char* name)
{
    std::lock_guard<std::mutex> hold(nameLock_);
    name_ = name ? name : "";
    nameChanged_ = true;
}

void UpdateCopied(SInt64 bytes)
{
    if (installing)
        installing->UpdateCopied(bytes);
}

void UpdateName(const char* name)
{
    if (installing)
        installing->UpdateName(name);
}
