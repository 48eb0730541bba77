/*
 * Maps a folder type to a fixed simulated path, lets tests override any type, optionally creates
 * the missing folders along the path and turns it into an FSRef. Overrides live in a mutex-guarded
 * map shared by SetFolderForTest and FolderPath; MakeFolders resolves each prefix through the path
 * resolver before creating it on the host.
 */
#include "Folders.h"

#include "FileChanges.h"
#include "FileRefTable.h"
#include "MacPathResolver.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace macsim {

// Uses the login name from the password database, falling back to "Shared" when the lookup fails,
// the buffer is too small, or the name is empty or holds a slash: user "ann" gives "/Users/ann".
std::string HomeFolder()
{
    std::string name = "Shared";
    std::vector<char> buffer(4096);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name && *found->pw_name && std::string(found->pw_name).find('/') == std::string::npos)
        name = found->pw_name;
    return "/Users/" + name;
}

namespace {

std::mutex gOverrideLock;
std::map<OSType, std::string> gOverrides;

}  // namespace

void SetFolderForTest(OSType folderType, const std::string& macPath)
{
    std::lock_guard<std::mutex> hold(gOverrideLock);
    // An empty path removes the override, restoring the built-in path.
    if (macPath.empty())
        gOverrides.erase(folderType);
    else
        gOverrides[folderType] = macPath;
}

}  // namespace macsim

namespace {

// The simulated path of a folder type in a domain; "" for a type not known here.
std::string FolderPath(FSVolumeRefNum domain, OSType type)
{
    {
        // An override wins for its type in every domain.
        std::lock_guard<std::mutex> hold(macsim::gOverrideLock);
        auto found = macsim::gOverrides.find(type);
        if (found != macsim::gOverrides.end())
            return found->second;
    }
    bool user = domain == kUserDomain;
    // Only the user domain puts Library under the home folder; any other domain uses "/Library".
    std::string library = user ? macsim::HomeFolder() + "/Library" : "/Library";
    switch (type) {
    case kApplicationsFolderType: return "/Applications";
    case kApplicationSupportFolderType: return library + "/Application Support";
    case kPreferencesFolderType: return library + "/Preferences";
    case kTemporaryFolderType: return "/private/tmp/TemporaryItems";
    case kDocumentsFolderType: return macsim::HomeFolder() + "/Documents";
    case kPictureDocumentsFolderType: return macsim::HomeFolder() + "/Pictures";
    case kDesktopFolderType: return macsim::HomeFolder() + "/Desktop";
    default: return "";
    }
}

// Creates every missing folder of a simulated path, 0755 under the umask, the last one
// with leafMode.
int MakeFolders(const std::string& mac, mode_t leafMode)
{
    size_t pos = 0;
    while (pos != std::string::npos) {
        // "/Users/ann/Documents" is handled as "/Users", then "/Users/ann", then the whole path
        // once find returns npos, which also ends the loop.
        pos = mac.find('/', pos + 1);
        macsim::ResolvedPath step;
        int err = macsim::ResolveMacPath(mac.substr(0, pos), macsim::LeafLink::Follow, step);
        if (err)
            return err;
        mode_t mode = pos == std::string::npos ? leafMode : 0755;
        // EEXIST is tolerated because the folder may have appeared after it was resolved.
        if (!step.exists && macsim::host::mkdir(step.host.c_str(), mode) != 0 && errno != EEXIST)
            return errno;
    }
    return 0;
}

}  // namespace

OSErr FSFindFolder(FSVolumeRefNum vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef)
{
    if (!foundRef)
        return paramErr;
    std::string mac = FolderPath(vRefNum, folderType);
    if (mac.empty())
        return fnfErr;
    if (createFolder) {
        // Temporary items are private to their user.
        int err = MakeFolders(mac, folderType == kTemporaryFolderType ? 0700 : 0755);
        if (err)
            return macsim::OSErrFromErrno(err);
    }
    Boolean isDirectory = 0;
    OSStatus err = FSPathMakeRef(reinterpret_cast<const UInt8*>(mac.c_str()), foundRef, &isDirectory);
    // A path that exists but is not a folder is refused.
    if (err == noErr && !isDirectory)
        return dirNFErr;
    return OSErr(err);
}
