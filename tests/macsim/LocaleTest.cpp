/*
 * Checks locale part lookup for the user's default locale and checks that unusable values fall
 * back to English. The locale comes from MACSIM_LANGUAGE first, then LC_ALL, then LANG, with
 * codeset and modifier dropped. Each case sets all three variables, and LANG is restored
 * afterwards. It also checks the too-small buffer error, a fixed Gestalt system version, an
 * unknown Gestalt selector, and that host memory page counts can be read.
 */
#include "Gestalt.h"
#include "Locale.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(Locale, PartsOfTheUsersLocale)
{
    struct Case {
        const char* override;
        const char* lcAll;
        const char* lang;
        LocalePartMask parts;
        const char* expected;
    } cases[] = {
        {nullptr, nullptr, "fr_FR.UTF-8", kLocaleLanguageMask, "fr"},
        {nullptr, nullptr, "fr_FR.UTF-8", kLocaleRegionMask, "FR"},
        {nullptr, nullptr, "pt_BR@latin", kLocaleAllPartsMask, "pt_BR"},
        {nullptr, "de_AT", "fr_FR", kLocaleLanguageMask, "de"},
        {"ja", "de_AT", "fr_FR", kLocaleLanguageMask, "ja"},
        {nullptr, nullptr, "POSIX", kLocaleLanguageMask, "en"},
        {nullptr, nullptr, "../../x", kLocaleLanguageMask, "en"},
    };
    // The cases overwrite LANG, so it is saved first; an empty saved value is restored as unset.
    std::string savedLang = std::getenv("LANG") ? std::getenv("LANG") : "";
    for (const Case& c : cases) {
        // A null entry removes the variable, so an earlier case's value cannot leak into this one.
        c.override ? setenv("MACSIM_LANGUAGE", c.override, 1) : unsetenv("MACSIM_LANGUAGE");
        c.lcAll ? setenv("LC_ALL", c.lcAll, 1) : unsetenv("LC_ALL");
        setenv("LANG", c.lang, 1);
        LocaleRef locale = nullptr;
        char part[16];
        // The empty string asks for the user's own locale.
        ASSERT_EQ(noErr, LocaleRefFromLocaleString("", &locale));
        ASSERT_EQ(noErr, LocaleRefGetPartString(locale, c.parts, sizeof part, part));
        EXPECT_STREQ(c.expected, part) << c.lang;
    }
    unsetenv("MACSIM_LANGUAGE");
    unsetenv("LC_ALL");
    savedLang.empty() ? unsetenv("LANG") : setenv("LANG", savedLang.c_str(), 1);
    LocaleRef locale = nullptr;
    // Two bytes cannot hold "fr_FR" and its terminator.
    char small[2];
    ASSERT_EQ(noErr, LocaleRefFromLocaleString("fr_FR", &locale));
    EXPECT_EQ(kLocalesBufferTooSmallErr, LocaleRefGetPartString(locale, kLocaleAllPartsMask, sizeof small, small));

    SInt32 version = 0;
    EXPECT_EQ(noErr, Gestalt(gestaltSystemVersion, &version));
    EXPECT_EQ(0x1049, version);
    EXPECT_EQ(gestaltUndefSelectorErr, Gestalt(MacFourCC("xxxx"), &version));
    macsim::MemoryPages pages;
    ASSERT_TRUE(macsim::HostMemoryPages(pages));
    // Only that some pages are counted is required, not any particular figure.
    EXPECT_GT(pages.free + pages.active + pages.inactive + pages.wired, 0u);
}
