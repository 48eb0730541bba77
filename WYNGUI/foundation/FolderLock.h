// An exclusive lock on a folder, for the writers of a file in it that take turns: each
// writer, in any thread or process, opens the folder for itself and locks that open
// (flock), so the lock goes with the open however its holder ends, killed included.
#pragma once

#include <string>

class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock() { Release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Opens the folder (a simulated path) and takes its lock, trying again for waitMs at
    // most while another holds it (0: once). A holder keeps it for one rewrite or one
    // series of changes: a wait far past that is a holder stopped or stuck, and Take fails
    // (errno EWOULDBLOCK) rather than hang the program. The wait goes on through a stop,
    // for what must be done whether the run was stopped or not (an undo). With
    // kYieldToStop, for a change that a stop cancels, a wait gives up at once once the run
    // is stopped (a stop signal, or it can no longer go on; errno ECANCELED): the stop is
    // served when the program gets control back, which it must not wait for another
    // program to give. False with errno; nothing is held.
    enum Stops { kWaitThroughStop, kYieldToStop };
    bool Take(const std::string& folder, int waitMs, Stops stops = kWaitThroughStop);
    // Lets the lock go (nothing when none is held).
    void Release();
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
