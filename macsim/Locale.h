// The user's locale: the language from MACSIM_LANGUAGE when set, else LC_ALL, else LANG
// ("fr_FR.UTF-8" gives "fr_FR"); English when none names one ("C" and "POSIX" included).
#pragma once

#include "MacTypes.h"

#include <string>

typedef struct OpaqueLocaleRef* LocaleRef;
typedef UInt32 LocalePartMask;
enum : LocalePartMask {
    kLocaleLanguageMask = 0x01,
    kLocaleRegionMask = 0x10,
    kLocaleAllPartsMask = 0x3F,
};
enum : OSStatus { kLocalesBufferTooSmallErr = -30001 };

// The locale of a string such as "fr_FR" ("" for the user's current locale).
OSStatus LocaleRefFromLocaleString(const char* localeString, LocaleRef* locale);
// The parts asked for ("fr", "FR", or "fr_FR"), NUL-terminated in maxStringLen bytes.
OSStatus LocaleRefGetPartString(LocaleRef locale, LocalePartMask partMask, ByteCount maxStringLen,
                                char* partString);

namespace macsim {

std::string CurrentLocaleString();

}  // namespace macsim
