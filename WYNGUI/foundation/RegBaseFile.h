// One use of the registry base file: where it lives (the folder of WYNGetOSDirectory and
// the base name, "WYN.reg" unless another is given), its text, and the rules for changing
// it. A writable use holds an exclusive lock on the file's folder from open to close, so
// writers in any thread or process take turns and none loses another's change (a writer
// waits LockWaitMs() at most for its turn); the new
// text goes to a fresh temporary file that is renamed over the base file, so the file on
// disk is always either the old text or the new one.
#pragma once

#include "FolderLock.h"
#include "WYNTypes.h"

#include <atomic>
#include <string>

class RegBaseFile {
public:
    // baseName null or empty means "WYN.reg". A name that is not a plain file name (a
    // separator, "." or "..") makes every open fail.
    explicit RegBaseFile(const WCHAR* baseName);
    ~RegBaseFile();  // an open use is closed without writing
    RegBaseFile(const RegBaseFile&) = delete;
    RegBaseFile& operator=(const RegBaseFile&) = delete;

    // Reads the file (a missing one reads as empty text, Missing() then true). Writable,
    // it first takes the folder's lock, waiting for it through a stop unless the writer
    // says its change is one a stop cancels (FolderLock::Stops). False, errno saying why,
    // when the folder is not found (ENOENT), the name is not valid (EINVAL), the lock is
    // not had in time (EWOULDBLOCK) or, for such a change, the run was stopped while
    // another held it (ECANCELED; macsim::RunWatch::StopFlag), or the file cannot be read.
    bool OpenRegBase(bool readOnly, FolderLock::Stops stops = FolderLock::kWaitThroughStop);
    // A writable use: writes Text() into place when it was changed (SetText) and releases
    // the lock; false when the new text could not be written (the old file stays; errno
    // says why, ENOSPC for a full disk). False when nothing is open.
    bool CloseRegBase();
    // Closes any open use and deletes the file; false when it could not be deleted.
    bool DeleteRegBase();

    const std::string& Text() const { return text_; }
    void SetText(std::string text);
    bool Missing() const { return missing_; }
    bool IsOpen() const { return open_; }
    bool ReadOnly() const { return readOnly_; }
    // The base file's simulated POSIX path; empty until a successful open.
    const std::string& FullPath() const { return path_; }

    // How long a writer waits for another's turn to end, in milliseconds (10 s; a test that
    // holds the lock for ever sets less).
    static int LockWaitMs() { return lockWaitMs_.load(std::memory_order_relaxed); }
    static void SetLockWaitMs(int ms) { lockWaitMs_.store(ms, std::memory_order_relaxed); }

private:
    bool Locate();
    bool WriteInPlace();
    void Release();

    std::u16string baseName_;
    std::string folder_;  // simulated POSIX path of the folder
    std::string path_;
    std::string text_;
    bool open_ = false;
    bool readOnly_ = true;
    bool missing_ = false;
    bool changed_ = false;
    FolderLock lock_;  // a writable use's, from open to close
    static std::atomic<int> lockWaitMs_;
};
