// The header of a WYNString block. One heap allocation holds the header, alloc units and
// a terminating zero unit; the string object points at the first unit.
#pragma once

#include <atomic>
#include <cstdint>

#include "WYNTypes.h"

struct WYNStringData {
    // Strings sharing the block; -1 while the block is locked by WYNString::LockBuffer.
    std::atomic<int32_t> refs;
    int32_t length;  // units before the terminator
    int32_t alloc;   // units the block can hold, the terminator not counted

    WCHAR* units() { return reinterpret_cast<WCHAR*>(this + 1); }
    const WCHAR* units() const { return reinterpret_cast<const WCHAR*>(this + 1); }
};

static_assert(sizeof(WYNStringData) % alignof(WCHAR) == 0, "units follow the header directly");
