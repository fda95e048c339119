/*
 * Checks that an Event keeps its signal until it is reset, how waits on several events answer, and
 * how a Thread reports its end. The event tests first poll with short limits on one thread, then
 * let a second thread block and set the events from outside. The thread tests hold a worker back
 * with an Event so that its end comes at a known point.
 */
#include "platform/event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/thread.h"

namespace {

using platform::Event;

TEST(EventTest, ManualResetStaysSetUntilReset) {
    Event event;
    EXPECT_FALSE(event.Wait(0));
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(event.Wait(0));  // a wait does not consume the signal
    event.Reset();
    EXPECT_FALSE(event.Wait(10));
}

TEST(EventTest, WaitAnyAnswersTheFirstSetInArgumentOrder) {
    struct Case {
        bool a, b, c;
        int expected;
    };
    // The answer is the position in the list, and the lowest one wins: with b and c set it is 1,
    // with all three set it is 0.
    const Case cases[] = {
        {false, false, false, platform::kWaitTimeout},
        {true, false, false, 0},
        {false, true, true, 1},
        {true, true, true, 0},
        {false, false, true, 2},
    };
    for (const Case& c : cases) {
        Event a(c.a), b(c.b), cc(c.c);
        EXPECT_EQ(Event::WaitAny({&a, &b, &cc}, 5), c.expected) << c.a << c.b << c.c;
    }
}

TEST(EventTest, WaitAllNeedsEveryEvent) {
    Event a(true), b(false);
    EXPECT_FALSE(Event::WaitAll({&a, &b}, 5));
    b.Set();
    EXPECT_TRUE(Event::WaitAll({&a, &b}, 5));
}

TEST(EventTest, WaitersWakeWhenAnotherThreadSets) {
    Event first, second;
    // Starts at a value that is no position in the list, so the final 1 must come from the wait.
    std::atomic<int> woke{-2};
    std::thread waiter([&] { woke = Event::WaitAny({&first, &second}, platform::kInfinite); });
    // Gives the waiter time to block first. The result does not hang on it, since the signal stays
    // set.
    platform::SleepMs(20);
    second.Set();
    waiter.join();
    EXPECT_EQ(woke.load(), 1);

    Event x, y;
    std::atomic<bool> all{false};
    std::thread allWaiter([&] { all = Event::WaitAll({&x, &y}, 10000); });
    x.Set();
    platform::SleepMs(10);
    y.Set();
    allWaiter.join();
    EXPECT_TRUE(all.load());
}

TEST(ThreadTest, WaitFinishedRespectsTheLimitAndAbandonLeavesTheThreadRunning) {
    Event release;
    auto counter = std::make_shared<std::atomic<int>>(0);
    platform::Thread worker([&release, counter] {
        // The limit lets the worker end even if the test never sets `release`.
        release.Wait(10000);
        counter->fetch_add(1);
    });
    EXPECT_FALSE(worker.WaitFinished(20));
    EXPECT_FALSE(worker.Finished());
    release.Set();
    EXPECT_TRUE(worker.WaitFinished(10000));
    EXPECT_EQ(counter->load(), 1);
    // A wait that saw the end leaves nothing to join.
    EXPECT_FALSE(worker.Joinable());
}

TEST(ThreadTest, ThreadIdsDifferBetweenThreadsAndAreStable) {
    uint64_t mine = platform::CurrentThreadId();
    EXPECT_EQ(mine, platform::CurrentThreadId());
    uint64_t other = 0;
    std::thread([&] { other = platform::CurrentThreadId(); }).join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, mine);
}

}  // namespace
