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
    // (errno EWOULDBLOCK) rather than hang the program. False with errno; nothing is held.
    bool Take(const std::string& folder, int waitMs);
    // Lets the lock go (nothing when none is held).
    void Release();
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
