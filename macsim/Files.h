// The File Manager of the simulated Mac: references to items, catalogue information,
// folder iteration, creation, deletion, moves, renames and fork access. Every item lives
// on the simulated startup volume ("/") or on a mounted volume ("/Volumes/NAME"), mapped
// onto the host under MACSIM_ROOT (MacsimRoot.h).
//
// Names are looked up exactly first and then without regard to ASCII letter case, as the
// Mac's usual disk format does. A name shown by these calls spells a host ':' as '/', the
// way the Mac shows POSIX names. Offsets and sizes of forks are 64-bit throughout.
#pragma once

#include "MacTypes.h"

#include <type_traits>

// ---- Result codes of the File Manager beyond the shared ones of MacTypes.h.
enum : OSErr {
    dirFulErr = -33,
    posErr = -40,
    tmfoErr = -42,
    fLckdErr = -45,
    vLckdErr = -46,
    opWrErr = -49,
    rfNumErr = -51,
    badMovErr = -122,
    notAFileErr = -1302,
    diffVolErr = -1303,
    errFSForkNotFound = -1409,
    errFSNoMoreItems = -1417,
    errFSBadFSRef = -1401,
    errFSBadItemCount = -1418,
    errFSPathTooLong = -1420,
};

typedef SInt16 FSVolumeRefNum;
typedef SInt16 FSIORefNum;
typedef UInt32 FSCatalogInfoBitmap;
typedef UInt32 TextEncoding;

// An item reference: opaque, 80 bytes, copied by value (arrays move it as plain bytes). It
// names the item by its path as spelled on disk when the reference was made; a reference
// to an item that has since gone answers fnfErr.
struct FSRef {
    UInt8 hidden[80];
};
static_assert(sizeof(FSRef) == 80 && std::is_trivially_copyable<FSRef>::value, "plain record");

// The older item record (FSSpec): volume, parent folder and name (a Pascal string of at
// most 63 bytes). An item whose name does not fit is specified by its own folder id with
// an empty name, which FSpMakeFSRef reads as the folder itself.
struct FSSpec {
    FSVolumeRefNum vRefNum;
    SInt32 parID;
    UInt8 name[64];
};
static_assert(std::is_trivially_copyable<FSSpec>::value, "plain record");

// A name of at most 255 UTF-16 units.
struct HFSUniStr255 {
    UInt16 length;
    UniChar unicode[255];
};

// Seconds since 1 January 1904 (UTC), 48 bits, with a 16-bit fraction.
struct UTCDateTime {
    UInt16 highSeconds;
    UInt32 lowSeconds;
    UInt16 fraction;
};

enum : FSCatalogInfoBitmap {
    kFSCatInfoNone = 0x0000,
    kFSCatInfoNodeFlags = 0x0002,
    kFSCatInfoVolume = 0x0004,
    kFSCatInfoParentDirID = 0x0008,
    kFSCatInfoNodeID = 0x0010,
    kFSCatInfoCreateDate = 0x0020,
    kFSCatInfoContentMod = 0x0040,
    kFSCatInfoAccessDate = 0x0100,
    kFSCatInfoPermissions = 0x0400,
    kFSCatInfoFinderInfo = 0x0800,
    kFSCatInfoValence = 0x2000,
    kFSCatInfoDataSizes = 0x4000,
    kFSCatInfoRsrcSizes = 0x8000,
    kFSCatInfoGettableInfo = 0xFFFF,
};

enum : UInt16 {
    kFSNodeLockedMask = 0x0001,
    kFSNodeIsDirectoryMask = 0x0010,
};

struct FSCatalogInfo {
    UInt16 nodeFlags;
    FSVolumeRefNum volume;
    UInt32 parentDirID;
    UInt32 nodeID;
    UTCDateTime createDate;
    UTCDateTime contentModDate;
    UTCDateTime accessDate;
    UInt32 permissions[4];  // [0] owner id, [1] group id, [2] mode bits
    UInt8 finderInfo[16];   // files: type, creator, flags, location; folders: as set
    UInt32 valence;         // entries of a folder
    UInt64 dataLogicalSize;
    UInt64 dataPhysicalSize;
    UInt64 rsrcLogicalSize;
    UInt64 rsrcPhysicalSize;
};

// Figures of a volume, in blocks of blockSize bytes.
struct FSVolumeInfo {
    UInt32 blockSize;
    UInt32 totalBlocks;
    UInt32 freeBlocks;
    UInt64 totalBytes;
    UInt64 freeBytes;
};
typedef UInt32 FSVolumeInfoBitmap;
enum : FSVolumeInfoBitmap {
    kFSVolInfoNone = 0,
    kFSVolInfoSizes = 0x0004,
    kFSVolInfoBlocks = 0x0008,
};

typedef struct OpaqueFSIterator* FSIterator;
enum : UInt32 { kFSIterateFlat = 0 };

// Fork access.
enum : SInt8 { fsCurPerm = 0, fsRdPerm = 1, fsWrPerm = 2, fsRdWrPerm = 3 };
enum : UInt16 { fsAtMark = 0, fsFromStart = 1, fsFromLEOF = 2, fsFromMark = 3 };

enum : TextEncoding { kTextEncodingUnknown = 0xFFFF, kTextEncodingUnicodeDefault = 0x0100 };

// ---- References and paths.

// A reference to the item at a simulated path (UTF-8, absolute; a relative path is taken
// from "/", the working folder of a program started from the desktop). Symbolic links are
// followed inside the simulated volume only. isDirectory may be null.
OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);
// The simulated path of an item, NUL-terminated; errFSPathTooLong when it does not fit.
OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize);
// The child of a folder by name.
OSErr FSMakeFSRefUnicode(const FSRef* parent, UniCharCount nameLength, const UniChar* name,
                         TextEncoding textEncodingHint, FSRef* newRef);
OSErr FSpMakeFSRef(const FSSpec* spec, FSRef* ref);
// Aliases are not made by the simulation (links are followed by the lookups above): the
// reference is left as it is and wasAliased answered false.
OSErr FSResolveAliasFile(FSRef* ref, Boolean resolveAliasChains, Boolean* targetIsFolder,
                         Boolean* wasAliased);

// ---- Catalogue information. Any of the outputs may be null.
OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* info,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef);
// Sets the modification date and the mode bits; other information is not settable yet
// (paramErr).
OSErr FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* info);

// ---- Folder iteration: one pass over the entries of a folder in name order.
OSErr FSOpenIterator(const FSRef* container, UInt32 iteratorFlags, FSIterator* iterator);
OSErr FSCloseIterator(FSIterator iterator);
// Up to maximumObjects entries; errFSNoMoreItems once the folder is used up (with the
// entries of the last, partial batch still delivered). Any output array may be null.
OSErr FSGetCatalogInfoBulk(FSIterator iterator, UInt32 maximumObjects, UInt32* actualObjects,
                           Boolean* containerChanged, FSCatalogInfoBitmap whichInfo,
                           FSCatalogInfo* catalogInfos, FSRef* refs, FSSpec* specs,
                           HFSUniStr255* names);

// ---- Creation, deletion, moves and renames. Files are made 0644, folders 0755, under
// the umask. Outputs may be null.
OSErr FSCreateFileUnicode(const FSRef* parent, UniCharCount nameLength, const UniChar* name,
                          FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* info,
                          FSRef* newRef, FSSpec* newSpec);
OSErr FSCreateDirectoryUnicode(const FSRef* parent, UniCharCount nameLength,
                               const UniChar* name, FSCatalogInfoBitmap whichInfo,
                               const FSCatalogInfo* info, FSRef* newRef, FSSpec* newSpec,
                               UInt32* newDirID);
// A file or an empty folder; fBsyErr for a folder that is not empty.
OSErr FSDeleteObject(const FSRef* ref);
// Into another folder of the same volume, keeping the name; dupFNErr when taken.
OSErr FSMoveObject(const FSRef* ref, const FSRef* destDirectory, FSRef* newRef);
OSErr FSRenameUnicode(const FSRef* ref, UniCharCount nameLength, const UniChar* name,
                      TextEncoding textEncodingHint, FSRef* newRef);

// ---- Forks. A fork reference number is never 0 (0 stands for "not open") nor negative.
// On a volume given a capacity (MountTable.h), writing or setting a size past the room left
// fails dskFulErr, and a fork made shorter gives its bytes back, as deleting, replacing or
// emptying a file does.
OSErr FSGetDataForkName(HFSUniStr255* dataForkName);
OSErr FSGetResourceForkName(HFSUniStr255* resourceForkName);
OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName,
                 SInt8 permissions, FSIORefNum* forkRefNum);
// Reads from the given position and moves the mark past what was read; eofErr when fewer
// bytes than asked were there.
OSErr FSReadFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset,
                 ByteCount requestCount, void* buffer, ByteCount* actualCount);
OSErr FSWriteFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset,
                  ByteCount requestCount, const void* buffer, ByteCount* actualCount);
OSErr FSGetForkPosition(FSIORefNum forkRefNum, SInt64* position);
// A mark past the end is set to the end and answered eofErr; before the start, posErr.
OSErr FSSetForkPosition(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset);
OSErr FSGetForkSize(FSIORefNum forkRefNum, SInt64* forkSize);
OSErr FSSetForkSize(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset);
OSErr FSCloseFork(FSIORefNum forkRefNum);

// The older fork calls, on the same reference numbers. Counts are per call; positions and
// ends of file are 64-bit so files past 2 GiB work.
OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, SInt16* refNum);
OSErr FSRead(SInt16 refNum, SInt32* count, void* buffer);
OSErr FSWrite(SInt16 refNum, SInt32* count, const void* buffer);
OSErr GetFPos(SInt16 refNum, SInt64* filePos);
OSErr SetFPos(SInt16 refNum, SInt16 posMode, SInt64 posOff);
OSErr GetEOF(SInt16 refNum, SInt64* logEOF);
OSErr SetEOF(SInt16 refNum, SInt64 logEOF);
OSErr FSClose(SInt16 refNum);

// ---- Volumes and the default folder.
OSErr FSGetVolumeInfo(FSVolumeRefNum volume, UInt32 volumeIndex, FSVolumeRefNum* actualVolume,
                      FSVolumeInfoBitmap whichInfo, FSVolumeInfo* info, HFSUniStr255* volumeName,
                      FSRef* rootDirectory);
// The default volume and folder of the File Manager (name is ignored and may be null).
OSErr HSetVol(const UInt8* volName, FSVolumeRefNum vRefNum, SInt32 dirID);
OSErr HGetVol(UInt8* volName, FSVolumeRefNum* vRefNum, SInt32* dirID);

namespace macsim {

// Test switch: make name lookups tell letter case apart, as a case-sensitive disk does.
void SetCaseSensitiveLookup(bool caseSensitive);

}  // namespace macsim
