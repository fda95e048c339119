/*
 * Exercises windows and the message queue of the thread that owns them: posting, waiting, peeking,
 * dispatching, timers, quitting and the wake descriptor. A post from one thread waits in the
 * owner's queue until the owner takes it out and dispatches it, which runs the window's procedure.
 * RecordingWindow keeps what its procedure received, and PumpUntil drives the loop until a
 * condition on that record holds. Tests that create a window do so inside OnFreshThread, so
 * messages left by one test cannot reach another.
 */
#include "platform/window.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/thread.h"
#include "tests/platform/allocation_count.h"

namespace {

using platform::Message;
using platform::MessageId;
using platform::WindowHandle;

// An upper bound for waits that are expected to succeed; they end as soon as something arrives, so
// a large value costs time only on failure.
constexpr uint32_t kGenerousMs = 10000;
constexpr MessageId kProbe = platform::kWmUser + 1;

// A window that records what its procedure saw, with the thread it ran on.
struct RecordingWindow {
    struct Seen {
        MessageId message;
        platform::WParam wParam;
        platform::LParam lParam;
        uint64_t threadId;
    };
    // Needs no lock, because dispatching runs the procedure on the owner thread. It is declared
    // before the handle so that it exists by the time a procedure can write to it.
    std::vector<Seen> seen;
    // The procedure captures this, so the object has to stay at the address where it was built.
    WindowHandle handle = platform::CreateWindow(
        [this](WindowHandle, MessageId message, platform::WParam w, platform::LParam l) {
            seen.push_back({message, w, l, platform::CurrentThreadId()});
            return platform::LResult{0};
        });
    // Has to run on the thread that created the window, since DestroyWindow refuses others.
    // Destroying sends kWmDestroy to the procedure, which still finds the vector alive here.
    ~RecordingWindow() { platform::DestroyWindow(handle); }

    size_t Count(MessageId message) const {
        size_t n = 0;
        for (const Seen& s : seen)
            n += s.message == message ? 1 : 0;
        return n;
    }
};

// Pumps the calling thread's queue until `done` holds or nothing arrives within the limit.
template <typename Done>
bool PumpUntil(Done done) {
    // The condition is tested first, so one that already holds returns without waiting. The limit
    // applies to each wait, not to the whole loop.
    while (!done()) {
        if (!platform::WaitMessage(kGenerousMs))
            return false;
        Message message;
        // Empties the queue before the condition is tested again. A condition written with == can
        // therefore be overshot when more messages arrive than expected, and the pump then ends in
        // a timeout and returns false.
        while (platform::PeekMessage(message, platform::PeekMode::kRemove)) {
            platform::DispatchMessage(message);
        }
    }
    return true;
}

// Runs `body` on a thread of its own, so that its queue and windows start empty.
template <typename Body>
void OnFreshThread(Body body) {
    platform::Thread thread(body);
    // An ASSERT that fails inside the body returns from the body alone, so its local windows are
    // still destroyed on the thread that owns them.
    ASSERT_TRUE(thread.WaitFinished(60000));
}

TEST(WindowTest, RegisteredMessagesAreStablePerNameFromC000) {
    const MessageId bird = platform::RegisterWindowMessage("WINDOW_TEST_BIRD");
    const MessageId engine = platform::RegisterWindowMessage("WINDOW_TEST_ENGINE");
    struct Case {
        const char* name;
        MessageId expected;
    };
    const Case cases[] = {
        {"WINDOW_TEST_BIRD", bird},
        {"window_test_bird", bird},  // names compare without regard to case
        {"WINDOW_TEST_ENGINE", engine},
        {"", 0},
    };
    // Registering a name again has to give back the first number, also when the case differs; an
    // empty name gives 0.
    for (const Case& c : cases) {
        EXPECT_EQ(platform::RegisterWindowMessage(c.name), c.expected) << c.name;
    }
    EXPECT_NE(bird, engine);
    EXPECT_GE(bird, platform::kFirstRegisteredMessage);
    EXPECT_GE(engine, platform::kFirstRegisteredMessage);
    EXPECT_LE(engine, platform::kLastRegisteredMessage);
}

TEST(WindowTest, PostsFromManyThreadsArriveOnTheOwnerThreadInOrderPerSender) {
    OnFreshThread([] {
        RecordingWindow window;
        const uint64_t owner = platform::CurrentThreadId();
        constexpr int kSenders = 6;
        constexpr int kPerSender = 500;
        // Atomic because six sender threads may count at the same time.
        std::atomic<int> failedPosts{0};
        {
            std::vector<platform::Thread> senders;
            for (int s = 0; s < kSenders; ++s) {
                senders.emplace_back([&, s] {
                    for (int i = 0; i < kPerSender; ++i) {
                        if (!platform::PostMessage(window.handle, kProbe, s, i))
                            ++failedPosts;
                    }
                });
            }
            // Pumping while the senders run; the senders join when the vector goes.
            ASSERT_TRUE(PumpUntil([&] { return window.Count(kProbe) == kSenders * kPerSender; }));
        }
        EXPECT_EQ(failedPosts.load(), 0);
        // Holds the number expected next from each sender. Sender 2 posting 0, 1, 2 moves next[2]
        // to 1, 2, 3, so a lost, repeated or swapped post shows as a mismatch. Order between
        // different senders is left open.
        std::vector<platform::LParam> next(kSenders, 0);
        for (const auto& seen : window.seen) {
            EXPECT_EQ(seen.threadId, owner);
            // Stops before an unexpected sender number could index past the vector.
            ASSERT_LT(seen.wParam, static_cast<platform::WParam>(kSenders));
            EXPECT_EQ(seen.lParam, next[seen.wParam]) << "sender " << seen.wParam;
            // Continues from the value seen, so one gap is reported once and not again for each
            // later message.
            next[seen.wParam] = seen.lParam + 1;
        }
    });
}

TEST(WindowTest, PostingDoesNotWaitForTheOwner) {
    OnFreshThread([] {
        RecordingWindow window;
        // Nobody pumps while another thread posts: the posts still all return at once.
        platform::Thread poster([&] {
            for (int i = 0; i < 100; ++i)
                platform::PostMessage(window.handle, kProbe, 0, i);
        });
        // The owner is blocked here and pumps nothing, so a post that waited for the owner would
        // run into the time limit.
        EXPECT_TRUE(poster.WaitFinished(kGenerousMs));
        ASSERT_TRUE(PumpUntil([&] { return window.Count(kProbe) == 100; }));
    });
}

// True when `descriptor` becomes readable within `timeoutMs`; then reads it (which resets it).
bool TakeWake(int descriptor, int timeoutMs) {
    pollfd watched{descriptor, POLLIN, 0};
    // A timeout of 0 just looks and returns. A timeout or a failed poll both count as no wake.
    if (poll(&watched, 1, timeoutMs) != 1)
        return false;
    // The descriptor delivers an eight-byte count; a short or failed read is treated as no wake.
    uint64_t count = 0;
    return read(descriptor, &count, sizeof count) == sizeof count && count > 0;
}

TEST(WindowTest, TheWakeDescriptorSignalsEveryPostUntilRead) {
    OnFreshThread([] {
        RecordingWindow window;
        platform::PostMessage(window.handle, kProbe, 0, 1);
        // Asked for after a post: it is readable at once, for the message already waiting.
        const int descriptor = platform::MessageWakeDescriptor();
        ASSERT_GE(descriptor, 0);
        // Asking again returns the same descriptor, so a caller may keep it in its own poll set.
        EXPECT_EQ(platform::MessageWakeDescriptor(), descriptor);
        EXPECT_TRUE(TakeWake(descriptor, 0));
        EXPECT_FALSE(TakeWake(descriptor, 0));  // the read reset it
        platform::PostMessage(window.handle, kProbe, 0, 2);
        // Resets the signal as a read would, but leaves the message in the queue; the count of 3
        // below includes it.
        platform::ClearMessageWake();
        EXPECT_FALSE(TakeWake(descriptor, 0));
        // A post from another thread after the read makes it readable again.
        platform::Thread([&] { platform::PostMessage(window.handle, kProbe, 0, 3); }).Join();
        EXPECT_TRUE(TakeWake(descriptor, static_cast<int>(kGenerousMs)));
        Message message;
        while (platform::PeekMessage(message, platform::PeekMode::kRemove))
            platform::DispatchMessage(message);
        // Reading or clearing the wake removed no message: the posts numbered 1, 2 and 3 are all
        // delivered.
        EXPECT_EQ(window.Count(kProbe), 3u);
        EXPECT_FALSE(TakeWake(descriptor, 0));
    });
}

TEST(WindowTest, PostingAllocatesNothing) {
    OnFreshThread([] {
        RecordingWindow window;
        // A handle that was valid once, so that posts to a destroyed window are measured along
        // with those to a live one and to no window.
        const WindowHandle gone = platform::CreateWindow(
            [](WindowHandle, MessageId, platform::WParam, platform::LParam) { return 0; });
        platform::DestroyWindow(gone);
        // Starts at 1 so that the check for 0 fails if the thread never stores its result.
        size_t allocations = 1;
        platform::Thread([&] {
            // The counter belongs to the calling thread, so both readings are taken inside the
            // posting thread. What was allocated before the first reading is subtracted.
            const size_t before = platform_test::AllocationsOnThisThread();
            for (int i = 0; i < 100; ++i) {
                platform::PostMessage(window.handle, kProbe, 0, i);
                platform::PostMessage(gone, kProbe, 0, i);
                platform::PostMessage(platform::kNoWindow, kProbe, 0, i);
            }
            allocations = platform_test::AllocationsOnThisThread() - before;
        }).Join();
        EXPECT_EQ(allocations, 0u);
        // Of the 300 posts, the 100 to the live window arrive.
        ASSERT_TRUE(PumpUntil([&] { return window.Count(kProbe) == 100; }));
    });
}

TEST(WindowTest, NothingIsDeliveredOnceTheWindowIsDestroyed) {
    OnFreshThread([] {
        std::vector<MessageId> seen;
        const WindowHandle window = platform::CreateWindow(
            [&](WindowHandle, MessageId m, platform::WParam, platform::LParam) {
                seen.push_back(m);
                return platform::LResult{0};
            });
        ASSERT_NE(window, platform::kNoWindow);
        // Still queued when the window goes; the empty queue checked below shows that destroying
        // discards it.
        EXPECT_TRUE(platform::PostMessage(window, kProbe, 1, 0));  // queued, never dispatched
        EXPECT_TRUE(platform::DestroyWindow(window));
        EXPECT_FALSE(platform::IsWindow(window));
        EXPECT_FALSE(platform::DestroyWindow(window));

        // Starts as true so that the check for false proves the thread's post was really refused.
        bool postedFromOtherThread = true;
        platform::Thread([&] {
            postedFromOtherThread = platform::PostMessage(window, kProbe, 2, 0);
        }).Join();
        EXPECT_FALSE(postedFromOtherThread);
        EXPECT_FALSE(platform::PostMessage(window, kProbe, 3, 0));

        Message message;
        EXPECT_FALSE(platform::PeekMessage(message, platform::PeekMode::kRemove));
        // A message built by hand for the destroyed window gets 0 and does not reach the
        // procedure.
        EXPECT_EQ(platform::DispatchMessage(Message{window, kProbe, 4, 0}), 0);
        // One kWmDestroy from the successful DestroyWindow is all the procedure saw; the second
        // call sent nothing.
        EXPECT_EQ(seen, std::vector<MessageId>{platform::kWmDestroy});
    });
}

TEST(WindowTest, OnlyTheOwnerThreadMayDestroyAWindow) {
    OnFreshThread([] {
        RecordingWindow window;
        EXPECT_EQ(platform::WindowThreadId(window.handle), platform::CurrentThreadId());
        // Starts as true, so the check passes only if the other thread stored a refusal.
        bool destroyed = true;
        platform::Thread([&] { destroyed = platform::DestroyWindow(window.handle); }).Join();
        EXPECT_FALSE(destroyed);
        EXPECT_TRUE(platform::IsWindow(window.handle));
    });
}

TEST(WindowTest, WindowsGoWithTheThreadThatOwnsThem) {
    // Lives outside the thread so that the handle can be tested after its owner has finished. No
    // DestroyWindow is called for it.
    WindowHandle orphan = platform::kNoWindow;
    OnFreshThread([&] {
        orphan = platform::CreateWindow(
            [](WindowHandle, MessageId, platform::WParam, platform::LParam) { return 0; });
        EXPECT_TRUE(platform::IsWindow(orphan));
    });
    EXPECT_FALSE(platform::IsWindow(orphan));
    EXPECT_FALSE(platform::PostMessage(orphan, kProbe, 0, 0));
    EXPECT_EQ(platform::WindowThreadId(orphan), 0u);
}

TEST(WindowTest, PeekWithoutRemoveLeavesTheMessageAndGetEndsAtQuit) {
    OnFreshThread([] {
        RecordingWindow window;
        Message message;
        EXPECT_FALSE(platform::PeekMessage(message, platform::PeekMode::kNoRemove));
        ASSERT_TRUE(platform::PostMessage(window.handle, kProbe, 7, 8));
        ASSERT_TRUE(platform::PostMessage(window.handle, kProbe + 1, 9, 10));
        // Posted before anything is read, yet it must come out after both probes; the 3 comes back
        // as the wParam of kWmQuit.
        platform::PostQuitMessage(3);

        ASSERT_TRUE(platform::PeekMessage(message, platform::PeekMode::kNoRemove));
        EXPECT_EQ(message.message, kProbe);
        ASSERT_TRUE(platform::GetMessage(message));  // the same message again, now removed
        EXPECT_EQ(message.window, window.handle);
        EXPECT_EQ(message.message, kProbe);
        EXPECT_EQ(message.wParam, 7u);
        EXPECT_EQ(message.lParam, 8);
        EXPECT_EQ(platform::DispatchMessage(message), 0);
        ASSERT_TRUE(platform::GetMessage(message));
        EXPECT_EQ(message.message, kProbe + 1);  // posted messages come before the quit
        // GetMessage returns false for the quit but still fills in the message, which the next two
        // checks read.
        EXPECT_FALSE(platform::GetMessage(message));
        EXPECT_EQ(message.message, platform::kWmQuit);
        EXPECT_EQ(message.wParam, 3u);
        // Taking the quit used it up, so nothing is left to wait for.
        EXPECT_FALSE(platform::WaitMessage(0));
        // The second probe was fetched but not dispatched, so the procedure saw just the first.
        ASSERT_EQ(window.seen.size(), 1u);
        EXPECT_EQ(window.seen[0].wParam, 7u);
    });
}

TEST(WindowTest, AQuitPostedToAWindowEndsTheLoopToo) {
    OnFreshThread([] {
        RecordingWindow window;
        // This quit arrives through PostMessage to a window and not through PostQuitMessage;
        // GetMessage must return false for it too.
        platform::Thread([&] {
            platform::PostMessage(window.handle, platform::kWmQuit, 0, 0);
        }).Join();
        Message message;
        EXPECT_FALSE(platform::GetMessage(message));
    });
}

TEST(WindowTest, AFullQueueRefusesMorePosts) {
    OnFreshThread([] {
        RecordingWindow window;
        for (size_t i = 0; i < platform::kMaxPostedMessages; ++i) {
            ASSERT_TRUE(platform::PostMessage(window.handle, kProbe, 0, 0)) << i;
        }
        EXPECT_FALSE(platform::PostMessage(window.handle, kProbe, 0, 0));
        Message message;
        // Taking one message out frees one place even though it is not dispatched.
        ASSERT_TRUE(platform::PeekMessage(message, platform::PeekMode::kRemove));
        EXPECT_TRUE(platform::PostMessage(window.handle, kProbe, 0, 0));
    });
}

TEST(WindowTest, TimersTickUntilKilled) {
    OnFreshThread([] {
        RecordingWindow window;
        // A timer needs a nonzero id and a window.
        EXPECT_FALSE(platform::SetTimer(window.handle, 0, 5));
        EXPECT_FALSE(platform::SetTimer(platform::kNoWindow, 1, 5));
        ASSERT_TRUE(platform::SetTimer(window.handle, 42, 2));
        // Uses >= because one pass over the queue may deliver more than the third tick before the
        // condition is tested again.
        ASSERT_TRUE(PumpUntil([&] { return window.Count(platform::kWmTimer) >= 3; }));
        for (const auto& seen : window.seen)
            EXPECT_EQ(seen.wParam, 42u);

        EXPECT_TRUE(platform::KillTimer(window.handle, 42));
        // The first call removed the timer, so there is nothing left to kill.
        EXPECT_FALSE(platform::KillTimer(window.handle, 42));
        Message message;
        // A tick that was already due may still be waiting, so the queue is emptied before the
        // ticks are counted.
        while (platform::PeekMessage(message, platform::PeekMode::kRemove)) {
            platform::DispatchMessage(message);
        }
        const size_t ticks = window.Count(platform::kWmTimer);
        EXPECT_FALSE(platform::WaitMessage(30));  // a killed timer offers nothing more
        EXPECT_EQ(window.Count(platform::kWmTimer), ticks);
    });
}

TEST(WindowTest, CreatingNeedsAProcedure) {
    // An empty procedure yields kNoWindow. With no window made, this test needs no thread of its
    // own.
    EXPECT_EQ(platform::CreateWindow(platform::WindowProcedure{}), platform::kNoWindow);
    EXPECT_FALSE(platform::IsWindow(platform::kNoWindow));
    EXPECT_FALSE(platform::PostMessage(platform::kNoWindow, kProbe, 0, 0));
}

}  // namespace
