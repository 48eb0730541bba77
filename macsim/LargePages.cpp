#include "LargePages.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace macsim {

namespace {

constexpr size_t kLargePage = size_t(2) << 20;

size_t RoundUp(size_t bytes) { return (bytes + kLargePage - 1) & ~(kLargePage - 1); }

}  // namespace

void* AllocateLarge(size_t bytes)
{
    if (bytes < kLargePage)
        return std::malloc(bytes ? bytes : 1);
    if (bytes > SIZE_MAX - 2 * kLargePage)
        return nullptr;
    // Map a large page more than needed, then give back what lies before the first 2 MB
    // boundary and after the block.
    const size_t length = RoundUp(bytes);
    void* mapped = mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const uintptr_t start = uintptr_t(mapped);
    const uintptr_t aligned = (start + kLargePage - 1) & ~uintptr_t(kLargePage - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (const size_t after = kLargePage - (aligned - start))
        munmap(reinterpret_cast<void*>(aligned + length), after);
    // Only advice: without large pages the block works as any other.
    madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void FreeLarge(void* block, size_t bytes)
{
    if (!block)
        return;
    if (bytes < kLargePage)
        std::free(block);
    else
        munmap(block, RoundUp(bytes));
}

}  // namespace macsim
