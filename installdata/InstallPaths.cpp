/*
 * Joins, cleans and checks paths held in NUL-terminated char and UTF-16 buffers, editing them in
 * place. AddPath walks the relative path one backslash-separated component at a time with
 * GetNextWord, and uses RemoveAllFromEnd to trim separators after each cut. The char and WCHAR
 * forms of the separator cleanup share one template.
 */
#include "InstallPaths.h"

#include "WYNPath.h"
#include "WideCLib.h"

#include <cstring>

namespace {

const WCHAR kBackslash = u'\\';

}  // namespace

const WCHAR* GetNextWord(const WCHAR* source, WCHAR* out, WCHAR separator, int maximum,
                         int* count)
{
    int n = 0;
    const WCHAR* p = source;
    for (; *p && *p != separator; ++p)
        if (n < maximum)
            out[n++] = *p;
    out[n] = 0;
    if (count)
        *count = n;
    // The null return is what ends AddPath's loop. For example, "a\b" yields "a", then "b" with
    // null.
    return *p == separator ? p + 1 : nullptr;
}

WCHAR* RemoveAllFromEnd(WCHAR* path, WCHAR unit)
{
    size_t length = wcslen(path);
    while (length > 0 && path[length - 1] == unit)
        path[--length] = 0;
    return path;
}

WCHAR* AddPath(WCHAR* base, const WCHAR* relative, int maximum)
{
    const int kMaxComponent = 300;
    int startLength = int(wcslen(base));
    RemoveAllFromEnd(base, kBackslash);
    if (startLength >= maximum || !relative || !*relative)
        return base;

    WCHAR component[kMaxComponent + 1];
    const WCHAR* next = relative;
    while (next) {
        int count = 0;
        next = GetNextWord(next, component, kBackslash, kMaxComponent, &count);
        int length = int(wcslen(base));
        // A component longer than kMaxComponent arrives cut to its first 300 units and is joined
        // in that form.
        if (count + length > maximum)
            break;
        if (wcscmp(component, u"..") == 0) {
            // For example, a base of C:\a\b with ".." becomes C:\a. A base with no backslash left,
            // such as C:, ends the join.
            WCHAR* cut = wcsrchr(base, kBackslash);
            if (!cut)
                return base;
            *cut = 0;
            RemoveAllFromEnd(base, kBackslash);
        } else if (count > 0 && wcscmp(component, u".") != 0) {
            // This reserves room for the separator, the component and the terminator: a 10-unit
            // base and a 3-unit component need a maximum of at least 15.
            if (length + 1 + count + 1 > maximum)
                break;
            base[length] = kBackslash;
            std::memcpy(base + length + 1, component, size_t(count + 1) * sizeof(WCHAR));
        }
        if (int(wcslen(base)) >= maximum - 1)
            break;
    }
    return base;
}

void ReplaceAnti(char* path)
{
    ConvertToMacFS(path);
}

void ReplaceAntiW(WCHAR* path)
{
    ConvertToMacFS(path);
}

namespace {

template <class Unit>
void CollapseSeparators(Unit* path, Unit separator)
{
    Unit* out = path;
    for (const Unit* in = path; *in; ++in)
        if (*in != separator || out == path || out[-1] != separator)
            *out++ = *in;
    if (out > path && out[-1] == separator)
        --out;
    *out = 0;
}

}  // namespace

void RemoveTooManyAntiSlash(char* path, char separator)
{
    CollapseSeparators(path, separator);
}

void RemoveTooManyAntiSlashW(WCHAR* path, WCHAR separator)
{
    CollapseSeparators(path, separator);
}

void GetAppFolderPath(char* out, const char* path, size_t outSize)
{
    if (outSize == 0)
        return;
    size_t length = std::strlen(path);
    const char* last = nullptr;
    // Every occurrence of "app" is scanned and the last one wins, so /x/app/My.app/c gives
    // /x/app/My.app.
    for (const char* p = std::strstr(path, "app"); p; p = std::strstr(p + 1, "app"))
        last = p;
    if (last)
        length = size_t(last - path) + 3;
    // A longer result is cut to outSize - 1 bytes so the terminator always fits.
    if (length >= outSize)
        length = outSize - 1;
    std::memcpy(out, path, length);
    out[length] = 0;
}

void GetRealPath(const char*, char* out)
{
    out[0] = 0;
}

bool IsUnsafeRelativePath(const char* path)
{
    if (path[0] == '/' || path[0] == '\\')
        return true;
    const char* component = path;
    for (const char* p = path;; ++p) {
        if (*p == 0 || *p == '/' || *p == '\\') {
            // Only a component of exactly two dots counts, so "..a" and "..." pass.
            if (p - component == 2 && component[0] == '.' && component[1] == '.')
                return true;
            if (*p == 0)
                return false;
            component = p + 1;
        }
    }
}
