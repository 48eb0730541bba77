#include "InvalidateWin.h"

#include "CSingleLock.h"
#include "QIXWinList.h"
#include "WYNWnd.h"

void InvalidateWin::operator()() const
{
    QIXWinList& live = QIXWinList::Get();
    bool alive;
    {
        CSingleLock lock(&live.Lock());
        lock.Lock();
        alive = live.Contains(window_);
    }
    // Windows are deleted on the main thread only, so the answer holds until the call.
    if (alive)
        window_->InvalidateRect(whole_ ? nullptr : &rect_);
}
