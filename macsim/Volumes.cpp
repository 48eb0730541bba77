// Volumes of the simulated Mac: "/" and every folder under "/Volumes", with the figures of
// the mount table (MountTable.h); and the File Manager's default volume and folder.
#include "FileRefTable.h"
#include "FileSidecar.h"
#include "MacPathResolver.h"
#include "MacUnicode.h"
#include "MountTable.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace {

// The default volume and folder that HSetVol stores and HGetVol reports; until a successful
// HSetVol, HGetVol answers -1 and 2.
std::atomic<SInt16> gDefaultVolume{-1};
std::atomic<SInt32> gDefaultFolder{2};

// The mounted volumes other than the startup volume, in name order.
std::vector<std::string> MountedVolumes()
{
    std::vector<std::string> names;
    std::string host = macsim::HostOfResolved("/Volumes");
    if (DIR* dir = ::opendir(host.c_str())) {
        while (struct dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            struct stat st;
            // Only folders count: stat follows links, so a link to a folder is a volume; dot
            // entries and companion files never are.
            if (name != "." && name != ".." && !macsim::IsSidecarName(name) &&
                ::stat((host + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                names.push_back(name);
        }
        ::closedir(dir);
    }
    // Sorted so that the same set of folders always gives the same index, e.g. index 3 is the
    // second name.
    std::sort(names.begin(), names.end());
    return names;
}

// The 32-bit block counts saturate, e.g. 5,000,000,000 becomes 0xFFFFFFFF; the byte totals below
// use the unclamped 64-bit counts.
UInt32 Clamp32(UInt64 value) { return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : UInt32(value); }

}  // namespace

OSErr FSGetVolumeInfo(FSVolumeRefNum volume, UInt32 volumeIndex, FSVolumeRefNum* actualVolume,
                      FSVolumeInfoBitmap whichInfo, FSVolumeInfo* info, HFSUniStr255* volumeName,
                      FSRef* rootDirectory)
{
    std::string root;
    // A nonzero volume is looked up by number; otherwise volumeIndex picks: 1 is "/", 2 and up are
    // mounted[index - 2].
    if (volume != 0) {
        if (!macsim::RootOfVolume(volume, root))
            return nsvErr;
    } else if (volumeIndex == 1) {
        root = "/";
    } else {
        std::vector<std::string> mounted = MountedVolumes();
        // Checking index < 2 first keeps the unsigned index - 2 from wrapping; with two mounted
        // volumes, 4 fails nsvErr.
        if (volumeIndex < 2 || volumeIndex - 2 >= mounted.size())
            return nsvErr;
        root = "/Volumes/" + mounted[volumeIndex - 2];
    }
    std::string host = macsim::HostOfResolved(root);
    struct stat st;
    if (::stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return nsvErr;
    if (actualVolume)
        *actualVolume = macsim::VolumeOfPath(root);
    if (info && whichInfo != kFSVolInfoNone) {
        macsim::VolumeSpace space;
        // An errno from the mount table becomes the matching OSErr, and the call fails with info
        // partly unset.
        if (int err = macsim::MountTable::Space(macsim::MountTable::VolumeOfPath(root), space))
            return macsim::OSErrFromErrno(err);
        info->blockSize = space.blockSize;
        info->totalBlocks = Clamp32(space.totalBlocks);
        info->freeBlocks = Clamp32(space.freeBlocks);
        info->totalBytes = space.totalBlocks * space.blockSize;
        info->freeBytes = space.freeBlocks * space.blockSize;
    }
    // A name that cannot be converted comes back empty rather than failing the call.
    if (volumeName &&
        !macsim::UnicodeFromHostName(root == "/" ? "Startup Disk" : macsim::LeafOfPath(root),
                                     *volumeName))
        volumeName->length = 0;
    if (rootDirectory)
        macsim::MakeFSRef(root, rootDirectory);
    return noErr;
}

OSErr HSetVol(const UInt8*, FSVolumeRefNum vRefNum, SInt32 dirID)
{
    std::string root, folder;
    if (!macsim::RootOfVolume(vRefNum, root) || !macsim::PathOfNodeId(UInt32(dirID), folder))
        return nsvErr;
    // The folder must lie on the given volume and exist as a host folder; only then are both
    // defaults stored.
    if (macsim::VolumeOfPath(folder) != vRefNum)
        return dirNFErr;
    struct stat st;
    if (::stat(macsim::HostOfResolved(folder).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return dirNFErr;
    gDefaultVolume = vRefNum;
    gDefaultFolder = dirID;
    return noErr;
}

OSErr HGetVol(UInt8* volName, FSVolumeRefNum* vRefNum, SInt32* dirID)
{
    // No volume name is kept: volName only gets a zero length byte.
    if (volName)
        volName[0] = 0;
    if (vRefNum)
        *vRefNum = gDefaultVolume;
    if (dirID)
        *dirID = gDefaultFolder;
    return noErr;
}
