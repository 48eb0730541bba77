// Catalogue information of items and the iteration over a folder's entries.
#include "FileChanges.h"
#include "FileRefTable.h"
#include "FileSidecar.h"
#include "MacPathResolver.h"
#include "MacUnicode.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <vector>

// The folder's visible entry names are captured once when the iterator opens, and next is the
// index of the first one not yet handed out. Entries added later are never seen, and entries
// removed later are found missing one by one during the bulk call.
struct OpaqueFSIterator {
    std::string folder;  // simulated path of the folder
    std::vector<std::string> names;
    size_t next = 0;
};

namespace {

// Added to Unix seconds to count seconds from the 1904 epoch instead of from 1970.
constexpr SInt64 kSecondsFrom1904To1970 = 2082844800;

UTCDateTime MacDate(const struct timespec& t)
{
    // For tv_sec 0 the sum is 2082844800, which fits in 32 bits, so highSeconds is 0 and
    // lowSeconds holds it all. The fraction is in units of 1/65536 second: a tv_nsec of 500000000
    // gives (500000000 << 16) / 1000000000 = 32768.
    UInt64 seconds = UInt64(SInt64(t.tv_sec) + kSecondsFrom1904To1970);
    UTCDateTime d;
    d.highSeconds = UInt16(seconds >> 32);
    d.lowSeconds = UInt32(seconds);
    d.fraction = UInt16((UInt64(t.tv_nsec) << 16) / 1000000000u);
    return d;
}

struct timespec UnixTime(const UTCDateTime& d)
{
    // This reverses MacDate. A fraction of 32768 gives (32768 * 1000000000) >> 16 = 500000000 ns,
    // so a round trip keeps only 1/65536-second precision.
    SInt64 seconds = (SInt64(d.highSeconds) << 32 | d.lowSeconds) - kSecondsFrom1904To1970;
    struct timespec t;
    t.tv_sec = time_t(seconds);
    t.tv_nsec = long((UInt64(d.fraction) * 1000000000u) >> 16);
    return t;
}

// A date as the companion stores it (big-endian high seconds, low seconds, fraction).
void StoreDate(const UTCDateTime& d, UInt8* out)
{
    // The byte layout is fixed whatever the host byte order is, so companion data means the same
    // on any machine.
    out[0] = UInt8(d.highSeconds >> 8);
    out[1] = UInt8(d.highSeconds);
    for (int i = 0; i < 4; ++i)
        out[2 + i] = UInt8(d.lowSeconds >> (24 - 8 * i));
    out[6] = UInt8(d.fraction >> 8);
    out[7] = UInt8(d.fraction);
}

UTCDateTime StoredDate(const UInt8* in)
{
    UTCDateTime d;
    d.highSeconds = UInt16(in[0] << 8 | in[1]);
    d.lowSeconds = UInt32(in[2]) << 24 | UInt32(in[3]) << 16 | UInt32(in[4]) << 8 | in[5];
    d.fraction = UInt16(in[6] << 8 | in[7]);
    return d;
}

// Eight zero bytes mean no creation date was stored, and FillCatalogInfo then keeps the
// modification time as the creation date.
bool StoredDateSet(const UInt8* in)
{
    for (int i = 0; i < 8; ++i)
        if (in[i])
            return true;
    return false;
}

// The visible entries of a host folder, in byte order.
bool ListFolder(const std::string& host, std::vector<std::string>& names, int& err)
{
    // An empty host path lists "/". On failure errno goes to err and names is left as it was.
    DIR* dir = ::opendir(host.empty() ? "/" : host.c_str());
    if (!dir) {
        err = errno;
        return false;
    }
    while (struct dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        // Companion (sidecar) entries are hidden here, so they never appear as items in listings,
        // valence counts or iterators.
        if (name != "." && name != ".." && !macsim::IsSidecarName(name))
            names.push_back(std::move(name));
    }
    ::closedir(dir);
    // Sorting makes the order independent of the order readdir returns, so repeated listings and
    // iterations agree.
    std::sort(names.begin(), names.end());
    return true;
}

void FillCatalogInfo(const std::string& mac, const std::string& host, const struct stat& st,
                     FSCatalogInfoBitmap which, FSCatalogInfo& info)
{
    // The structure is zeroed first, so fields that were not requested read as 0 rather than stale
    // data.
    std::memset(&info, 0, sizeof info);
    bool isDir = S_ISDIR(st.st_mode);
    if (which & kFSCatInfoNodeFlags)
        info.nodeFlags = isDir ? kFSNodeIsDirectoryMask : 0;
    if (which & kFSCatInfoVolume)
        info.volume = macsim::VolumeOfPath(mac);
    if (which & kFSCatInfoParentDirID)
        info.parentDirID = mac == "/" ? 1 : macsim::NodeIdOfPath(macsim::ParentOfPath(mac));
    if (which & kFSCatInfoNodeID)
        info.nodeID = macsim::NodeIdOfPath(mac);
    if (which & (kFSCatInfoCreateDate | kFSCatInfoContentMod))
        info.contentModDate = info.createDate = MacDate(st.st_mtim);
    if (which & kFSCatInfoAccessDate)
        info.accessDate = MacDate(st.st_atim);
    if (which & kFSCatInfoPermissions) {
        // The permissions fields hold the owner, the group and the low 12 mode bits (permissions
        // plus the setuid, setgid and sticky bits).
        info.permissions[0] = st.st_uid;
        info.permissions[1] = st.st_gid;
        info.permissions[2] = st.st_mode & 07777;
    }
    // The companion is read only when one of the three fields it supplies is requested.
    if (which & (kFSCatInfoFinderInfo | kFSCatInfoRsrcSizes | kFSCatInfoCreateDate)) {
        macsim::SidecarInfo side = macsim::ReadSidecar(host);
        if (which & kFSCatInfoCreateDate && side.exists && StoredDateSet(side.createDate))
            info.createDate = StoredDate(side.createDate);
        // Folders keep their flags (custom icon...) in the same 16 bytes as files do.
        if (which & kFSCatInfoFinderInfo)
            std::memcpy(info.finderInfo, side.finderInfo, sizeof info.finderInfo);
        if (which & kFSCatInfoRsrcSizes && !isDir)
            info.rsrcLogicalSize = info.rsrcPhysicalSize = side.rsrcSize;
    }
    // Valence counts the same visible entries an iterator would return. If the folder cannot be
    // listed it stays 0.
    if (which & kFSCatInfoValence && isDir) {
        std::vector<std::string> names;
        int err = 0;
        if (ListFolder(host, names, err))
            info.valence = UInt32(names.size());
    }
    if (which & kFSCatInfoDataSizes && !isDir) {
        info.dataLogicalSize = UInt64(st.st_size);
        // st_blocks counts 512-byte units, so 8 blocks report 4096 bytes.
        info.dataPhysicalSize = UInt64(st.st_blocks) * 512;
    }
}

// Everything FSGetCatalogInfo and the bulk call hand out about one item.
void Describe(const std::string& mac, const std::string& host, const struct stat& st,
              FSCatalogInfoBitmap which, FSCatalogInfo* info, HFSUniStr255* name, FSSpec* spec,
              FSRef* ref)
{
    // Each output is optional. A name that cannot be converted is returned with length 0 instead
    // of failing the call.
    if (info)
        FillCatalogInfo(mac, host, st, which, *info);
    if (name && !macsim::UnicodeFromHostName(macsim::LeafOfPath(mac), *name))
        name->length = 0;
    if (spec)
        macsim::MakeFSSpec(mac, spec);
    if (ref)
        macsim::MakeFSRef(mac, ref);
}

}  // namespace

OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* info,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef)
{
    std::string mac, host;
    struct stat st;
    OSErr err = macsim::ExistingItem(ref, mac, host, st);
    if (err != noErr)
        return err;
    // No item ref is produced here, because the caller's last pointer receives the parent's ref,
    // not the item's own.
    Describe(mac, host, st, whichInfo, info, outName, fsSpec, nullptr);
    if (outName && mac == "/")
        outName->length = 0;
    if (parentRef) {
        // The root has no parent, so it gets an all-zero ref.
        if (mac == "/")
            std::memset(parentRef, 0, sizeof *parentRef);
        else
            macsim::MakeFSRef(macsim::ParentOfPath(mac), parentRef);
    }
    return noErr;
}

OSErr FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* info)
{
    constexpr FSCatalogInfoBitmap settable = kFSCatInfoCreateDate | kFSCatInfoContentMod |
                                             kFSCatInfoAccessDate | kFSCatInfoPermissions |
                                             kFSCatInfoFinderInfo;
    // A request with any bit outside the five settable fields is refused before anything on disk
    // changes.
    if (!info || (whichInfo & ~settable))
        return paramErr;
    std::string mac, host;
    struct stat st;
    OSErr err = macsim::ExistingItem(ref, mac, host, st);
    if (err != noErr)
        return err;
    // The mode, the times and the companion are written in that order. A failure in a later step
    // leaves the earlier ones applied.
    if (whichInfo & kFSCatInfoPermissions &&
        macsim::host::chmod(host.c_str(), mode_t(info->permissions[2] & 07777)) != 0)
        return macsim::OSErrFromErrno(errno);
    if (whichInfo & (kFSCatInfoContentMod | kFSCatInfoAccessDate)) {
        struct timespec times[2];
        // UTIME_OMIT leaves alone whichever of the two times was not requested.
        // AT_SYMLINK_NOFOLLOW sets the times of a link itself, not of its target.
        times[0].tv_nsec = times[1].tv_nsec = UTIME_OMIT;
        if (whichInfo & kFSCatInfoAccessDate)
            times[0] = UnixTime(info->accessDate);
        if (whichInfo & kFSCatInfoContentMod)
            times[1] = UnixTime(info->contentModDate);
        if (::utimensat(AT_FDCWD, host.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
            return macsim::OSErrFromErrno(errno);
    }
    if (whichInfo & (kFSCatInfoFinderInfo | kFSCatInfoCreateDate)) {
        // The creation date exists only in the companion. A null pointer is passed for whichever
        // of the finder info or the date was not requested.
        UInt8 date[8];
        StoreDate(info->createDate, date);
        int sideErr = macsim::WriteSidecarInfo(host, whichInfo & kFSCatInfoFinderInfo ? info->finderInfo : nullptr,
                                               whichInfo & kFSCatInfoCreateDate ? date : nullptr);
        if (sideErr)
            return macsim::OSErrFromErrno(sideErr);
    }
    return noErr;
}

OSErr FSOpenIterator(const FSRef* container, UInt32 iteratorFlags, FSIterator* iterator)
{
    // Only flat iteration is accepted. *iterator stays null on every failure after this point.
    if (!iterator || iteratorFlags != kFSIterateFlat)
        return paramErr;
    *iterator = nullptr;
    std::string mac, host;
    struct stat st;
    OSErr err = macsim::ExistingItem(container, mac, host, st);
    if (err != noErr)
        return err;
    if (!S_ISDIR(st.st_mode))
        return dirNFErr;
    auto it = new OpaqueFSIterator;
    it->folder = mac;
    int listErr = 0;
    if (!ListFolder(host, it->names, listErr)) {
        delete it;
        return macsim::OSErrFromErrno(listErr);
    }
    *iterator = it;
    return noErr;
}

OSErr FSCloseIterator(FSIterator iterator)
{
    if (!iterator)
        return paramErr;
    // Deleting the iterator also frees its name list.
    delete iterator;
    return noErr;
}

OSErr FSGetCatalogInfoBulk(FSIterator iterator, UInt32 maximumObjects, UInt32* actualObjects,
                           Boolean* containerChanged, FSCatalogInfoBitmap whichInfo,
                           FSCatalogInfo* catalogInfos, FSRef* refs, FSSpec* specs,
                           HFSUniStr255* names)
{
    // The counters are reset first, so they hold valid values even when the call fails with
    // paramErr.
    if (actualObjects)
        *actualObjects = 0;
    if (containerChanged)
        *containerChanged = 0;
    if (!iterator)
        return paramErr;
    if (maximumObjects == 0)
        return errFSBadItemCount;
    UInt32 count = 0;
    // Each filled output array must have room for maximumObjects entries, because results are
    // stored at index count.
    while (count < maximumObjects && iterator->next < iterator->names.size()) {
        const std::string& name = iterator->names[iterator->next++];
        std::string mac = macsim::ChildPath(iterator->folder, name);
        std::string host = macsim::HostOfResolved(mac);
        struct stat st;
        // An entry that has vanished since the listing takes no output slot and sets
        // containerChanged.
        if (::lstat(host.c_str(), &st) != 0) {
            if (containerChanged)
                *containerChanged = 1;  // gone since the folder was read
            continue;
        }
        // A link is described by what it leads to inside the volume; a broken one as itself.
        macsim::ResolvedPath target;
        if (S_ISLNK(st.st_mode) &&
            macsim::ResolveMacPath(mac, macsim::LeafLink::Follow, target) == 0 && target.exists &&
            ::lstat(target.host.c_str(), &st) == 0) {
            mac = target.mac;
            host = target.host;
        }
        Describe(mac, host, st, whichInfo, catalogInfos ? catalogInfos + count : nullptr,
                 nullptr, specs ? specs + count : nullptr, refs ? refs + count : nullptr);
        // The returned name is always the entry's own name, even when the info, spec and ref
        // describe the link's target.
        if (names && !macsim::UnicodeFromHostName(name, names[count]))
            names[count].length = 0;
        ++count;
    }
    if (actualObjects)
        *actualObjects = count;
    // With 3 entries left and maximumObjects 3, the call returns noErr with 3 results, and the
    // next call returns errFSNoMoreItems with 0. With maximumObjects 5 it returns the 3 entries
    // together with errFSNoMoreItems.
    return count < maximumObjects ? OSErr(errFSNoMoreItems) : OSErr(noErr);
}
