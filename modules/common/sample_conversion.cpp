/*
 * Multiplies one 16-bit sample by a gain in long double and narrows the product back, saturating
 * at the limits and truncating between them.
 */
#include "modules/common/sample_conversion.h"

#include <cmath>

namespace module_common {
namespace {

constexpr long double kPositiveLimit = 32767.0L;
constexpr long double kNegativeLimit = -32737.0L;
constexpr long double kSampleMinimum = -32768.0L;

}  // namespace

int16_t ApplyGain(int16_t sample, float gain) {
    if (sample == 0)
        return 0;
    long double product = static_cast<long double>(sample) * static_cast<long double>(gain);
    // NaN makes every comparison below false and would reach the narrowing cast, which has no
    // defined result for it.
    if (std::isnan(product))
        return 0;
    if (sample > 0) {
        if (product >= kPositiveLimit)
            return 32767;
        // Only a negative gain gets here; the cut keeps the result a sample.
        if (product <= kSampleMinimum)
            return -32768;
    } else {
        // -20000 at gain 2 stops here, and so does -32750 at gain 1.
        if (product <= kNegativeLimit)
            return -32737;
        if (product >= kPositiveLimit)
            return 32767;
    }
    return static_cast<int16_t>(std::trunc(product));
}

}  // namespace module_common
