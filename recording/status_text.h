#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace warblex {

// The status lines the recorders show in their bird's visualization, built apart from any
// drawing so that they can be checked as text. Display modes: 1 "Visualization With Statistics
// and Variables", 2 "Visualization With Statistics", 3 "Visualization only".

// Status lines formed in a buffer of their own, so that a view can draw them on the audio
// thread without allocating. Text beyond kCapacity characters is cut off.
class StatusLines {
  public:
    static constexpr size_t kCapacity = 511;

    void Append(std::string_view text);
    // printf-style.
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    std::string_view text() const { return {text_, length_}; }

  private:
    char text_[kCapacity + 1] = {};
    size_t length_ = 0;
};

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
StatusLines PeakStatusLines(const PeakStatus& status, int32_t displayMode);
std::string PeakStatusText(const PeakStatus& status, int32_t displayMode);

// Rows of the two threshold lines for a drawing rectangle from `top` to `bottom`, matching
// the views' mapping of sample values to rows; none for an empty (or too tall) rectangle.
struct ThresholdRows {
    int32_t upper;
    int32_t lower;
};
std::optional<ThresholdRows> ThresholdLineRows(int32_t threshold, int32_t top, int32_t bottom);

StatusLines DirectStatusLines(bool recording, int32_t durationMs, int32_t lastDurationMs,
                              int32_t displayMode);
std::string DirectStatusText(bool recording, int32_t durationMs, int32_t lastDurationMs,
                             int32_t displayMode);

StatusLines SlaveStatusLines(bool recording, std::string_view masterText, int32_t durationMs,
                             int32_t lastDurationMs, int32_t displayMode);
std::string SlaveStatusText(bool recording, std::string_view masterText, int32_t durationMs,
                            int32_t lastDurationMs, int32_t displayMode);

}  // namespace warblex
