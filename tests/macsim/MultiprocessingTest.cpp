/*
 * Checks the simulated critical regions, which a thread may enter recursively and which only the
 * owning thread can release, and checks that TickCount advances at sixty ticks a second.
 */
#include "Multiprocessing.h"
#include "Ticks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(Multiprocessing, RegionsAreRecursiveAndOwned)
{
    MPCriticalRegionID region = nullptr;
    ASSERT_EQ(MPCreateCriticalRegion(&region), noErr);
    ASSERT_EQ(MPEnterCriticalRegion(region, kDurationForever), noErr);
    ASSERT_EQ(MPEnterCriticalRegion(region, kDurationImmediate), noErr);

    OSStatus otherEnter = noErr, otherExit = noErr;
    // The main thread holds the region twice. A thread that does not own it can neither release it
    // (kMPInsufficientResourcesErr) nor take it within 20 ms.
    std::thread other([&] {
        otherExit = MPExitCriticalRegion(region);
        otherEnter = MPEnterCriticalRegion(region, 20 * kDurationMillisecond);
    });
    other.join();
    EXPECT_EQ(otherExit, kMPInsufficientResourcesErr);
    EXPECT_EQ(otherEnter, kMPTimeoutErr);

    // Released only after as many exits as entries.
    ASSERT_EQ(MPExitCriticalRegion(region), noErr);
    std::thread still([&] { otherEnter = MPEnterCriticalRegion(region, kDurationImmediate); });
    still.join();
    EXPECT_EQ(otherEnter, kMPTimeoutErr);
    ASSERT_EQ(MPExitCriticalRegion(region), noErr);
    // One exit more than there were entries fails, so the depth never drops below zero.
    EXPECT_EQ(MPExitCriticalRegion(region), kMPInsufficientResourcesErr);
    std::thread free([&] {
        otherEnter = MPEnterCriticalRegion(region, kDurationImmediate);
        MPExitCriticalRegion(region);
    });
    free.join();
    EXPECT_EQ(otherEnter, noErr);
    EXPECT_EQ(MPDeleteCriticalRegion(region), noErr);
    EXPECT_GE(MPProcessors(), 1u);
}

TEST(Multiprocessing, ContendedCountIsExact)
{
    MPCriticalRegionID region = nullptr;
    ASSERT_EQ(MPCreateCriticalRegion(&region), noErr);
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) {
                MPEnterCriticalRegion(region, kDurationForever);
                // Each increment is made at depth two, so recursive entry is exercised under
                // contention: 4 threads × 5000 must give exactly 20000.
                MPEnterCriticalRegion(region, kDurationForever);
                ++counter;
                MPExitCriticalRegion(region);
                MPExitCriticalRegion(region);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter, 20000);
    MPDeleteCriticalRegion(region);
}

TEST(Ticks, CountSixtiethsOfASecond)
{
    UInt32 before = TickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // 100 ms is six ticks at 60 a second. The lower bound of 5 leaves one tick of slack.
    UInt32 elapsed = TickCount() - before;
    EXPECT_GE(elapsed, 5u);
    EXPECT_LT(elapsed, 600u);  // generous: a loaded machine may sleep long
}

}  // namespace
