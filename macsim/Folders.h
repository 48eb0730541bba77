// Special folders of the simulated Mac, at fixed places on the startup volume and created
// on demand.
#pragma once

#include "Files.h"

#include <string>

enum : FSVolumeRefNum {
    kOnSystemDisk = -32768,
    kOnAppropriateDisk = -32767,
    kSystemDomain = -32766,
    kLocalDomain = -32765,
    kNetworkDomain = -32764,
    kUserDomain = -32763,
};

enum : OSType {
    kApplicationsFolderType = MacFourCC("apps"),
    kApplicationSupportFolderType = MacFourCC("asup"),
    kPreferencesFolderType = MacFourCC("pref"),
    kTemporaryFolderType = MacFourCC("temp"),
    kDocumentsFolderType = MacFourCC("docs"),
    kPictureDocumentsFolderType = MacFourCC("pdoc"),
    kDesktopFolderType = MacFourCC("desk"),
};

enum : Boolean { kDontCreateFolder = 0, kCreateFolder = 1 };

// The folder of a type in a domain (a volume reference or a domain above; 0 is taken as
// the appropriate disk). Application support and preferences are those of the machine
// ("/Library/...") except in the user domain ("/Users/NAME/Library/..."); documents,
// pictures and the desktop are the user's. fnfErr for an unknown type, or a missing
// folder that is not to be created.
OSErr FSFindFolder(FSVolumeRefNum vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef);

namespace macsim {

// The simulated home folder of the user running the program: "/Users/NAME".
std::string HomeFolder();

// For tests: FSFindFolder answers this simulated path for a folder type, in every domain
// ("" goes back to the fixed place).
void SetFolderForTest(OSType folderType, const std::string& macPath);

}  // namespace macsim
