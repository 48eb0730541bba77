/*
 * Builds a format's four flavour bytes from a name or a four-character literal and packs them into
 * the scrap's flavour type.
 */
#include "WYNClipboardFormat.h"

#include "TextEncoding.h"

WYNClipboardFormat::WYNClipboardFormat(LPCWSTR name, bool isPrivate)
    : m_valid(name && name[0] ? 1 : 0), m_private(isPrivate ? 1 : 0)
{
    if (m_valid) {
        char flavor[4] = {0, 0, 0, 0};
        // A room of 4 allows at most 3 UTF-8 bytes plus a terminator; an invalid name leaves all
        // four bytes zero.
        UnicodeToSBCS(name, flavor, sizeof flavor);
        for (int i = 0; i < 4; ++i)
            m_flavor[i] = BYTE(flavor[i]);
    }
}

WYNClipboardFormat::WYNClipboardFormat(const char (&flavor)[5]) : m_valid(1)
{
    for (int i = 0; i < 4; ++i)
        m_flavor[i] = BYTE(flavor[i]);
}

ScrapFlavorType WYNClipboardFormat::GetFlavor() const
{
    // The first byte is the most significant: "TEXT" gives 'T' << 24 | 'E' << 16 | 'X' << 8 | 'T'.
    return (ScrapFlavorType(m_flavor[0]) << 24) | (ScrapFlavorType(m_flavor[1]) << 16) |
           (ScrapFlavorType(m_flavor[2]) << 8) | ScrapFlavorType(m_flavor[3]);
}
