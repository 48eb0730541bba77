/*
 * Keeps one process-wide set of window pointers, and Add and Remove each take the set's lock.
 */
#include "QIXWinList.h"

#include "CSingleLock.h"

QIXWinList& QIXWinList::Get()
{
    static QIXWinList list;
    return list;
}

void QIXWinList::Add(WYNWnd* window)
{
    CSingleLock lock(&lock_);
    lock.Lock();
    windows_.insert(window);
}

void QIXWinList::Remove(WYNWnd* window)
{
    CSingleLock lock(&lock_);
    lock.Lock();
    windows_.erase(window);
}
