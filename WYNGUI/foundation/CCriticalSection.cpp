#include "CCriticalSection.h"

#include "CSingleLock.h"

#include <cstdio>
#include <cstdlib>

CCriticalSection::CCriticalSection()
{
    if (MPCreateCriticalRegion(&region_) != noErr) {
        std::fputs("cannot create a critical region\n", stderr);
        std::abort();  // nothing could be guarded: going on would race
    }
    // Made here rather than on first use, so two threads' first Lock calls cannot race.
    own_.reset(new CSingleLock(this));
    locked = 0;
}

CCriticalSection::~CCriticalSection()
{
    own_.reset();
    MPDeleteCriticalRegion(region_);
}

BOOL CCriticalSection::Lock(DWORD)
{
    ownReady_ = true;
    return own_->Lock(INFINITE);
}

BOOL CCriticalSection::Unlock()
{
    if (!ownReady_)
        return FALSE;
    return own_->Unlock();
}
