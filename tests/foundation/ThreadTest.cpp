#include "CSingleLock.h"
#include "WYNThread.h"
#include "WYNThreadHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <pthread.h>
#include <set>
#include <thread>
#include <vector>

namespace {

// Stands in for the application: keeps the thread list and records redraws.
class RecordingHost : public WYNThreadHost {
public:
    RecordingHost() { WYNThread::SetHost(this); }
    ~RecordingHost() override { WYNThread::SetHost(nullptr); }
    void ThreadStarted(WYNThread* t) override
    {
        std::lock_guard<std::mutex> hold(lock);
        running.insert(t);
        ++starts;
    }
    void ThreadEnded(WYNThread* t) override
    {
        std::lock_guard<std::mutex> hold(lock);
        running.erase(t);
    }
    void RedrawDialog(WYNDialog* dialog, const WYNRect& rect) override
    {
        redrawnDialog = dialog;
        redrawn = rect;
    }
    std::mutex lock;
    std::set<WYNThread*> running;
    int starts = 0;
    WYNDialog* redrawnDialog = nullptr;
    WYNRect redrawn;
};

class PollingThread : public WYNThread {
public:
    explicit PollingThread(RecordingHost* host = nullptr) : WYNThread("poll"), host_(host) {}
    ~PollingThread() override { TerminateAndWait(); }
    void Run() override
    {
        ++runs;
        if (host_) {
            std::lock_guard<std::mutex> hold(host_->lock);
            listedWhileRunning = host_->running.count(this) == 1;
        }
        while (!IsStopping())
            Sleep(1);
    }
    std::atomic<int> runs{0};
    bool listedWhileRunning = false;

private:
    RecordingHost* host_;
};

TEST(WYNThread, StartsRunsAndStopsOnRequest)
{
    RecordingHost host;
    PollingThread t(&host);
    ASSERT_TRUE(t.Start());
    while (t.runs == 0)
        Sleep(1);
    EXPECT_FALSE(t.IsFinished());
    EXPECT_FALSE(t.Start());  // one thread per object
    EXPECT_FALSE(t.TerminateAndWait());
    EXPECT_TRUE(t.IsFinished());
    EXPECT_EQ(t.runs, 1);
    EXPECT_TRUE(t.listedWhileRunning);
    EXPECT_TRUE(host.running.empty());
}

TEST(WYNThread, TerminatedBeforeStartNeverRuns)
{
    RecordingHost host;
    PollingThread t(&host);
    t.Terminate();
    ASSERT_TRUE(t.Start());
    t.WaitForExit();
    EXPECT_TRUE(t.IsFinished());
    EXPECT_EQ(t.runs, 0);
    EXPECT_EQ(host.starts, 0);

    PollingThread never;
    EXPECT_TRUE(never.WaitForExit());
    EXPECT_TRUE(never.IsFinished());
}

TEST(WYNThread, DestroyingARunningThreadJoinsIt)
{
    // Run only touches the base, yet the worker still stops itself in its own destructor:
    // by the time the base destructor runs, the object Run was called on is half gone,
    // and the thread sanitizer sees the virtual call race the destruction. The base then
    // joins the ended thread, or the sanitizer sees Run read freed memory.
    struct Bare : WYNThread {
        Bare() : WYNThread("bare") {}
        ~Bare() override { TerminateAndWait(); }
        void Run() override
        {
            while (!IsStopping())
                Sleep(1);
        }
    };
    auto* t = new Bare;
    ASSERT_TRUE(t->Start());
    Sleep(5);
    delete t;
}

TEST(WYNThread, SuspendCountIsBookkeepingOnly)
{
    PollingThread t;
    EXPECT_EQ(t.ResumeThread(), 0);
    EXPECT_EQ(t.SuspendThread(), 1);
    EXPECT_EQ(t.SuspendThread(), 2);
    EXPECT_EQ(t.ResumeThread(), 2);
    EXPECT_EQ(t.ResumeThread(), 1);
    EXPECT_EQ(t.ResumeThread(), 0);
    t.SuspendThread();
    t.Terminate();  // clears the count
    EXPECT_EQ(t.ResumeThread(), 0);
}

TEST(WYNThread, PendingRedrawIsUnitedAndHandedToTheHost)
{
    PollingThread t;
    EXPECT_FALSE(t.UpdateThreadRect());
    auto* dialog = reinterpret_cast<WYNDialog*>(0x1000);
    t.AddThreadUpdateRect(dialog, WYNRect(10, 10, 20, 20));
    t.AddThreadUpdateRect(dialog, WYNRect(15, 5, 30, 12));
    EXPECT_FALSE(t.UpdateThreadRect());  // no host yet: the request waits
    RecordingHost host;
    EXPECT_TRUE(t.UpdateThreadRect());
    EXPECT_EQ(host.redrawnDialog, dialog);
    EXPECT_EQ(host.redrawn, WYNRect(10, 5, 30, 20));
    EXPECT_FALSE(t.UpdateThreadRect());
}

TEST(WYNThread, PrioritiesAndIdentity)
{
    EXPECT_EQ(SetThreadPrio(pthread_self(), 3), 0);  // not in the table: unchanged
    EXPECT_EQ(SetThreadPrio(pthread_self(), 15), 0);
    DWORD mine = GetCurrentThreadId(), other = 0;
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(mine, other);
    EXPECT_EQ(mine, GetCurrentThreadId());
}

TEST(CSingleLock, RecursiveEntriesAreCountedPerLock)
{
    CCriticalSection section;
    EXPECT_FALSE(section.Unlock());  // never locked through Lock
    auto tryFromOtherThread = [&section] {
        BOOL got = FALSE;
        std::thread([&] {
            CSingleLock probe(&section);
            got = probe.Lock(0);
        }).join();
        return got;
    };
    {
        CSingleLock outer(&section);
        ASSERT_TRUE(outer.Lock());
        ASSERT_TRUE(outer.Lock());
        ASSERT_TRUE(outer.Lock());
        {
            CSingleLock inner(&section);  // binding clears the advisory flag
            EXPECT_FALSE(inner.IsLocked());
            ASSERT_TRUE(inner.Lock());
            EXPECT_TRUE(inner.IsLocked());
        }
        EXPECT_FALSE(tryFromOtherThread());  // outer still holds its three entries
        LONG left = -1;
        EXPECT_TRUE(outer.Unlock(1, &left));
        EXPECT_EQ(left, 2);
        EXPECT_FALSE(tryFromOtherThread());
    }  // the remaining two go with the lock
    EXPECT_TRUE(tryFromOtherThread());
    EXPECT_TRUE(section.Lock());
    EXPECT_TRUE(section.Unlock());
}

TEST(CSingleLock, GuardsUnderContention)
{
    CCriticalSection section;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 3000; ++i) {
                CSingleLock a(&section);
                a.Lock();
                CSingleLock b(&section);
                b.Lock();
                long seen = counter;
                counter = seen + 1;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter, 18000);
}

}  // namespace
