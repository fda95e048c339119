#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/sun_times.h"
#include "host/wall_clock.h"

namespace warblex::host {

// One end of an active window: a local clock time, or a time before or after sunrise or
// sunset.
struct DayTime {
    enum class Base { Clock, Sunrise, Sunset };
    Base base = Base::Clock;
    // Clock: minutes after local midnight (0 to 1439). Sunrise, sunset: minutes after the
    // event (-720 to 720).
    int32_t minutes = 0;
    std::string text;  // as the session writes it

    bool operator==(const DayTime& other) const {
        return base == other.base && minutes == other.minutes;
    }
};

// Reads "05:00", "sunrise", "sunset", "sunrise-00:30", "sunset+01:15". False with `problem`
// (what is wrong, for a session error) otherwise.
bool ParseDayTime(std::string_view text, DayTime& out, std::string& problem);

// A window of active hours: from `start` to the first `end` after it, so a window whose end
// comes before its start on the clock (["21:00", "05:00"]) runs over midnight.
struct ActiveWindow {
    DayTime start;
    DayTime end;
    int line = 0;

    std::string Text() const { return start.text + " to " + end.text; }
};

// The windows in which a bird may start recordings, and the place whose sunrise and sunset
// they may follow.
struct ActiveHours {
    std::vector<ActiveWindow> windows;
    std::optional<Location> location;
    int line = 0;

    bool UsesTheSun() const;
    // "05:00 to 09:30, 18:00 to 21:00"
    std::string Text() const;
};

// "52.100N 5.200E"
std::string LocationText(const Location& where);

// When the windows of one bird are open, in the local time of `clock`. The windows are worked
// out day by day (a day's sunrise and sunset once) and kept.
//
// Host's thread only.
class ActiveHoursCalendar {
  public:
    // How far ahead NextChange looks, in days.
    static constexpr int kSearchDays = 60;

    struct Span {
        int64_t start;  // Unix seconds
        int64_t end;    // the first second after the window
    };
    // The windows that begin on one local day, in the order of the session, and a note for
    // every window left out that day (no sunrise or sunset at the place).
    struct Day {
        std::vector<Span> spans;
        std::vector<std::string> notes;
    };

    ActiveHoursCalendar(ActiveHours hours, const WallClock& clock);

    const Day& DayPlan(int64_t day);
    bool IsActive(int64_t unixSeconds);
    // The first moment after `unixSeconds` at which IsActive changes, within kSearchDays.
    std::optional<int64_t> NextChange(int64_t unixSeconds);

    const ActiveHours& Hours() const { return hours_; }

  private:
    // When `time` falls on local day `day`, or nothing (with `note` saying why) when the Sun
    // does not rise or set that day.
    std::optional<int64_t> TimeOn(const DayTime& time, int64_t day, std::string& note);
    const SunEvents& SunOn(int64_t day);

    const ActiveHours hours_;
    const WallClock& clock_;
    std::map<int64_t, Day> days_;
    std::map<int64_t, SunEvents> suns_;
};

}  // namespace warblex::host
