/*
 * Converts between instants, local days and calendar dates, and formats them as text. A local day
 * is a plain day number, got by adding the clock's UTC offset to the instant and dividing by the
 * length of a day; the date functions turn such numbers into dates and back. The zone's offset
 * always comes from the WallClock passed in, so the results follow that clock.
 */
#include "host/wall_clock.h"

#include <cstdio>

#include "platform/local_time.h"

namespace warblex::host {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Rounds down where plain division rounds towards zero: one second before 1970 is on day -1, not
// day 0.
int64_t FloorDivide(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

class SystemClock final : public WallClock {
  public:
    int64_t NowMilliseconds() const override { return platform::UnixMillisecondsNow(); }
    int32_t UtcOffsetSecondsAt(int64_t unixSeconds) const override {
        return platform::UtcOffsetSecondsAt(unixSeconds);
    }
};

}  // namespace

const WallClock& SystemWallClock() {
    static const SystemClock clock;
    return clock;
}

// The civil calendar's days, counted in eras of 400 years (H. Hinnant, "chrono-Compatible
// Low-Level Date Algorithms").
int64_t DayNumberOf(const CivilDate& date) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before. For 1970-01-01, y is 1969, the day of the year 306 and the day of the era
    // 135080, and the result is 0.
    const int64_t y = date.year - (date.month <= 2 ? 1 : 0);
    const int64_t era = FloorDivide(y, 400);
    const int64_t yearOfEra = y - era * 400;
    const int64_t m = date.month;
    const int64_t dayOfYear = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

CivilDate DateOfDayNumber(int64_t day) {
    const int64_t z = day + 719468;
    const int64_t era = FloorDivide(z, 146097);
    const int64_t dayOfEra = z - era * 146097;
    // Takes out the leap days before dividing, so the last day of an era, 146096, gives year 399
    // and not 400.
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    CivilDate date;
    date.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    // Month 0 is March, so 9 is December and 10 is January.
    date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    date.year = static_cast<int>(yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0));
    return date;
}

int64_t LocalDayOf(const WallClock& clock, int64_t unixSeconds) {
    return FloorDivide(unixSeconds + clock.UtcOffsetSecondsAt(unixSeconds), kSecondsPerDay);
}

int64_t InstantOfLocal(const WallClock& clock, int64_t day, int64_t secondsIntoDay) {
    const int64_t local = day * kSecondsPerDay + secondsIntoDay;
    // The offset that applies at the instant sought, found from a first guess.
    const int64_t guess = local - clock.UtcOffsetSecondsAt(local);
    // The first guess may use the offset from the wrong side of a clock change. If the offset goes
    // from 1 h to 2 h at 01:00 UTC, local 01:30 first gives 23:30 UTC; the offset there is 1 h,
    // which gives the right 00:30 UTC.
    return local - clock.UtcOffsetSecondsAt(guess);
}

std::string DayText(int64_t day) {
    const CivilDate date = DateOfDayNumber(day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::string LocalClockText(const WallClock& clock, int64_t unixSeconds) {
    // To the nearest minute, as almanacs give the times of sunrise and sunset.
    unixSeconds += 30;
    const int64_t local = unixSeconds + clock.UtcOffsetSecondsAt(unixSeconds);
    const int64_t seconds = local - FloorDivide(local, kSecondsPerDay) * kSecondsPerDay;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60));
    return text;
}

std::string LocalDateAndClockText(const WallClock& clock, int64_t unixSeconds) {
    // The day needs the same 30 seconds that LocalClockText adds for itself: 23:59:40 becomes
    // 00:00 of the next day.
    return DayText(LocalDayOf(clock, unixSeconds + 30)) + " " + LocalClockText(clock, unixSeconds);
}

}  // namespace warblex::host
