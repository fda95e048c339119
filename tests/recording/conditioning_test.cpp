/*
 * Tests two steps that condition samples before they are recorded: a high-pass stage that scales
 * the difference between neighbouring samples, and a splitter that separates interleaved stereo
 * into channels. The stage is checked through the span it returns and through its buffer capacity.
 * The splitter pushes its output to other elements, so BlockRecorder stands at its ends and keeps
 * what arrives.
 */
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
    int32_t Process(std::span<const int16_t> block) override {
        // Copies the samples, since a span owns nothing and the sender may reuse its buffer.
        blocks.emplace_back(block.begin(), block.end());
        return 0;
    }
    void Start() override { ++starts; }
    void Stop() override { ++stops; }
    std::vector<std::vector<int16_t>> blocks;
    int starts = 0;
    int stops = 0;
};

std::vector<int16_t> Filter(float gain, const std::vector<int16_t>& input) {
    HighPassStage stage;
    stage.SetGain(gain);
    const std::span<const int16_t> output = stage.Run(input);
    EXPECT_EQ(output.size(), input.size());
    // Copied before the local stage is destroyed, because the returned span does not own its
    // samples.
    return std::vector<int16_t>(output.begin(), output.end());
}

TEST(HighPassStageTest, ScaledFirstDifferenceWithSaturation) {
    struct Case {
        float gain;
        std::vector<int16_t> input;
        std::vector<int16_t> output;
    };
    // The first output is 0 because there is no earlier sample. With gain 2, the step from 50 to
    // 20000 gives 39900 and is held at 32767. With gain 0.5, a step of 3 gives 1.5 and is cut to
    // 1, and -1.5 to -1. The step from -32768 to 32767 is 65535, so the difference needs more than
    // 16 bits. With gain 1e30 the product exceeds integer range, so it has to be limited before
    // conversion.
    const Case cases[] = {
        {2.0f, {0, 100, 50, 20000, -20000}, {0, 200, -100, 32767, -32768}},
        {0.5f, {0, 3, 0}, {0, 1, -1}},
        {1.0f, {1234, 1234, 1234}, {0, 0, 0}},
        {1.0f, {-32768, 32767}, {0, 32767}},
        {1.0f, {7}, {0}},
        {1e30f, {0, 1, 0}, {0, 32767, -32768}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Filter(c.gain, c.input), c.output);
    }
    EXPECT_TRUE(Filter(1.0f, {}).empty());
}

TEST(HighPassStageTest, BufferGrowsOnlyForBlocksLargerThanItsCapacity) {
    HighPassStage stage;
    std::vector<int16_t> input(300, 1);
    struct Step {
        size_t reserve;  // 0: no Reserve before the block
        size_t samples;
        size_t capacity;
    };
    // One stage runs through the steps in order. A block that does not fit sets the capacity to
    // twice its size: 50 gives 100, 101 gives 202, 251 gives 502. Reserve sets exactly what is
    // asked, as with 250, and does not shrink: 150 leaves 202.
    const Step steps[] = {{0, 50, 100}, {0, 75, 100},   {0, 100, 100},   {0, 101, 202},
                          {0, 10, 202}, {150, 10, 202}, {250, 250, 250}, {0, 251, 502}};
    for (const Step& step : steps) {
        if (step.reserve != 0)
            stage.Reserve(step.reserve);
        stage.Run(std::span<const int16_t>(input.data(), step.samples));
        EXPECT_EQ(stage.capacity(), step.capacity) << step.samples;
    }
}

TEST(StereoSplitterTest, DeliversEachChannelInPiecesOfAtMost128000Samples) {
    struct Case {
        int32_t frames;
        int32_t extraSamples;
        std::vector<size_t> pieces;
    };
    const Case cases[] = {
        {2, 1, {2}},            // a trailing part frame is not read
        {0, 1, {}},             // shorter than a frame: dropped
        {128000, 0, {128000}},  // exactly one piece
        {128000 * 2 + 44000, 0, {128000, 128000, 44000}},
    };
    for (const Case& c : cases) {
        // The extra two samples leave room for the trailing part frame that some cases pass.
        std::vector<int16_t> interleaved(static_cast<size_t>(c.frames) * 2 + 2);
        for (int32_t i = 0; i < c.frames; ++i) {
            // The remainder keeps values within 16 bits, and the right channel is negated so that
            // swapped channels show.
            interleaved[2 * i] = static_cast<int16_t>(i % 30000);
            interleaved[2 * i + 1] = static_cast<int16_t>(-(i % 30000));
        }
        auto splitter = std::make_unique<StereoSplitter>();
        BlockRecorder left1, left2, right;
        splitter->AddLeft(&left1);
        splitter->AddLeft(&left2);
        splitter->AddRight(&right);
        splitter->Process(std::span<const int16_t>(
            interleaved.data(), static_cast<size_t>(c.frames * 2 + c.extraSamples)));

        for (BlockRecorder* element : {&left1, &left2, &right}) {
            ASSERT_EQ(element->blocks.size(), c.pieces.size()) << c.frames;
            // Runs on across pieces, so a sample lost or repeated at a boundary shows: the second
            // piece must begin with 128000 % 30000 = 8000.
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
