#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace warblex {

// The status lines the recorders show in their bird's visualization, built apart from any
// drawing so that they can be checked as text. Display modes: 1 "Visualization With Statistics
// and Variables", 2 "Visualization With Statistics", 3 "Visualization only".

struct PeakStatus {
    int32_t holdMs = 0;
    int32_t threshold = 0;
    uint32_t comparator = 0;
    uint32_t peakCount = 0;
    uint32_t currentMs = 0;
    int32_t lastDurationMs = 0;
    int32_t lastPeakMs = 0;
    uint32_t lastPeakCount = 0;
    int32_t lastInTolerance = 0;
};
std::string PeakStatusText(const PeakStatus& status, int32_t displayMode);

// Rows of the two threshold lines for a drawing rectangle from `top` to `bottom`, matching
// the views' mapping of sample values to rows; none for an empty (or too tall) rectangle.
struct ThresholdRows {
    int32_t upper;
    int32_t lower;
};
std::optional<ThresholdRows> ThresholdLineRows(int32_t threshold, int32_t top, int32_t bottom);

std::string DirectStatusText(bool recording, int32_t durationMs, int32_t lastDurationMs,
                             int32_t displayMode);

std::string SlaveStatusText(bool recording, const std::string& masterText, int32_t durationMs,
                            int32_t lastDurationMs, int32_t displayMode);

}  // namespace warblex
