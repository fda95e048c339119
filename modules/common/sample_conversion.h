#pragma once

#include <cstddef>
#include <cstdint>

namespace module_common {

// The 16-bit sample of a value read from NI-DAQmx in the task's (16-bit) units: truncated toward
// zero to 32 bits, of which the low 16 are kept. There is deliberately no clamping, so 40000
// wraps to -25536. Values beyond the 32-bit range (and NaN) give 0x80000000, as the processor's
// own truncating conversion does, and so the sample 0.
// Inline and without branches (a value out of range is replaced by 0, whose low 16 bits are
// those of 0x80000000), so that the loop over a block compiles to vector code.
inline int16_t SampleFromValue(double value) {
    const bool inRange = value > -2147483649.0 && value < 2147483648.0;
    const auto whole = static_cast<int32_t>(inRange ? value : 0.0);
    return static_cast<int16_t>(whole);
}

// Converts `count` values with SampleFromValue.
inline void SamplesFromValues(const double* values, int16_t* samples, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        samples[i] = SampleFromValue(values[i]);
}

// The 16-bit sample of a float sample of an audio server (full scale -1.0 to 1.0): the value
// times 32768, truncated toward zero as SampleFromValue does. Unlike the values of a data
// acquisition task, a float beyond full scale is an ordinary overload, so it is clipped to
// -32768 and 32767 instead of wrapping around (1.0 gives 32767, NaN gives 0).
inline int16_t SampleFromFloat(float value) {
    const float scaled = value * 32768.0f;
    const float clipped = scaled > 32767.0f ? 32767.0f : (scaled < -32768.0f ? -32768.0f : scaled);
    return static_cast<int16_t>(clipped == clipped ? static_cast<int32_t>(clipped) : 0);
}

// Converts `count` floats with SampleFromFloat.
inline void SamplesFromFloats(const float* values, int16_t* samples, size_t count) {
    for (size_t i = 0; i < count; ++i)
        samples[i] = SampleFromFloat(values[i]);
}

// Applies an input gain to one sample. 0 stays 0; positive samples saturate at 32767, negative
// ones at -32737 (the recorder's negative limit); otherwise the product is truncated toward
// zero. Callers skip this step for a gain of exactly 1.0.
int16_t ApplyGain(int16_t sample, float gain);

}  // namespace module_common
