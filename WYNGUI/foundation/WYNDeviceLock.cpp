#include "WYNDeviceLock.h"

std::recursive_mutex& WYNDeviceLock()
{
    // Built on first use and never destroyed, so a thread still blitting while the
    // process exits finds it alive.
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}
