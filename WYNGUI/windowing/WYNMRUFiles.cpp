/*
 * Keeps a recent-file list in a text file and reads it back with no in-memory copy: every query
 * reopens the file and reads up to the wanted line. GetMRUListFilename derives the file's path
 * from the module file name. GetMRUItemFilename reads one slot, and labels are built from it.
 * Adding or removing a path reads every slot, builds the new list in an array, and WriteEntries
 * rewrites the whole file.
 */
#include "WYNMRUFiles.h"

#include "WYNPath.h"
#include "WYNStdio.h"
#include "WideCLib.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kLineUnits = 260;

WYNString AfterLastBackslash(const WYNString& path)
{
    return path.Mid(path.ReverseFind(u'\\') + 1);
}

}  // namespace

WYNMRUFiles::WYNMRUFiles(int firstCommandID, const WCHAR* name) : m_nFirstCommand(firstCommandID)
{
    if (name)
        m_sName = name;
}

// Example: a module "C:\App\Tool.exe" gives "C:\App\Tool.mru", or "C:\App\Recent.mru" when the
// name is Recent. Callers check the first byte, which is 0 for a path that is too long.
void WYNMRUFiles::GetMRUListFilename(char* out) const
{
    WCHAR module[kLineUnits] = {};
    WYNGetModuleFileName(nullptr, module, kLineUnits);
    std::string path = WYNString(module).ToString();
    size_t dot = path.rfind('.');
    if (dot != std::string::npos)
        path.erase(dot);
    if (!m_sName.IsEmpty()) {
        size_t slash = path.rfind('\\');
        path.erase(slash == std::string::npos ? 0 : slash + 1);
        path += m_sName.ToString();
    }
    path += ".mru";
    // A name too long for the buffer gives no file rather than another file.
    if (path.size() >= size_t(kLineUnits))
        path.clear();
    std::memcpy(out, path.c_str(), path.size() + 1);
}

WYNString WYNMRUFiles::GetMRUItemFilename(int slot) const
{
    if (slot < 0 || slot >= m_nCount)
        return WYNString();
    char listPath[kLineUnits];
    GetMRUListFilename(listPath);
    FILE* file = listPath[0] ? WYNfopen(listPath, "rt") : nullptr;
    if (!file)
        return WYNString();
    WCHAR line[kLineUnits] = {};
    bool found = true;
    // Reads slot+1 lines, and the last one read is the slot's, so slot 2 reads three lines.
    for (int i = 0; i <= slot && found; ++i)
        found = fgetws(line, kLineUnits, file) != nullptr;
    fclose(file);
    if (!found)
        return WYNString();
    int length = int(wcslen(line));
    // Drops the line end that fgetws keeps.
    if (length > 0)
        line[length - 1] = 0;
    ConvertToWinFS(line);
    return WYNString(line);
}

WYNString WYNMRUFiles::GetMRUItemLabel(int slot) const
{
    WYNString path = GetMRUItemFilename(slot);
    if (path.IsEmpty())
        return WYNString();
    path.Replace(u'/', u'\\');
    WYNString label = AfterLastBackslash(path);
    WYNString name = label;
    int last = path.ReverseFind(u'\\');
    // Every other slot within the count whose file name matches, ignoring case, adds a folder
    // hint. Example: with "C:\a\b\c\f.txt" in slot 0, last is 8, the cuts are 6 and 4, and the
    // label becomes "&1: f.txt - .../b/c".
    for (int other = 0; other < kScannedSlots; ++other) {
        if (other == slot || other >= m_nCount)
            continue;
        WYNString otherPath = GetMRUItemFilename(other);
        otherPath.Replace(u'/', u'\\');
        if (otherPath.IsEmpty() || AfterLastBackslash(otherPath).CompareNoCase(name) != 0)
            continue;
        label += u" - ";
        // The last two folders when the path has them, else the whole folder path.
        int cut[3] = {last, -1, -1};
        for (int k = 1; k < 3 && cut[k - 1] > 0; ++k)
            cut[k] = path.Mid(0, cut[k - 1]).ReverseFind(u'\\');
        if (cut[2] >= 0)
            label += WYNString(u"...") + path.Mid(cut[2], last - cut[2]);
        else
            label += last >= 0 ? path.Mid(0, last) : path;
    }
    label.Replace(u'\\', u'/');
    WCHAR prefix[16];
    // Slots are shown from 1, and the ampersand marks the mnemonic.
    wyn_snwprintf(prefix, 16, u"&%d: ", slot + 1);
    return WYNString(prefix) + label;
}

void WYNMRUFiles::WriteEntries(const WYNString* entries, int count) const
{
    char listPath[kLineUnits];
    GetMRUListFilename(listPath);
    FILE* file = listPath[0] ? WYNfopen(listPath, "wt") : nullptr;
    if (!file)
        return;
    // Writing stops at the first empty entry.
    for (int i = 0; i < count && !entries[i].IsEmpty(); ++i) {
        fputws(entries[i], file);
        fputws(u"\n", file);
    }
    fclose(file);
}

void WYNMRUFiles::AddToMRUFiles(const WCHAR* path)
{
    // A line is read back with room for 260 units, its line end included: a longer path
    // would come back as two entries, neither of them a file.
    if (!path || !path[0] || wcslen(path) > size_t(kLineUnits - 2))
        return;
    // Holds the new path first, followed by up to kScannedSlots old entries, hence the extra
    // element. Old entries past m_nCount read as empty, so with a count of 5 the file can hold six
    // lines, of which only five are read back.
    WYNString entries[kScannedSlots + 1];
    int count = 0;
    entries[count++] = path;
    for (int slot = 0; slot < m_nCount && slot < kScannedSlots; ++slot) {
        WYNString entry = GetMRUItemFilename(slot);
        if (entry.IsEmpty())
            break;
        if (!IdenticalFileNames(entry, path))
            entries[count++] = entry;
    }
    WriteEntries(entries, count);
}

void WYNMRUFiles::RemoveFromMRUFiles(int slot)
{
    // Old slots past m_nCount read as empty and end the loop. For example, with a count of 5,
    // removing slot 1 keeps slots 0, 2, 3 and 4.
    WYNString entries[kScannedSlots];
    int count = 0;
    for (int other = 0; other < kScannedSlots; ++other) {
        if (other == slot)
            continue;
        WYNString entry = GetMRUItemFilename(other);
        if (entry.IsEmpty())
            break;
        entries[count++] = entry;
    }
    WriteEntries(entries, count);
}

bool IdenticalFileNames(const WCHAR* a, const WCHAR* b)
{
    // A null name compares as the empty string.
    WYNString left(a ? a : u""), right(b ? b : u"");
    left.MakeLower();
    right.MakeLower();
    return left.Compare(right) == 0;
}
