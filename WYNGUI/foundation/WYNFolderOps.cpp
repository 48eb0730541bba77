/*
 * Carries out copies, moves and deletions through File Manager references: each path is made full,
 * turned to slashes and resolved to an FSRef, and any failure along the way gives 0. Split
 * supplies the folder and name that copies and moves need, because the File Manager calls take a
 * target folder and a separate name. WYNCopyFolder walks a tree with WYNFindFile and hands each
 * file to WYNCopyFile or WYNMoveFile. It recurses into folders and skips links found with lstat.
 */
#include "WYNFolderOps.h"

#include "FileTree.h"
#include "Posix.h"
#include "WYNFile.h"
#include "WYNFindFile.h"
#include "WYNPath.h"
#include "WYNSystemFolders.h"

#include <sys/stat.h>

namespace {

// The full path with slashes, and its folder and last component; false for a path that is
// null, too long, or has no last component.
bool Split(const WCHAR* path, std::u16string& full, std::u16string& folder, std::u16string& leaf)
{
    if (!WYNMakeFullPath(path, full))
        return false;
    ConvertToMacFS(full.data());
    // Trailing slashes go, but a lone "/" stays. "/a/b/" gives folder "/a" and leaf "b", "/x"
    // gives folder "/" and leaf "x", and "/" has no leaf and gives false.
    while (full.size() > 1 && full.back() == u'/')
        full.pop_back();
    size_t slash = full.rfind(u'/');
    if (slash == std::u16string::npos || slash + 1 == full.size())
        return false;
    folder = full.substr(0, slash == 0 ? 1 : slash);
    leaf = full.substr(slash + 1);
    return true;
}

bool IsLink(const std::u16string& full)
{
    std::string utf8;
    struct stat st;
    // lstat reports the link itself rather than its target, so a link to a folder is not taken for
    // a folder.
    return WYNPathToUTF8(full, utf8) && macsim::lstat(utf8.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

int DeleteTree(const WCHAR* path, bool contentsOnly)
{
    std::u16string full;
    FSRef ref;
    if (!WYNMakeFullPath(path, full) || FSRefFromFullPathName(full.c_str(), &ref) != noErr)
        return 0;
    return FSDeleteObjectTree(&ref, contentsOnly) == noErr ? 1 : 0;
}

}  // namespace

int WYNCopyFile(const WCHAR* source, const WCHAR* destination, BOOL)
{
    std::u16string sourceFull, destFull, destFolder, destName;
    FSRef from, into;
    if (!WYNMakeFullPath(source, sourceFull) || !Split(destination, destFull, destFolder, destName) ||
        FSRefFromFullPathName(sourceFull.c_str(), &from) != noErr ||
        FSRefFromFullPathName(destFolder.c_str(), &into) != noErr)
        return 0;
    // The source is not split, so it may be a file or a folder. The new item is made in the
    // destination's folder under the destination's last component.
    return FSCopyObjectTree(&from, &into, UniCharCount(destName.size()), destName.data(), true,
                            nullptr) == noErr
               ? 1
               : 0;
}

int WYNMoveFile(const WCHAR* source, const WCHAR* destination)
{
    std::u16string sourceFull, sourceFolder, sourceName;
    if (!destination || !Split(source, sourceFull, sourceFolder, sourceName))
        return 0;
    std::u16string dest = destination;
    ConvertToMacFS(dest.data());
    // A relative destination is joined to the source's folder. The root is special-cased so that
    // "/x" with destination "y" gives "/y", not "//y".
    if (!WYNIsAbsolutePath(destination))
        dest = (sourceFolder == u"/" ? u"" : sourceFolder) + u"/" + dest;
    std::u16string destFull, destFolder, destName;
    if (!Split(dest.c_str(), destFull, destFolder, destName))
        return 0;
    FSRef item;
    if (FSRefFromFullPathName(sourceFull.c_str(), &item) != noErr)
        return 0;
    // Move first, then rename. FSMoveObject writes the moved item's new reference back into item,
    // so the rename acts on the item in its new folder. Each step is skipped when its part is
    // unchanged.
    if (destFolder != sourceFolder) {
        FSRef folder;
        if (FSRefFromFullPathName(destFolder.c_str(), &folder) != noErr ||
            FSMoveObject(&item, &folder, &item) != noErr)
            return 0;
    }
    if (destName == sourceName)
        return 1;
    return FSRenameUnicode(&item, UniCharCount(destName.size()), destName.data(), kTextEncodingUnknown,
                           nullptr) == noErr
               ? 1
               : 0;
}

int WYNRemoveDirectory(const WCHAR* path)
{
    std::u16string full;
    FSRef ref;
    if (!WYNMakeFullPath(path, full) || FSRefFromFullPathName(full.c_str(), &ref) != noErr)
        return 0;
    return FSDeleteObject(&ref) == noErr ? 1 : 0;
}

int WYNDestroyDirectory(const WCHAR* path) { return DeleteTree(path, false); }

int SousWYNDestroyDirectory(const WCHAR* path) { return DeleteTree(path, true); }

int WYNCopyFolder(const WCHAR* source, const WCHAR* destination, BOOL move)
{
    std::u16string sourceFull, destFull;
    if (!WYNMakeFullPath(source, sourceFull) || !WYNMakeFullPath(destination, destFull))
        return 0;
    ConvertToMacFS(sourceFull.data());
    ConvertToMacFS(destFull.data());
    if (!WYNDirectoryExists(destFull.c_str()))
        WYNCreateDirectory(destFull.c_str());
    int result = 1;
    WYNFindFile find(WYNString((sourceFull + u"/*").c_str()));
    WYNString item;
    int isFolder = 0;
    while (find.GetNextFile(&item, &isFolder)) {
        std::u16string from(static_cast<const WCHAR*>(item));
        ConvertToMacFS(from.data());
        // The pattern is absolute, so the enumeration gives full paths with backslashes. They are
        // turned back to slashes, and the last component becomes the destination name.
        std::u16string name = from.substr(from.rfind(u'/') + 1);
        std::u16string to = destFull + u"/" + name;
        // Links are neither followed nor copied; they only turn the result to 0.
        if (IsLink(from)) {
            result = 0;
            continue;
        }
        if (isFolder) {
            if (!WYNCopyFolder(from.c_str(), to.c_str(), move))
                result = 0;
            else if (move)
                WYNRemoveDirectory(from.c_str());
            continue;
        }
        bool ok = false;
        if (move) {
            // A file already at the destination is deleted first, so a move replaces it the way a
            // copy does.
            WYNDeleteFile(to.c_str());
            ok = WYNMoveFile(from.c_str(), to.c_str()) == 1;
        } else {
            ok = WYNCopyFile(from.c_str(), to.c_str(), FALSE) == 1;
        }
        if (!ok)
            result = 0;
    }
    return result;
}
