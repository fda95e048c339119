/*
 * Formats recorder state into status lines held in a fixed buffer, which the Lines functions
 * return by value and the Text functions copy into a std::string. Display mode 1 shows the most,
 * mode 2 drops the settings or state lines, and other values give empty text. Threshold rows are
 * worked out separately, from the rectangle's height alone.
 */
#include "recording/status_text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace warblex {
namespace {

void AppendDurationLine(StatusLines& lines, int32_t durationMs, int32_t lastDurationMs) {
    lines.AppendFormat(" Duration:(%d ms) Last Duration:(%d ms)\r\n", durationMs, lastDurationMs);
}

}  // namespace

void StatusLines::Append(std::string_view text) {
    // length_ never passes kCapacity, so the subtraction cannot wrap, and the array's extra byte
    // always has room for the terminator. At length 500, a text of 20 characters adds only 11.
    const size_t count = std::min(text.size(), kCapacity - length_);
    std::memcpy(text_ + length_, text.data(), count);
    length_ += count;
    text_[length_] = '\0';
}

void StatusLines::AppendFormat(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(text_ + length_, kCapacity + 1 - length_, format, arguments);
    va_end(arguments);
    // vsnprintf returns the length the whole text would have had, not what fitted, so the sum is
    // clamped. At length 500, a 20-character result stores 11 characters and length_ becomes 511,
    // not 520. An error (negative) leaves the length as it was.
    if (written > 0)
        length_ = std::min(length_ + static_cast<size_t>(written), kCapacity);
}

StatusLines PeakStatusLines(const PeakStatus& s, int32_t displayMode) {
    StatusLines lines;
    if (displayMode == 1) {
        lines.AppendFormat(
            " Duration:(%d ms) Threshold:(%d) \r\n Peak Comparator:(%u) \r\n Peak Count: %u\r\n"
            " Current Threshold Duration: %d",
            s.holdMs, s.threshold, s.comparator, s.peakCount, static_cast<int32_t>(s.currentMs));
    } else if (displayMode == 2) {
        lines.AppendFormat(" Peak Count: %u\r\n Current Threshold Duration: %d", s.peakCount,
                           static_cast<int32_t>(s.currentMs));
    } else {
        return lines;
    }
    // Starts with the line break because neither branch above ends with one. The precision pads to
    // five digits, so 1520 ms shows as 01520.
    lines.AppendFormat(
        "\r\n Last Session: Duration(%.5u ms) Peaks(%.5u ms)\r\n Last Peak Count(%u samples)",
        static_cast<uint32_t>(s.lastDurationMs), static_cast<uint32_t>(s.lastPeakMs),
        s.lastPeakCount);
    lines.Append(s.lastInTolerance == 1 ? "\r\n Last Session In Tolerence Level"
                                        : "\r\n Last Session Not In Tolerence Level");
    return lines;
}

std::string PeakStatusText(const PeakStatus& status, int32_t displayMode) {
    // The view points into the temporary StatusLines, which lives until the end of this statement,
    // so the string must be copied here.
    return std::string(PeakStatusLines(status, displayMode).text());
}

std::optional<ThresholdRows> ThresholdLineRows(int32_t threshold, int32_t top, int32_t bottom) {
    const int32_t height = bottom - top;
    if (height == 0)
        return std::nullopt;
    // Sample values per row, in whole numbers; a height above 65535 gives 0 and must leave before
    // the division below. With height 200 the divisor is 327, so threshold 5000 gives 37767 / 327
    // = row 115 and 27767 / 327 = row 84. The rows count from 0; top is not added.
    const int32_t divisor = 65535 / height;
    if (divisor == 0)
        return std::nullopt;
    const float k = 1.0f / static_cast<float>(divisor);
    return ThresholdRows{static_cast<int32_t>(static_cast<float>(threshold + 32767) * k),
                         static_cast<int32_t>(static_cast<float>(32767 - threshold) * k)};
}

StatusLines DirectStatusLines(bool recording, int32_t durationMs, int32_t lastDurationMs,
                              int32_t displayMode) {
    StatusLines lines;
    if (displayMode == 1)
        lines.Append(recording ? " Direct Record Mode: Recording\r\n"
                               : " Direct Record Mode: Idle\r\n");
    if (displayMode == 1 || displayMode == 2)
        AppendDurationLine(lines, durationMs, lastDurationMs);
    return lines;
}

std::string DirectStatusText(bool recording, int32_t durationMs, int32_t lastDurationMs,
                             int32_t displayMode) {
    return std::string(
        DirectStatusLines(recording, durationMs, lastDurationMs, displayMode).text());
}

StatusLines SlaveStatusLines(bool recording, std::string_view masterText, int32_t durationMs,
                             int32_t lastDurationMs, int32_t displayMode) {
    StatusLines lines;
    if (displayMode == 1) {
        lines.Append(recording ? " SlaveState: Recording\r\n" : " SlaveState: Idle\r\n");
        lines.Append(" Master : ");
        // Copied into the buffer, so the caller's text need only stay valid, or locked, during
        // this call. A very long one uses up the room of the duration line.
        lines.Append(masterText);
        lines.Append("\r\n");
    }
    if (displayMode == 1 || displayMode == 2)
        AppendDurationLine(lines, durationMs, lastDurationMs);
    return lines;
}

std::string SlaveStatusText(bool recording, std::string_view masterText, int32_t durationMs,
                            int32_t lastDurationMs, int32_t displayMode) {
    return std::string(
        SlaveStatusLines(recording, masterText, durationMs, lastDurationMs, displayMode).text());
}

}  // namespace warblex
