#pragma once

#include <cstdint>
#include <string>

namespace warblex::host {

// The time of day as a run sees it: the instant, and the local time zone's offset from UTC at
// any instant. The active hours of a run are reckoned with it, so that tests can give a run a
// clock of their own instead of waiting for dawn.
class WallClock {
  public:
    virtual ~WallClock() = default;
    // Milliseconds since 1970-01-01 00:00 UTC.
    virtual int64_t NowMilliseconds() const = 0;
    // How far local time is ahead of UTC at `unixSeconds`, in seconds.
    virtual int32_t UtcOffsetSecondsAt(int64_t unixSeconds) const = 0;
};

// The system clock in the process's time zone.
const WallClock& SystemWallClock();

// A date of the (proleptic Gregorian) calendar.
struct CivilDate {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
};

// Days since 1970-01-01, and back.
int64_t DayNumberOf(const CivilDate& date);
CivilDate DateOfDayNumber(int64_t day);

// The local day (DayNumberOf its date) that the instant `unixSeconds` falls on.
int64_t LocalDayOf(const WallClock& clock, int64_t unixSeconds);
// The instant of the local time `secondsIntoDay` after the start of local day `day`. A local
// time that a change of the clocks skips or repeats gets one of the instants near it.
int64_t InstantOfLocal(const WallClock& clock, int64_t day, int64_t secondsIntoDay);

// "2026-05-04" for a local day; "05:41" and "2026-05-04 05:41" for an instant in local time,
// to the nearest minute.
std::string DayText(int64_t day);
std::string LocalClockText(const WallClock& clock, int64_t unixSeconds);
std::string LocalDateAndClockText(const WallClock& clock, int64_t unixSeconds);

}  // namespace warblex::host
