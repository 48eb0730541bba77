// The list of files an install wrote, in the order they were written: what the uninstall
// log lists. Each entry is a newly allocated UTF-8 path of at most kInstalledPathSize bytes
// with its terminator, allocated at its own length (a list of tens of thousands of files
// would otherwise hold megabytes of padding); the list owns the buffers and frees them.
// The items those files replaced are kept aside with it until the install ends.
#pragma once

#include "KeptFiles.h"
#include "WYNArray.h"

enum : int { kInstalledPathSize = 520 };

class InstalledFiles {
public:
    InstalledFiles() = default;
    InstalledFiles(const InstalledFiles&) = delete;
    InstalledFiles& operator=(const InstalledFiles&) = delete;
    ~InstalledFiles() { RemoveAll(); }

    // Records a path (cut at a whole UTF-8 character to fit the buffer).
    void Add(const char* utf8Path);
    int GetSize() const { return m_paths.GetSize(); }
    const char* operator[](int index) const { return m_paths[index]; }
    void RemoveAll();
    KeptFiles& Kept() { return m_kept; }

private:
    WYNArray<char*> m_paths;
    KeptFiles m_kept;
};
