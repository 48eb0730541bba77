// A file written under a private temporary name and moved onto its destination's name only
// once it is whole, so the destination never holds a partial file and an earlier file of
// that name survives a failure. Discarded unless committed.
#pragma once

#include "WYNTypes.h"

#include <cstddef>
#include <string>

class KeptFiles;

class PendingFile {
public:
    PendingFile() = default;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile() { Discard(); }

    // Creates the temporary file (0600 until committed) in stagingFolder (a simulated UTF-8
    // path on the destination's volume), or beside the destination when it is null or
    // empty. The folders must exist. False when the file cannot be made.
    bool Create(const WCHAR* destination, const char* stagingFolder = nullptr);
    // The same in a staging folder whose host path the caller resolved once, sparing a
    // lookup of the folder for each file (many files are made there at once). With
    // unnamed, for a file that will take a new name, and where the host allows, the file
    // has no name at all until it is committed. stagingFd, when given, is the caller's
    // descriptor of the staging folder (kept open until the file is committed or
    // discarded): the file is made and named through it, sparing the walk of the path.
    bool CreateInHost(const WCHAR* destination, const std::string& stagingFolder,
                      const std::string& stagingHost, bool unnamed = false, int stagingFd = -1);
    // Appends bytes; false when they could not all be written (errno ENOSPC when the
    // volume is full).
    bool Write(const void* data, size_t n);
    // Closes the file and moves it onto the destination (mode 0644, or 0755 for a program,
    // under the umask); false, and nothing at the destination changed, when anything failed.
    bool Commit();
    // The same onto a host path the caller resolved itself (a folder it listed, where the
    // name is known to be new or to match exactly), sparing a search of the folder.
    bool CommitToHost(const std::string& hostDestination);
    // Moves what stands at the destination (at hostDestination when given, see
    // CommitToHost) aside into kept, before the commit takes its name, when it is from
    // before the run; false, the file discarded and errno saying why, when it could not be
    // moved.
    bool KeepReplaced(KeptFiles& kept, const std::string& hostDestination);
    // Closes and removes the temporary file.
    void Discard();

    // Whether bytes starting like these are a program the system can run (a script with
    // its "#!" line, an ELF or a Mach-O binary): archives keep no modes, so a program is
    // known by its first bytes.
    static bool LooksLikeProgram(const unsigned char* head, size_t n);

private:
    bool SetDestination(const WCHAR* destination);
    bool NameInStaging(int unnamedFd);
    bool LinkInto(const std::string& hostDestination) const;
    int m_fd = -1;
    int m_stagingFd = -1;    // the caller's (see CreateInHost)
    bool m_unnamed = false;  // made without a name (see CreateInHost)
    std::string m_stagingFolder;
    std::string m_stagingHost;
    std::string m_temp;  // simulated UTF-8 paths
    std::string m_destination;
    std::string m_tempHost;
    unsigned char m_head[4] = {};  // the file's first bytes
    size_t m_headSize = 0;
};
