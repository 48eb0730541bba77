// The scoped holder through which every lock of the framework is taken. It counts the
// entries it made and releases all of them at once, at the latest when it goes out of
// scope; another single lock on the same section (on the same thread) keeps its own.
#pragma once

#include "CCriticalSection.h"

class CSingleLock {
public:
    // Binds to the section without locking it.
    explicit CSingleLock(CCriticalSection* section);
    ~CSingleLock();
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;

    // Milliseconds, INFINITE for no limit; FALSE on time-out.
    BOOL Lock(DWORD timeout = INFINITE);
    // Leaves once per counted entry; FALSE, with the rest still counted, when an exit fails.
    BOOL Unlock();
    // Leaves count times under the same rules; *left (when given) gets what stays counted.
    BOOL Unlock(LONG count, LONG* left);
    BOOL IsLocked() const;

private:
    CCriticalSection* section_;
    std::atomic<LONG> count_{0};
};
