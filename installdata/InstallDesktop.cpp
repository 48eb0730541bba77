#include "InstallDesktop.h"

#include "Finder.h"
#include "WideCLib.h"

#include <string>
#include <vector>

OSErr FinderLaunch(int count, const FSRef* items)
{
    if (count <= 0 || !items)
        return paramErr;
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        UInt8 path[4096];
        OSStatus err = FSRefMakePath(&items[i], path, sizeof path);
        if (err != noErr)
            return OSErr(err);
        paths.push_back(reinterpret_cast<const char*>(path));
    }
    return macsim::FinderOpenItems(paths);
}

OSErr FinderLaunch(int count, const FSSpec* items)
{
    if (count <= 0 || !items)
        return paramErr;
    std::vector<FSRef> refs(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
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
    std::vector<macsim::LoginItem> kept;
    for (const macsim::LoginItem& item : items)
        if (stricmp(item.path.c_str(), path) != 0)
            kept.push_back(item);
    macsim::LoginItem added;
    added.path = path;
    added.hide = hide == 1;
    kept.push_back(added);
    return macsim::WriteLoginItems(user, kept) ? 1 : 0;
}
