/*
 * Builds the process-wide font family cache by walking every Font Manager family, reading the full
 * name of each of its fonts and grouping them with AddFamily. The cache is filled once, under a
 * mutex, with double-checked locking on an atomic flag. Families, WYNGetFontList and
 * WYNGetMacFontStyles all fill it on first use and then only read it.
 */
#include "WYNFontList.h"

#include "Fonts.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

// The longest full name the Font Manager is asked for.
constexpr ByteCount kMaxFontName = 255;

WYNFontList::FamilyMap fontFamilies;
std::atomic<bool> bHasFamilies{false};
std::mutex fillLock;

bool FontFullName(FMFont font, WYNString& name)
{
    char buffer[kMaxFontName + 1];
    ByteCount length = 0;
    if (ATSUFindFontName(font, kFontFullName, kMaxFontName, buffer, &length) != noErr)
        return false;
    // The reported length may exceed the buffer, so the terminator goes at the smaller of the two.
    // A font with no usable name is left out of its family.
    buffer[std::min(length, kMaxFontName)] = 0;
    name = WYNString(buffer);
    return !name.IsEmpty();
}

WYNFontList::FontNames FamilyFonts(FMFontFamily family)
{
    WYNFontList::FontNames fonts;
    FMFontFamilyInstanceIterator instances = nullptr;
    if (FMCreateFontFamilyInstanceIterator(family, &instances) != noErr)
        return fonts;
    FMFont font = 0;
    FMFontStyle style = 0;
    FMFontSize size = 0;
    while (FMGetNextFontFamilyInstance(instances, &font, &style, &size) == noErr) {
        WYNString name;
        if (FontFullName(font, name))
            fonts.emplace_back(name, font);
    }
    FMDisposeFontFamilyInstanceIterator(instances);
    return fonts;
}

}  // namespace

int FindPrefix(const WYNString& a, const WYNString& b)
{
    int n = std::min(a.GetLength(), b.GetLength());
    int i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

void WYNFontList::AddFamily(FamilyMap& families, const FontNames& fonts)
{
    if (fonts.empty())
        return;
    // The smallest prefix shared by neighbours is the prefix shared by all of them. Starting from
    // the first name's length lets a single font be a family of its own. "Times" and "Times Bold"
    // give a prefix of 5, so the styles are "Regular" and "Bold".
    int prefix = fonts[0].first.GetLength();
    for (size_t i = 1; i < fonts.size(); ++i)
        prefix = std::min(prefix, FindPrefix(fonts[i - 1].first, fonts[i].first));
    const WYNString& first = fonts[0].first;
    while (prefix > 0 && first[prefix - 1] == u' ')
        --prefix;
    // operator[] merges into a family already present under the same name.
    StyleMap& styles = families[first.Left(prefix)];
    for (const auto& font : fonts) {
        const WYNString& name = font.first;
        WYNString style(u"Regular");
        if (name.GetLength() > prefix) {
            int start = prefix;
            // Blanks between the family name and the style are skipped.
            while (start < name.GetLength() && name[start] == u' ')
                ++start;
            style = name.Mid(start);
        }
        styles[style] = font.second;
    }
}

void GetFontFamilies()
{
    if (bHasFamilies.load(std::memory_order_acquire))
        return;
    // The flag is read again under the lock, so a thread that waited does not fill the cache a
    // second time.
    std::lock_guard<std::mutex> hold(fillLock);
    if (bHasFamilies.load(std::memory_order_relaxed))
        return;
    fontFamilies.clear();
    FMFontFamilyIterator families = nullptr;
    if (FMCreateFontFamilyIterator(&families) == noErr) {
        FMFontFamily family = 0;
        while (FMGetNextFontFamily(families, &family) == noErr)
            WYNFontList::AddFamily(fontFamilies, FamilyFonts(family));
        FMDisposeFontFamilyIterator(families);
    }
    // Set even when the family iterator could not be created, so an empty cache stays for the run.
    // The release store pairs with the acquire load, so a thread that sees true also sees the
    // filled map.
    bHasFamilies.store(true, std::memory_order_release);
}

const WYNFontList::FamilyMap& WYNFontList::Families()
{
    GetFontFamilies();
    return fontFamilies;
}

void WYNGetFontList(std::vector<WYNString>& families)
{
    for (const auto& family : WYNFontList::Families())
        families.push_back(family.first);
}

std::vector<WYNString> WYNGetMacFontStyles(const WYNString& family)
{
    std::vector<WYNString> styles;
    const WYNFontList::FamilyMap& families = WYNFontList::Families();
    auto found = families.find(family);
    if (found != families.end())
        for (const auto& style : found->second)
            styles.push_back(style.first);
    return styles;
}
