/*
 * Stores the registered progress hook atomically; each Register replaces the previous hook.
 */
#include "WYNStreamProgress.h"

#include <atomic>

namespace {
std::atomic<WYNStreamProgress*> gHook{nullptr};
}

WYNStreamProgress* WYNStreamProgress::Get()
{
    return gHook.load();
}

void WYNStreamProgress::Register(WYNStreamProgress* hook)
{
    gHook.store(hook);
}
