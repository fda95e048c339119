#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "recording/pre_buffer.h"
#include "recording/processing_element.h"

namespace warblex {
namespace {

// Collects the bytes an element receives, and the shortest piece.
class ByteSink : public ProcessingElement {
  public:
    int32_t Process(int16_t* samples, int32_t bytes) override {
        const uint8_t* from = reinterpret_cast<const uint8_t*>(samples);
        received.insert(received.end(), from, from + bytes);
        shortest = std::min(shortest, bytes);
        return 0;
    }
    std::vector<uint8_t> received;
    int32_t shortest = INT32_MAX;
};

// The window as the plain definition gives it: the last `size` bytes of everything pushed,
// preceded by zeros.
std::vector<uint8_t> ExpectedWindow(size_t size, const std::vector<uint8_t>& history) {
    std::vector<uint8_t> window(size, 0);
    const size_t take = std::min(size, history.size());
    std::copy(history.end() - static_cast<std::ptrdiff_t>(take), history.end(),
              window.end() - static_cast<std::ptrdiff_t>(take));
    return window;
}

TEST(PreBufferTest, WindowHoldsTheLastBytesPushed) {
    struct Case {
        int32_t size;
        std::vector<int32_t> pushes;
    };
    const Case cases[] = {
        {2000, {882, 882, 882}},  // the 1000-sample window over 441-sample blocks
        {10, {4, 4, 4, 4, 4}},    // wraps more than once
        {10, {25}},               // a block longer than the window
        {10, {3, 10, 7}},         // exactly the window, after a wrap
        {10, {9, 1, 3}},          // odd blocks: a one-byte piece at the end of the ring
        {10, {1, 5, 3}},          // odd blocks: a one-byte piece at the start
        {2, {1, 1, 1}},           // the smallest window
        {8, {0, -3, 5}},          // empty and negative pushes change nothing
    };
    for (const Case& c : cases) {
        PreBuffer buffer;
        buffer.Resize(c.size);
        std::vector<uint8_t> history;
        uint8_t next = 1;
        for (int32_t bytes : c.pushes) {
            std::vector<uint8_t> block(static_cast<size_t>(std::max(bytes, 0)));
            for (uint8_t& b : block)
                b = next++;
            buffer.Push(block.data(), bytes);
            history.insert(history.end(), block.begin(), block.end());
        }
        const std::vector<uint8_t> expected = ExpectedWindow(static_cast<size_t>(c.size), history);
        std::vector<uint8_t> copied(static_cast<size_t>(c.size));
        buffer.CopyTo(copied.data());
        EXPECT_EQ(copied, expected) << "size " << c.size;
        ByteSink sink;
        buffer.WriteTo(sink);
        EXPECT_EQ(sink.received, expected) << "size " << c.size;
        EXPECT_GE(sink.shortest, 2) << "size " << c.size;
    }
}

TEST(PreBufferTest, ClearAndResizeZeroTheWindow) {
    PreBuffer buffer;
    buffer.Resize(6);
    const uint8_t block[4] = {1, 2, 3, 4};
    buffer.Push(block, 4);
    buffer.Clear();
    ByteSink cleared;
    buffer.WriteTo(cleared);
    EXPECT_EQ(cleared.received, std::vector<uint8_t>(6, 0));

    buffer.Push(block, 4);
    buffer.Resize(4);
    ByteSink resized;
    buffer.WriteTo(resized);
    EXPECT_EQ(resized.received, std::vector<uint8_t>(4, 0));
}

TEST(PreBufferTest, NoWindowForZeroOrNegativeLengths) {
    for (int32_t size : {0, -2}) {
        PreBuffer buffer;
        buffer.Resize(8);
        buffer.Resize(size);
        EXPECT_EQ(buffer.size(), 0);
        const uint8_t block[2] = {1, 2};
        buffer.Push(block, 2);
        ByteSink sink;
        buffer.WriteTo(sink);
        EXPECT_TRUE(sink.received.empty());
    }
}

}  // namespace
}  // namespace warblex
