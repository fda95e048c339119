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

void HighPassStage::Run(const int16_t* input, const int32_t* bytes) {
    const int32_t n = *bytes;
    if (n <= 0) {
        outputBytes_ = 0;
        return;
    }
    if (n >= capacityBytes_) {
        const int64_t capacity = static_cast<int64_t>(n) * 2;
        output_ = std::make_unique<int16_t[]>(static_cast<size_t>(capacity / 2));
        capacityBytes_ = capacity > INT32_MAX ? INT32_MAX : static_cast<int32_t>(capacity);
    }
    const int32_t count = n / 2;
    const float gain = gain_.load(std::memory_order_relaxed);
    if (count > 0)
        output_[0] = 0;
    for (int32_t i = 1; i < count; ++i) {
        output_[i] = ScaledDifference(static_cast<int32_t>(input[i]) - input[i - 1], gain);
    }
    // The odd last byte is not part of any sample; it reads as 0 rather than stale data.
    if (n % 2 != 0)
        reinterpret_cast<uint8_t*>(output_.get())[n - 1] = 0;
    outputBytes_ = n;
}

}  // namespace warblex
