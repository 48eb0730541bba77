// One install into a destination folder at a time. Two runs into one folder would each keep
// the other's new files aside as earlier ones and put them back at an undo, so a run holds
// the folder's lock from the moment its destination is confirmed until it has ended, its
// undo included; another run that asks for it is refused at once.
//
// The lock is a file per destination in the temporary items folder, named after the
// destination as the volume finds it (links followed, letter case folded where the volume
// ignores it), so every spelling of one folder takes one lock, whether or not the folder
// exists yet. It is held by flock on an open of that file, so it goes with its holder
// however the holder ends, killed included. The destination folder itself is never locked:
// the uninstall log's writers lock it for each rewrite.
#pragma once

#include <string>

class DestinationLock {
public:
    DestinationLock() = default;
    ~DestinationLock() { Release(); }
    DestinationLock(const DestinationLock&) = delete;
    DestinationLock& operator=(const DestinationLock&) = delete;

    // The lock file's simulated path for a destination (a simulated path in the slash form,
    // without "." or ".." components): one for every spelling of a folder, another for
    // every other folder. Empty, with errno, when the path cannot be looked up.
    static std::string LockFileOf(const std::string& destination);

    // Takes the destination's lock, letting go of one held for another folder first. True
    // when held (at once, or already); false with errno EWOULDBLOCK when another run holds
    // it, or why its file could not be opened. Nothing is held after a false answer.
    bool Take(const std::string& destination);
    // Lets the lock go and removes its file (nothing when none is held).
    void Release();
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    std::string m_file;  // the lock file held, simulated
};
