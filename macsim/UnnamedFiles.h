// The files this process changed after they had lost their name (removed or replaced while
// open, or made without one), for the room counting of MountTable.h. Such a file's bytes
// were given back as its name went, or never counted as a named file's; what it grew by
// since was taken from the room of its folder's volume, and goes back when its last
// descriptor closes. Each is known by its device and inode while this process has it open.
#pragma once

#include "MacTypes.h"

#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>

namespace macsim::mounts {

struct UnnamedFile {
    UInt64 sizeThen = 0;                  // its size when first changed without a name
    std::map<std::string, SInt64> taken;  // by simulated folder: what its changes took there
};

class UnnamedFiles {
public:
    // Whether any file is known (a cheap test, made before every close).
    static bool Any();
    // A file without a name is about to be changed: only what it grows by past its size now
    // is its own (a file known already keeps the size it had when first noted). Answers
    // that size.
    static UInt64 Note(const struct stat& st);
    // A change of the file took bytes from the room of a folder's volume.
    static void Took(const struct stat& st, const std::string& folder, SInt64 bytes);
    static bool Knows(const struct stat& st);
    // The file is no longer known; true with its record when it was.
    static bool Take(const struct stat& st, UnnamedFile& file);
    static void Forget(const struct stat& st);
    // Forgets what the files took in the simulated folders named: the room there was
    // measured anew.
    static void ForgetWhere(const std::function<bool(const std::string& folder)>& named);
    // The room of a file's folder's volume was measured anew with the file holding what it
    // holds now: that much goes back when it closes without a name, and only what it grows
    // by past its size now is taken.
    static void Measured(const struct stat& st, const std::string& folder, SInt64 held);
};

}  // namespace macsim::mounts
