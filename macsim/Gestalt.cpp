/*
 * Answers a single Gestalt selector with a fixed value, and turns the host's /proc/meminfo figures
 * into page counts.
 */
#include "Gestalt.h"

#include <cstdio>
#include <cstring>

OSErr Gestalt(OSType selector, SInt32* response)
{
    if (!response)
        return paramErr;
    if (selector != gestaltSystemVersion)
        return gestaltUndefSelectorErr;
    *response = 0x1049;
    return noErr;
}

namespace macsim {

bool HostMemoryPages(MemoryPages& pages)
{
    FILE* info = std::fopen("/proc/meminfo", "re");
    if (!info)
        return false;
    unsigned long long total = 0, free = 0, active = 0, inactive = 0;
    char line[256];
    // Skips lines that have no number after the colon, and ignores every key other than the four
    // wanted.
    while (std::fgets(line, sizeof line, info)) {
        char key[64];
        unsigned long long kb = 0;
        if (std::sscanf(line, "%63[^:]: %llu", key, &kb) != 2)
            continue;
        if (!std::strcmp(key, "MemTotal"))
            total = kb;
        else if (!std::strcmp(key, "MemFree"))
            free = kb;
        else if (!std::strcmp(key, "Active"))
            active = kb;
        else if (!std::strcmp(key, "Inactive"))
            inactive = kb;
    }
    std::fclose(info);
    // Fails when MemTotal is missing or when the parts add up to more than it, which would make
    // wired negative.
    if (total == 0 || free + active + inactive > total)
        return false;
    // meminfo reports kB, so dividing by 4 gives 4096-byte pages; for example, 8000 kB is 2000
    // pages.
    pages.free = free / 4;
    pages.active = active / 4;
    pages.inactive = inactive / 4;
    pages.wired = (total - free - active - inactive) / 4;
    return true;
}

}  // namespace macsim
