// The progress dialog of the install run: its idle hook starts the install worker, serves
// the worker's requests (the next-disc prompt or a message box), and ends the dialog once
// the worker is done: 2 for a failed or cancelled install, else 1. Cancel pauses the
// worker while the user is asked. A failed or cancelled install is undone on the worker's
// thread before the dialog ends, the dialog saying so meanwhile.
//
// Threads: the worker records the file name under a lock for the main thread's idle hook
// to show, and moves the progress bar, which only asks the main thread to paint: nothing
// is painted from the worker and the dialog answers Cancel during a long extraction.
#pragma once

#include "WYNDialog.h"
#include "WYNMessageMapHelper.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class MyWYNThread;
class WYNProgressBarCtrl;
class WYNInstallApp;

// The message box the installer's dialogs ask through (parent, text, caption, flags, help
// id): the button's result. WYNMessageBox unless another is set (null restores it), so a
// run without a screen can answer.
typedef int (*InstallMessageBoxProc)(WYNWnd* parent, const WCHAR* text, const WCHAR* caption, UINT flags,
                                     int helpId);
void SetInstallMessageBox(InstallMessageBoxProc proc);
int InstallMessageBox(WYNWnd* parent, const WCHAR* text, const WCHAR* caption, UINT flags, int helpId);

// The cancel question of the progress dialogs: the worker pauses while it is up; Yes sets
// the cancel flag.
void AskToCancel(WYNInstallApp& app);

class WYNDialogInstalling : public WYNDialog {
    DECLARE_WYN_MESSAGE_MAP()
public:
    enum { kResource = 16, kBottomMargin = 70 };
    static constexpr int64_t kBillboardBytes = int64_t(1) << 23;  // 8 MiB

    explicit WYNDialogInstalling(WYNWnd* parent);
    ~WYNDialogInstalling() override;

    void SetupWindow() override;
    void OnWYNTimer(UINT id) override { WYNDialog::OnWYNTimer(id); }
    void EndDialog(int result) override;
    void OnOK() override { OnCancel(); }
    void OnClose() override { OnCancel(); }
    void OnCancel() override;
    int OnModalDialogIdle() override;

    // Worker side.
    void UpdateCopied(int64_t bytes);
    void UpdateName(const char* name);

    int64_t BytesCopied() const { return nBytesCopied.load(std::memory_order_relaxed); }
    int BillboardsShown() const { return nBillboards.load(std::memory_order_relaxed); }

private:
    void ServeRequest();
    void ShowName();
    // Starts undoing a failed or cancelled install; false when it cannot start here.
    bool StartUndo();

    int bThreadStarted = 0;
    int bServingRequest = 0;
    bool undoing_ = false;
    WYNInstallApp* app_ = nullptr;
    MyWYNThread* thread_ = nullptr;
    WYNProgressBarCtrl* bar_ = nullptr;
    std::atomic<int64_t> nBytesCopied{0};
    std::atomic<int> nBillboards{0};
    std::mutex nameLock_;
    std::string name_;
    bool nameChanged_ = false;
};

// The worker's callbacks: forwarded to the dialog `installing` points to.
void UpdateCopied(SInt64 bytes);
void UpdateName(const char* name);
