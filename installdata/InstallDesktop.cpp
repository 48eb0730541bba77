/*
 * Sends the installer's desktop requests: Finder open-documents events and login-item list
 * updates. The FSSpec form of FinderLaunch converts each spec to an FSRef and passes the array to
 * the FSRef form, which builds and sends the event. AddLoginItemWithPropertiesToUser reads the
 * user's whole list, rewrites it and stores it back in one write.
 */
#include "InstallDesktop.h"

#include "AppleEvents.h"
#include "WideCLib.h"

#include <cstring>
#include <string>
#include <vector>

OSErr FinderLaunch(int count, const FSRef* items)
{
    if (count <= 0 || !items)
        return paramErr;
    const OSType kFinderSignature = MacFourCC("MACS");
    // All three descriptors start as null so that the three disposals at the end run on every
    // path, whichever step failed.
    AEAddressDesc finder = {typeNull, nullptr};
    AEDescList documents = {typeNull, nullptr};
    AppleEvent event = {typeNull, nullptr};
    OSErr err = AECreateDesc(typeApplSignature, &kFinderSignature, sizeof kFinderSignature, &finder);
    if (err == noErr)
        err = AECreateList(nullptr, 0, false, &documents);
    // Items go as file URLs: the simulation makes no aliases.
    for (int i = 0; i < count && err == noErr; ++i) {
        UInt8 path[4096];
        err = OSErr(FSRefMakePath(&items[i], path, sizeof path));
        // Apple event list indices start at 1, so item i goes at position i + 1, and the length
        // sent leaves out the terminator.
        if (err == noErr)
            err = AEPutPtr(&documents, i + 1, typeFileURL, path,
                           Size(std::strlen(reinterpret_cast<const char*>(path))));
    }
    if (err == noErr)
        err = AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, &finder, kAutoGenerateReturnID,
                                 kAnyTransactionID, &event);
    if (err == noErr)
        err = AEPutParamDesc(&event, keyDirectObject, &documents);
    if (err == noErr)
        err = AESend(&event, nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr,
                     nullptr);
    AEDisposeDesc(&event);
    AEDisposeDesc(&documents);
    AEDisposeDesc(&finder);
    return err;
}

OSErr FinderLaunch(int count, const FSSpec* items)
{
    if (count <= 0 || !items)
        return paramErr;
    std::vector<FSRef> refs(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The first spec that cannot be converted returns its error before any event is built.
        OSErr err = FSpMakeFSRef(&items[i], &refs[size_t(i)]);
        if (err != noErr)
            return err;
    }
    return FinderLaunch(count, refs.data());
}

int AddLoginItemWithPropertiesToUser(PreferencesUser user, const char* path, int hide)
{
    if ((user != kCFPreferencesCurrentUser && user != kCFPreferencesAnyUser) || !path)
        return 0;
    std::vector<macsim::LoginItem> items;
    if (!macsim::ReadLoginItems(user, items))
        return 0;
    // Dropping every entry with the same path and then appending the new one moves an existing
    // entry to the end of the list. For example, /applications/a.app already listed is replaced by
    // /Applications/A.app.
    std::vector<macsim::LoginItem> kept;
    for (const macsim::LoginItem& item : items)
        if (stricmp(item.path.c_str(), path) != 0)
            kept.push_back(item);
    macsim::LoginItem added;
    added.path = path;
    // Only a hide of exactly 1 hides the item, so values such as 2 or -1 leave it shown.
    added.hide = hide == 1;
    kept.push_back(added);
    return macsim::WriteLoginItems(user, kept) ? 1 : 0;
}
