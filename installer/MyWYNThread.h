// The install worker's thread: runs one install of the application object, reporting
// bytes and file names through the installing dialog's callbacks (null: none); or, after
// a failed or cancelled one, its undo, ending with bInstallDone set.
#pragma once

#include "CopyEngine.h"
#include "WYNThread.h"

class WYNInstallApp;

class MyWYNThread : public WYNThread {
public:
    enum class Job { kInstall, kUndo };
    explicit MyWYNThread(WYNInstallApp& install, CopyProgressProc progress = nullptr,
                         CopyNameProc name = nullptr, Job job = Job::kInstall);
    ~MyWYNThread() override;

    void Run() override;

private:
    WYNInstallApp& install_;
    CopyProgressProc progress_;
    CopyNameProc name_;
    Job job_;
};
