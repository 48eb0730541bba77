// One install at a time on the machine. Two runs at once could each keep the other's new
// files aside as earlier ones and put them back at an undo, whether into one folder, nested
// ones, or folders that meet elsewhere (a shared folder of the user's, the volume's top), and
// a run's clearing of a killed run's leftovers could take a live run's for them. So a run
// holds the lock from the moment its destination is confirmed until it has ended, its undo
// included; another run that asks for it is refused at once.
//
// The lock is a file in the temporary items folder, held by flock on an open of it, so it
// goes with its holder however the holder ends, killed included. Taking it never waits:
// the file is opened without blocking and anything at its name that is not a plain file
// (a link, a folder, a pipe) is refused.
#pragma once

#include <string>

class InstallLock {
public:
    InstallLock() = default;
    ~InstallLock() { Release(); }
    InstallLock(const InstallLock&) = delete;
    InstallLock& operator=(const InstallLock&) = delete;

    // The lock file's simulated path; empty, with errno, when the temporary items folder
    // cannot be found.
    static std::string LockFile();

    // Takes the lock. True when held (at once, or already); false when another run holds it
    // (Busy()), or when it cannot be had (Cause() says why). Nothing is held after a false
    // answer.
    bool Take();
    // Lets the lock go and removes its file, unless something else took its name since
    // (nothing when none is held).
    void Release();
    bool Held() const { return m_fd >= 0; }
    // After a false Take: whether another run holds the lock, else why it could not be had,
    // and what could not be used (simulated): the lock file, or the temporary items folder
    // or the step of its path that stood in the way (RefusedFolder()).
    bool Busy() const { return m_busy; }
    const std::string& Cause() const { return m_cause; }
    const std::string& Refused() const { return m_refused; }
    bool RefusedFolder() const { return m_refusedFolder; }

private:
    bool Refuse(const std::string& place, bool folder, const std::string& cause, bool busy = false);

    int m_fd = -1;
    std::string m_file;  // the lock file held, simulated
    bool m_busy = false;
    std::string m_refused;
    bool m_refusedFolder = false;
    std::string m_cause;
};
