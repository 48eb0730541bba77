/*
 * Creates each missing folder along a path, from the root down, and sets the custom-icon Finder
 * flag on each folder it creates; folders already there are skipped.
 */
#include "CopyEngine.h"

#include "InstallPaths.h"
#include "Posix.h"
#include "WYNFile.h"
#include "WYNPath.h"

#include <string>

namespace {

// Finder flags of a folder.
const UInt16 kHasCustomIcon = 0x0400;
const UInt16 kHasBeenInited = 0x0100;

void MarkCustomIcon(const std::u16string& folder)
{
    FSRef ref;
    FSCatalogInfo info;
    if (FSRefFromFullPathName(folder.c_str(), &ref) != noErr ||
        FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr) != noErr)
        return;
    // The Finder flags are the big-endian 16-bit value at bytes 8 and 9 of the Finder information.
    UInt16 flags = UInt16(info.finderInfo[8] << 8 | info.finderInfo[9]);
    // The inited flag is cleared only when the custom-icon flag is newly set; a folder already
    // marked keeps its flags.
    if (!(flags & kHasCustomIcon))
        flags = UInt16((flags | kHasCustomIcon) & ~kHasBeenInited);
    info.finderInfo[8] = UInt8(flags >> 8);
    info.finderInfo[9] = UInt8(flags);
    FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info);  // a folder without it still works
}

}  // namespace

void CreateDirs(WCHAR* path)
{
    if (!path)
        return;
    ReplaceAntiW(path);
    std::u16string full;
    if (!WYNMakeFullPath(path, full))
        return;
    // at runs up to the path's length, so the whole path is the last prefix: "/a/b" tries "/a",
    // then "/a/b".
    for (size_t at = 1; at <= full.size(); ++at) {
        if (at < full.size() && full[at] != u'/')
            continue;
        if (full[at - 1] == u'/')
            continue;  // an empty component
        std::u16string prefix = full.substr(0, at);
        std::string utf8;
        struct stat st;
        if (!WYNPathToUTF8(prefix, utf8) || macsim::stat(utf8.c_str(), &st) == 0)
            continue;  // a folder that was there is left as it is
        if (WYNCreateDirectory(prefix.c_str()))
            MarkCustomIcon(prefix);
    }
}
