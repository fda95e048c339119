/*
 * Checks that a clip detector posts a notification for a block that reaches its level and hands
 * the samples on. The level comes from the bird's settings, and the posted codes are read back
 * through the fixture's collector. Listeners are detached before a detector attached to a bird is
 * destroyed.
 */
#include <gtest/gtest.h>

#include "recording/clip_detector.h"
#include "tests/recording/bird_fixture.h"

namespace warblex {
namespace {

class PassThrough : public ProcessingElement {
  public:
    int32_t Process(std::span<const int16_t> block) override {
        seen.assign(block.begin(), block.end());
        // An arbitrary result that shows whether the detector returns what the next element
        // returned.
        return 42;
    }
    std::vector<int16_t> seen;
};

TEST(ClipDetectorTest, PostsOncePerClippedBlockAndPassesItOn) {
    struct Case {
        int32_t threshold;
        std::vector<int16_t> block;
        int32_t level;
        size_t posts;
    };
    // A sample equal to the level counts as clipped: 29999 stays below 30000, 30000 does not. The
    // magnitude of -32768 is 32768, which does not fit 16 bits and must still exceed 32767.
    const Case cases[] = {
        {30000, {0, 29999, -29999}, 30000, 0},
        {30000, {0, 30000, 32767, -32768}, 30000, 1},  // one post, however many clip
        {-30000, {-30000}, 30000, 1},                  // the level is the magnitude
        {32767, {-32768}, 32767, 1},
        {0, {-32768, 32767}, 0, 0},  // 0: detection off
    };
    for (const Case& c : cases) {
        test::TestFolder folder;
        test::TestBird bird(folder, "C");
        bird.bird.Settings().SetLongValue(LongValueId::ClipThreshold, c.threshold);
        ClipDetector detector;
        PassThrough next;
        detector.next = &next;
        detector.Attach(&bird.bird);
        EXPECT_EQ(detector.clipLevel(), c.level);
        // The magnitude is also written back to the setting, so -30000 reads as 30000.
        EXPECT_EQ(bird.bird.Settings().GetLongValue(LongValueId::ClipThreshold), c.level);
        std::vector<int16_t> block = c.block;
        EXPECT_EQ(detector.Process(block), 42);
        EXPECT_EQ(next.seen, c.block);
        EXPECT_EQ(bird.control.Codes(), std::vector<int>(c.posts, 7)) << c.threshold;
        bird.bird.Settings().DetachAllListeners();  // before the detector goes
    }
}

TEST(ClipDetectorTest, LevelFollowsTheSettingAndBirdlessDetectorPostsNothing) {
    test::TestFolder folder;
    test::TestBird bird(folder, "C");
    ClipDetector detector;
    detector.Attach(&bird.bird);
    // Set after Attach, so the new level has to arrive through the settings listener.
    bird.bird.Settings().SetLongValue(LongValueId::ClipThreshold, -100);
    EXPECT_EQ(detector.clipLevel(), 100);
    int16_t block[1] = {100};
    detector.Process(WholeSamplesOf(block, 2));
    EXPECT_EQ(bird.control.Codes(), std::vector<int>{7});
    bird.bird.Settings().DetachAllListeners();

    ClipDetector alone;
    alone.Attach(nullptr);
    // With neither a bird nor a next element, the result is 0.
    EXPECT_EQ(alone.Process(WholeSamplesOf(block, 2)), 0);
}

}  // namespace
}  // namespace warblex
