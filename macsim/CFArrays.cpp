/*
 * Growable arrays of pointers. When created with callbacks, an array retains each appended value
 * and releases them all when the array itself is deleted.
 */
#include "CFArrays.h"

#include <vector>

struct __CFArray : macsim::CFObject {
    bool retains = false;
    std::vector<const void*> values;
    ~__CFArray() override
    {
        if (retains)
            for (const void* value : values)
                CFRelease(value);
    }
};

const CFArrayCallBacks kCFTypeArrayCallBacks = {0};

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex capacity, const CFArrayCallBacks* callBacks)
{
    if (capacity < 0)
        return nullptr;
    auto array = new __CFArray;
    // Any non-null callbacks turn retaining on, and capacity is only checked for its sign.
    array->retains = callBacks != nullptr;
    return array;
}

void CFArrayAppendValue(CFMutableArrayRef array, const void* value)
{
    if (!array)
        return;
    if (array->retains)
        CFRetain(value);
    array->values.push_back(value);
}

CFIndex CFArrayGetCount(CFArrayRef array) { return array ? CFIndex(array->values.size()) : 0; }

const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index)
{
    // An out-of-range read gives null, which a caller cannot tell apart from a stored null value.
    if (!array || index < 0 || size_t(index) >= array->values.size())
        return nullptr;
    return array->values[size_t(index)];
}
