#include "WYNThread.h"

#include "CSingleLock.h"
#include "RunWatch.h"
#include "WYNThreadHost.h"

#include <atomic>
#include <chrono>
#include <sched.h>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<WYNThreadHost*> gHost{nullptr};
thread_local const WYNThread* tRunning = nullptr;  // the object whose procedure this is

}  // namespace

WYNThread::WYNThread(const char* name) : name_(name ? name : "") {}

WYNThread::~WYNThread()
{
    if (!started_)
        return;
    if (tRunning == this) {
        // Deleted from its own Run: it cannot wait for itself, and the procedure must not
        // touch the object once Run returns.
        if (WYNThreadHost* host = gHost)
            host->ThreadEnded(this);
        tRunning = nullptr;
        pthread_detach(handle_);
        return;
    }
    stop_ = true;
    pthread_join(handle_, nullptr);
}

void WYNThread::SetHost(WYNThreadHost* host) { gHost = host; }

void* WYNThread::ThreadProc(void* self)
{
    auto* thread = static_cast<WYNThread*>(self);
    tRunning = thread;
    if (!thread->stop_) {
        // A worker's run, however long, is work under way: a headless run is not idle.
        macsim::RunWatch::Work work;
        WYNThreadHost* host = gHost;
        if (host)
            host->ThreadStarted(thread);
        thread->Run();
        if (tRunning != thread)
            return nullptr;  // the object deleted itself
        if (host)
            host->ThreadEnded(thread);
    }
    thread->MarkFinished();
    return nullptr;
}

void WYNThread::MarkFinished()
{
    std::lock_guard<std::mutex> hold(exitLock_);
    finished_ = true;
    exited_.notify_all();
}

BOOL WYNThread::Start()
{
    if (started_)
        return FALSE;  // one thread per object
    if (pthread_create(&handle_, nullptr, &WYNThread::ThreadProc, this) != 0) {
        MarkFinished();
        return FALSE;
    }
    started_ = true;
    return TRUE;
}

int WYNThread::SuspendThread()
{
    CSingleLock lock(&suspendLock_);
    lock.Lock();
    return ++suspendCount_;
}

int WYNThread::ResumeThread()
{
    CSingleLock lock(&suspendLock_);
    lock.Lock();
    int before = suspendCount_;
    if (suspendCount_ > 0)
        --suspendCount_;
    return before;
}

void WYNThread::Restart()
{
    CSingleLock lock(&suspendLock_);
    lock.Lock();
    suspendCount_ = 0;
}

BOOL WYNThread::Terminate()
{
    stop_ = true;
    Restart();
    return FALSE;
}

BOOL WYNThread::TerminateAndWait()
{
    Terminate();
    return WaitForExit();
}

BOOL WYNThread::WaitForExit()
{
    if (!started_) {
        MarkFinished();
        return TRUE;
    }
    if (tRunning == this)
        return FALSE;
    Restart();
    std::unique_lock<std::mutex> hold(exitLock_);
    exited_.wait(hold, [this] { return finished_.load(); });
    return FALSE;
}

BOOL WYNThread::SetThreadPriority(int priority)
{
    if (started_)
        SetThreadPrio(handle_, priority);
    return TRUE;
}

void WYNThread::AddThreadUpdateRect(WYNDialog* dialog, const WYNRect& rect)
{
    CSingleLock lock(&pendingLock_);
    lock.Lock();
    pendingDialog_ = dialog;
    if (pendingRect_ == WYNRect()) {
        pendingRect_ = rect;
        return;
    }
    pendingRect_.left = std::min(pendingRect_.left, rect.left);
    pendingRect_.top = std::min(pendingRect_.top, rect.top);
    pendingRect_.right = std::max(pendingRect_.right, rect.right);
    pendingRect_.bottom = std::max(pendingRect_.bottom, rect.bottom);
}

bool WYNThread::UpdateThreadRect()
{
    CSingleLock lock(&pendingLock_);
    lock.Lock();
    WYNThreadHost* host = gHost;
    if (!host || !pendingDialog_ || pendingRect_.IsEmpty())
        return false;
    host->RedrawDialog(pendingDialog_, pendingRect_);
    pendingDialog_ = nullptr;
    pendingRect_ = WYNRect();
    return true;
}

// Asked on every invalidation to tell the main thread from workers: the kernel is asked
// once per thread. A forked child keeps its parent thread's answer, which only matters to
// a child that goes on running the framework instead of exec'ing.
DWORD GetCurrentThreadId()
{
    thread_local const DWORD id = DWORD(::gettid());
    return id;
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

int SetThreadPrio(pthread_t thread, int priority)
{
    int macPriority;
    switch (priority) {
    case -15: macPriority = 0; break;
    case -2: macPriority = 1; break;
    case -1: macPriority = 2; break;
    case 0: macPriority = 20; break;
    case 1: macPriority = 29; break;
    case 2: macPriority = 36; break;
    case 15: macPriority = 45; break;
    default: return 0;
    }
    int policy = 0;
    struct sched_param param;
    int err = pthread_getschedparam(thread, &policy, &param);
    if (err)
        return err;
    int low = sched_get_priority_min(policy), high = sched_get_priority_max(policy);
    param.sched_priority = low + (high - low) * macPriority / 63;
    return pthread_setschedparam(thread, policy, &param);
}

void WYNSetCurrentThreadPriority(int) {}
