#pragma once

#include <cstdint>

namespace platform {

// The local wall-clock time, as the system clock and time zone give it.
struct LocalTime {
    int year = 0;
    int month = 1;      // 1 to 12
    int day = 1;        // 1 to 31
    int dayOfWeek = 0;  // 0 = Sunday
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    // Milliseconds since local midnight.
    int64_t MillisecondsSinceMidnight() const {
        return ((static_cast<int64_t>(hour) * 60 + minute) * 60 + second) * 1000 + millisecond;
    }
};

LocalTime NowLocal();

// English month name for 1 to 12 ("January"...), "" otherwise.
const char* MonthName(int month);

}  // namespace platform
