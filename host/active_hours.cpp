/*
 * Turns the text of active hours into times of day and those, one local day at a time, into spans
 * of Unix seconds. ParseDayTime fills one end of a window; ActiveHoursCalendar plans a day when it
 * is first asked for and keeps both the plan and the Sun's times. IsActive and NextChange answer
 * from the same day plans, so they agree on every boundary. Windows that follow the Sun need their
 * location set before the calendar is built.
 */
#include "host/active_hours.h"

#include <cmath>
#include <cstdio>
#include <set>

namespace warblex::host {
namespace {

constexpr int64_t kSecondsPerDay = 86400;
// IsActive and NextChange rely on this limit for how many days around a moment they plan; raise it
// and their ranges have to be worked out again.
constexpr int32_t kLongestSunOffsetMinutes = 12 * 60;

// "HH:MM" with HH of one or two digits and MM of two; false otherwise.
bool ReadHoursAndMinutes(std::string_view text, int32_t& hours, int32_t& minutes) {
    // "5:00" has its colon at 1 and four characters, "05:00" at 2 and five; another length means
    // missing or extra characters. Ranges are left to the caller, so "99:99" passes here.
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon > 2 || text.size() != colon + 3)
        return false;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    hours = 0;
    for (size_t i = 0; i < colon; ++i) {
        if (!digit(text[i]))
            return false;
        hours = hours * 10 + (text[i] - '0');
    }
    if (!digit(text[colon + 1]) || !digit(text[colon + 2]))
        return false;
    minutes = (text[colon + 1] - '0') * 10 + (text[colon + 2] - '0');
    return true;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

}  // namespace

bool ParseDayTime(std::string_view text, DayTime& out, std::string& problem) {
    out = DayTime{};
    // Kept untrimmed and set before the first return, because the error messages below quote it.
    out.text = std::string(text);
    const std::string_view term = Trimmed(text);
    int32_t hours = 0;
    int32_t minutes = 0;
    for (const auto& [name, base] :
         {std::pair{std::string_view("sunrise"), DayTime::Base::Sunrise},
          std::pair{std::string_view("sunset"), DayTime::Base::Sunset}}) {
        // Only the beginning has to match. What follows the name is judged as an offset, so
        // "sunrises" fails for want of a sign.
        if (term.substr(0, name.size()) != name)
            continue;
        out.base = base;
        const std::string_view offset = Trimmed(term.substr(name.size()));
        if (offset.empty())
            return true;
        const int32_t sign = offset.front() == '-' ? -1 : offset.front() == '+' ? 1 : 0;
        if (sign == 0 || !ReadHoursAndMinutes(Trimmed(offset.substr(1)), hours, minutes) ||
            minutes > 59) {
            problem = "\"" + out.text + "\" must be " + std::string(name) + " or " +
                      std::string(name) + "+HH:MM or " + std::string(name) + "-HH:MM";
            return false;
        }
        // "sunrise-00:30" gives -1 * (0 * 60 + 30) = -30 and "sunset+01:15" gives 75. An offset of
        // 12:00 is 720 and passes, 12:01 is 721 and fails.
        out.minutes = sign * (hours * 60 + minutes);
        if (std::abs(out.minutes) > kLongestSunOffsetMinutes) {
            problem = "\"" + out.text + "\": an offset from " + std::string(name) +
                      " may be at most 12:00";
            return false;
        }
        return true;
    }
    if (!ReadHoursAndMinutes(term, hours, minutes) || hours > 23 || minutes > 59) {
        problem = "\"" + out.text +
                  "\" must be a clock time from 00:00 to 23:59, or sunrise or sunset with an "
                  "offset such as sunrise-00:30";
        return false;
    }
    out.minutes = hours * 60 + minutes;
    return true;
}

bool ActiveHours::UsesTheSun() const {
    for (const ActiveWindow& window : windows) {
        if (window.start.base != DayTime::Base::Clock || window.end.base != DayTime::Base::Clock)
            return true;
    }
    return false;
}

std::string ActiveHours::Text() const {
    std::string text;
    for (const ActiveWindow& window : windows)
        text += (text.empty() ? "" : ", ") + window.Text();
    return text;
}

std::string LocationText(const Location& where) {
    char text[64];
    // The sign goes into the letter: latitude -33.8688 becomes "33.869S". Zero counts as N and E.
    std::snprintf(text, sizeof text, "%.3f%c %.3f%c", std::fabs(where.latitude),
                  where.latitude < 0 ? 'S' : 'N', std::fabs(where.longitude),
                  where.longitude < 0 ? 'W' : 'E');
    return text;
}

ActiveHoursCalendar::ActiveHoursCalendar(ActiveHours hours, const WallClock& clock)
    : hours_(std::move(hours)), clock_(clock) {}

const SunEvents& ActiveHoursCalendar::SunOn(int64_t day) {
    auto found = suns_.find(day);
    if (found == suns_.end()) {
        // Bounded by two local midnights and not by 86400 seconds, because a day on which the
        // clocks change is shorter or longer.
        const int64_t from = InstantOfLocal(clock_, day, 0);
        const int64_t to = InstantOfLocal(clock_, day + 1, 0);
        found = suns_.emplace(day, FindSunEvents(*hours_.location, from, to)).first;
    }
    // Entries of a std::map stay in place when others are added, so a reference from SunOn or
    // DayPlan outlasts later lookups.
    return found->second;
}

std::optional<int64_t> ActiveHoursCalendar::TimeOn(const DayTime& time, int64_t day,
                                                   std::string& note) {
    if (time.base == DayTime::Base::Clock)
        return InstantOfLocal(clock_, day, int64_t{time.minutes} * 60);
    const bool rise = time.base == DayTime::Base::Sunrise;
    const SunEvents& sun = SunOn(day);
    const std::optional<int64_t>& event = rise ? sun.rise : sun.set;
    // The offset moves the instant itself, so the result may lie on a neighbouring day: sunrise at
    // 06:00 with -720 minutes gives 18:00 the evening before.
    if (event)
        return *event + int64_t{time.minutes} * 60;
    note = std::string(rise ? "no sunrise" : "no sunset") + " on " + DayText(day) + " at " +
           LocationText(*hours_.location);
    if (sun.upThroughout)
        note += " (the sun stays up all day)";
    else if (sun.downThroughout)
        note += " (the sun stays down all day)";
    return std::nullopt;
}

const ActiveHoursCalendar::Day& ActiveHoursCalendar::DayPlan(int64_t day) {
    auto found = days_.find(day);
    if (found != days_.end())
        return found->second;
    Day plan;
    for (const ActiveWindow& window : hours_.windows) {
        std::string note;
        const std::optional<int64_t> start = TimeOn(window.start, day, note);
        std::optional<int64_t> end = start ? TimeOn(window.end, day, note) : std::nullopt;
        // For 21:00 to 05:00 the end on the same day comes first, so the next day's is taken, 8
        // hours after the start. Equal clock times give a window of a whole day.
        if (start && end && *end <= *start)
            end = TimeOn(window.end, day + 1, note);
        if (start && end && *end > *start) {
            plan.spans.push_back({*start, *end});
            continue;
        }
        // Both ends exist, yet even the next day's end is too early. With sunrise at 06:00 and
        // sunset at 18:00, sunset+12:00 starts at 06:00 tomorrow, while tomorrow's sunrise-12:00
        // is 18:00 today.
        if (note.empty())
            note = "on " + DayText(day) + " the window ends before it begins";
        plan.notes.push_back(note + ": the window " + window.Text() + " is left out");
    }
    return days_.emplace(day, std::move(plan)).first->second;
}

bool ActiveHoursCalendar::IsActive(int64_t unixSeconds) {
    // A window that begins on a day starts at most 12 hours before that day and ends at most
    // the day after, 12 hours past its end.
    const int64_t today = LocalDayOf(clock_, unixSeconds);
    for (int64_t day = today - 2; day <= today + 1; ++day) {
        for (const Span& span : DayPlan(day).spans) {
            // The end is exclusive, so windows that touch, such as 05:00 to 09:00 and 09:00 to
            // 12:00, leave no gap and NextChange finds no change at 09:00.
            if (span.start <= unixSeconds && unixSeconds < span.end)
                return true;
        }
    }
    return false;
}

std::optional<int64_t> ActiveHoursCalendar::NextChange(int64_t unixSeconds) {
    const bool active = IsActive(unixSeconds);
    const int64_t today = LocalDayOf(clock_, unixSeconds);
    // Spans of different days can interleave, so their moments are sorted before they are tried;
    // one shared by two spans is tried once.
    std::set<int64_t> pending;
    int64_t added = today - 2;
    for (int64_t day = today - 2; day <= today + kSearchDays; ++day) {
        // Every span that begins three days on or later lies after the end of `day` + 1, so
        // the moments up to then are all known.
        for (; added <= day + 3; ++added) {
            for (const Span& span : DayPlan(added).spans) {
                for (const int64_t moment : {span.start, span.end}) {
                    if (moment > unixSeconds)
                        pending.insert(moment);
                }
            }
        }
        const int64_t known = (day + 1) * kSecondsPerDay;
        while (!pending.empty() && *pending.begin() <= known) {
            const int64_t moment = *pending.begin();
            pending.erase(pending.begin());
            if (IsActive(moment) != active)
                return moment;
        }
    }
    // Reached, for instance, with a window from 00:00 to 00:00, whose daily spans join and never
    // close.
    return std::nullopt;
}

}  // namespace warblex::host
