#include "InstallText.h"

#include "WideCLib.h"

#include <cstring>

void FormatSize(double bytes, WCHAR* out, size_t room, const WCHAR* bytesUnit,
                const WCHAR* kbUnit, const WCHAR* mbUnit, const WCHAR* gbUnit)
{
    const double kKB = 1024.0, kMB = 1048576.0, kGB = 1073741824.0;
    if (bytes > kGB)
        wyn_snwprintf(out, room, u"%.2f %s", bytes / kGB, gbUnit);
    else if (bytes > kMB)
        wyn_snwprintf(out, room, u"%.2f %s", bytes / kMB, mbUnit);
    else if (bytes > kKB)
        wyn_snwprintf(out, room, u"%.2f %s", bytes / kKB, kbUnit);
    else  // also keeps a negative or not-a-number count from reaching the int conversion
        wyn_snwprintf(out, room, u"%d %s", bytes > 0 ? int(bytes) : 0, bytesUnit);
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
