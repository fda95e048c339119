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
    // Local time minus UTC, in minutes (60 for UTC+01:00).
    int utcOffsetMinutes = 0;

    // Milliseconds since local midnight.
    int64_t MillisecondsSinceMidnight() const {
        return ((static_cast<int64_t>(hour) * 60 + minute) * 60 + second) * 1000 + millisecond;
    }
};

LocalTime NowLocal();

// The UTC offset, in minutes, that the time zone gives the local date and time of `time` (its
// own utcOffsetMinutes is not read). A time that a clock change skips or repeats takes the
// offset the C library chooses for it.
int UtcOffsetMinutesAt(const LocalTime& time);

// The system clock as milliseconds since 1970-01-01 00:00 UTC.
int64_t UnixMillisecondsNow();
// How far the local time zone is ahead of UTC at the instant `unixSeconds` (seconds since
// 1970-01-01 00:00 UTC), in seconds: 3600 for Central European Time, 7200 in its summer.
int32_t UtcOffsetSecondsAt(int64_t unixSeconds);

// English month name for 1 to 12 ("January"...), "" otherwise.
const char* MonthName(int month);

}  // namespace platform
