#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

namespace warblex {

// The conditioning filter: a scaled first difference with 16-bit saturation. Each block is
// filtered on its own (its first output sample is 0). Not a chain element: a recorder owns one
// and looks at its output instead of the raw block when the bird asks for the filter.
class HighPassStage {
  public:
    HighPassStage() = default;
    HighPassStage(const HighPassStage&) = delete;
    HighPassStage& operator=(const HighPassStage&) = delete;

    // Sizes the buffer for blocks of up to `samples` (never shrinks it). Called when the
    // recorder starts, so that Run allocates nothing for the blocks the system delivers.
    void Reserve(size_t samples);

    // Filters `input` into the stage's own buffer and answers the filtered block, as long as
    // the input. A block larger than the buffer (one no module or splitter of the system
    // delivers) grows it to twice the block.
    std::span<const int16_t> Run(std::span<const int16_t> input);

    // Written by the host's thread while the audio thread filters.
    void SetGain(float gain) { gain_.store(gain, std::memory_order_relaxed); }
    float gain() const { return gain_.load(std::memory_order_relaxed); }

    // Samples the buffer holds.
    size_t capacity() const { return capacity_; }

  private:
    std::atomic<float> gain_{1.0f};
    std::unique_ptr<int16_t[]> output_;
    size_t capacity_ = 0;
};

}  // namespace warblex
