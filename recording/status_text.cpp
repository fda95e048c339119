#include "recording/status_text.h"

#include <cstdio>

namespace warblex {
namespace {

template <typename... Args>
std::string Format(const char* format, Args... args) {
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

std::string DurationLine(int32_t durationMs, int32_t lastDurationMs) {
    return Format(" Duration:(%d ms) Last Duration:(%d ms)\r\n", durationMs, lastDurationMs);
}

}  // namespace

std::string PeakStatusText(const PeakStatus& s, int32_t displayMode) {
    std::string text;
    if (displayMode == 1) {
        text = Format(
            " Duration:(%d ms) Threshold:(%d) \r\n Peak Comparator:(%u) \r\n Peak Count: %u\r\n"
            " Current Threshold Duration: %d",
            s.holdMs, s.threshold, s.comparator, s.peakCount, static_cast<int32_t>(s.currentMs));
    } else if (displayMode == 2) {
        text = Format(" Peak Count: %u\r\n Current Threshold Duration: %d", s.peakCount,
                      static_cast<int32_t>(s.currentMs));
    } else {
        return text;
    }
    text += Format(
        "\r\n Last Session: Duration(%.5u ms) Peaks(%.5u ms)\r\n Last Peak Count(%u samples)",
        static_cast<uint32_t>(s.lastDurationMs), static_cast<uint32_t>(s.lastPeakMs),
        s.lastPeakCount);
    text += s.lastInTolerance == 1 ? "\r\n Last Session In Tolerence Level"
                                   : "\r\n Last Session Not In Tolerence Level";
    return text;
}

std::optional<ThresholdRows> ThresholdLineRows(int32_t threshold, int32_t top, int32_t bottom) {
    const int32_t height = bottom - top;
    if (height == 0)
        return std::nullopt;
    const int32_t divisor = 65535 / height;
    if (divisor == 0)
        return std::nullopt;
    const float k = 1.0f / static_cast<float>(divisor);
    return ThresholdRows{static_cast<int32_t>(static_cast<float>(threshold + 32767) * k),
                         static_cast<int32_t>(static_cast<float>(32767 - threshold) * k)};
}

std::string DirectStatusText(bool recording, int32_t durationMs, int32_t lastDurationMs,
                             int32_t displayMode) {
    if (displayMode == 1) {
        return std::string(recording ? " Direct Record Mode: Recording\r\n"
                                     : " Direct Record Mode: Idle\r\n") +
               DurationLine(durationMs, lastDurationMs);
    }
    if (displayMode == 2)
        return DurationLine(durationMs, lastDurationMs);
    return {};
}

std::string SlaveStatusText(bool recording, const std::string& masterText, int32_t durationMs,
                            int32_t lastDurationMs, int32_t displayMode) {
    if (displayMode == 1) {
        return std::string(recording ? " SlaveState: Recording\r\n" : " SlaveState: Idle\r\n") +
               " Master : " + masterText + "\r\n" + DurationLine(durationMs, lastDurationMs);
    }
    if (displayMode == 2)
        return DurationLine(durationMs, lastDurationMs);
    return {};
}

}  // namespace warblex
