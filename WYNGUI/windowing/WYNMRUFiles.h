// A list of recently used files, kept most recent first in a small text file beside the
// application, one path a line. The list owns a range of commands: slot k has the first
// command + k.
#pragma once

#include "WYNString.h"

class WYNMRUFiles {
public:
    static constexpr int kDefaultCount = 5;
    // Slots looked at when names are compared or the file is rewritten.
    static constexpr int kScannedSlots = 20;

    // A null or empty name selects the file named after the application.
    WYNMRUFiles(int firstCommandID, const WCHAR* name);
    virtual ~WYNMRUFiles() = default;

    // Opens a chosen file; the base class opens nothing.
    virtual bool LoadFile(const WCHAR*) { return false; }

    int GetFirstCommandID() const { return m_nFirstCommand; }
    int GetCount() const { return m_nCount; }
    void SetCount(int count) { m_nCount = count; }
    bool HoldsCommand(int commandID) const
    {
        return commandID >= m_nFirstCommand && commandID - m_nFirstCommand < m_nCount;
    }

    // The list file's path (Windows form, UTF-8) into a buffer of at least 260 bytes.
    void GetMRUListFilename(char* out) const;
    // The slot's path in backslash form; empty past the count, without a file or a line.
    WYNString GetMRUItemFilename(int slot) const;
    // "&N: name", with a hint of the folder when another slot has the same file name.
    WYNString GetMRUItemLabel(int slot) const;
    // Puts the path first; an equal entry (ignoring case) moves up instead of repeating.
    void AddToMRUFiles(const WCHAR* path);
    void RemoveFromMRUFiles(int slot);

private:
    void WriteEntries(const WYNString* entries, int count) const;

    int m_nFirstCommand;
    int m_nCount = kDefaultCount;
    WYNString m_sName;
};

// The two names are equal once both are in lower case.
bool IdenticalFileNames(const WCHAR* a, const WCHAR* b);
