/*
 * Maps Windows-style UTF-16 paths onto the File Manager. Separators are swapped in place, and a
 * relative path is joined to an emulated current directory that is guarded by a mutex.
 * FSRefFromFullPathName then walks the joined path one component at a time, starting from the root
 * or from a volume under /Volumes. Each step goes through FSMakeFSRefUnicodeNoCase, which tries
 * the exact name first and scans the folder only when that is not found. FSFullPathNameFromRef
 * turns a reference back into backslash form, and the application's own path built with it seeds
 * the default current directory.
 */
#include "WYNPath.h"

#include "ProcessInfo.h"
#include "TextEncoding.h"
#include "WYNString.h"
#include "WideCLib.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// The emulated current directory: Windows form, empty until first set.
std::mutex gCurrentLock;
// Held in backslash form, as WYNSetCurrentDirectory stores it; read and written only under
// gCurrentLock.
std::u16string gCurrentDirectory;
// While false, the application folder serves instead of gCurrentDirectory, so an empty stored
// string is never taken as a directory.
bool gCurrentDirectorySet = false;

template <typename Char>
void Swap(Char* path, Char from, Char to)
{
    // A null path is left alone; the walk stops at the first zero unit.
    for (; path && *path; ++path) {
        if (*path == from)
            *path = to;
    }
}

void ToSlashes(std::u16string& path) { std::replace(path.begin(), path.end(), u'\\', u'/'); }

// The default current directory: the folder holding the application, with a separator.
std::u16string DefaultDirectory()
{
    WCHAR module[MAX_PATH];
    // Any failure yields an empty default, which WYNMakeFullPath then joins as "/" plus the
    // relative path.
    if (WYNGetModuleFileName(nullptr, module, MAX_PATH, FALSE) == 0)
        return u"";
    std::u16string path(module);
    size_t cut = path.find_last_of(u'\\');
    // The cut keeps the trailing backslash: \Apps\Tool.app gives \Apps\.
    return cut == std::u16string::npos ? u"" : path.substr(0, cut + 1);
}

std::u16string CurrentDirectory()
{
    std::lock_guard<std::mutex> hold(gCurrentLock);
    if (gCurrentDirectorySet)
        return gCurrentDirectory;
    // While no directory is set, the default is computed afresh on every call, with the lock held.
    return DefaultDirectory();
}

// Sets out to a reference of a volume found by a case-blind scan of "/Volumes"; its name
// as the volume spells it goes to actualName.
OSErr FindVolumeNoCase(const std::u16string& wanted, FSRef* out, std::u16string& actualName)
{
    FSRef volumes;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>("/Volumes"), &volumes, nullptr) != noErr)
        return fnfErr;
    FSRef found;
    OSErr err = FSMakeFSRefUnicodeNoCase(&volumes, UniCharCount(wanted.size()), wanted.data(),
                                         kTextEncodingUnicodeDefault, &found);
    if (err != noErr)
        return err;
    HFSUniStr255 name;
    if (FSGetCatalogInfo(&found, kFSCatInfoNone, nullptr, &name, nullptr, nullptr) != noErr)
        return fnfErr;
    // The spelling on disk replaces the caller's, so later lookups under the volume use the exact
    // name.
    actualName.assign(name.unicode, name.unicode + name.length);
    *out = found;
    return noErr;
}

OSErr RefOfUtf16(const std::u16string& path, FSRef* out)
{
    std::string utf8;
    if (!WYNPathToUTF8(path, utf8))
        return bdNamErr;
    return OSErr(FSPathMakeRef(reinterpret_cast<const UInt8*>(utf8.c_str()), out, nullptr));
}

}  // namespace

void ConvertToMacFS(WCHAR* path) { Swap<WCHAR>(path, u'\\', u'/'); }
void ConvertToMacFS(char* path) { Swap<char>(path, '\\', '/'); }
void ConvertToMacFS(WYNString& path) { path.Replace(WCHAR(u'\\'), WCHAR(u'/')); }
void ConvertToWinFS(WCHAR* path) { Swap<WCHAR>(path, u'/', u'\\'); }
void ConvertToWinFS(char* path) { Swap<char>(path, '/', '\\'); }

bool WYNIsAbsolutePath(const WCHAR* path)
{
    return path && (path[0] == u'/' || path[0] == u'\\');
}

DWORD WYNGetShortPathName(const WCHAR* path, WCHAR* out, DWORD size)
{
    if (!path)
        return 0;
    size_t length = wcslen(path);
    // The size needed counts the terminator, while a copy returns the length without it: for "ab",
    // size 2 answers 3 and size 3 answers 2.
    if (!out || length + 1 > size)
        return DWORD(length + 1);
    std::copy(path, path + length + 1, out);
    return DWORD(length);
}

bool WYNPathToUTF8(const std::u16string& path, std::string& utf8)
{
    // Three bytes per unit at most: the conversion never has to cut.
    std::vector<char> buffer(path.size() * 3 + 1);
    if (!UnicodeToSBCSChecked(path.c_str(), buffer.data(), int(buffer.size())))
        return false;
    utf8 = buffer.data();
    return true;
}

unsigned long WYNGetModuleFileName(void*, WCHAR* out, DWORD size, BOOL keepAll)
{
    // The output is emptied first, so every early return leaves an empty string.
    if (out && size > 0)
        out[0] = 0;
    ProcessSerialNumber psn;
    ProcessInfoRec info = {};
    FSSpec spec;
    info.processInfoLength = sizeof info;
    info.processAppSpec = &spec;
    FSRef ref;
    WCHAR path[MAX_PATH];
    if (GetCurrentProcess(&psn) != noErr || GetProcessInformation(&psn, &info) != noErr ||
        FSpMakeFSRef(&spec, &ref) != noErr || FSFullPathNameFromRef(&ref, path) != noErr)
        return 0;
    std::u16string module(path);
    if (!keepAll) {
        size_t lastSeparator = module.find_last_of(u"\\/");
        size_t dot = module.rfind(u'.');
        // A dot counts only in the last component: in \Apps\v1.2\Tool the dot lies before the last
        // separator, and nothing is cut.
        bool inLast = dot != std::u16string::npos &&
                      (lastSeparator == std::u16string::npos || dot > lastSeparator);
        // Setup.app2 has its dot at 5 and is cut to 9 units, giving Setup.app; Setup.app is
        // exactly dot + 4 long and stays as it is.
        if (inLast && module.size() > dot + 4)
            module.resize(dot + 4);
    }
    std::replace(module.begin(), module.end(), u'/', u'\\');
    if (!out || module.size() + 1 > size)
        return 0;
    std::copy(module.begin(), module.end(), out);
    out[module.size()] = 0;
    return (unsigned long)module.size();
}

int WYNGetCurrentDirectory(DWORD size, WCHAR* out)
{
    std::u16string current = CurrentDirectory();
    if (!out)
        return 0;
    // A size too small writes an empty string, but only when there is room for at least one unit.
    if (current.size() + 1 > size) {
        if (size > 0)
            out[0] = 0;
        return 0;
    }
    std::copy(current.begin(), current.end(), out);
    out[current.size()] = 0;
    return 1;
}

int WYNSetCurrentDirectory(const WCHAR* path)
{
    std::u16string full;
    if (!WYNMakeFullPath(path, full))
        return 0;
    std::u16string stored = full;
    std::replace(stored.begin(), stored.end(), u'/', u'\\');
    {
        // Stored before resolution, so a path that does not resolve still becomes the current
        // directory; only the return value tells the difference.
        std::lock_guard<std::mutex> hold(gCurrentLock);
        gCurrentDirectory = stored;
        gCurrentDirectorySet = true;
    }
    FSRef ref;
    FSCatalogInfo info;
    if (FSRefFromFullPathName(full.c_str(), &ref) != noErr ||
        FSGetCatalogInfo(&ref, kFSCatInfoVolume | kFSCatInfoNodeID, &info, nullptr, nullptr,
                         nullptr) != noErr ||
        HSetVol(nullptr, info.volume, SInt32(info.nodeID)) != noErr)
        return 0;
    return 1;
}

void WYNResetCurrentDirectory()
{
    std::lock_guard<std::mutex> hold(gCurrentLock);
    gCurrentDirectory.clear();
    gCurrentDirectorySet = false;
}

bool WYNMakeFullPath(const WCHAR* path, std::u16string& full)
{
    if (!path)
        return false;
    std::u16string result;
    if (WYNIsAbsolutePath(path)) {
        result = path;
    } else {
        result = CurrentDirectory();
        // A separator is added only when missing: the default directory already ends in one.
        if (result.empty() || (result.back() != u'\\' && result.back() != u'/'))
            result += u'/';
        result += path;
    }
    // The limit applies to the joined result, so a short relative name under a long current
    // directory is refused too, leaving full untouched.
    if (result.size() >= MAX_PATH)
        return false;
    ToSlashes(result);
    full = std::move(result);
    return true;
}

OSErr FSRefFromFullPathName(const WCHAR* path, FSRef* out)
{
    if (!path || !out)
        return paramErr;
    std::u16string full;
    if (!WYNMakeFullPath(path, full))
        return errFSPathTooLong;

    FSRef current;
    size_t rest = 0;  // where the components still to walk begin
    static const std::u16string volumes = u"/Volumes/";
    // The prefix is recognized without regard to case. The path must be longer than the prefix, so
    // /Volumes/ alone is walked from the root.
    if (full.size() > volumes.size() && wcsnicmp(full.c_str(), volumes.c_str(), 9) == 0) {
        // The prefix is rewritten in the spelling of the volumes string, so the UTF-8 lookup below
        // finds it whatever case the caller used.
        full.replace(0, volumes.size(), volumes);
        size_t end = full.find(u'/', volumes.size());
        // For /Volumes/data/Docs/a.txt, end is 13 and volumePart is /Volumes/data/; the walk then
        // resumes at the slash before Docs.
        std::u16string volumePart = full.substr(0, end == std::u16string::npos ? end : end + 1);
        OSErr err = RefOfUtf16(volumePart, &current);
        if (err != noErr) {
            std::u16string name = full.substr(volumes.size(), end == std::u16string::npos
                                                                  ? std::u16string::npos
                                                                  : end - volumes.size());
            std::u16string actual;
            if (FindVolumeNoCase(name, &current, actual) != noErr)
                return err;
            full.replace(volumes.size(), name.size(), actual);
            end = full.find(u'/', volumes.size());
        }
        rest = end == std::u16string::npos ? full.size() : end;
    } else {
        // Any other path starts at the root, with rest 0 on its leading slash.
        OSErr err = RefOfUtf16(u"/", &current);
        if (err != noErr)
            return err;
    }

    while (rest < full.size()) {
        size_t start = rest + 1;  // past the separator
        size_t end = full.find(u'/', start);
        if (end == std::u16string::npos)
            end = full.size();
        // Doubled slashes give empty components, which are skipped rather than looked up.
        if (end > start) {
            FSRef child;
            OSErr err = FSMakeFSRefUnicodeNoCase(&current, UniCharCount(end - start),
                                                 full.data() + start,
                                                 kTextEncodingUnicodeDefault, &child);
            if (err != noErr)
                return err;
            current = child;
        }
        rest = end;
    }
    *out = current;
    return noErr;
}

extern "C" OSErr FSRefFromFullPathNameForC(const WCHAR* path, FSRef* out)
{
    return FSRefFromFullPathName(path, out);
}

OSErr FSMakeFSRefUnicodeNoCase(const FSRef* parent, UniCharCount length, const UniChar* name,
                               TextEncoding hint, FSRef* out)
{
    OSErr err = FSMakeFSRefUnicode(parent, length, name, hint, out);
    // Only not-found falls back to the scan; success and every other error return as they are.
    if (err != fnfErr)
        return err;
    FSIterator iterator = nullptr;
    if (FSOpenIterator(parent, kFSIterateFlat, &iterator) != noErr)
        return fnfErr;
    std::u16string wanted(name, name + length);
    OSErr result = fnfErr;
    for (;;) {
        UInt32 count = 0;
        FSRef ref;
        HFSUniStr255 itemName;
        OSErr bulk = FSGetCatalogInfoBulk(iterator, 1, &count, nullptr, kFSCatInfoNone, nullptr,
                                          &ref, nullptr, &itemName);
        // The item is examined before the status, so an item delivered together with a non-noErr
        // status is still compared.
        if (count == 1 && itemName.length == length) {
            std::u16string candidate(itemName.unicode, itemName.unicode + length);
            if (wcsnicmp(candidate.c_str(), wanted.c_str(), int(length)) == 0) {
                *out = ref;
                result = noErr;
                break;
            }
        }
        if (bulk != noErr)
            break;
    }
    FSCloseIterator(iterator);
    return result;
}

OSErr FSFullPathNameFromRef(const FSRef* ref, WCHAR* out)
{
    if (!out)
        return paramErr;
    out[0] = 0;
    UInt8 utf8[1100];
    OSStatus err = FSRefMakePath(ref, utf8, sizeof utf8);
    if (err != noErr)
        return OSErr(err);
    // A UTF-8 path never has more UTF-16 units than bytes: measure in a room that fits.
    std::vector<WCHAR> units(sizeof utf8);
    if (!SBCSToUnicodeChecked(reinterpret_cast<const char*>(utf8), units.data(), int(units.size())))
        return bdNamErr;
    size_t length = wcslen(units.data());
    // A path of MAX_PATH units or more is refused instead of being copied, which leaves the
    // emptied output.
    if (length >= MAX_PATH)
        return errFSPathTooLong;
    std::copy(units.begin(), units.begin() + std::ptrdiff_t(length) + 1, out);
    // The copy includes the terminator, which ConvertToWinFS needs in order to stop.
    ConvertToWinFS(out);
    return noErr;
}
