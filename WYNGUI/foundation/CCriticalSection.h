// A recursive lock over a Multiprocessing critical region. Code takes it through a
// CSingleLock scoped to the guarded work; the section's own Lock and Unlock go through a
// single lock of its own.
#pragma once

#include "Multiprocessing.h"
#include "WYNTypes.h"

#include <atomic>
#include <memory>

#ifndef INFINITE
#define INFINITE 0xFFFFFFFFu
#endif

class CSingleLock;

class CCriticalSection {
public:
    CCriticalSection();
    ~CCriticalSection();
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    // Waits without limit whatever the time-out says, as every caller expects.
    BOOL Lock(DWORD timeout = INFINITE);
    // FALSE when the section was never locked through Lock.
    BOOL Unlock();

    MPCriticalRegionID Region() const { return region_; }

    // Advisory and shared by every single lock on the section: set by a successful lock,
    // cleared by an unlock and whenever a single lock binds to the section.
    std::atomic<int> locked{0};

private:
    MPCriticalRegionID region_ = nullptr;
    std::unique_ptr<CSingleLock> own_;
    std::atomic<bool> ownReady_{false};
};
