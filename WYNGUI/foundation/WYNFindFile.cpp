/*
 * Walks one folder with a File Manager iterator, one catalogue entry per call, and keeps the
 * entries whose names match the last component of the pattern. The constructor turns the pattern
 * into a full slash path and opens the iterator on its folder part. NextItem reads raw entries,
 * and GetNextFile filters and formats them. CountMatchingFiles and GetNextFile draw on the same
 * iterator, so each entry is seen once by either of them.
 */
#include "WYNFindFile.h"

#include "WYNPath.h"
#include "WideCLib.h"

WYNFindFile::WYNFindFile(const WYNString& pattern)
{
    std::u16string full;
    if (!WYNMakeFullPath(pattern, full))
        return;
    // Decided on the pattern as given, before it is made full, so a relative pattern later yields
    // bare names.
    absolute_ = WYNIsAbsolutePath(pattern);
    pattern_ = full.c_str();
    ConvertToMacFS(pattern_);
    int slash = pattern_.ReverseFind(u'/');
    WYNString folder = pattern_.Left(slash + 1);
    FSRef ref;
    if (FSRefFromFullPathName(folder, &ref) != noErr || FSOpenIterator(&ref, kFSIterateFlat, &iterator_) != noErr)
        iterator_ = nullptr;
}

WYNFindFile::~WYNFindFile()
{
    if (iterator_)
        FSCloseIterator(iterator_);
}

bool WYNFindFile::NextItem(WYNString& name, bool& isFolder)
{
    if (!iterator_)
        return false;
    UInt32 count = 0;
    FSCatalogInfo info;
    HFSUniStr255 hfsName;
    // One entry per call. count stays 0 at the end of the folder or on an error, and either ends
    // the walk.
    FSGetCatalogInfoBulk(iterator_, 1, &count, nullptr, kFSCatInfoNodeFlags, &info, nullptr, nullptr,
                         &hfsName);
    if (count == 0)
        return false;
    isFolder = (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
    // The File Manager shows a ':' of the disk's name as '/': turn it back so the name is
    // the one stored.
    name = WYNString(reinterpret_cast<const WCHAR*>(hfsName.unicode), hfsName.length);
    name.Replace(u'/', u':');
    return true;
}

int WYNFindFile::GetNextFile(WYNString* name, int* isFolder)
{
    const WCHAR* slash = wcsrchr(static_cast<const WCHAR*>(pattern_), u'/');
    const WCHAR* wanted = slash ? slash + 1 : static_cast<const WCHAR*>(pattern_);
    WYNString itemName;
    bool folder = false;
    while (NextItem(itemName, folder)) {
        if (!isFolder && (itemName.Compare(u".") == 0 || itemName.Compare(u"..") == 0))
            continue;
        if (!CompareWithStars(itemName, wanted))
            continue;
        if (name) {
            if (absolute_) {
                int cut = pattern_.GetLength();
                while (cut > 0 && pattern_[cut - 1] != u'/' && pattern_[cut - 1] != u'\\')
                    --cut;
                *name = pattern_.Left(cut) + itemName;
            } else {
                *name = itemName;
            }
            name->Replace(u'/', u'\\');
        }
        if (isFolder)
            *isFolder = folder ? 1 : 0;
        return 1;
    }
    return 0;
}

int WYNFindFile::CountMatchingFiles()
{
    int count = 0;
    // With a null folder flag, "." and ".." are never counted.
    while (GetNextFile(nullptr, nullptr))
        ++count;
    return count;
}
