/*
 * Writes byte counts and URL hosts into the installer's page texts. FormatSize and
 * SizeShownAtLeast pick their unit from the same UnitOf thresholds, so the rounding of one matches
 * the precision the other prints.
 */
#include "InstallText.h"

#include "WideCLib.h"

#include <cmath>
#include <cstring>

namespace {

const double kKB = 1024.0, kMB = 1048576.0, kGB = 1073741824.0;

// The unit a size is written in, in bytes; 1 for whole bytes.
double UnitOf(double bytes)
{
    // The thresholds are strict: exactly 1024 bytes stays in bytes, while 1025 bytes is written as
    // 1.00 KB.
    return bytes > kGB ? kGB : bytes > kMB ? kMB : bytes > kKB ? kKB : 1.0;
}

}  // namespace

void FormatSize(double bytes, WCHAR* out, size_t room, const WCHAR* bytesUnit,
                const WCHAR* kbUnit, const WCHAR* mbUnit, const WCHAR* gbUnit, const WCHAR* oneByteUnit)
{
    const double unit = UnitOf(bytes);
    if (unit > 1.0) {
        wyn_snwprintf(out, room, u"%.2f %s", bytes / unit, unit == kGB ? gbUnit : unit == kMB ? mbUnit : kbUnit);
        return;
    }
    // also keeps a negative or not-a-number count from reaching the int conversion
    const int whole = bytes > 0 ? int(bytes) : 0;
    wyn_snwprintf(out, room, u"%d %s", whole, whole == 1 && oneByteUnit && *oneByteUnit ? oneByteUnit : bytesUnit);
}

double SizeShownAtLeast(double bytes)
{
    const double unit = UnitOf(bytes), step = unit > 1.0 ? unit / 100 : 1.0;
    // For example, 1536000 bytes falls in MB with a step of 10485.76; 146.48 steps round up to
    // 147, giving 1541406.72, which is shown as 1.47 MB.
    return std::ceil(bytes / step) * step;
}

void GetSiteFromUrl(const char* url, char* out, size_t room)
{
    if (room == 0)
        return;
    out[0] = 0;
    const char* slash = std::strchr(url, '/');
    if (!slash || !(slash = std::strchr(slash + 1, '/')))
        return;
    const char* host = slash + 1;
    size_t length = std::strcspn(host, "/");
    if (length >= room)
        length = room - 1;
    std::memcpy(out, host, length);
    out[length] = 0;
}
