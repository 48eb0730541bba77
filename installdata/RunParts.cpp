/*
 * Runs numbered work items across threads, falling back to the calling thread when the system
 * refuses a thread.
 */
#include "RunParts.h"

#include "ExtractPool.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

void RunParts(size_t parts, const std::function<void(size_t)>& part)
{
    std::vector<std::thread> helpers;
    helpers.reserve(parts);
    size_t p = 1;
    for (; p < parts; ++p) {
        try {
            // A refused thread stops the loop, leaving p on the first unstarted part, which then
            // runs below.
            helpers.emplace_back(part, p);
        } catch (const std::system_error&) {
            break;
        }
    }
    if (parts > 0)
        part(0);
    for (; p < parts; ++p)
        part(p);
    for (std::thread& helper : helpers)
        helper.join();
}

void RunEachOnCores(size_t count, const std::function<void(size_t)>& each)
{
    constexpr size_t kItemsPerThread = 64;
    std::atomic<long long> next{static_cast<long long>(count)};
    // The thread count is count/64+1, capped by the cores. For example, 200 items give at most 4
    // threads, and 0 items give one thread that takes nothing.
    RunParts(std::min<size_t>(ExtractPool::Cores(), count / kItemsPerThread + 1), [&](size_t) {
        // The shared counter hands each index to exactly one thread, counting down from count-1.
        for (long long i; (i = --next) >= 0;)
            each(size_t(i));
    });
}
