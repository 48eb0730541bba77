// Memory for screen-sized pixel buffers. On this system the first touch of each 4 KB page
// costs several microseconds, so filling a full-screen buffer cost a start-up about 10 ms;
// blocks of 2 MB and more are mapped on 2 MB boundaries and asked for as large pages,
// which the kernel gives (where it has them) at one fault per 2 MB. Smaller blocks come
// from the heap.
#pragma once

#include <cstddef>
#include <new>

namespace macsim {

void* AllocateLarge(size_t bytes);  // null when the memory cannot be had
void FreeLarge(void* block, size_t bytes);

// For containers of pixels: std::vector<UInt8, LargePageAllocator<UInt8>>.
template <typename T>
struct LargePageAllocator {
    using value_type = T;
    LargePageAllocator() = default;
    template <typename U>
    LargePageAllocator(const LargePageAllocator<U>&) noexcept {}
    T* allocate(size_t n)
    {
        if (n > size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        void* block = AllocateLarge(n * sizeof(T));
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t n) noexcept { FreeLarge(block, n * sizeof(T)); }
    template <typename U>
    bool operator==(const LargePageAllocator<U>&) const noexcept { return true; }
    template <typename U>
    bool operator!=(const LargePageAllocator<U>&) const noexcept { return false; }
};

}  // namespace macsim
