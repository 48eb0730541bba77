#include "MyWYNThread.h"

#include "WYNInstallApp.h"

MyWYNThread::MyWYNThread(WYNInstallApp& install, CopyProgressProc progress, CopyNameProc name)
    : WYNThread(""), install_(install), progress_(progress), name_(name)
{
}

MyWYNThread::~MyWYNThread()
{
    TerminateAndWait();
}

void MyWYNThread::Run()
{
    install_.install(progress_, name_);
}
