// Wildcard enumeration of one folder: the pattern names the folder and, in its last
// component, the names wanted ('*' and '?', without regard to letter case). Names come back
// exactly as stored on disk (a ':' of a host name as ':'), so every one of them opens the
// item it names; composing them for display is the caller's choice (UnicodeComposition).
#pragma once

#include "Files.h"
#include "WYNString.h"
#include "WYNTypes.h"

class WYNFindFile {
public:
    // Opens the pattern's folder: an absolute pattern as it is, a relative one from the
    // current directory. A folder that cannot be opened gives an empty enumeration.
    explicit WYNFindFile(const WYNString& pattern);
    ~WYNFindFile();
    WYNFindFile(const WYNFindFile&) = delete;
    WYNFindFile& operator=(const WYNFindFile&) = delete;

    // The next matching item: 1, with its name (for an absolute pattern the pattern's folder
    // and the name, for a relative one the bare name; backslashes) and whether it is a
    // folder; 0 at the end. Either output may be null. When the folder flag is not asked
    // for, "." and ".." are never returned.
    int GetNextFile(WYNString* name, int* isFolder);
    // The number of matching items still to come; it uses the enumeration up.
    int CountMatchingFiles();

private:
    bool NextItem(WYNString& name, bool& isFolder);

    WYNString pattern_;  // full path, slashes
    FSIterator iterator_ = nullptr;
    bool absolute_ = false;
};
