// Creating, deleting, moving and renaming items.
#include "FileChanges.h"
#include "FileRefTable.h"
#include "FileSidecar.h"
#include "MacPathResolver.h"
#include "MacUnicode.h"
#include "MountTable.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The simulated and host paths of a new entry in an existing folder; dupFNErr when an
// entry of that name (in any letter case, unless lookups tell case apart) is there.
OSErr NewChild(const FSRef* parent, UniCharCount nameLength, const UniChar* name,
               std::string& mac, std::string& host)
{
    std::string parentMac, parentHost;
    struct stat st;
    // The parent must exist and be a folder. Its host path is then searched for an entry with the
    // new name.
    OSErr err = macsim::ExistingItem(parent, parentMac, parentHost, st);
    if (err != noErr)
        return err;
    if (!S_ISDIR(st.st_mode))
        return dirNFErr;
    std::string hostName;
    // A name that cannot be converted to a host name, or one that would collide with companion
    // naming, is refused.
    if (!macsim::HostNameFromUnicode(name, nameLength, hostName) || macsim::IsSidecarName(hostName))
        return bdNamErr;
    std::string existing;
    int found = macsim::FindEntry(parentHost, hostName, existing);
    // FindEntry returns 0 when an entry exists, ENOENT when none does, and any other errno when
    // the search itself failed.
    if (found == 0)
        return dupFNErr;
    if (found != ENOENT)
        return macsim::OSErrFromErrno(found);
    mac = macsim::ChildPath(parentMac, hostName);
    // The length limit applies to the full simulated path, so a short name under a deep folder can
    // still fail.
    if (mac.size() > macsim::kMaxMacPath)
        return errFSPathTooLong;
    host = macsim::HostOfResolved(mac);
    return noErr;
}

void Hand(const std::string& mac, FSRef* ref, FSSpec* spec)
{
    if (ref)
        macsim::MakeFSRef(mac, ref);
    if (spec)
        macsim::MakeFSSpec(mac, spec);
}

// Renames a host entry and carries its companion; nothing is replaced.
OSErr MoveEntry(const std::string& fromHost, const std::string& toHost)
{
    // The false argument means an existing target is not replaced.
    return macsim::OSErrFromErrno(macsim::MountTable::Rename(fromHost, toHost, false));
}

}  // namespace

OSErr FSCreateFileUnicode(const FSRef* parent, UniCharCount nameLength, const UniChar* name,
                          FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* info,
                          FSRef* newRef, FSSpec* newSpec)
{
    std::string mac, host;
    OSErr err = NewChild(parent, nameLength, name, mac, host);
    if (err != noErr)
        return err;
    // O_EXCL turns a file created between the lookup and this open into EEXIST, which maps to
    // dupFNErr.
    int fd = macsim::host::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return macsim::OSErrFromErrno(errno);
    ::close(fd);
    Hand(mac, newRef, newSpec);
    // The requested info is applied after the file exists and the outputs are filled. If setting
    // it fails, the new file remains and that error is returned.
    if (whichInfo != kFSCatInfoNone && info) {
        FSRef ref;
        macsim::MakeFSRef(mac, &ref);
        return FSSetCatalogInfo(&ref, whichInfo, info);
    }
    return noErr;
}

OSErr FSCreateDirectoryUnicode(const FSRef* parent, UniCharCount nameLength,
                               const UniChar* name, FSCatalogInfoBitmap whichInfo,
                               const FSCatalogInfo* info, FSRef* newRef, FSSpec* newSpec,
                               UInt32* newDirID)
{
    std::string mac, host;
    OSErr err = NewChild(parent, nameLength, name, mac, host);
    if (err != noErr)
        return err;
    if (macsim::host::mkdir(host.c_str(), 0755) != 0)
        return macsim::OSErrFromErrno(errno);
    Hand(mac, newRef, newSpec);
    if (newDirID)
        *newDirID = macsim::NodeIdOfPath(mac);
    if (whichInfo != kFSCatInfoNone && info) {
        FSRef ref;
        macsim::MakeFSRef(mac, &ref);
        return FSSetCatalogInfo(&ref, whichInfo, info);
    }
    return noErr;
}

OSErr FSDeleteObject(const FSRef* ref)
{
    std::string mac, host;
    struct stat st;
    OSErr err = macsim::ExistingItem(ref, mac, host, st);
    if (err != noErr)
        return err;
    // Both the startup root and any "/Volumes/NAME" root are refused.
    if (mac == "/" || macsim::ParentOfPath(mac) == "/Volumes")
        return fBsyErr;  // a volume's root is not deleted, it is unmounted
    if (!S_ISDIR(st.st_mode))
        return macsim::OSErrFromErrno(macsim::DeleteWithSidecar(host));
    if (macsim::host::rmdir(host.c_str()) != 0)
        return macsim::OSErrFromErrno(errno);
    return macsim::OSErrFromErrno(macsim::DeleteSidecar(host));
}

OSErr FSMoveObject(const FSRef* ref, const FSRef* destDirectory, FSRef* newRef)
{
    std::string mac, host, destMac, destHost;
    struct stat st, destSt;
    OSErr err = macsim::ExistingItem(ref, mac, host, st);
    if (err == noErr)
        err = macsim::ExistingItem(destDirectory, destMac, destHost, destSt);
    if (err != noErr)
        return err;
    if (!S_ISDIR(destSt.st_mode))
        return dirNFErr;
    if (macsim::VolumeOfPath(mac) != macsim::VolumeOfPath(destMac))
        return diffVolErr;
    // The comparison uses mac plus "/", so moving "/a/b" into "/a/bc" is allowed while moving it
    // into "/a/b/c" is refused.
    if (destMac == mac || destMac.compare(0, mac.size() + 1, mac + "/") == 0)
        return badMovErr;  // into itself
    std::string leaf = macsim::LeafOfPath(mac);
    std::string existing;
    int found = macsim::FindEntry(destHost, leaf, existing);
    // Moving an item into the folder it is already in finds the item itself and succeeds without
    // moving anything.
    if (found == 0)
        return destMac == macsim::ParentOfPath(mac) ? OSErr(noErr) : OSErr(dupFNErr);
    std::string newMac = macsim::ChildPath(destMac, leaf);
    if (newMac.size() > macsim::kMaxMacPath)
        return errFSPathTooLong;
    err = MoveEntry(host, macsim::HostOfResolved(newMac));
    if (err == noErr && newRef)
        macsim::MakeFSRef(newMac, newRef);
    return err;
}

OSErr FSRenameUnicode(const FSRef* ref, UniCharCount nameLength, const UniChar* name,
                      TextEncoding, FSRef* newRef)
{
    std::string mac, host;
    struct stat st;
    OSErr err = macsim::ExistingItem(ref, mac, host, st);
    if (err != noErr)
        return err;
    // The startup root cannot be renamed.
    if (mac == "/")
        return paramErr;
    std::string hostName;
    if (!macsim::HostNameFromUnicode(name, nameLength, hostName) || macsim::IsSidecarName(hostName))
        return bdNamErr;
    std::string parentMac = macsim::ParentOfPath(mac);
    std::string newMac = macsim::ChildPath(parentMac, hostName);
    if (newMac.size() > macsim::kMaxMacPath)
        return errFSPathTooLong;
    std::string newHost = macsim::HostOfResolved(newMac);
    // Renaming to the identical name skips the lookup and the move, and still returns a ref.
    if (newMac != mac) {
        std::string existing;
        int found = macsim::FindEntry(macsim::HostOfResolved(parentMac), hostName, existing);
        // Another entry of that name blocks the rename; the item itself only changes case.
        if (found == 0 && existing != macsim::LeafOfPath(mac))
            return dupFNErr;
        if (found != 0 && found != ENOENT)
            return macsim::OSErrFromErrno(found);
        err = MoveEntry(host, newHost);
        if (err != noErr)
            return err;
    }
    if (newRef)
        macsim::MakeFSRef(newMac, newRef);
    return noErr;
}
