// Reads the product's "config.ini" into a LoadFileParams. The format is positional: lines
// in a fixed order, each a label word (ignored) and its values; the layout depends on the
// format version on the first line. A file without a registry block gets the default
// registry script appended to it, which is then read.
#pragma once

#include "LoadFileParams.h"

// What a read met besides the values it stored.
struct LoadFileReport {
    bool complete = false;  // every section up to the options was there
    int badIndices = 0;     // folder or group indices past their lists, skipped, and
                            // part numbers outside 1..9, read as 1
    int refusedPaths = 0;   // absolute or ".." paths, dropped
};

// Reads the file named by params->path (whose backslashes become slashes in place). 1 when
// the file could be opened, however much of it could be read (report->complete tells
// whether it was whole), 0 when it cannot be opened. Values the file lacks keep their
// defaults. report may be null.
int LoadFile(LoadFileParams* params, LoadFileReport* report = nullptr);

// The registry script appended to a configuration that has none.
extern const char kDefaultRegistryScript[];
