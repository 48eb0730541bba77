/*
 * Measures UTF-8 characters so that FixedText can cut a text at a character boundary.
 */
#include "FixedText.h"

size_t Utf8CharLength(const unsigned char* p, size_t avail)
{
    if (avail == 0)
        return 0;
    // The lead byte sets the length: 0xC3 gives 2, and a continuation byte gives 0.
    size_t need = p[0] < 0x80 ? 1 : (p[0] & 0xE0) == 0xC0 ? 2 : (p[0] & 0xF0) == 0xE0 ? 3
                                   : (p[0] & 0xF8) == 0xF0 ? 4 : 0;
    if (need == 0 || need > avail)
        return 0;
    for (size_t i = 1; i < need; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    return need;
}

size_t Utf8FitLength(const char* text, size_t length, size_t room)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    size_t pos = 0;
    while (pos < length && pos < room) {
        size_t n = Utf8CharLength(p + pos, length - pos);
        // A malformed byte counts as one, so the walk always advances.
        if (n == 0)
            n = 1;
        // For example, with room 4 and "ab" followed by a 3-byte character, the walk stops at 2.
        if (pos + n > room)
            break;
        pos += n;
    }
    return pos;
}
