// The entry points that run the framework's file dialogs and the folder chooser.
#include "WYNFileDialog.h"

#include <algorithm>

OSType GetTypeFromFSRef(const FSRef* ref)
{
    FSCatalogInfo info;
    // Returns 0 for a null ref or a failed catalog read.
    if (!ref || FSGetCatalogInfo(ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr) != noErr)
        return 0;
    // Stored big-endian, as the catalog keeps it.
    return OSType(info.finderInfo[0]) << 24 | OSType(info.finderInfo[1]) << 16 | OSType(info.finderInfo[2]) << 8 |
           OSType(info.finderInfo[3]);
}

OSType GetTypeFromName(const WCHAR* path)
{
    FSRef ref;
    return path && FSRefFromFullPathName(path, &ref) == noErr ? GetTypeFromFSRef(&ref) : 0;
}

// The first argument is ignored. The start location is set only when path resolves to an FSSpec,
// and otherwise NavChooseFolder gets an empty descriptor.
int WYNSelectFolder(const WCHAR*, WCHAR* path)
{
    AEDesc location{typeNull, nullptr};
    FSRef start;
    FSSpec spec;
    if (path && FSRefFromFullPathName(path, &start) == noErr &&
        FSGetCatalogInfo(&start, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr) == noErr)
        AECreateDesc(typeFSS, &spec, sizeof spec, &location);
    NavReplyRecord reply{};
    OSErr err = NavChooseFolder(&location, &reply, nullptr, nullptr, nullptr, nullptr);
    AEDisposeDesc(&location);
    if (err != noErr)
        return 0;
    int chosen = 0;
    SInt32 count = 0;
    FSSpec item;
    FSRef ref;
    WCHAR full[MAX_PATH];
    // Only the first selected item is read. Nothing is written unless every step succeeds.
    if (reply.validRecord && AECountItems(&reply.selection, &count) == noErr && count > 0 &&
        AEGetNthPtr(&reply.selection, 1, typeFSS, nullptr, nullptr, &item, sizeof item, nullptr) == noErr &&
        FSpMakeFSRef(&item, &ref) == noErr && FSFullPathNameFromRef(&ref, full) == noErr && path) {
        // The copy includes the terminator.
        std::copy(full, full + std::char_traits<WCHAR>::length(full) + 1, path);
        chosen = 1;
    }
    NavDisposeReply(&reply);
    return chosen;
}

int WYNGetOpenFileName(WYNWnd* parent, const WCHAR* title, const WCHAR* filters, WCHAR* fileName,
                       const WCHAR* initialFolder, const WCHAR* extraText, std::vector<WYNString>* selections)
{
    // A 10x10 custom rect asks for a 20x20 area. The confirm flag only has effect in the save
    // path, so passing true here changes nothing.
    WYNFileDialGetOpenFileName dialog(parent, true, title, filters, fileName, initialFolder, extraText,
                                      WYNRect(0, 0, 10, 10), true, selections);
    return dialog.DoModal();
}

int WYNGetSaveFileName(WYNWnd* parent, const WCHAR* title, const WCHAR* filters, WCHAR* fileName,
                       const WCHAR* initialFolder, const WCHAR* extraText, bool confirmReplace)
{
    // The save dialog keeps no selections list.
    WYNFileDialGetSaveFileName dialog(parent, false, title, filters, fileName, initialFolder, extraText,
                                      WYNRect(0, 0, 10, 10), confirmReplace, nullptr);
    return dialog.DoModal();
}
