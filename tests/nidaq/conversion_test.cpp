// The conversion of values read from NI-DAQmx (and of an audio server's floats) into 16-bit
// samples. The stand-in runtime
// cannot produce fractional or out-of-range values (its sources are 16-bit), so the rule is
// checked on its own here; the gain is checked through the module in capture_test.cpp.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "modules/common/sample_conversion.h"

namespace module_common {
namespace {

TEST(SampleConversionTest, TruncatesTowardZeroAndKeepsLow16Bits) {
    struct Case {
        double value;
        int16_t sample;
    };
    const Case cases[] = {
        {-0.9, 0},         {32767.9, 32767}, {-32768.5, -32768}, {65536.0, 0},
        {40000.0, -25536}, {0.9, 0},         {-1.5, -1},         {65535.0, -1},
        {-32769.0, 32767}, {1e12, 0},        {-1e12, 0},         {std::nan(""), 0},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(SampleFromValue(row.value), row.sample) << row.value;
    }
    // A block converts each value by the same rule; 3 rounds of the table and one more value
    // reach both the loop's vector body and its tail.
    std::vector<double> values;
    std::vector<int16_t> expected;
    for (int round = 0; round < 3; ++round) {
        for (const Case& row : cases) {
            values.push_back(row.value);
            expected.push_back(row.sample);
        }
    }
    values.push_back(-40000.0);
    expected.push_back(25536);
    std::vector<int16_t> samples(values.size(), 12345);
    SamplesFromValues(values.data(), samples.data(), static_cast<int32_t>(values.size()));
    EXPECT_EQ(samples, expected);
}

// An audio server's floats (full scale -1.0 to 1.0) truncate toward zero like a task's values,
// but an overload clips instead of wrapping.
TEST(SampleConversionTest, FloatsTruncateTowardZeroAndClipAtFullScale) {
    struct Case {
        float value;
        int16_t sample;
    };
    const Case cases[] = {
        {0.5f, 16384},       {1.0f / 32768, 1}, {-3.0f / 32768, -3}, {1.5f / 32768, 1},
        {-1.5f / 32768, -1}, {0.9999f, 32764},  {1.0f, 32767},       {-1.0f, -32768},
        {2.0f, 32767},       {-1.5f, -32768},   {1e30f, 32767},      {-1e30f, -32768},
        {std::nanf(""), 0},  {-0.00001f, 0},    {0.0f, 0},           {-0.0f, 0},
    };
    std::vector<float> values;
    std::vector<int16_t> expected;
    for (const Case& row : cases) {
        EXPECT_EQ(SampleFromFloat(row.value), row.sample) << row.value;
        values.push_back(row.value);
        expected.push_back(row.sample);
    }
    std::vector<int16_t> samples(values.size(), 12345);
    SamplesFromFloats(values.data(), samples.data(), values.size());
    EXPECT_EQ(samples, expected);
}

TEST(SampleConversionTest, GainSaturatesAtTheRecorderLimits) {
    struct Case {
        int16_t sample;
        float gain;
        int16_t result;
    };
    const Case cases[] = {
        {20000, 2.0f, 32767},   {-20000, 2.0f, -32737}, {3, 0.5f, 1},
        {-3, 0.5f, -1},         {0, 2.0f, 0},           {16383, 2.0f, 32766},
        {-16368, 2.0f, -32736}, {-32768, 1.5f, -32737}, {1000, -2.0f, -2000},
        {-1000, -2.0f, 2000},   {20000, -2.0f, -32768}, {-20000, -2.0f, 32767},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(ApplyGain(row.sample, row.gain), row.result) << row.sample << " x " << row.gain;
    }
}

}  // namespace
}  // namespace module_common
