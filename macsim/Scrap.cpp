/*
 * Keeps one process-wide scrap, a map from flavour type to its flags and a copy of its bytes,
 * guarded by a mutex, together with a generation number that each clear raises by one. A ScrapRef
 * is that generation cast to a pointer. GetCurrentScrap hands out the current one, and every put
 * or get compares the caller's ref with the live generation. The readers go through WithFlavor,
 * which holds the lock, checks the ref, finds the flavour and then runs a small lambda on it.
 */
#include "Scrap.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace {

struct Flavor {
    ScrapFlavorFlags flags;
    std::vector<UInt8> data;
};

// The scrap's contents and its generation: a ScrapRef is the generation it was taken
// in, so one taken before a clear is recognised as stale.
struct SystemScrap {
    std::mutex lock;
    // Begins at 1, and ClearCurrentScrap adds one; a ref is valid only while it equals this value.
    uintptr_t generation = 1;
    std::map<ScrapFlavorType, Flavor> flavors;
};

SystemScrap& Scrap()
{
    static SystemScrap scrap;
    return scrap;
}

ScrapRef RefOf(uintptr_t generation)
{
    return reinterpret_cast<ScrapRef>(generation);
}

// Runs use on a flavor of the current scrap, under the scrap's lock.
template <class Use>
OSStatus WithFlavor(ScrapRef scrap, ScrapFlavorType flavor, Use use)
{
    SystemScrap& s = Scrap();
    std::lock_guard<std::mutex> hold(s.lock);
    // A ref taken before a clear no longer matches: a ref from generation 1 meets generation 2
    // after one ClearCurrentScrap, so the call returns badScrapRefErr.
    if (scrap != RefOf(s.generation))
        return badScrapRefErr;
    auto found = s.flavors.find(flavor);
    if (found == s.flavors.end())
        return noTypeErr;
    use(found->second);
    return noErr;
}

}  // namespace

OSStatus GetCurrentScrap(ScrapRef* scrap)
{
    if (!scrap)
        return paramErr;
    SystemScrap& s = Scrap();
    std::lock_guard<std::mutex> hold(s.lock);
    *scrap = RefOf(s.generation);
    return noErr;
}

OSStatus ClearCurrentScrap()
{
    SystemScrap& s = Scrap();
    std::lock_guard<std::mutex> hold(s.lock);
    s.flavors.clear();
    ++s.generation;
    return noErr;
}

OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType flavor, ScrapFlavorFlags flags,
                        Size byteCount, const void* data)
{
    if (byteCount < 0 || (byteCount > 0 && !data))
        return paramErr;
    SystemScrap& s = Scrap();
    std::lock_guard<std::mutex> hold(s.lock);
    if (scrap != RefOf(s.generation))
        return badScrapRefErr;
    const UInt8* bytes = static_cast<const UInt8*>(data);
    // Replaces whatever the flavour held, flags included; a byteCount of 0 stores a flavour that
    // exists with no bytes, so GetScrapFlavorSize later reports 0 rather than noTypeErr.
    s.flavors[flavor] = Flavor{flags, std::vector<UInt8>(bytes, bytes + byteCount)};
    return noErr;
}

OSStatus GetScrapFlavorFlags(ScrapRef scrap, ScrapFlavorType flavor, ScrapFlavorFlags* flags)
{
    // A null flags pointer is accepted: the call then only reports whether the flavour is present.
    return WithFlavor(scrap, flavor, [flags](const Flavor& found) {
        if (flags)
            *flags = found.flags;
    });
}

OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType flavor, Size* byteCount)
{
    if (!byteCount)
        return paramErr;
    return WithFlavor(scrap, flavor, [byteCount](const Flavor& found) {
        *byteCount = Size(found.data.size());
    });
}

OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType flavor, Size* byteCount,
                            void* destination)
{
    if (!byteCount || *byteCount < 0 || (*byteCount > 0 && !destination))
        return paramErr;
    return WithFlavor(scrap, flavor, [byteCount, destination](const Flavor& found) {
        // Copies no more than the room given: with room 10 and a 25-byte flavour, 10 bytes are
        // copied and byteCount becomes 10, and nothing says the data was cut short.
        size_t n = std::min(size_t(*byteCount), found.data.size());
        if (n > 0)
            std::memcpy(destination, found.data.data(), n);
        *byteCount = Size(n);
    });
}
