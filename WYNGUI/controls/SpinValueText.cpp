/*
 * Typed text goes through Limite to a clamped float, and SpinBaseIncrement picks the step for the
 * next spin. FormatSpinValue writes the value back, handing the control's format to wyn_snwprintf
 * only once IsSingleFloatFormat has found exactly one double conversion in it.
 */
#include "SpinValueText.h"

#include "WideCLib.h"

#include <algorithm>
#include <cmath>

namespace {

// Formats come from resource data: a width or precision with more digits than this would
// only serve to blow up the output.
constexpr int kMaxFieldDigits = 2;

bool IsDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }

// Skips the digits of a width or precision; false when there are too many.
bool SkipField(const WCHAR*& p)
{
    int n = 0;
    while (IsDigit(*p))
        ++p, ++n;
    return n <= kMaxFieldDigits;
}

}  // namespace

float Limite(const WCHAR* text, float low, float high)
{
    // Zeroed with one unit beyond kSpinParseUnits, so a copy of at most kSpinParseUnits units
    // always stays terminated; a null text leaves it empty.
    WCHAR buffer[kSpinParseUnits + 1] = {};
    for (int i = 0; text && i < kSpinParseUnits && text[i]; ++i)
        buffer[i] = text[i];
    WCHAR* e = wcschr(buffer, u'e');
    if (!e)
        e = wcschr(buffer, u'E');
    if (e) {
        const int exponent = _wtoi(e + 1);
        // Room runs from the first exponent digit to the buffer's end, terminator unit included,
        // so rewriting the exponent stays inside the buffer; for example "1e300" becomes "1e19".
        const size_t room = size_t(buffer + kSpinParseUnits + 1 - (e + 1));
        if (exponent > 19)
            wyn_snwprintf(e + 1, room, u"%d", 19);
        else if (exponent < -19)
            wyn_snwprintf(e + 1, room, u"%d", -19);
    }
    const float value = float(wcstod(buffer, nullptr));
    if (value > high)
        return high;
    if (value <= low)
        return low;
    return value;
}

float SpinBaseIncrement(float v, bool up, float line, float minimum)
{
    if (v == 0.0f)
        return line;
    const double t = up ? 0.01 : -0.01;
    // t tips an exact power of ten into the decade the step moves into. From 100 going up, e is 2
    // and m is 1, so the step is 10. Going down, e is 1 and m is 10, so the step is 5.
    const double e = std::trunc(std::log10(std::fabs(double(v))) + t);
    const float p = float(std::pow(10.0, e));
    const float m = v / p;
    float step;
    if (v < 0.0f || m < 2.0 - t)
        step = p * 0.1f;
    else if (m < 5.0 - t)
        step = p * 0.2f;
    else
        step = p * 0.5f;
    return std::max(step, minimum);
}

bool IsSingleFloatFormat(const WCHAR* format)
{
    if (!format)
        return false;
    int conversions = 0;
    for (const WCHAR* p = format; *p; ++p) {
        if (*p != u'%')
            continue;
        ++p;
        if (*p == u'%')
            continue;
        while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0')
            ++p;
        if (!SkipField(p))
            return false;
        if (*p == u'.') {
            ++p;
            if (!SkipField(p))
                return false;
        }
        if (*p == u'l')
            ++p;
        // A second conversion ends the scan at once.
        if (!*p || !wcschr(u"eEfgG", *p) || ++conversions > 1)
            return false;
    }
    return conversions == 1;
}

WYNString FormatSpinValue(const WCHAR* format, double value)
{
    WCHAR buffer[kSpinTextUnits];
    wyn_snwprintf(buffer, kSpinTextUnits, IsSingleFloatFormat(format) ? format : u"%g", value);
    return WYNString(buffer);
}
