// The set of live windows of the process. A pointer to a window that crossed threads (a
// delayed invalidation) is used only after it is found here, under the set's lock.
#pragma once

#include "CCriticalSection.h"

#include <set>

class WYNWnd;

class QIXWinList {
public:
    static QIXWinList& Get();

    void Add(WYNWnd* window);
    void Remove(WYNWnd* window);
    // Take the lock around a lookup whose answer must stay true while it is used.
    CCriticalSection& Lock() { return lock_; }
    // The caller holds Lock().
    bool Contains(WYNWnd* window) const { return windows_.count(window) != 0; }

private:
    CCriticalSection lock_;
    std::set<WYNWnd*> windows_;
};
