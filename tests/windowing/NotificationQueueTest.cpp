/*
 * Tests the application's queue of delayed window notifications. Posting refuses an entry equal to
 * one still pending. Delivery moves a head index forward over the array rather than removing
 * entries, and the array is compacted once enough entries have been delivered. Flushing removes a
 * window's matching entries, and a destroyed window's entries are dropped. Pending reads the count
 * under the queue's lock.
 */
#include "AppTestSupport.h"

#include "CSingleLock.h"

namespace {

using namespace apptest;

class NotificationQueueTest : public AppTest {
protected:
    // Takes the application's queue lock before reading the pending count, the same lock that
    // guards the queue.
    int Pending()
    {
        CSingleLock lock(&app->QueueLock());
        lock.Lock();
        return app->Notifications().PendingCount();
    }
};

TEST_F(NotificationQueueTest, EqualPendingNotificationIsRefusedUntilDelivered)
{
    MakeApp();
    RecordingWnd window;
    // The same window, message and id as a pending entry is refused. A different id, 6, is
    // accepted.
    EXPECT_TRUE(app->PostDelayedNotification(&window, 1, 5, nullptr));
    EXPECT_FALSE(app->PostDelayedNotification(&window, 1, 5, nullptr));
    EXPECT_TRUE(app->PostDelayedNotification(&window, 1, 6, nullptr));
    // Delivers the oldest entry, id 5, which frees that key for a new post.
    EXPECT_TRUE(app->ProcessWindowMessage(nullptr));
    // Delivered: the same notification may be posted again while a later one is pending.
    EXPECT_TRUE(window.PostDelayedNotification(1, 5, nullptr));
    EXPECT_TRUE(app->ProcessWindowMessage(nullptr));
    EXPECT_TRUE(app->ProcessWindowMessage(nullptr));
    // Returns false once nothing is left to deliver.
    EXPECT_FALSE(app->ProcessWindowMessage(nullptr));
    ASSERT_EQ(window.received.size(), 3u);
    EXPECT_EQ(window.received[0].id, 5);
    EXPECT_EQ(window.received[1].id, 6);
    EXPECT_EQ(window.received[2].id, 5);
}

TEST_F(NotificationQueueTest, DeliveredEntriesAreCompactedAway)
{
    MakeApp();
    RecordingWnd window;
    for (int id = 0; id < 150; ++id)
        ASSERT_TRUE(app->PostDelayedNotification(&window, 1, id, nullptr));
    for (int n = 0; n < 89; ++n)
        app->ProcessWindowMessage(nullptr);
    // After 89 deliveries the head is 89, and the delivered entries still fill the array.
    EXPECT_EQ(app->Notifications().Head(), 89);
    EXPECT_EQ(app->Notifications().GetSize(), 150);
    // The 90th delivery compacts the array. 150 - 90 = 60 entries are left, moved to start at
    // index 0, so entry i now holds id 90 + i.
    app->ProcessWindowMessage(nullptr);
    EXPECT_EQ(app->Notifications().Head(), 0);
    EXPECT_EQ(app->Notifications().GetSize(), 60);
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(app->Notifications()[i].id, 90 + i);
}

TEST_F(NotificationQueueTest, FlushTakesEveryMatchingEntryWhereverItStands)
{
    MakeApp();
    RecordingWnd a, b;
    struct Case {
        int message;
        int id;
        std::vector<int> leftOfA;
        int head, size;  // erasing the head's entry delivers it; the rest wait for compaction
    } cases[] = {
        {-1, -1, {}, 2, 4},
        {2, -1, {10, 11, 13}, 1, 6},
        {-1, 13, {10, 11, 12}, 1, 6},
        {1, 11, {10, 12, 13, 13}, 1, 7},
    };
    for (const Case& c : cases) {
        // Clears every entry of a and of b before each case is built again.
        app->FlushWindowMessages(&a, -1, -1);
        app->FlushWindowMessages(&b, -1, -1);
        // One delivered entry ahead of the pending ones; a's entries first, in the middle
        // and last.
        app->PostDelayedNotification(&b, 1, 99, nullptr);
        app->PostDelayedNotification(&a, 1, 10, nullptr);
        app->PostDelayedNotification(&b, 1, 10, nullptr);
        app->PostDelayedNotification(&a, 1, 11, nullptr);
        app->PostDelayedNotification(&a, 2, 12, nullptr);
        app->PostDelayedNotification(&a, 2, 13, nullptr);
        app->PostDelayedNotification(&b, 2, 13, nullptr);
        app->PostDelayedNotification(&a, 1, 13, nullptr);
        // Delivers b's 99, its first entry, so head stands at 1 with 8 entries in the array.
        app->ProcessWindowMessage(&b);
        // -1 as the message or id matches any value. In the first case every entry of a matches.
        // a's 10 sits at the head, so it counts as delivered and head moves from 1 to 2. Its other
        // four entries are erased, which leaves 8 - 4 = 4 entries.
        app->FlushWindowMessages(&a, c.message, c.id);
        std::vector<int> leftOfA, leftOfB;
        // Only entries from the head onward are still pending.
        for (int i = app->Notifications().Head(); i < app->Notifications().GetSize(); ++i) {
            const WYNMSG& msg = app->Notifications()[i];
            (msg.window == &a ? leftOfA : leftOfB).push_back(msg.id);
        }
        EXPECT_EQ(leftOfA, c.leftOfA) << c.message << "/" << c.id;
        EXPECT_EQ(leftOfB, (std::vector<int>{10, 13})) << c.message << "/" << c.id;
        EXPECT_EQ(app->Notifications().Head(), c.head) << c.message << "/" << c.id;
        EXPECT_EQ(app->Notifications().GetSize(), c.size) << c.message << "/" << c.id;
    }
}

TEST_F(NotificationQueueTest, DestroyedWindowAndWindowWithoutCarbonWindowGetNothing)
{
    MakeApp();
    RecordingWnd keeper;
    RecordingWnd unmade(false);
    auto doomed = std::make_unique<RecordingWnd>();
    app->PostDelayedNotification(doomed.get(), 1, 1, nullptr);
    app->PostDelayedNotification(&unmade, 1, 2, nullptr);
    app->PostDelayedNotification(&keeper, 1, 3, nullptr);
    doomed.reset();
    // Three were posted but only 2 are pending, so destroying doomed removed its entry.
    EXPECT_EQ(Pending(), 2);
    EXPECT_TRUE(app->ProcessWindowMessage(nullptr));  // taken and dropped
    // unmade's entry was taken, yet it received nothing.
    EXPECT_TRUE(unmade.received.empty());
    EXPECT_TRUE(app->ProcessWindowMessage(nullptr));
    ASSERT_EQ(keeper.received.size(), 1u);
    EXPECT_EQ(keeper.received[0].id, 3);
}

TEST_F(NotificationQueueTest, WindowFormTakesThatWindowsFirstEntry)
{
    MakeApp();
    RecordingWnd a, b;
    app->PostDelayedNotification(&a, 1, 1, nullptr);
    app->PostDelayedNotification(&b, 1, 2, nullptr);
    // Passing a window delivers only that window's first entry and skips a's earlier one. A second
    // call finds nothing left for b.
    EXPECT_TRUE(app->ProcessWindowMessage(&b));
    EXPECT_FALSE(app->ProcessWindowMessage(&b));
    EXPECT_TRUE(a.received.empty());
    ASSERT_EQ(b.received.size(), 1u);
}

}  // namespace
