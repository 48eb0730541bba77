// A file written under a private temporary name beside its destination and moved onto
// the destination's name only once it is whole, so the destination never holds a partial
// file and an earlier file of that name survives a failure. Discarded unless committed.
#pragma once

#include "WYNStream.h"
#include "WYNTypes.h"

#include <string>

class PendingFile {
public:
    PendingFile() = default;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile() { Discard(); }

    // Creates the temporary file (its folder must exist); false when it cannot be made.
    bool Create(const WCHAR* destination);
    // The open raw write stream of the temporary file.
    WYNStream& Stream() { return m_stream; }
    // Closes the file and moves it onto the destination (mode 0644); false, and nothing
    // at the destination changed, when anything failed.
    bool Commit();
    // Closes and removes the temporary file.
    void Discard();

private:
    WYNStream m_stream;
    std::u16string m_temp;
    std::string m_tempHost;  // simulated UTF-8 paths
    std::string m_destination;
    bool m_open = false;
};
