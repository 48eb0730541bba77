/*
 * Opens C streams from framework paths, given either as UTF-16 or as single-byte text, with the
 * mode in either form. The overloads funnel into the one that takes a UTF-16 path and a narrow
 * mode. That one builds the full path, takes the on-disk spelling when the file already exists,
 * converts the result to UTF-8 and calls macsim::fopen. Failures before fopen set errno: EINVAL
 * for null or unconvertible text, ENAMETOOLONG for an overlong path. WYNfgets strips one line
 * ending.
 */
#include "WYNStdio.h"

#include "Posix.h"
#include "TextEncoding.h"
#include "WYNPath.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {

bool ModeToUTF8(const WCHAR* mode, char (&out)[20])
{
    if (!mode)
        return false;
    size_t length = 0;
    while (mode[length])
        ++length;
    // The mode and its terminator must fit in out. For example, a 19-unit mode is accepted and a
    // 20-unit mode returns false before any conversion.
    return length < sizeof out && UnicodeToSBCSChecked(mode, out, int(sizeof out));
}

}  // namespace

FILE* WYNfopen(const WCHAR* path, const char* mode)
{
    std::u16string full;
    if (!WYNMakeFullPath(path, full)) {
        // A failed full-path build is reported as too long for a non-null path, and as invalid for
        // a null one.
        errno = path ? ENAMETOOLONG : EINVAL;
        return nullptr;
    }
    // An existing file is opened as the disk spells it, whatever the case given.
    FSRef ref;
    WCHAR spelled[MAX_PATH];
    // When the lookup fails, for example because the file does not exist yet, the full path is
    // used as it was built.
    if (FSRefFromFullPathName(full.c_str(), &ref) == noErr &&
        FSFullPathNameFromRef(&ref, spelled) == noErr) {
        full = spelled;
        ConvertToMacFS(full.data());
    }
    std::string utf8;
    if (!WYNPathToUTF8(full, utf8)) {
        errno = EINVAL;
        return nullptr;
    }
    return macsim::fopen(utf8.c_str(), mode);
}

FILE* WYNfopen(const WCHAR* path, const WCHAR* mode)
{
    char narrow[20];
    if (!ModeToUTF8(mode, narrow)) {
        errno = EINVAL;
        return nullptr;
    }
    return WYNfopen(path, narrow);
}

FILE* WYNfopen(const char* path, const char* mode)
{
    if (!path) {
        errno = EINVAL;
        return nullptr;
    }
    size_t length = std::strlen(path);
    // Overlong byte strings are rejected before the wide buffer is allocated.
    if (length >= MAX_PATH * 3) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    // Room for one unit per byte plus the terminator.
    std::u16string wide(length + 1, u'\0');
    if (!SBCSToUnicodeChecked(path, wide.data(), int(wide.size()))) {
        errno = EINVAL;
        return nullptr;
    }
    return WYNfopen(wide.c_str(), mode);
}

FILE* WYNfopen(const char* path, const WCHAR* mode)
{
    char narrow[20];
    if (!ModeToUTF8(mode, narrow)) {
        errno = EINVAL;
        return nullptr;
    }
    return WYNfopen(path, narrow);
}

char* WYNfgets(char* buffer, int size, FILE* stream)
{
    if (!std::fgets(buffer, size, stream))
        return nullptr;
    size_t length = std::strlen(buffer);
    // A line longer than size minus one arrives without its newline and is left intact, unless its
    // last byte read happens to be a CR.
    if (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r'))
        buffer[length - 1] = '\0';
    return buffer;
}
