/*
 * Turns locale names into LocaleRef handles and reads their language and region back. Plain cuts
 * each name to its "ll_RR" part, which is then kept once in a process-wide set under gLock. A
 * LocaleRef is the address of that kept string, and both public calls rely on that cast.
 */
#include "Locale.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

namespace {

// Keeps "ll_RR" of a POSIX locale name ("fr_FR.UTF-8@euro"); "" when it names none.
std::string Plain(const char* name)
{
    if (!name)
        return "";
    std::string text(name, std::strcspn(name, ".@"));
    if (text == "C" || text == "POSIX")
        return "";
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-')
            return "";
    return text;
}

// Locales are never freed: a LocaleRef stays valid for the life of the process.
std::mutex gLock;
std::set<std::string>& Locales()
{
    static auto* locales = new std::set<std::string>;
    return *locales;
}

}  // namespace

namespace macsim {

std::string CurrentLocaleString()
{
    // Only the first variable that is set and non-empty decides. With LC_ALL="C" and LANG="fr_FR"
    // the answer is "en", and LANG is never read.
    for (const char* variable : {"MACSIM_LANGUAGE", "LC_ALL", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            std::string plain = Plain(value);
            return plain.empty() ? "en" : plain;
        }
    }
    return "en";
}

}  // namespace macsim

OSStatus LocaleRefFromLocaleString(const char* localeString, LocaleRef* locale)
{
    if (!localeString || !locale)
        return paramErr;
    std::string name = *localeString ? Plain(localeString) : macsim::CurrentLocaleString();
    if (name.empty())
        name = "en";
    std::lock_guard<std::mutex> hold(gLock);
    // insert hands back the existing element for a name already kept, so equal names give equal
    // LocaleRefs. Set nodes do not move on later inserts, so earlier refs stay put.
    const std::string& kept = *Locales().insert(name).first;
    *locale = reinterpret_cast<LocaleRef>(const_cast<std::string*>(&kept));
    return noErr;
}

OSStatus LocaleRefGetPartString(LocaleRef locale, LocalePartMask partMask, ByteCount maxStringLen,
                                char* partString)
{
    if (!locale || !partString || maxStringLen == 0)
        return paramErr;
    const std::string& name = *reinterpret_cast<const std::string*>(locale);
    // A hyphen splits the name like an underscore and comes back as one, so "pt-BR" with both
    // masks gives "pt_BR". A mask with neither bit gives "".
    size_t cut = name.find_first_of("_-");
    std::string language = name.substr(0, cut);
    std::string region = cut == std::string::npos ? "" : name.substr(cut + 1);
    std::string out;
    if (partMask & kLocaleLanguageMask)
        out = language;
    if (partMask & kLocaleRegionMask && !region.empty())
        out += (out.empty() ? "" : "_") + region;
    // The terminating NUL counts, so "fr_FR" needs 6 bytes.
    if (out.size() + 1 > maxStringLen)
        return kLocalesBufferTooSmallErr;
    std::memcpy(partString, out.c_str(), out.size() + 1);
    return noErr;
}
