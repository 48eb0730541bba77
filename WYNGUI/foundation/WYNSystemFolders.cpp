/*
 * Finds the system's special folders through FSFindFolder and hands their paths out in fixed-size
 * caller buffers, as UTF-8 POSIX text or as UTF-16. FolderPath is the one lookup the others share.
 * Wide converts its result, and CopyOut does the bounded copy that empties the output when the
 * text does not fit. The application's own temporary folder is a process-wide string guarded by a
 * mutex; readers get a copy, so they work outside the lock.
 */
#include "WYNSystemFolders.h"

#include "Folders.h"
#include "Posix.h"
#include "TextEncoding.h"
#include "WYNFile.h"
#include "WYNFolderOps.h"
#include "WYNPath.h"

#include <algorithm>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

std::mutex gTempLock;
std::u16string gAppTemp;

// The simulated POSIX path of a special folder, "" when it cannot be found.
std::string FolderPath(OSType type, Boolean create)
{
    FSRef ref;
    // Paths longer than this buffer make FSRefMakePath fail, which answers the empty string.
    UInt8 path[1100];
    if (FSFindFolder(kOnSystemDisk, type, create, &ref) != noErr ||
        FSRefMakePath(&ref, path, sizeof path) != noErr)
        return std::string();
    return reinterpret_cast<const char*>(path);
}

std::u16string Wide(const std::string& utf8)
{
    // One unit per input byte plus the terminator; a failed checked conversion answers empty
    // rather than partial text.
    std::vector<WCHAR> units(utf8.size() + 1);
    if (!SBCSToUnicodeChecked(utf8.c_str(), units.data(), int(units.size())))
        return std::u16string();
    return units.data();
}

// Copies text with its terminator when it fits size units; the length, or 0 and an empty
// output.
int CopyOut(const std::u16string& text, WCHAR* out, int size)
{
    if (!out || size <= 0)
        return 0;
    // The terminator counts: "abc" needs size 4, so size 3 answers 0 with out[0] cleared.
    if (text.size() + 1 > size_t(size)) {
        out[0] = 0;
        return 0;
    }
    std::copy(text.begin(), text.end(), out);
    out[text.size()] = 0;
    return int(text.size());
}

// Whether a new file can be made in the folder. The probe gets a fresh unique name, so a
// link planted under a fixed name is never opened.
bool CanCreateFileIn(const std::string& folder)
{
    // mkstemp replaces the six X characters and creates the file exclusively; the probe is removed
    // at once, so only whether the folder takes a new file is learned.
    std::string probe = folder + "/testfileXXXXXX";
    int fd = macsim::mkstemp(probe.data());
    if (fd < 0)
        return false;
    ::close(fd);
    macsim::unlink(probe.c_str());
    return true;
}

void DocumentFolder(OSType type, WCHAR* out, int size)
{
    if (!out || size <= 0)
        return;
    out[0] = 0;
    std::string path = FolderPath(type, kCreateFolder);
    if (path.empty())
        return;
    std::u16string wide = Wide(path + "/");
    // A path too long leaves the output empty from the earlier clear; no separator conversion is
    // done, so these paths stay in POSIX form.
    if (!wide.empty() && wide.size() <= size_t(size) - 1)
        CopyOut(wide, out, size);
}

}  // namespace

int GetAPath(OSType folderType, int size, char* out)
{
    if (!out || size <= 0)
        return 0;
    out[0] = 0;
    std::string path = FolderPath(folderType, kCreateFolder);
    // The size includes the terminator: a 10-byte path needs size 11.
    if (path.empty() || path.size() + 1 > size_t(size))
        return 0;
    std::copy(path.begin(), path.end(), out);
    out[path.size()] = 0;
    return 1;
}

int GetTempPath(int size, char* out)
{
    if (!out || size <= 0)
        return 0;
    // One byte is held back for the "/" appended after the path.
    int found = GetAPath(kTemporaryFolderType, size - 1, out);
    size_t length = std::char_traits<char>::length(out);
    out[length] = '/';
    out[length + 1] = 0;
    return found;
}

void WYNSetApplicationTempDirectory(const WCHAR* path)
{
    std::lock_guard<std::mutex> hold(gTempLock);
    gAppTemp = path ? path : u"";
}

std::u16string WYNApplicationTempDirectory()
{
    std::lock_guard<std::mutex> hold(gTempLock);
    return gAppTemp;
}

int WYNGetTempDirectory(WCHAR* out, int size)
{
    std::u16string temp = WYNApplicationTempDirectory();
    if (temp.empty()) {
        std::string system = FolderPath(kTemporaryFolderType, kCreateFolder);
        if (system.empty())
            return CopyOut(u"", out, size);
        temp = Wide(system + "/");
    }
    // Applied to both sources, so the system folder's trailing "/" becomes "\".
    std::replace(temp.begin(), temp.end(), u'/', u'\\');
    return CopyOut(temp, out, size);
}

void WYNFlushTempDirectory()
{
    std::u16string temp = WYNApplicationTempDirectory();
    if (temp.empty())
        return;
    // Destroying before creating brings the folder back empty at the same path.
    WYNDestroyDirectory(temp.c_str());
    WYNCreateDirectory(temp.c_str());
}

int WYNGetOSDirectory(WCHAR* out, int size)
{
    std::string folder = FolderPath(kApplicationSupportFolderType, kDontCreateFolder);
    // Application Support is looked up without creating it and used only if a probe file can be
    // made there; otherwise Preferences is used, created if missing.
    if (folder.empty() || !CanCreateFileIn(folder))
        folder = FolderPath(kPreferencesFolderType, kCreateFolder);
    if (folder.empty())
        return CopyOut(u"", out, size);
    std::u16string wide = Wide(folder);
    std::replace(wide.begin(), wide.end(), u'/', u'\\');
    return CopyOut(wide, out, size);
}

void WYNGetMyDocumentsDirectory(WCHAR* out, int size) { DocumentFolder(kDocumentsFolderType, out, size); }

void WYNGetMyPicturesDirectory(WCHAR* out, int size)
{
    DocumentFolder(kPictureDocumentsFolderType, out, size);
}

bool WYNDirectoryExists(const WCHAR* path)
{
    std::u16string full;
    FSRef ref;
    FSCatalogInfo info;
    // Short-circuits: a path that cannot be made full or resolved answers false before the catalog
    // info is read.
    return WYNMakeFullPath(path, full) && FSRefFromFullPathName(full.c_str(), &ref) == noErr &&
           FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr) == noErr &&
           (info.nodeFlags & kFSNodeIsDirectoryMask);
}
