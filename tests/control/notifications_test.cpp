// Notifications of birds that record on several capture threads reach their controls' sinks on
// the host's thread only, each bird's in the order they arose.
#include <gtest/gtest.h>

#include "control/type_library.h"
#include "control_fixture.h"
#include "platform/thread.h"

namespace warblex::testing {
namespace {

class NotificationThreadsTest : public ControlsTest {};

TEST_F(NotificationThreadsTest, CodesFromCaptureThreadsArriveOnTheHostThreadInOrder) {
    constexpr int kBirds = 3;
    constexpr size_t kCodesEach = 12;
    fixture::GoodModuleConfig config;
    config.stereoInputs = 0;
    config.monoInputs = kBirds;  // one device, and so one capture thread, per bird
    LoadFixture(config);
    for (int i = 0; i < kBirds; ++i)
        RecordShortFiles(AddBird("bird" + std::to_string(i), i), 10);
    ASSERT_EQ(Call(*engine, control::engine_dispid::kStartEngine), platform::Variant::Long(1));
    ASSERT_TRUE(PumpUntil([&] {
        for (const BirdInSite& bird : birds) {
            if (bird.sink.events.size() < kCodesEach)
                return false;
        }
        return true;
    }));
    ASSERT_EQ(Call(*engine, control::engine_dispid::kStopEngine), platform::Variant::Long(0));
    PumpAll();
    const uint64_t host = platform::CurrentThreadId();
    for (const BirdInSite& bird : birds) {
        // Each file starts (2) and ends (3) in turn; the recorder's stop reports one more 3,
        // whether or not a file was open then.
        std::vector<int32_t> codes = bird.sink.Codes();
        ASSERT_GE(codes.size(), kCodesEach);
        if (codes.size() >= 2 && codes.back() == 3 && codes[codes.size() - 2] == 3)
            codes.pop_back();
        for (size_t i = 0; i < codes.size(); ++i)
            ASSERT_EQ(codes[i], i % 2 == 0 ? 2 : 3)
                << "code " << i << " of " << ::testing::PrintToString(codes);
        for (const RecordingSink::Event& event : bird.sink.events)
            EXPECT_EQ(event.threadId, host);
    }
    for (const RecordingSink::Event& event : engineSink.events)
        EXPECT_EQ(event.threadId, host);
}

}  // namespace
}  // namespace warblex::testing
