#include "WYNDeviceLock.h"

CCriticalSection& WYNDeviceLock()
{
    // Built on first use and never destroyed, so a thread still blitting while the
    // process exits finds it alive.
    static CCriticalSection* section = new CCriticalSection;
    return *section;
}
