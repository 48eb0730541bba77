// System facts: Gestalt selectors and the host's memory figures.
#pragma once

#include "MacTypes.h"

enum : OSType { gestaltSystemVersion = MacFourCC("sysv") };
enum : OSErr { gestaltUndefSelectorErr = -5551 };

// 'sysv' answers the fixed system version 0x1049 (10.4.9); other selectors are undefined.
OSErr Gestalt(OSType selector, SInt32* response);

namespace macsim {

// Page counts of the host's memory (pages of 4096 bytes), from /proc/meminfo: free, in
// active use, inactive, and wired (everything else the kernel holds).
struct MemoryPages {
    UInt64 free = 0;
    UInt64 active = 0;
    UInt64 inactive = 0;
    UInt64 wired = 0;
};
bool HostMemoryPages(MemoryPages& pages);

}  // namespace macsim
