// The install worker's thread: runs one install of the application object, reporting
// bytes and file names through the installing dialog's callbacks (null: none).
#pragma once

#include "CopyEngine.h"
#include "WYNThread.h"

class WYNInstallApp;

class MyWYNThread : public WYNThread {
public:
    explicit MyWYNThread(WYNInstallApp& install, CopyProgressProc progress = nullptr,
                         CopyNameProc name = nullptr);
    ~MyWYNThread() override;

    void Run() override;

private:
    WYNInstallApp& install_;
    CopyProgressProc progress_;
    CopyNameProc name_;
};
