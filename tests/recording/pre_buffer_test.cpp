#include <gtest/gtest.h>

#include <vector>

#include "recording/pre_buffer.h"
#include "recording/processing_element.h"

namespace warblex {
namespace {

// Collects the samples an element receives, and the number of pieces.
class SampleSink : public ProcessingElement {
  public:
    int32_t Process(std::span<const int16_t> block) override {
        received.insert(received.end(), block.begin(), block.end());
        ++pieces;
        return 0;
    }
    std::vector<int16_t> received;
    int pieces = 0;
};

// The window as the plain definition gives it: the last `size` samples of everything pushed,
// preceded by zeros.
std::vector<int16_t> ExpectedWindow(size_t size, const std::vector<int16_t>& history) {
    std::vector<int16_t> window(size, 0);
    const size_t take = std::min(size, history.size());
    std::copy(history.end() - static_cast<std::ptrdiff_t>(take), history.end(),
              window.end() - static_cast<std::ptrdiff_t>(take));
    return window;
}

TEST(PreBufferTest, WindowHoldsTheLastSamplesPushed) {
    struct Case {
        int32_t size;
        std::vector<int32_t> pushes;
    };
    const Case cases[] = {
        {1000, {441, 441, 441}},  // the 1000-sample window over 441-sample blocks
        {5, {2, 2, 2, 2, 2}},     // wraps more than once
        {5, {12}},                // a block longer than the window
        {5, {2, 5, 3}},           // exactly the window, after a wrap
        {5, {4, 1, 3}},           // the ring ends exactly at its end, then wraps
        {1, {1, 1, 1}},           // the smallest window
        {4, {0, 3}},              // an empty push changes nothing
    };
    for (const Case& c : cases) {
        PreBuffer buffer;
        buffer.Resize(c.size);
        std::vector<int16_t> history;
        int16_t next = 1;
        for (int32_t count : c.pushes) {
            std::vector<int16_t> block(static_cast<size_t>(count));
            for (int16_t& sample : block)
                sample = next++;
            buffer.Push(block);
            history.insert(history.end(), block.begin(), block.end());
        }
        const std::vector<int16_t> expected = ExpectedWindow(static_cast<size_t>(c.size), history);
        std::vector<int16_t> copied(static_cast<size_t>(c.size));
        buffer.CopyTo(copied.data());
        EXPECT_EQ(copied, expected) << "size " << c.size;
        SampleSink sink;
        buffer.WriteTo(sink);
        EXPECT_EQ(sink.received, expected) << "size " << c.size;
        EXPECT_LE(sink.pieces, 2) << "size " << c.size;
    }
}

TEST(PreBufferTest, ClearAndResizeZeroTheWindow) {
    PreBuffer buffer;
    buffer.Resize(3);
    const std::vector<int16_t> block = {1, 2};
    buffer.Push(block);
    buffer.Clear();
    SampleSink cleared;
    buffer.WriteTo(cleared);
    EXPECT_EQ(cleared.received, std::vector<int16_t>(3, 0));

    buffer.Push(block);
    buffer.Resize(2);
    SampleSink resized;
    buffer.WriteTo(resized);
    EXPECT_EQ(resized.received, std::vector<int16_t>(2, 0));
}

TEST(PreBufferTest, NoWindowForZeroOrNegativeLengths) {
    for (int32_t size : {0, -2}) {
        PreBuffer buffer;
        buffer.Resize(4);
        buffer.Resize(size);
        EXPECT_EQ(buffer.size(), 0);
        const std::vector<int16_t> block = {1};
        buffer.Push(block);
        SampleSink sink;
        buffer.WriteTo(sink);
        EXPECT_TRUE(sink.received.empty());
    }
}

}  // namespace
}  // namespace warblex
