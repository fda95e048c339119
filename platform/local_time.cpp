/*
 * Reads the system's real-time clock and turns instants into local calendar fields and back, using
 * the C library's time zone rules. The offsets come from tm_gmtoff, which the library fills in
 * along with the fields, so summer time is already counted in them.
 */
#include "platform/local_time.h"

#include <time.h>

namespace platform {

LocalTime NowLocal() {
    // One clock reading supplies both the seconds and the milliseconds, so the two cannot straddle
    // a second boundary.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm parts{};
    ::localtime_r(&now.tv_sec, &parts);
    LocalTime time;
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    time.year = parts.tm_year + 1900;
    time.month = parts.tm_mon + 1;
    time.day = parts.tm_mday;
    time.dayOfWeek = parts.tm_wday;
    time.hour = parts.tm_hour;
    time.minute = parts.tm_min;
    time.second = parts.tm_sec > 59 ? 59 : parts.tm_sec;  // leap second
    time.millisecond = static_cast<int>(now.tv_nsec / 1000000);
    time.utcOffsetMinutes = static_cast<int>(parts.tm_gmtoff / 60);
    return time;
}

int UtcOffsetMinutesAt(const LocalTime& time) {
    tm parts{};
    parts.tm_year = time.year - 1900;
    parts.tm_mon = time.month - 1;
    parts.tm_mday = time.day;
    parts.tm_hour = time.hour;
    parts.tm_min = time.minute;
    parts.tm_sec = time.second;
    parts.tm_isdst = -1;  // as the time zone has it on that date
    if (::mktime(&parts) == static_cast<time_t>(-1))
        return 0;
    return static_cast<int>(parts.tm_gmtoff / 60);
}

int64_t UnixMillisecondsNow() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Widened before the multiplication. 5 s and 678900000 ns give 5678; the rest of the
    // millisecond is dropped.
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int32_t UtcOffsetSecondsAt(int64_t unixSeconds) {
    const time_t at = static_cast<time_t>(unixSeconds);
    tm parts{};
    if (::localtime_r(&at, &parts) == nullptr)
        return 0;
    return static_cast<int32_t>(parts.tm_gmtoff);
}

const char* MonthName(int month) {
    static const char* const kNames[12] = {"January",   "February", "March",    "April",
                                           "May",       "June",     "July",     "August",
                                           "September", "October",  "November", "December"};
    return month >= 1 && month <= 12 ? kNames[month - 1] : "";
}

}  // namespace platform
