// Win32-shaped file calls over the File Manager. A file handle is the fork reference number
// of an open data fork: never 0, -1 (INVALID_HANDLE_VALUE) for a failure. Positions and
// sizes of the fork are 64-bit (Files.h), so files past 2 GiB work.
#pragma once

#include "Files.h"
#include "WYNTypes.h"

#include <cstdint>

typedef void* HANDLE;
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(intptr_t(-1)))

enum : DWORD {
    GENERIC_READ = 0x80000000u,
    GENERIC_WRITE = 0x40000000u,
    FILE_SHARE_READ = 0x1,
    FILE_SHARE_WRITE = 0x2,
    CREATE_NEW = 1,
    CREATE_ALWAYS = 2,
    OPEN_EXISTING = 3,
    OPEN_ALWAYS = 4,
    TRUNCATE_EXISTING = 5,
    FILE_ATTRIBUTE_ARCHIVE = 0x20,
    FILE_ATTRIBUTE_NORMAL = 0x80,
};

// The fork reference number a handle carries.
inline SInt16 WYNFileRefNum(HANDLE handle) { return SInt16(intptr_t(handle)); }

// Opens (or creates, 0644 under the umask) the data fork at path; a relative path is taken
// from the current directory. Dispositions follow Win32:
// - read only: opens an existing file whatever the disposition; never creates;
// - read and write: CREATE_NEW fails on an existing file, CREATE_ALWAYS empties or creates,
//   OPEN_EXISTING fails on a missing file, OPEN_ALWAYS opens or creates, TRUNCATE_EXISTING
//   empties an existing file and fails on a missing one;
// - write only: CREATE_ALWAYS empties or creates; OPEN_EXISTING opens an existing file
//   with the mark at its end, so writes append; other dispositions fail.
// An existing file is never deleted to be replaced. Share mode, security, flags and
// template are not used.
HANDLE WYNCreateFile(const WCHAR* path, DWORD access, DWORD shareMode, void* security,
                     DWORD disposition, DWORD flags, HANDLE templateFile);
BOOL WYNCloseHandle(HANDLE handle);

// 1 when the folder was created (its parent must exist), 0 otherwise, also when it exists.
int WYNCreateDirectory(const WCHAR* path);
// 1 when the file or empty folder was deleted.
int WYNDeleteFile(const WCHAR* path);
int WYNHideFile(const WCHAR* path, int hide);
// Whether both files can be read and hold the same bytes.
bool WYNEqualFiles(const WCHAR* path1, const WCHAR* path2);
// Modification time in seconds since 1970; 0 when the item cannot be found.
long WYNFileLastModif(const WCHAR* path);
// Figures of the volume holding path's folder: sectors per cluster 1, bytes per sector the
// block size, clusters the blocks. 0 when the folder does not resolve, with 1024 in all
// four outputs.
int WYNGetDiskFreeSpace(const WCHAR* path, DWORD* sectorsPerCluster, DWORD* bytesPerSector,
                        DWORD* freeClusters, DWORD* totalClusters);
// Copies the companion file (by default path + ".rsrc") into the file's resource fork, and
// sets the file's Finder type when fileType is not 0. 1 when done or already there.
int JoinResources(const WCHAR* path, const WCHAR* companion, OSType fileType);
