#pragma once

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

// Applies an input gain to one sample. 0 stays 0; positive samples saturate at 32767, negative
// ones at -32737 (the recorder's negative limit); otherwise the product is truncated toward
// zero. Callers skip this step for a gain of exactly 1.0.
int16_t ApplyGain(int16_t sample, float gain);

}  // namespace module_common
