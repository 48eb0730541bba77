/*
 * Handles filter lists: pairs of zero-terminated name and pattern strings, ended by an empty name.
 * A pattern is made of masks separated by ';', and each mask's extension starts at its first '.'.
 * These helpers copy and parse lists, name pop-up items and add or swap extensions. They also
 * decide whether a path matches a pattern.
 */
#include "WYNFileFilters.h"

namespace {

// text must not be null.
size_t UnitsOf(const WCHAR* text)
{
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

// The masks of a pattern, each from its first "."; masks without one are left out.
std::vector<std::u16string> MaskExtensions(const std::u16string& pattern)
{
    // For example, "*.txt;readme;*.tar.gz" gives ".txt" and ".tar.gz", and "readme" is left out.
    std::vector<std::u16string> masks;
    size_t start = 0;
    while (start <= pattern.size()) {
        size_t end = pattern.find(u';', start);
        if (end == std::u16string::npos)
            end = pattern.size();
        std::u16string mask = pattern.substr(start, end - start);
        size_t dot = mask.find(u'.');
        if (dot != std::u16string::npos)
            masks.push_back(mask.substr(dot));
        start = end + 1;
    }
    return masks;
}

WCHAR Folded(WCHAR c) { return c >= u'A' && c <= u'Z' ? WCHAR(c - u'A' + u'a') : c; }

bool EqualIgnoringCase(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Folded(a[i]) != Folded(b[i]))
            return false;
    return true;
}

}  // namespace

// Copies only whole pairs that fit along with the final terminator, and returns the units written
// including terminators. For example, "A\0*.a\0\0" with size 20 copies 6 units and returns 7. With
// nothing copied, it writes two zeros and returns 2.
size_t fltcpy(WCHAR* dest, size_t size, const WCHAR* source)
{
    if (!dest || size < 2)
        return 0;
    size_t written = 0;
    const WCHAR* pair = source;
    while (source && *pair) {
        size_t nameUnits = UnitsOf(pair) + 1;
        const WCHAR* pattern = pair + nameUnits;
        size_t pairUnits = nameUnits + UnitsOf(pattern) + 1;
        if (written + pairUnits + 1 > size)
            break;
        for (size_t i = 0; i < pairUnits; ++i)
            dest[written + i] = pair[i];
        written += pairUnits;
        if (!*pattern)
            break;  // a name without a pattern ends the list
        pair = pattern + UnitsOf(pattern) + 1;
    }
    if (written == 0)
        dest[written++] = 0;
    dest[written++] = 0;
    return written;
}

std::vector<WYNFilterPair> WYNParseFilterList(const WCHAR* list)
{
    std::vector<WYNFilterPair> pairs;
    // The list must be double-terminated. A pair with an empty pattern is kept, and it ends
    // parsing.
    while (list && *list) {
        std::u16string name(list);
        list += name.size() + 1;
        std::u16string pattern(list);
        list += pattern.size() + 1;
        pairs.emplace_back(name, pattern);
        if (pattern.empty())
            break;
    }
    return pairs;
}

std::u16string WYNFilterPopupName(const std::u16string& name)
{
    // For example, "Text (*.txt)" gives "Text ", keeping the space. The name is cut only when its
    // last '(' is followed by '*'.
    size_t open = name.rfind(u'(');
    if (open != std::u16string::npos && open + 1 < name.size() && name[open + 1] == u'*')
        return name.substr(0, open);
    return name;
}

std::u16string WYNFilterFirstExtension(const std::u16string& pattern)
{
    size_t dot = pattern.find(u'.');
    if (dot == std::u16string::npos)
        return {};
    size_t end = pattern.find(u';', dot);
    // For example, "*.txt;*.text" gives ".txt".
    return pattern.substr(dot, end == std::u16string::npos ? std::u16string::npos : end - dot);
}

std::u16string WYNPathExtension(const std::u16string& path)
{
    size_t dot = path.rfind(u'.');
    return dot == std::u16string::npos ? std::u16string() : path.substr(dot);
}

std::u16string WYNApplySaveExtension(const std::u16string& path, const std::u16string& pattern)
{
    std::u16string first = WYNFilterFirstExtension(pattern);
    // No extension or ".*" leaves the path unchanged.
    if (first.empty() || first == u".*")
        return path;
    std::u16string ext = WYNPathExtension(path);
    if (!ext.empty())
        for (const std::u16string& mask : MaskExtensions(pattern))
            if (mask == ext)
                return path;
    return path + first;
}

std::u16string WYNReplaceExtension(const std::u16string& name, const std::u16string& pattern)
{
    std::u16string first = WYNFilterFirstExtension(pattern);
    if (first.empty() || first == u".*")
        return name;
    size_t dot = name.rfind(u'.');
    // For example, "report.txt" or "report" under "*.csv" gives "report.csv".
    return (dot == std::u16string::npos ? name : name.substr(0, dot)) + first;
}

bool WYNFilterShowsFile(const std::u16string& path, const std::u16string& pattern)
{
    std::u16string ext = WYNPathExtension(path);
    // Any ".*" mask shows the file. Otherwise the comparison folds only A to Z, so "A.TXT" matches
    // "*.txt".
    for (const std::u16string& mask : MaskExtensions(pattern))
        if (mask == u".*" || EqualIgnoringCase(mask, ext))
            return true;
    return false;
}
