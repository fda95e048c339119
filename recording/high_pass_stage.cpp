#include "recording/high_pass_stage.h"

#include <cstring>

namespace warblex {
namespace {

// d × gain truncated toward zero and saturated to 16 bits. The comparison happens in floating
// point first, so that no gain, however large, overflows the conversion.
int16_t ScaledDifference(int32_t difference, float gain) {
    const float v = static_cast<float>(difference) * gain;
    if (v > 32767.0f)
        return 32767;
    if (v < -32768.0f)
        return -32768;
    if (v != v)
        return 0;  // a NaN gain
    return static_cast<int16_t>(v);
}

}  // namespace

void HighPassStage::Reserve(size_t samples) {
    if (samples <= capacity_)
        return;
    // Not zero-filled: Run writes each sample before it is read, and pages no block reaches
    // are never touched.
    output_ = std::make_unique_for_overwrite<int16_t[]>(samples);
    capacity_ = samples;
}

std::span<const int16_t> HighPassStage::Run(std::span<const int16_t> input) {
    const size_t count = input.size();
    if (count == 0)
        return {};
    if (count > capacity_)
        Reserve(count * 2);
    const float gain = gain_.load(std::memory_order_relaxed);
    output_[0] = 0;
    for (size_t i = 1; i < count; ++i) {
        output_[i] = ScaledDifference(static_cast<int32_t>(input[i]) - input[i - 1], gain);
    }
    return {output_.get(), count};
}

}  // namespace warblex
