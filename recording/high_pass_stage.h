#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace warblex {

// The conditioning filter: a scaled first difference with 16-bit saturation. Each block is
// filtered on its own (its first output sample is 0). Not a chain element: a recorder owns one
// and looks at its output instead of the raw block when the bird asks for the filter.
class HighPassStage {
  public:
    HighPassStage() = default;
    HighPassStage(const HighPassStage&) = delete;
    HighPassStage& operator=(const HighPassStage&) = delete;

    // Filters `*bytes` bytes of `input` into output(); the count is not changed. The output
    // buffer grows (to twice the block) only when a block is at least as large as it.
    void Run(const int16_t* input, const int32_t* bytes);

    // Written by the host's thread while the audio thread filters.
    void SetGain(float gain) { gain_.store(gain, std::memory_order_relaxed); }
    float gain() const { return gain_.load(std::memory_order_relaxed); }

    int16_t* output() const { return output_.get(); }
    int32_t outputBytes() const { return outputBytes_; }
    int32_t capacityBytes() const { return capacityBytes_; }

  private:
    std::atomic<float> gain_{1.0f};
    std::unique_ptr<int16_t[]> output_;
    int32_t outputBytes_ = 0;
    int32_t capacityBytes_ = 0;
};

}  // namespace warblex
