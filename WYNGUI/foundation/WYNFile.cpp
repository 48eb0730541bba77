/*
 * Implements Win32-style file calls on File Manager FSRefs and forks. WYNCreateFile turns the
 * access and disposition into three questions: may a file be created, must it exist, and should it
 * be emptied. It then resolves the full path and opens the fork, creating the file first when
 * allowed. The returned handle is the fork reference number cast to a pointer, which WYNFileRefNum
 * casts back. The other calls resolve paths the same way to compare, delete, date, measure or join
 * files.
 */
#include "WYNFile.h"

#include "Posix.h"
#include "WYNPath.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Casts the reference number to a pointer; WYNFileRefNum is the inverse.
HANDLE HandleOf(FSIORefNum refNum) { return reinterpret_cast<HANDLE>(intptr_t(refNum)); }

// Resolves a full path (slashes) and follows aliases.
OSErr Resolve(const std::u16string& full, FSRef& ref)
{
    // Passing 1 to FSResolveAliasFile follows chains of aliases, so the ref names the final
    // target.
    OSErr err = FSRefFromFullPathName(full.c_str(), &ref);
    if (err == noErr)
        err = FSResolveAliasFile(&ref, 1, nullptr, nullptr);
    return err;
}

// Splits a full path at its last slash into the folder ("/" at the root) and the name.
bool SplitLast(const std::u16string& full, std::u16string& folder, std::u16string& name)
{
    // A path without a slash, or one ending in a slash, has no name and fails. "/a" splits into
    // "/" and "a".
    size_t slash = full.rfind(u'/');
    if (slash == std::u16string::npos || slash + 1 == full.size())
        return false;
    folder = slash == 0 ? u"/" : full.substr(0, slash);
    name = full.substr(slash + 1);
    return true;
}

// Creates the file in its folder; dupFNErr when an item of that name is there.
OSErr CreateFile(const std::u16string& full, FSRef& ref)
{
    std::u16string folder, name;
    if (!SplitLast(full, folder, name))
        return bdNamErr;
    FSRef parent;
    OSErr err = Resolve(folder, parent);
    if (err != noErr)
        return err;
    return FSCreateFileUnicode(&parent, UniCharCount(name.size()), name.data(), kFSCatInfoNone,
                               nullptr, &ref, nullptr);
}

HANDLE Open(const FSRef& ref, SInt8 permission, bool empty, bool atEnd)
{
    FSIORefNum refNum = 0;
    if (FSOpenFork(&ref, 0, nullptr, permission, &refNum) != noErr)
        return INVALID_HANDLE_VALUE;
    OSErr err = noErr;
    if (empty)
        err = FSSetForkSize(refNum, fsFromStart, 0);
    if (err == noErr && atEnd)
        err = FSSetForkPosition(refNum, fsFromLEOF, 0);
    if (err != noErr) {
        FSCloseFork(refNum);
        return INVALID_HANDLE_VALUE;
    }
    return HandleOf(refNum);
}

}  // namespace

HANDLE WYNCreateFile(const WCHAR* path, DWORD access, DWORD, void*, DWORD disposition, DWORD,
                     HANDLE)
{
    std::u16string full;
    if (!WYNMakeFullPath(path, full))
        return INVALID_HANDLE_VALUE;
    bool read = access & GENERIC_READ, write = access & GENERIC_WRITE;
    if (!read && !write)
        return INVALID_HANDLE_VALUE;
    FSRef ref;
    bool exists = Resolve(full, ref) == noErr;
    // Read-only access ignores the disposition.
    if (!write)
        return exists ? Open(ref, fsRdPerm, false, false) : INVALID_HANDLE_VALUE;

    SInt8 permission = read ? fsRdWrPerm : fsWrPerm;
    bool mayCreate, mustExist, empty, atEnd = false;
    switch (disposition) {
    case CREATE_NEW: mayCreate = true, mustExist = false, empty = false; break;
    case CREATE_ALWAYS: mayCreate = true, mustExist = false, empty = true; break;
    case OPEN_EXISTING: mayCreate = false, mustExist = true, empty = false, atEnd = !read; break;
    case OPEN_ALWAYS: mayCreate = true, mustExist = false, empty = false; break;
    case TRUNCATE_EXISTING: mayCreate = false, mustExist = true, empty = true; break;
    default: return INVALID_HANDLE_VALUE;
    }
    // Write-only access allows only CREATE_ALWAYS and OPEN_EXISTING. The check follows the switch,
    // so an unknown disposition has already failed.
    if (!read && disposition != CREATE_ALWAYS && disposition != OPEN_EXISTING)
        return INVALID_HANDLE_VALUE;
    if (exists)
        return disposition == CREATE_NEW ? INVALID_HANDLE_VALUE : Open(ref, permission, empty, atEnd);
    if (mustExist || !mayCreate)
        return INVALID_HANDLE_VALUE;
    OSErr err = CreateFile(full, ref);
    // Another creator may have made the file after Resolve. Except under CREATE_NEW, that file is
    // resolved and opened as found.
    if (err == dupFNErr && disposition != CREATE_NEW)  // made meanwhile by someone else
        err = Resolve(full, ref);
    return err == noErr ? Open(ref, permission, false, false) : INVALID_HANDLE_VALUE;
}

BOOL WYNCloseHandle(HANDLE handle)
{
    // Both 0 and -1 are rejected, since neither is an open fork.
    if (handle == INVALID_HANDLE_VALUE || !handle)
        return FALSE;
    return FSCloseFork(WYNFileRefNum(handle)) == noErr ? TRUE : FALSE;
}

int WYNCreateDirectory(const WCHAR* path)
{
    std::u16string full, folder, name;
    // A bare name has no folder to be made in.
    if (!path || std::u16string(path).find_first_of(u"/\\") == std::u16string::npos)
        return 0;
    if (!WYNMakeFullPath(path, full))
        return 0;
    // A trailing slash is dropped so "a/b/" names b, but the root "/" is kept; SplitLast then
    // rejects it.
    if (full.size() > 1 && full.back() == u'/')
        full.pop_back();
    if (!SplitLast(full, folder, name))
        return 0;
    FSRef parent;
    if (Resolve(folder, parent) != noErr)
        return 0;
    return FSCreateDirectoryUnicode(&parent, UniCharCount(name.size()), name.data(),
                                    kFSCatInfoNone, nullptr, nullptr, nullptr, nullptr) == noErr;
}

int WYNDeleteFile(const WCHAR* path)
{
    FSRef ref;
    // The path goes to the File Manager as given, without WYNMakeFullPath or alias resolution.
    if (!path || FSRefFromFullPathName(path, &ref) != noErr)
        return 0;
    return FSDeleteObject(&ref) == noErr ? 1 : 0;
}

// Reports success without changing anything.
int WYNHideFile(const WCHAR*, int) { return 1; }

bool WYNEqualFiles(const WCHAR* path1, const WCHAR* path2)
{
    HANDLE a = WYNCreateFile(path1, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE b = WYNCreateFile(path2, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // Sizes are compared before any bytes, so files of different lengths are never read. Two empty
    // files compare equal because the loop never runs.
    bool equal = a != INVALID_HANDLE_VALUE && b != INVALID_HANDLE_VALUE;
    SInt64 sizeA = 0, sizeB = 0;
    if (equal)
        equal = GetEOF(WYNFileRefNum(a), &sizeA) == noErr &&
                GetEOF(WYNFileRefNum(b), &sizeB) == noErr && sizeA == sizeB;
    std::vector<char> bufA(16384), bufB(16384);
    for (SInt64 left = sizeA; equal && left > 0;) {
        // Reads are 16 KiB at most; a 40,000-byte file is read as 16384, 16384 and 7232. Any short
        // read makes the files unequal.
        SInt32 want = SInt32(std::min<SInt64>(left, 16384)), gotA = want, gotB = want;
        FSRead(WYNFileRefNum(a), &gotA, bufA.data());
        FSRead(WYNFileRefNum(b), &gotB, bufB.data());
        equal = gotA == want && gotB == want && std::memcmp(bufA.data(), bufB.data(), size_t(want)) == 0;
        left -= want;
    }
    // A handle that failed to open is -1, which WYNCloseHandle rejects without effect.
    WYNCloseHandle(a);
    WYNCloseHandle(b);
    return equal;
}

long WYNFileLastModif(const WCHAR* path)
{
    std::u16string full;
    std::string utf8;
    struct stat st;
    if (!WYNMakeFullPath(path, full) || !WYNPathToUTF8(full, utf8) ||
        macsim::stat(utf8.c_str(), &st) != 0)
        return 0;
    return long(st.st_mtime);
}

int WYNGetDiskFreeSpace(const WCHAR* path, DWORD* sectorsPerCluster, DWORD* bytesPerSector,
                        DWORD* freeClusters, DWORD* totalClusters)
{
    for (DWORD* out : {sectorsPerCluster, bytesPerSector, freeClusters, totalClusters}) {
        if (out)
            *out = 1024;
    }
    std::u16string full;
    if (!WYNMakeFullPath(path, full))
        return 0;
    // Everything after the last slash is cut, so "/Users/x/f.txt" becomes "/Users/x/". Without a
    // slash, npos + 1 is 0 and the path becomes empty.
    full.resize(full.rfind(u'/') + 1);  // the folder, with its separator
    FSRef folder;
    FSCatalogInfo info;
    FSVolumeInfo volume;
    if (FSRefFromFullPathName(full.c_str(), &folder) != noErr ||
        FSGetCatalogInfo(&folder, kFSCatInfoVolume, &info, nullptr, nullptr, nullptr) != noErr ||
        FSGetVolumeInfo(info.volume, 0, nullptr, kFSVolInfoBlocks | kFSVolInfoSizes, &volume,
                        nullptr, nullptr) != noErr)
        return 0;
    if (sectorsPerCluster)
        *sectorsPerCluster = 1;
    if (bytesPerSector)
        *bytesPerSector = volume.blockSize;
    if (freeClusters)
        *freeClusters = volume.freeBlocks;
    if (totalClusters)
        *totalClusters = volume.totalBlocks;
    return 1;
}

int JoinResources(const WCHAR* path, const WCHAR* companion, OSType fileType)
{
    if (!path)
        return 0;
    // Both paths go to the File Manager as given.
    std::u16string companionPath = companion ? std::u16string(companion) : std::u16string(path) + u".rsrc";
    FSRef file, source;
    if (FSRefFromFullPathName(path, &file) != noErr ||
        FSRefFromFullPathName(companionPath.c_str(), &source) != noErr)
        return 0;
    FSCatalogInfo fileInfo, sourceInfo;
    if (FSGetCatalogInfo(&file, kFSCatInfoFinderInfo | kFSCatInfoRsrcSizes, &fileInfo, nullptr,
                         nullptr, nullptr) != noErr ||
        FSGetCatalogInfo(&source, kFSCatInfoDataSizes, &sourceInfo, nullptr, nullptr, nullptr) != noErr)
        return 0;
    if (fileType != 0) {
        // The first four Finder info bytes hold the type, high byte first. They are rewritten only
        // when they differ, and this change stays even if the copy later fails.
        OSType current = OSType(fileInfo.finderInfo[0]) << 24 | OSType(fileInfo.finderInfo[1]) << 16 |
                         OSType(fileInfo.finderInfo[2]) << 8 | fileInfo.finderInfo[3];
        if (current != fileType) {
            for (int i = 0; i < 4; ++i)
                fileInfo.finderInfo[i] = UInt8(fileType >> (24 - 8 * i));
            if (FSSetCatalogInfo(&file, kFSCatInfoFinderInfo, &fileInfo) != noErr)
                return 0;
        }
    }
    // Equal sizes alone count as already joined; the contents are not compared.
    if (fileInfo.rsrcLogicalSize == sourceInfo.dataLogicalSize)
        return 1;

    HFSUniStr255 rsrcName;
    FSGetResourceForkName(&rsrcName);
    FSIORefNum in = 0, out = 0;
    if (FSOpenFork(&source, 0, nullptr, fsRdPerm, &in) != noErr)
        return 0;
    bool ok = FSOpenFork(&file, rsrcName.length, rsrcName.unicode, fsRdWrPerm, &out) == noErr &&
              FSSetForkSize(out, fsFromStart, 0) == noErr;
    std::vector<char> buffer(65536);
    // Copies in 64 KiB pieces, so 150,000 bytes go as 65536, 65536 and 18928. A short read or
    // write stops the copy and fails the call.
    for (SInt64 copied = 0; ok && copied < SInt64(sourceInfo.dataLogicalSize);) {
        ByteCount want = ByteCount(std::min<SInt64>(SInt64(buffer.size()),
                                                    SInt64(sourceInfo.dataLogicalSize) - copied));
        ByteCount got = 0, written = 0;
        ok = FSReadFork(in, fsAtMark, 0, want, buffer.data(), &got) == noErr && got == want &&
             FSWriteFork(out, fsAtMark, 0, got, buffer.data(), &written) == noErr && written == got;
        copied += SInt64(got);
    }
    FSCloseFork(in);
    // out stays 0 when the resource fork failed to open, so only an opened fork is closed.
    if (out != 0 && FSCloseFork(out) != noErr)
        ok = false;
    return ok ? 1 : 0;
}
