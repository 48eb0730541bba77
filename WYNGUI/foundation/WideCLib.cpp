/*
 * Implements the string, number and stream functions of the header on raw char16_t pointers.
 * Comparisons and case mappings share two templates driven by a fold function, so the
 * case-sensitive, case-insensitive, byte and 16-bit forms differ only in fold and unit type.
 * Integer parsing scans digits itself and clamps the magnitude; wcstod only checks the span, then
 * hands it to strtod_l under a C locale. Stream functions move each unit as two bytes, high byte
 * first.
 */
#include "WideCLib.h"

#include "TextEncoding.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <type_traits>

namespace {

// The C locale's case mapping, done by hand: the C library's tolower is undefined for
// values outside unsigned char, and a 16-bit unit often is.
unsigned FoldLower(unsigned u) { return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u; }
unsigned FoldUpper(unsigned u) { return u >= 'a' && u <= 'z' ? u - ('a' - 'A') : u; }

// Compares at most n units (n < 0: no limit) after mapping each through fold; stops at the
// first terminator of either text.
template <typename Unit, typename Fold>
int CompareFolded(const Unit* a, const Unit* b, long n, Fold fold)
{
    for (; n != 0; ++a, ++b, --n) {
        // Units are widened as unsigned, so a byte such as 0xE9 compares as 233 and sorts after
        // ASCII instead of going negative.
        unsigned ca = fold(static_cast<std::make_unsigned_t<Unit>>(*a));
        unsigned cb = fold(static_cast<std::make_unsigned_t<Unit>>(*b));
        // Two terminators end the loop as equal; one alone is a mismatch, so "ab" against "abc"
        // gives 0 - 'c' and the shorter text sorts first.
        if (ca != cb || ca == 0)
            return int(ca) - int(cb);
    }
    return 0;
}

unsigned Same(unsigned u) { return u; }

// Compares at most n units (n < 0: no limit) where "?" on either side matches any unit
// but the terminator.
int CompareWithJoker(const WCHAR* a, const WCHAR* b, long n)
{
    for (; n != 0; ++a, ++b, --n) {
        // The terminator is tested before the joker, so "?" never matches the end: "a?" against
        // "a" gives '?' - 0.
        if (*a == 0 || *b == 0)
            return int(*a) - int(*b);
        if (*a != *b && *a != u'?' && *b != u'?')
            return int(*a) - int(*b);
    }
    return 0;
}

bool InSet(WCHAR u, const WCHAR* set)
{
    for (; *set; ++set)
        if (*set == u)
            return true;
    return false;
}

template <typename Unit, typename Fold>
Unit* MapInPlace(Unit* s, Fold fold)
{
    for (Unit* p = s; *p; ++p)
        *p = Unit(fold(static_cast<std::make_unsigned_t<Unit>>(*p)));
    return s;
}

// Letters give 10 to 35 in either case; anything else gives 99, at least any accepted base, which
// ends every digit loop.
int DigitValue(WCHAR u)
{
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'z')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'Z')
        return u - 'A' + 10;
    return 99;
}

// A hex digit must follow "0x" or the prefix is not taken: with base 0, "0xg" parses as octal "0"
// and *end points at the "x".
bool HasHexPrefix(const WCHAR* p)
{
    return p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16;
}

const WCHAR* SkipDigits(const WCHAR* p)
{
    while (_istdigit(*p))
        ++p;
    return p;
}

}  // namespace

// ---- Strings ----

size_t wcslen(const WCHAR* s)
{
    const WCHAR* p = s;
    while (*p)
        ++p;
    return size_t(p - s);
}

int lstrlenW(const WCHAR* s)
{
    return s ? int(wcslen(s)) : 0;
}

int lstrlenA(const char* s)
{
    int n = 0;
    while (s && s[n])
        ++n;
    return n;
}

WCHAR* wcscpy(WCHAR* dst, const WCHAR* src)
{
    WCHAR* d = dst;
    while ((*d++ = *src++) != 0) {
    }
    return dst;
}

WCHAR* wcsncpy(WCHAR* dst, const WCHAR* src, size_t n)
{
    size_t i = 0;
    for (; i < n && src[i]; ++i)
        dst[i] = src[i];
    for (; i < n; ++i)
        dst[i] = 0;
    return dst;
}

WCHAR* wcscat(WCHAR* dst, const WCHAR* src)
{
    wcscpy(dst + wcslen(dst), src);
    return dst;
}

int wcscmp(const WCHAR* a, const WCHAR* b) { return CompareFolded(a, b, -1, Same); }
int wcsncmp(const WCHAR* a, const WCHAR* b, int n) { return n < 1 ? 0 : CompareFolded(a, b, n, Same); }
int wcscoll(const WCHAR* a, const WCHAR* b) { return wcscmp(a, b); }
int wcsicmp(const WCHAR* a, const WCHAR* b) { return CompareFolded(a, b, -1, FoldLower); }
int wcsicoll(const WCHAR* a, const WCHAR* b) { return wcsicmp(a, b); }
int wcsnicmp(const WCHAR* a, const WCHAR* b, int n)
{
    return n < 1 ? 0 : CompareFolded(a, b, n, FoldLower);
}
int stricmp(const char* a, const char* b) { return CompareFolded(a, b, -1, FoldLower); }
int strnicmp(const char* a, const char* b, int n)
{
    return n < 1 ? 0 : CompareFolded(a, b, n, FoldLower);
}

const WCHAR* wcschr(const WCHAR* s, WCHAR c)
{
    for (;; ++s) {
        if (*s == c)
            return s;
        if (*s == 0)
            return nullptr;
    }
}

WCHAR* wcschr(WCHAR* s, WCHAR c)
{
    return const_cast<WCHAR*>(wcschr(static_cast<const WCHAR*>(s), c));
}

const WCHAR* wcsrchr(const WCHAR* s, WCHAR c)
{
    const WCHAR* found = nullptr;
    for (;; ++s) {
        if (*s == c)
            found = s;
        if (*s == 0)
            return found;
    }
}

WCHAR* wcsrchr(WCHAR* s, WCHAR c)
{
    return const_cast<WCHAR*>(wcsrchr(static_cast<const WCHAR*>(s), c));
}

const WCHAR* wcsstr(const WCHAR* s, const WCHAR* sub)
{
    // Tries each start of s in turn; s[i] reaching 0 mismatches any nonzero sub[i], so a match
    // never runs past s.
    for (; *s; ++s) {
        size_t i = 0;
        while (sub[i] && s[i] == sub[i])
            ++i;
        if (sub[i] == 0)
            return s;
    }
    return nullptr;
}

WCHAR* wcsstr(WCHAR* s, const WCHAR* sub)
{
    return const_cast<WCHAR*>(wcsstr(static_cast<const WCHAR*>(s), sub));
}

const WCHAR* wcspbrk(const WCHAR* s, const WCHAR* set)
{
    for (; *s; ++s)
        if (InSet(*s, set))
            return s;
    return nullptr;
}

WCHAR* wcspbrk(WCHAR* s, const WCHAR* set)
{
    return const_cast<WCHAR*>(wcspbrk(static_cast<const WCHAR*>(s), set));
}

size_t wcsspn(const WCHAR* s, const WCHAR* set)
{
    size_t n = 0;
    while (s[n] && InSet(s[n], set))
        ++n;
    return n;
}

size_t wcscspn(const WCHAR* s, const WCHAR* set)
{
    size_t n = 0;
    while (s[n] && !InSet(s[n], set))
        ++n;
    return n;
}

WCHAR* wcsupr(WCHAR* s) { return MapInPlace(s, FoldUpper); }
WCHAR* wcslwr(WCHAR* s) { return MapInPlace(s, FoldLower); }
char* strupr(char* s) { return MapInPlace(s, FoldUpper); }
char* strlwr(char* s) { return MapInPlace(s, FoldLower); }

WCHAR* wcsrev(WCHAR* s)
{
    std::reverse(s, s + wcslen(s));
    return s;
}

bool _istdigit(WCHAR u) { return u >= '0' && u <= '9'; }
bool _istspace(WCHAR u) { return u == ' ' || (u >= 9 && u <= 13); }

// ---- Numbers ----

LONG wcstol(const WCHAR* s, WCHAR** end, int base)
{
    const WCHAR* p = s;
    while (_istspace(*p))
        ++p;
    // White space and one sign are skipped before the base is chosen, so "-0x1A" gives -26.
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if ((base == 0 || base == 16) && HasHexPrefix(p)) {
        base = 16;
        p += 2;
    } else if (base == 0) {
        // A leading zero without a hex prefix means octal: "017" gives 15, and "09" stops after
        // the "0".
        base = *p == '0' ? 8 : 10;
    }
    if (base < 2 || base > 36) {
        errno = EINVAL;
        if (end)
            *end = const_cast<WCHAR*>(s);
        return 0;
    }
    // Accumulate the magnitude, stopping just past what a 32-bit value can hold.
    const uint64_t cap = uint64_t(INT32_MAX) + 1;
    uint64_t magnitude = 0;
    const WCHAR* digits = p;
    // cap is the magnitude of INT32_MIN, so "-2147483648" is returned exactly while "2147483648"
    // saturates; clamping at cap + 1 keeps overflow visible for both signs and magnitude * 36 + 35
    // inside 64 bits.
    for (int d; (d = DigitValue(*p)) < base; ++p)
        magnitude = std::min(magnitude * uint64_t(base) + uint64_t(d), cap + 1);
    // Only digits count: for "  -" or "+x" *end stays at s, not past the skipped blanks and sign.
    if (end)
        *end = const_cast<WCHAR*>(p == digits ? s : p);
    if (negative) {
        if (magnitude > cap) {
            errno = ERANGE;
            return INT32_MIN;
        }
        return LONG(-int64_t(magnitude));
    }
    if (magnitude > uint64_t(INT32_MAX)) {
        errno = ERANGE;
        return INT32_MAX;
    }
    return LONG(magnitude);
}

int _wtoi(const WCHAR* s)
{
    // Base 10, so "0x10" gives 0 and "010" gives 10.
    return wcstol(s, nullptr, 10);
}

double wcstod(const WCHAR* s, WCHAR** end)
{
    const WCHAR* start = s;
    while (_istspace(*start))
        ++start;
    const WCHAR* p = start;
    if (*p == '-' || *p == '+')
        ++p;
    const WCHAR* mantissa = p;
    p = SkipDigits(p);
    // A number needs a digit before or after the point: "5." and ".5" are taken, a lone "." is
    // not.
    bool hasDigits = p != mantissa;
    if (*p == '.') {
        const WCHAR* fraction = p + 1;
        const WCHAR* after = SkipDigits(fraction);
        if (hasDigits || after != fraction) {
            hasDigits = true;
            p = after;
        }
    }
    // Without digits *end is s; "inf" and "nan" are not recognized and give 0.
    if (!hasDigits) {
        if (end)
            *end = const_cast<WCHAR*>(s);
        return 0;
    }
    // The exponent is taken only when a digit follows it and its sign, so for "1e+" *end stops
    // after the "1".
    if (*p == 'e' || *p == 'E') {
        const WCHAR* q = p + 1;
        if (*q == '-' || *q == '+')
            ++q;
        if (_istdigit(*q))
            p = SkipDigits(q);
    }
    if (end)
        *end = const_cast<WCHAR*>(p);
    // The span is plain ASCII; the C library converts it, in the C locale whatever the
    // process's locale is.
    std::string text(start, p);
    // Made on the first call and kept; a static local is initialized only once, even with several
    // threads.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return strtod_l(text.c_str(), nullptr, cLocale);
}

WCHAR* _itow(int value, WCHAR* buffer, int /*radix*/)
{
    WCHAR digits[12];
    int n = 0;
    // Negating in unsigned arithmetic covers INT_MIN: -2147483648 gives a magnitude of 2147483648.
    uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    // do/while writes one digit even for 0; at most 10 digits, so sign, digits and terminator fill
    // 12 units.
    do {
        digits[n++] = WCHAR('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    WCHAR* out = buffer;
    if (value < 0)
        *out++ = '-';
    while (n)
        *out++ = digits[--n];
    *out = 0;
    return buffer;
}

// ---- 16-bit units on C streams ----

// The second byte is not attempted after a failed first one.
static bool PutUnit(WCHAR unit, FILE* stream)
{
    return fputc(unit >> 8, stream) != EOF && fputc(unit & 0xFF, stream) != EOF;
}

WCHAR uc_fputc(WCHAR unit, FILE* stream)
{
    return PutUnit(unit, stream) ? unit : WCHAR(0xFFFF);
}

WCHAR uc_putc(WCHAR unit, FILE* stream)
{
    return uc_fputc(unit, stream);
}

int fputws(const WCHAR* text, FILE* stream)
{
    int written = 0;
    // Stops at the first unit that fails; a unit whose high byte was written but not its low byte
    // is not counted.
    for (; *text && PutUnit(*text, stream); ++text)
        ++written;
    return written;
}

WCHAR* fgetws(WCHAR* buffer, int n, FILE* stream)
{
    if (n < 1)
        return nullptr;
    int count = 0;
    while (count < n - 1) {
        int high = fgetc(stream);
        // A high byte with no low byte after it, at the end of an odd-length stream, is dropped.
        int low = high == EOF ? EOF : fgetc(stream);
        if (low == EOF)
            break;
        WCHAR unit = WCHAR(high << 8 | low);
        buffer[count++] = unit;
        if (unit == 10)
            break;
    }
    // With n = 1 no unit can be read, so an empty text comes back rather than null.
    if (count == 0 && n > 1)
        return nullptr;
    buffer[count] = 0;
    return buffer;
}

int swscanf(const WCHAR* text, const WCHAR* format, void* argument)
{
    char text8[260];
    char format8[260];
    UnicodeToSBCS(text, text8, sizeof text8);
    UnicodeToSBCS(format, format8, sizeof format8);
    return sscanf(text8, format8, argument);
}

// ---- Wildcard matching ----

int wcsncmpwithjoker(const WCHAR* a, const WCHAR* b, int n)
{
    return n < 1 ? 0 : CompareWithJoker(a, b, n);
}

int wcscmpwithjoker(const WCHAR* a, const WCHAR* b)
{
    return CompareWithJoker(a, b, -1);
}

bool CompareWithStars(const WCHAR* name, const WCHAR* pattern)
{
    // Greedy matching with one step of backtracking: on a mismatch after a star, let that
    // star swallow one more unit of the name. Every star can thus match at any place, so
    // "*.txt" finds the last ".txt" of "a.b.txt".
    const WCHAR* star = nullptr;  // pattern just past the last star seen
    const WCHAR* resume = nullptr;  // where in the name that star's match ends
    while (*name) {
        // A run of stars counts as one; a star ending the pattern matches whatever is left of the
        // name.
        if (*pattern == '*') {
            while (*pattern == '*')
                ++pattern;
            if (*pattern == 0)
                return true;
            star = pattern;
            resume = name;
        } else if (*pattern && (FoldLower(*pattern) == FoldLower(*name) || *pattern == '?' ||
                                *name == '?')) {
            // Reached when the units match after ASCII folding or "?" stands on either side, so a
            // "?" in the name matches too.
            ++pattern;
            ++name;
        } else if (star) {
            // Only the most recent star is moved on; earlier ones keep what they matched.
            pattern = star;
            name = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars may remain: "ab" against "a*c" fails here with "c" left.
    while (*pattern == '*')
        ++pattern;
    return *pattern == 0;
}
