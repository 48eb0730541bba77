/*
 * Binds one single lock to a CCriticalSection and counts how many times this lock has entered the
 * section's region. Lock enters the region, with the time-out turned into a Duration, then sets
 * the section's shared locked flag and raises the count. Unlock exits the region up to a requested
 * number of times. The destructor releases every entry still held.
 */
#include "CSingleLock.h"

// Binding to a section clears the section's shared locked flag.
CSingleLock::CSingleLock(CCriticalSection* section) : section_(section)
{
    if (section_)
        section_->locked = 0;
}

CSingleLock::~CSingleLock() { Unlock(); }

BOOL CSingleLock::Lock(DWORD timeout)
{
    if (!section_)
        return FALSE;
    // INFINITE waits forever. Any other time-out that would reach kDurationForever is capped just
    // below it, so a finite wait is never taken as forever.
    Duration wait = timeout == INFINITE ? kDurationForever
                    : timeout >= DWORD(kDurationForever) ? Duration(kDurationForever - 1)
                                                         : Duration(timeout);
    // A failed entry leaves the count and the flag unchanged.
    if (MPEnterCriticalRegion(section_->Region(), wait) != noErr)
        return FALSE;
    section_->locked = 1;
    ++count_;
    return TRUE;
}

BOOL CSingleLock::Unlock() { return Unlock(count_, nullptr); }

BOOL CSingleLock::Unlock(LONG count, LONG* left)
{
    BOOL ok = TRUE;
    if (section_) {
        // Exits at most count times, and never more times than this lock has entered.
        for (LONG i = 0; i < count && count_ > 0; ++i) {
            if (MPExitCriticalRegion(section_->Region()) != noErr) {
                ok = FALSE;
                break;
            }
            --count_;
        }
        // The shared flag is cleared after every exit succeeds, even when this lock still holds
        // entries.
        if (ok)
            section_->locked = 0;
    }
    if (left)
        *left = count_;
    return ok;
}

// Reports the section's shared flag, not this lock's own count.
BOOL CSingleLock::IsLocked() const { return section_ && section_->locked ? TRUE : FALSE; }
