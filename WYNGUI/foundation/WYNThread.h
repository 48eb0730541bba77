// The base of the framework's worker threads, on POSIX threads. A worker supplies Run and
// polls IsStopping (or flags of its own) to end early: Terminate only asks. Suspension is a
// counter kept for callers that expect one; the thread is never halted.
#pragma once

#include "CCriticalSection.h"
#include "WYNRect.h"
#include "WYNTypes.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <string>

class WYNDialog;
class WYNThreadHost;

class WYNThread {
public:
    explicit WYNThread(const char* name);
    // Stops and joins a thread still running: a worker must call TerminateAndWait in its
    // own destructor too, since its Run may use members that are gone by the time this runs.
    virtual ~WYNThread();
    WYNThread(const WYNThread&) = delete;
    WYNThread& operator=(const WYNThread&) = delete;

    virtual void Run() = 0;
    // Returns the count before; it never goes below 0.
    virtual int ResumeThread();
    // Returns the new count.
    virtual int SuspendThread();
    // Asks Run to end; a thread started afterwards never runs Run. Returns FALSE.
    virtual BOOL Terminate();

    // FALSE when no thread could be created; the object then counts as finished, so an
    // owner waiting for it does not wait forever.
    BOOL Start();
    void Restart();
    BOOL TerminateAndWait();
    // Waits until the thread procedure has ended: FALSE for a started thread (also when
    // asked from the thread itself, which cannot wait for itself), TRUE at once for one
    // never started, which is then marked finished.
    BOOL WaitForExit();
    BOOL SetThreadPriority(int priority);

    bool IsStopping() const { return stop_; }
    bool IsFinished() const { return finished_; }
    bool IsStarted() const { return started_; }
    const std::string& GetName() const { return name_; }

    // Worker side of a redraw: the rectangle is united with what is already pending.
    void AddThreadUpdateRect(WYNDialog* dialog, const WYNRect& rect);
    // Main-thread side: hands a pending, non-empty redraw to the host and clears it; FALSE
    // when there was none (or no host to carry it out).
    bool UpdateThreadRect();

    // Registered once by the windowing layer (null unregisters).
    static void SetHost(WYNThreadHost* host);

private:
    static void* ThreadProc(void* self);
    void MarkFinished();

    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> started_{false};
    int suspendCount_ = 0;
    CCriticalSection suspendLock_;
    std::mutex exitLock_;
    std::condition_variable exited_;
    WYNDialog* pendingDialog_ = nullptr;
    WYNRect pendingRect_;
    CCriticalSection pendingLock_;
    std::string name_;
    pthread_t handle_{};
};

// The calling thread's identifier (the kernel's thread id).
DWORD GetCurrentThreadId();
void Sleep(DWORD milliseconds);
// Maps a Win32 priority (-15, -2, -1, 0, 1, 2, 15 to 0, 1, 2, 20, 29, 36, 45 on a scale of
// 0 to 63) into the range of the thread's current scheduling policy and applies it; other
// values change nothing. Returns 0 or the system's error number.
int SetThreadPrio(pthread_t thread, int priority);
void WYNSetCurrentThreadPriority(int priority);
