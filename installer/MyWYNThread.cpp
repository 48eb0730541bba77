#include "MyWYNThread.h"

#include "WYNInstallApp.h"

MyWYNThread::MyWYNThread(WYNInstallApp& install, CopyProgressProc progress, CopyNameProc name, Job job)
    : WYNThread(""), install_(install), progress_(progress), name_(name), job_(job)
{
}

MyWYNThread::~MyWYNThread()
{
    TerminateAndWait();
}

void MyWYNThread::Run()
{
    if (job_ == Job::kInstall) {
        install_.install(progress_, name_);
    } else {
        install_.UndoInstall();
        install_.bInstallDone.store(1, std::memory_order_release);
    }
    // The installing page sees the end at once rather than at its next timeout.
    install_.WakeForWorker();
}
