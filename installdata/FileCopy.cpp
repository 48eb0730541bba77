#include "FileCopyCore.h"

#include "InstallPaths.h"
#include "Posix.h"
#include "WYNFile.h"
#include "WYNPath.h"
#include "WYNTempFiles.h"
#include "WideCLib.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

bool CopyFlags::WaitWhilePaused() const
{
    while (pause && pause->load()) {
        if (Cancelled())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Cancelled();
}

namespace {

using Outcome = CopyOutcome;

// Closes a fork when it goes out of scope.
class ForkHolder {
public:
    ~ForkHolder()
    {
        if (refNum)
            FSCloseFork(refNum);
    }
    FSIORefNum refNum = 0;
};

// Copies what is left of one open fork into another, chunk by chunk.
Outcome CopyFork(FSIORefNum from, FSIORefNum to, SInt64* copied, CopyProgressProc progress,
                 const CopyFlags& flags)
{
    std::vector<char> buffer(kCopyChunkSize);
    for (;;) {
        if (flags.WaitWhilePaused())
            return Outcome::kCancelled;
        ByteCount got = 0;
        OSErr readErr = FSReadFork(from, fsAtMark, 0, kCopyChunkSize, buffer.data(), &got);
        if (readErr != noErr && readErr != eofErr)
            return Outcome::kFailed;
        if (got == 0)
            return Outcome::kDone;
        ByteCount written = 0;
        if (FSWriteFork(to, fsAtMark, 0, got, buffer.data(), &written) != noErr || written != got)
            return Outcome::kFailed;
        if (progress)
            progress(SInt64(written));
        if (copied)
            *copied += SInt64(written);
        if (readErr == eofErr)
            return Outcome::kDone;
    }
}

// One fork of source into the same fork of target. A source without that fork copies
// nothing.
Outcome CopyNamedFork(const FSRef& source, const FSRef& target, const HFSUniStr255& forkName,
                      SInt64* copied, CopyProgressProc progress, const CopyFlags& flags)
{
    ForkHolder in, out;
    OSErr err = FSOpenFork(&source, forkName.length, forkName.unicode, fsRdPerm, &in.refNum);
    if (err == eofErr || err == errFSForkNotFound)
        return Outcome::kDone;
    if (err != noErr || FSOpenFork(&target, forkName.length, forkName.unicode, fsWrPerm,
                                   &out.refNum) != noErr)
        return Outcome::kFailed;
    Outcome outcome = CopyFork(in.refNum, out.refNum, copied, progress, flags);
    if (FSCloseFork(out.refNum) != noErr && outcome == Outcome::kDone)
        outcome = Outcome::kFailed;
    out.refNum = 0;
    return outcome;
}

bool Utf8Path(const WCHAR* path, std::string& utf8)
{
    std::u16string full;
    return WYNMakeFullPath(path, full) && WYNPathToUTF8(full, utf8);
}

bool SameItem(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    return macsim::stat(a.c_str(), &sa) == 0 && macsim::stat(b.c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

CopyOutcome CopyFileWithOutcome(WCHAR* source, WCHAR* destination, SInt64* copied,
                                CopyProgressProc progress, const CopyFlags& flags,
                                bool withMacData)
{
    if (copied)
        *copied = 0;
    if (!source || !destination)
        return Outcome::kFailed;
    ReplaceAntiW(source);
    ReplaceAntiW(destination);
    std::string from, to;
    if (!Utf8Path(source, from) || !Utf8Path(destination, to))
        return Outcome::kFailed;
    size_t slash = to.rfind('/');
    if (slash == std::string::npos || slash + 1 == to.size())
        return Outcome::kFailed;

    FSRef sourceRef;
    FSCatalogInfo info;
    Boolean isFolder = false;
    const FSCatalogInfoBitmap kCarried = kFSCatInfoCreateDate | kFSCatInfoContentMod |
                                         kFSCatInfoAccessDate | kFSCatInfoFinderInfo;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(from.c_str()), &sourceRef, &isFolder) != noErr ||
        isFolder ||
        FSGetCatalogInfo(&sourceRef, kCarried | kFSCatInfoPermissions, &info, nullptr, nullptr,
                         nullptr) != noErr)
        return Outcome::kFailed;
    if (SameItem(from, to))
        return Outcome::kDone;

    // The copy is made under a unique name beside the destination and renamed into place.
    std::u16string prefix = std::u16string(destination, destination + wcslen(destination));
    prefix.resize(prefix.rfind(u'/') + 1);
    prefix += u".wyncopy-";
    WCHAR temp[1024];
    if (!WYNGenerateFileName(temp, 1024, prefix.c_str(), nullptr, 6))
        return Outcome::kFailed;
    std::string tempPath;
    FSRef tempRef;
    if (!Utf8Path(temp, tempPath) ||
        FSPathMakeRef(reinterpret_cast<const UInt8*>(tempPath.c_str()), &tempRef, nullptr) != noErr) {
        WYNDeleteFile(temp);
        return Outcome::kFailed;
    }

    HFSUniStr255 dataFork, resourceFork;
    FSGetDataForkName(&dataFork);
    FSGetResourceForkName(&resourceFork);
    Outcome outcome = CopyNamedFork(sourceRef, tempRef, dataFork, copied, progress, flags);
    if (outcome == Outcome::kDone && withMacData)
        outcome = CopyNamedFork(sourceRef, tempRef, resourceFork, nullptr, progress, flags);
    if (outcome != Outcome::kDone) {
        WYNDeleteFile(temp);
        return outcome;
    }

    // Writing the information (blank for a data-only copy) gives the copy its own hidden
    // companion, which replaces the one of a file it overwrites.
    if (!withMacData)
        std::memset(info.finderInfo, 0, sizeof info.finderInfo);
    FSSetCatalogInfo(&tempRef, withMacData ? kCarried : kFSCatInfoFinderInfo, &info);
    // Programs stay executable; nothing becomes writable by others.
    macsim::chmod(tempPath.c_str(), mode_t(info.permissions[2] & 0755) | 0644);
    if (macsim::rename(tempPath.c_str(), to.c_str()) != 0) {
        WYNDeleteFile(temp);
        return Outcome::kFailed;
    }
    return Outcome::kDone;
}

int FileCopyMac(WCHAR* source, WCHAR* destination, SInt64* copied, CopyProgressProc progress,
                const std::atomic<bool>* cancel, const std::atomic<bool>* pause)
{
    CopyFlags flags(cancel, pause);
    return CopyFileWithOutcome(source, destination, copied, progress, flags, true) !=
                   CopyOutcome::kFailed;
}

int FileCopy(WCHAR* source, WCHAR* destination, SInt64* copied, CopyProgressProc progress,
             const std::atomic<bool>* cancel, const std::atomic<bool>* pause)
{
    CopyFlags flags(cancel, pause);
    return CopyFileWithOutcome(source, destination, copied, progress, flags, false) !=
                   CopyOutcome::kFailed;
}
