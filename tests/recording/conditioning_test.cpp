#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "recording/high_pass_stage.h"
#include "recording/stereo_splitter.h"

namespace warblex {
namespace {

// Records the blocks it receives, as sample vectors.
class BlockRecorder : public ProcessingElement {
  public:
    int32_t Process(int16_t* samples, int32_t bytes) override {
        blocks.emplace_back(samples, samples + bytes / 2);
        return 0;
    }
    void Start() override { ++starts; }
    void Stop() override { ++stops; }
    std::vector<std::vector<int16_t>> blocks;
    int starts = 0;
    int stops = 0;
};

std::vector<int16_t> Filter(float gain, const std::vector<int16_t>& input, int32_t bytes) {
    HighPassStage stage;
    stage.SetGain(gain);
    stage.Run(input.data(), &bytes);
    EXPECT_EQ(stage.outputBytes(), bytes);
    return std::vector<int16_t>(stage.output(), stage.output() + bytes / 2);
}

TEST(HighPassStageTest, ScaledFirstDifferenceWithSaturation) {
    struct Case {
        float gain;
        std::vector<int16_t> input;
        std::vector<int16_t> output;
    };
    const Case cases[] = {
        {2.0f, {0, 100, 50, 20000, -20000}, {0, 200, -100, 32767, -32768}},
        {0.5f, {0, 3, 0}, {0, 1, -1}},
        {1.0f, {1234, 1234, 1234}, {0, 0, 0}},
        {1.0f, {-32768, 32767}, {0, 32767}},
        {1.0f, {7}, {0}},
        {1e30f, {0, 1, 0}, {0, 32767, -32768}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Filter(c.gain, c.input, static_cast<int32_t>(c.input.size() * 2)), c.output);
    }
}

TEST(HighPassStageTest, OddLengthLeavesTheLastByteOutAndKeepsTheCount) {
    EXPECT_EQ(Filter(1.0f, {5, 9, 3}, 5), (std::vector<int16_t>{0, 4}));
}

TEST(HighPassStageTest, BufferGrowsOnlyForBlocksAtLeastAsLargeAsItsCapacity) {
    HighPassStage stage;
    std::vector<int16_t> input(100, 1);
    struct Step {
        int32_t bytes;
        int32_t capacity;
    };
    const Step steps[] = {{100, 200}, {150, 200}, {200, 400}, {20, 400}};
    for (const Step& step : steps) {
        int32_t bytes = step.bytes;
        stage.Run(input.data(), &bytes);
        EXPECT_EQ(stage.capacityBytes(), step.capacity) << step.bytes;
    }
}

TEST(StereoSplitterTest, DeliversEachChannelInPiecesOfAtMost128000Samples) {
    struct Case {
        int32_t frames;
        int32_t extraBytes;
        std::vector<size_t> pieces;
    };
    const Case cases[] = {
        {2, 2, {2}},            // 10 bytes: the last 2 are ignored
        {1, 3, {1}},            // a trailing part frame is not read
        {0, 3, {}},             // shorter than a frame: dropped
        {128000, 0, {128000}},  // exactly one piece
        {128000 * 2 + 44000, 0, {128000, 128000, 44000}},
    };
    for (const Case& c : cases) {
        std::vector<int16_t> interleaved(static_cast<size_t>(c.frames) * 2 + 2);
        for (int32_t i = 0; i < c.frames; ++i) {
            interleaved[2 * i] = static_cast<int16_t>(i % 30000);
            interleaved[2 * i + 1] = static_cast<int16_t>(-(i % 30000));
        }
        auto splitter = std::make_unique<StereoSplitter>();
        BlockRecorder left1, left2, right;
        splitter->AddLeft(&left1);
        splitter->AddLeft(&left2);
        splitter->AddRight(&right);
        splitter->Process(interleaved.data(), c.frames * 4 + c.extraBytes);

        for (BlockRecorder* element : {&left1, &left2, &right}) {
            ASSERT_EQ(element->blocks.size(), c.pieces.size()) << c.frames;
            int32_t frame = 0;
            for (size_t p = 0; p < c.pieces.size(); ++p) {
                ASSERT_EQ(element->blocks[p].size(), c.pieces[p]) << c.frames;
                const int16_t sign = element == &right ? -1 : 1;
                for (int16_t sample : element->blocks[p]) {
                    ASSERT_EQ(sample, sign * (frame % 30000)) << c.frames << " frame " << frame;
                    ++frame;
                }
            }
        }
    }
}

TEST(StereoSplitterTest, StartAndStopReachEveryElementOnce) {
    auto splitter = std::make_unique<StereoSplitter>();
    BlockRecorder left, right;
    splitter->AddLeft(&left);
    splitter->AddRight(&right);
    splitter->Start();
    splitter->Stop();
    EXPECT_EQ(left.starts + right.starts, 2);
    EXPECT_EQ(left.stops + right.stops, 2);
}

}  // namespace
}  // namespace warblex
