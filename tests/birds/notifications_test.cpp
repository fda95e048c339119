/*
 * Checks the texts, message numbers and delivery of bird and engine events. The text tests hold
 * the lookup functions and the tables against literal copies. The posting tests run on a thread of
 * their own, which creates the windows, hands their handles to fake controls, posts through those
 * controls and then looks at what its queue delivered. Windows have to be created and pumped on
 * the same thread, because a queue belongs to the thread that made the window.
 */
#include "birds/notifications.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "fake_links.h"
#include "platform/thread.h"

namespace warblex {
namespace {

using testing::FakeBirdControl;
using testing::FakeEngineControl;
using testing::MessageLog;
using testing::PumpPending;
using testing::PumpUntil;

TEST(NotificationTextsTest, EngineTextsAreExactlyTheModulesOwn) {
    const char* const expected[] = {
        "(stopping initialization) There are not any active or valid birds.",
        "(stopping initialization) No valid audio drivers selected.",
        "A Bird does not have a valid audio driver and will be de-activated.",
        "The engine has been successfully started.",
        "The engine has been stopped.",
        "The engine was not started due to errors on initialization.",
        "A Bird does not have a valid temp file path and will be de-activated.",
        "A dsp chain could not be built for a specific bird",
        "A birds io device could not be instanced.",
        "A birds input device has gone away; its birds no longer receive audio.",
    };
    // Stops the test on a count mismatch, since the loop below indexes `expected` by code and
    // would run past its end.
    ASSERT_EQ(std::size(expected), static_cast<size_t>(kEngineEventCount));
    for (int32_t code = 0; code < kEngineEventCount; ++code) {
        EXPECT_STREQ(EngineEventText(code), expected[code]) << code;
        // The table is checked apart from the function, by characters and not by pointer, so the
        // two need not share storage.
        EXPECT_STREQ(kEngineEventTexts[code], expected[code]) << code;
    }
    // The neighbours on both sides of the valid range 0 to 9 have to answer null.
    EXPECT_EQ(EngineEventText(-1), nullptr);
    EXPECT_EQ(EngineEventText(kEngineEventCount), nullptr);
    // The numbers are pinned because a code travels as a plain integer and also picks its text: 8
    // is the device that could not be instanced.
    EXPECT_EQ(static_cast<int32_t>(EngineEvent::DeviceNotOpened), 8);
    EXPECT_EQ(static_cast<int32_t>(EngineEvent::InputLost), 9);
}

TEST(NotificationTextsTest, BirdTextsAreExactlyTheModulesOwn) {
    const char* const expected[] = {
        "The birds audio driver is invalid.  The bird has been de-activated.",
        "The bird has been activated by the engine.",
        "Peak Threshold has been met, recording of raw data has commenced.",
        "Peak recording has stopped - threshold has not been met after wait period expired.",
        "A Bird does not have a valid temp file path.  The bird has been de-activated.",
        "The peak counter has been triggered.",
        "The sound triggered by TriggerSound has completed plaiying.",
        "Clipping was detected in the sample source",
        "The birds input device has gone away.  The recording in progress has been ended.",
    };
    // Nine texts, so codes 0 to 8 are valid and 9, tested below, is the first without one.
    ASSERT_EQ(std::size(expected), static_cast<size_t>(kBirdEventCount));
    for (int32_t code = 0; code < kBirdEventCount; ++code) {
        EXPECT_STREQ(BirdEventText(code), expected[code]) << code;
        EXPECT_STREQ(kBirdEventTexts[code], expected[code]) << code;
    }
    EXPECT_EQ(BirdEventText(-1), nullptr);
    EXPECT_EQ(BirdEventText(kBirdEventCount), nullptr);
    EXPECT_EQ(static_cast<int32_t>(BirdEvent::ClippingDetected), 7);
}

TEST(NotificationMessagesTest, AreRegisteredByTheirNames) {
    // Registering a name again yields the number it already has, so equality here proves which
    // name was used.
    EXPECT_EQ(BirdEventMessage(), platform::RegisterWindowMessage("WM_WBBIRDEVENT_MSG"));
    EXPECT_EQ(EngineEventMessage(), platform::RegisterWindowMessage("WM_WBENGINEEVENT_MSG"));
    EXPECT_GE(BirdEventMessage(), platform::kFirstRegisteredMessage);
    EXPECT_GE(EngineEventMessage(), platform::kFirstRegisteredMessage);
    EXPECT_NE(BirdEventMessage(), EngineEventMessage());
}

// Runs `body` on a thread of its own, so that its message queue starts empty.
template <typename Body>
void OnFreshThread(Body body) {
    platform::Thread thread(body);
    // A failed assertion leaves only this helper, not the test that called it.
    ASSERT_TRUE(thread.WaitFinished(60000));
}

TEST(NotificationPostingTest, PostsFromManyThreadsArriveInPostingOrderPerWindow) {
    OnFreshThread([] {
        // Each log is filled by its window procedure, which runs while this thread pumps, so the
        // entries need no lock.
        MessageLog robinWindow, wrenWindow, engineWindow;
        FakeBirdControl robin, wren;
        FakeEngineControl engine;
        robin.window = robinWindow.window;
        wren.window = wrenWindow.window;
        engine.window = engineWindow.window;

        // Posting threads take turns under a lock, so the posting order is known exactly.
        std::mutex order;
        // Written by the posters under `order` and read here only after the block that owns the
        // threads has ended.
        std::vector<int32_t> robinPosted, wrenPosted, enginePosted;
        constexpr int kThreads = 5;
        constexpr int kPerThread = 200;
        {
            std::vector<platform::Thread> posters;
            for (int t = 0; t < kThreads; ++t) {
                posters.emplace_back([&, t] {
                    for (int i = 0; i < kPerThread; ++i) {
                        // Held over both the post and the push_back; otherwise another thread
                        // could slip in between and the list would differ from the queue.
                        std::lock_guard lock(order);
                        // For t = 2 and i = 4 this gives (6 + 4) % 9 = 1, posted to wren. As 9 is
                        // a multiple of 3, robin gets only codes 0, 3 and 6, wren 1, 4 and 7, and
                        // the engine 2, 5 and 8, so a message sent to the wrong window shows up in
                        // the comparison.
                        const int32_t code = (t * 3 + i) % kBirdEventCount;
                        if (i % 3 == 0) {
                            PostBirdEvent(&robin, static_cast<BirdEvent>(code));
                            robinPosted.push_back(code);
                        } else if (i % 3 == 1) {
                            PostBirdEvent(&wren, static_cast<BirdEvent>(code));
                            wrenPosted.push_back(code);
                        } else {
                            PostEngineEvent(&engine, static_cast<EngineEvent>(code));
                            enginePosted.push_back(code);
                        }
                    }
                });
            }
            // Pumps while the posters are still running, until all 5 * 200 = 1000 messages have
            // arrived in the three windows together.
            ASSERT_TRUE(PumpUntil([&] {
                return robinWindow.entries.size() + wrenWindow.entries.size() +
                           engineWindow.entries.size() ==
                       static_cast<size_t>(kThreads * kPerThread);
            }));
        }
        // Compares whole sequences, so a lost, doubled or reordered code fails. The order between
        // different windows is not compared.
        EXPECT_EQ(robinWindow.Codes(BirdEventMessage()), robinPosted);
        EXPECT_EQ(wrenWindow.Codes(BirdEventMessage()), wrenPosted);
        EXPECT_EQ(engineWindow.Codes(EngineEventMessage()), enginePosted);
        for (const MessageLog* log : {&robinWindow, &wrenWindow, &engineWindow}) {
            for (const auto& entry : log->entries) {
                // Posted from other threads, yet handled on the one that owns the window.
                EXPECT_EQ(entry.threadId, platform::CurrentThreadId());
                EXPECT_EQ(entry.lParam, 0);
            }
        }
    });
}

TEST(NotificationPostingTest, NothingIsDeliveredOnceTheWindowIsGone) {
    OnFreshThread([] {
        FakeBirdControl robin;
        FakeEngineControl engine;
        std::vector<int32_t> delivered;
        auto window = std::make_unique<MessageLog>();
        robin.window = window->window;
        engine.window = window->window;
        PostBirdEvent(&robin, BirdEvent::RecordingStarted);  // queued, then dropped
        PostEngineEvent(&engine, EngineEvent::Started);
        window.reset();  // destroys the window; the control still reports the old handle

        // Posts to the stale handle from a second thread as well. Join makes sure both posts are
        // over before the queue is examined.
        platform::Thread([&] {
            PostBirdEvent(&robin, BirdEvent::RecordingStopped);
            PostEngineEvent(&engine, EngineEvent::Stopped);
        }).Join();
        // From here on the control reports no window at all, and after that there is no control
        // either; each case has to be a quiet no-op.
        robin.window = platform::kNoWindow;
        PostBirdEvent(&robin, BirdEvent::ClippingDetected);
        PostBirdEvent(nullptr, BirdEvent::ClippingDetected);
        PostEngineEvent(nullptr, EngineEvent::Stopped);

        // Nothing has pumped this queue since the first two posts, so a message that outlived its
        // window would still be found here.
        platform::Message message;
        EXPECT_FALSE(platform::PeekMessage(message, platform::PeekMode::kRemove));
    });
}

TEST(NotificationPostingTest, ACodeCarriesTheCodeInWParam) {
    OnFreshThread([] {
        MessageLog window;
        FakeEngineControl engine;
        engine.window = window.window;
        for (int32_t code = 0; code < kEngineEventCount; ++code) {
            PostEngineEvent(&engine, static_cast<EngineEvent>(code));
        }
        // The posts came from this same thread and are complete, so one pass over the queue is
        // enough and no waiting is needed.
        PumpPending();
        // Codes() reads wParam, so the list shows each code arriving there unchanged and in order.
        EXPECT_EQ(window.Codes(EngineEventMessage()),
                  (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    });
}

}  // namespace
}  // namespace warblex
