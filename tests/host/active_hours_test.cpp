// Active hours: the times of sunrise and sunset against published tables, windows over
// midnight and around the Sun, days without sunrise, and the session's faults in them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/active_hours.h"
#include "host/session_checks.h"
#include "host/session_parser.h"
#include "host/sun_times.h"
#include "host/wall_clock.h"
#include "test_clock.h"

namespace warblex::host {
namespace {

using hosttest::TestClock;

// Checks active hours from the bottom up: the instants of sunrise and sunset, the reading of day
// times, the calendar that turns windows into open and closed spans, and the session text that
// gives birds their windows. Local dates and times become instants in seconds through a clock with
// a fixed UTC offset, and results go back to local text through the same clock. The calendar cases
// build their windows with the real day time parser, so a fault there shows up in them too.
int64_t At(const WallClock& clock, int year, int month, int day, int hour, int minute) {
    return InstantOfLocal(clock, DayNumberOf({year, month, day}), (hour * 60 + minute) * 60);
}

// Published times of sunrise and sunset, to the minute, in the local time of the table:
// - AIP Netherlands, GEN 2.7 (LVNL, 2019): the uniform daylight period at 52°00'N 005°00'E,
//   in UTC, runs from 15 minutes before sunrise to 15 minutes after sunset; the rows here are
//   its start plus and its end minus those 15 minutes.
// - U.S. Naval Observatory, Astronomical Applications Department, "Sun and Moon Data for One
//   Day", Atlanta (33.8°N, 84.4°W), 6 September 2009, Eastern Daylight Time (UTC-4), as printed
//   in the PyEphem documentation ("Naval Observatory Risings and Settings").
// - Melbourne Planetarium (Museums Victoria), Skynotes December 2013: Melbourne (37°50'S,
//   145°E), Australian Eastern Daylight Time (UTC+11).
TEST(SunTimes, RiseAndSetAgreeWithPublishedTablesToTheMinute) {
    struct Case {
        const char* where;
        double latitude, longitude;
        int utcOffsetHours;
        int year, month, day;
        const char* rise;
        const char* set;
    };
    // South is negative, as west is for longitude. The divisor is 60.0 because 50 / 60 in integers
    // would give 0 and move the place to 37 degrees; as written it is -37.8333.
    constexpr double kMelbourne = -(37 + 50 / 60.0);
    const Case cases[] = {
        {"AIP NL", 52, 5, 0, 2019, 1, 1, "07:48", "15:39"},
        {"AIP NL", 52, 5, 0, 2019, 1, 15, "07:41", "15:58"},
        {"AIP NL", 52, 5, 0, 2019, 2, 15, "06:56", "16:53"},
        {"AIP NL", 52, 5, 0, 2019, 3, 21, "05:41", "17:54"},
        {"AIP NL", 52, 5, 0, 2019, 4, 15, "04:44", "18:37"},
        {"AIP NL", 52, 5, 0, 2019, 5, 15, "03:47", "19:27"},
        {"AIP NL", 52, 5, 0, 2019, 6, 21, "03:20", "20:04"},
        {"USNO Atlanta", 33.8, -84.4, -4, 2009, 9, 6, "07:15", "19:56"},
        {"Melbourne Planetarium", kMelbourne, 145, 11, 2013, 12, 1, "05:52", "20:26"},
        {"Melbourne Planetarium", kMelbourne, 145, 11, 2013, 12, 11, "05:51", "20:35"},
        {"Melbourne Planetarium", kMelbourne, 145, 11, 2013, 12, 21, "05:54", "20:42"},
        {"Melbourne Planetarium", kMelbourne, 145, 11, 2013, 12, 31, "06:00", "20:45"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.where) + " " + DayText(DayNumberOf({c.year, c.month, c.day})));
        const TestClock clock(0, c.utcOffsetHours * 3600);
        // The search covers the local day, not the UTC one. In Melbourne, at UTC+11, midnight of 1
        // December is 13:00 UTC on 30 November, and the sunrise at 05:52 is 18:52 UTC, still on 30
        // November. A search from midnight UTC would find the next day's sunrise instead.
        const int64_t midnight = At(clock, c.year, c.month, c.day, 0, 0);
        const SunEvents sun = FindSunEvents({c.latitude, c.longitude}, midnight, midnight + 86400);
        // Either event can be absent from a day, so both are checked before they are dereferenced.
        ASSERT_TRUE(sun.rise && sun.set);
        EXPECT_EQ(LocalClockText(clock, *sun.rise), c.rise);
        EXPECT_EQ(LocalClockText(clock, *sun.set), c.set);
    }
}

// Makes hours from pairs of start and end texts, keeping their order. Windows that name sunrise or
// sunset need the place passed as well; without it the location stays empty.
ActiveHours Hours(const std::vector<std::pair<const char*, const char*>>& windows,
                  std::optional<Location> where = std::nullopt) {
    ActiveHours hours;
    for (const auto& [start, end] : windows) {
        ActiveWindow window;
        std::string problem;
        // EXPECT and not ASSERT, since a function that returns a value cannot use the early return
        // of ASSERT. After a failure the window is still added, and the test goes on but counts as
        // failed.
        EXPECT_TRUE(ParseDayTime(start, window.start, problem)) << problem;
        EXPECT_TRUE(ParseDayTime(end, window.end, problem)) << problem;
        hours.windows.push_back(window);
    }
    hours.location = where;
    return hours;
}

TEST(ActiveHoursCalendar, WindowsOpenAtTheirStartAndCloseAtTheirEndAlsoOverMidnight) {
    struct Probe {
        int day, hour, minute;
        bool active;
    };
    struct Case {
        const char* what;
        ActiveHours hours;
        int utcOffsetHours;
        std::vector<Probe> probes;  // days of May 2026
    };
    // The probes sit on both sides of each edge: a start belongs to its window and an end does
    // not, so 09:29 is active and 09:30 is not. A window whose end is earlier than its start runs
    // into the next day, so 21:00 on the 4th lasts through 04:59 on the 5th. Around the Sun the
    // probes leave some slack: 19:09 is 49 s before sunset and 19:11 is 71 s after it.
    const Case cases[] = {
        {"two windows a day",
         Hours({{"05:00", "09:30"}, {"18:00", "21:00"}}),
         2,
         {{4, 4, 59, false},
          {4, 5, 0, true},
          {4, 9, 29, true},
          {4, 9, 30, false},
          {4, 18, 0, true},
          {4, 20, 59, true},
          {4, 21, 0, false}}},
        {"over midnight",
         Hours({{"21:00", "05:00"}}),
         -5,
         {{4, 20, 59, false},
          {4, 21, 0, true},
          {4, 23, 59, true},
          {5, 0, 30, true},
          {5, 4, 59, true},
          {5, 5, 0, false},
          {5, 12, 0, false}}},
        {"from sunset to sunrise, 52N 5E (sunset 19:09:49 UTC, sunrise 04:03:01 UTC)",
         Hours({{"sunset", "sunrise"}}, Location{52, 5}),
         0,
         {{4, 19, 9, false}, {4, 19, 11, true}, {5, 4, 2, true}, {5, 4, 4, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TestClock clock(0, c.utcOffsetHours * 3600);
        // One calendar answers the probes of a case in rising order of time, across midnight where
        // the case spans two days.
        ActiveHoursCalendar calendar(c.hours, clock);
        for (const Probe& p : c.probes) {
            SCOPED_TRACE(std::to_string(p.day) + " " + std::to_string(p.hour) + ":" +
                         std::to_string(p.minute));
            EXPECT_EQ(calendar.IsActive(At(clock, 2026, 5, p.day, p.hour, p.minute)), p.active);
        }
    }
}

TEST(ActiveHoursCalendar, TheNextChangeIsWhereTheUnionOfWindowsOpensOrCloses) {
    struct Case {
        const char* what;
        ActiveHours hours;
        int fromHour, fromMinute;  // 4 May 2026
        const char* change;        // local date and time, or "" for none in sight
    };
    // A change is an edge of the union, not of a single window. From 05:30, the end at 07:00 is
    // passed over when another window is already open or opens at that very minute, and the answer
    // is 08:00. When no window opens today any more, the search goes on to the next day.
    const Case cases[] = {
        {"the next window", Hours({{"05:00", "09:30"}, {"18:00", "21:00"}}), 12, 0,
         "2026-05-04 18:00"},
        {"tomorrow's first", Hours({{"05:00", "09:30"}, {"18:00", "21:00"}}), 21, 30,
         "2026-05-05 05:00"},
        {"overlapping windows close at the last end",
         Hours({{"05:00", "07:00"}, {"06:00", "08:00"}}), 5, 30, "2026-05-04 08:00"},
        {"windows that touch are one", Hours({{"05:00", "07:00"}, {"07:00", "08:00"}}), 5, 30,
         "2026-05-04 08:00"},
        {"midnight sun at 78N 15E: no sunrise for the whole search",
         Hours({{"sunrise", "sunset"}}, Location{78.2, 15.6}), 12, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TestClock clock(0, 3600);
        ActiveHoursCalendar calendar(c.hours, clock);
        const std::optional<int64_t> change =
            calendar.NextChange(At(clock, 2026, 5, 4, c.fromHour, c.fromMinute));
        // No change comes back as an empty optional, which becomes the empty text that the last
        // case expects.
        EXPECT_EQ(change ? LocalDateAndClockText(clock, *change) : std::string(), c.change);
    }
}

TEST(ActiveHoursCalendar, ADayWithoutSunriseLeavesItsWindowOutAndSaysWhy) {
    // Tromsø, 69.65N 18.96E: midnight sun at the June solstice, polar night at the December one.
    struct Case {
        int month;
        const char* why;
    };
    // The two solstices lack a sunrise for opposite reasons, and the note must tell them apart.
    for (const Case& c :
         {Case{6, "(the sun stays up all day)"}, Case{12, "(the sun stays down all day)"}}) {
        SCOPED_TRACE(c.month);
        const TestClock clock(0, 3600);
        // Only the first window depends on the Sun. The second shows that a missing sunrise drops
        // the window that needs it and not the whole day.
        ActiveHoursCalendar calendar(
            Hours({{"sunrise-00:30", "sunrise+03:00"}, {"02:00", "03:00"}}, Location{69.65, 18.96}),
            clock);
        const ActiveHoursCalendar::Day& day = calendar.DayPlan(DayNumberOf({2019, c.month, 21}));
        ASSERT_EQ(day.spans.size(), 1u);  // the clock window stays
        // Both ends of the dropped window refer to the missing sunrise, yet it gets a single note.
        ASSERT_EQ(day.notes.size(), 1u);
        const std::string& note = day.notes[0];
        EXPECT_NE(note.find("no sunrise on " + DayText(DayNumberOf({2019, c.month, 21})) +
                            " at 69.650N 18.960E"),
                  std::string::npos)
            << note;
        EXPECT_NE(note.find(c.why), std::string::npos) << note;
        EXPECT_NE(note.find("the window sunrise-00:30 to sunrise+03:00 is left out"),
                  std::string::npos)
            << note;
    }
}

TEST(ActiveHours, DayTimesReadAsWrittenOrAreRefused) {
    struct Good {
        const char* text;
        DayTime::Base base;
        // Minutes since midnight for a clock time, so 5:07 is 5 * 60 + 7 = 307; for a Sun time the
        // signed distance from the event, so "sunrise - 00:30" is -30.
        int32_t minutes;
    };
    // An hour may have one digit, and spaces may stand around the sign. An offset of 12:00 is the
    // largest taken here; 12:01 is among the refused texts below.
    const Good good[] = {
        {"05:00", DayTime::Base::Clock, 300},
        {"5:07", DayTime::Base::Clock, 307},
        {"00:00", DayTime::Base::Clock, 0},
        {"23:59", DayTime::Base::Clock, 1439},
        {"sunrise", DayTime::Base::Sunrise, 0},
        {"sunset", DayTime::Base::Sunset, 0},
        {"sunset+01:15", DayTime::Base::Sunset, 75},
        {"sunrise - 00:30", DayTime::Base::Sunrise, -30},
        {"sunrise+12:00", DayTime::Base::Sunrise, 720},
    };
    for (const Good& g : good) {
        SCOPED_TRACE(g.text);
        DayTime time;
        std::string problem;
        ASSERT_TRUE(ParseDayTime(g.text, time, problem)) << problem;
        EXPECT_EQ(time.base, g.base);
        EXPECT_EQ(time.minutes, g.minutes);
        // The text is kept as it was written, spaces included, rather than rebuilt from the base
        // and minutes.
        EXPECT_EQ(time.text, g.text);
    }
    for (const char* bad : {"24:00", "05:60", "5", "05:0", "105:00", "noon", "", "sunrise+",
                            "sunrise+1", "sunrise*01:00", "sunrise+12:01", "sunset-13:00",
                            "sunrise+00:60", "05:00pm", "sunrisex"}) {
        SCOPED_TRACE(bad);
        DayTime time;
        std::string problem;
        EXPECT_FALSE(ParseDayTime(bad, time, problem));
        // The quotation marks are part of the search, so the message must quote the whole refused
        // text; a lone 5 elsewhere in it would not do.
        EXPECT_NE(problem.find(std::string("\"") + bad + "\""), std::string::npos) << problem;
    }
}

TEST(ActiveHours, FaultsInTheSessionNameTheirLineAndKey) {
    const std::string input = "input = { module = \"M\", device = \"D\" }\n";
    const std::string robin = "[[bird]]\nName = \"Robin\"\n" + input;
    struct Case {
        const char* what;
        std::string text;
        int line;
        const char* key;
        const char* message;
    };
    const Case cases[] = {
        {"not a list", "ActiveHours = \"05:00\"\n" + robin, 1, "ActiveHours", "[start, end]"},
        {"an empty list", "ActiveHours = []\n" + robin, 1, "ActiveHours", "[start, end]"},
        {"three times", "ActiveHours = [[\"05:00\", \"06:00\", \"07:00\"]]\n" + robin, 1,
         "ActiveHours", "[start, end]"},
        {"a bad time", robin + "ActiveHours = [\n  [\"05:00\", \"25:00\"],\n]\n", 5, "ActiveHours",
         "\"25:00\" must be a clock time"},
        {"an empty window", robin + "ActiveHours = [[\"sunrise\", \"sunrise+00:00\"]]\n", 4,
         "ActiveHours", "ends where it begins"},
        {"the sun without a place", "ActiveHours = [[\"sunrise\", \"09:00\"]]\n" + robin, 1,
         "ActiveHours", "need a Location"},
        {"latitude beyond the pole", "Location = { latitude = 91, longitude = 5 }\n" + robin, 1,
         "Location.latitude", "-90 to 90"},
        {"longitude missing", robin + "Location = { latitude = 52 }\n", 4, "Location.longitude",
         "missing"},
        {"an unknown place key", robin + "Location = { lat = 52, longitude = 5 }\n", 4,
         "Location.lat", "unknown key"},
        {"hours of a slave",
         robin + "[[bird]]\nName = \"Wren\"\nMaster = \"Robin\"\n" + input +
             "ActiveHours = [[\"05:00\", \"06:00\"]]\n",
         8, "ActiveHours", "give the master"},
        {"hours of a direct-recording bird",
         robin + "Mode = [\"Active\", \"DirectRecording\"]\nActiveHours = [[\"05:00\", "
                 "\"06:00\"]]\n",
         5, "ActiveHours", "DirectRecord spans"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session session;
        // A fault may be found while parsing or in the check that follows; && runs the check only
        // on a session that parsed. Both fill the same error, so a case need not say which step
        // refuses it.
        SessionError error;
        EXPECT_FALSE(ParseSessionText(c.text, "/tmp/birds/s.toml", session, error) &&
                     CheckSession(session, error));
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.key, c.key);
        EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
    }
}

TEST(ActiveHours, BirdsKeepTheirOwnHoursOrTheSessionsAndFollowersKeepNone) {
    const std::string input = "input = { module = \"M\", device = \"D\" }\n";
    // The session's own keys must come before the first [[bird]], since TOML gives any key after a
    // table header to that table.
    const std::string text =
        "ActiveHours = [[\"sunrise-00:30\", \"sunrise+03:00\"]]\n"
        "Location = { latitude = 52.1, longitude = 5.2 }\n"
        "[[bird]]\nName = \"Robin\"\n" +
        input +
        "[[bird]]\nName = \"Owl\"\nActiveHours = [[\"21:00\", \"05:00\"]]\n"
        "Location = { latitude = -37.8, longitude = 145 }\n" +
        input + "[[bird]]\nName = \"Wren\"\nMaster = \"Robin\"\n" + input +
        "[[bird]]\nName = \"Jay\"\nMode = [\"Active\", \"DirectRecording\"]\n" + input;
    Session session;
    SessionError error;
    ASSERT_TRUE(ParseSessionText(text, "/tmp/birds/s.toml", session, error) &&
                CheckSession(session, error))
        << error.Text();
    ASSERT_EQ(session.birds.size(), 4u);
    // Robin names no hours, so the session's window and place apply. The optional is checked
    // before it is dereferenced.
    ASSERT_TRUE(session.birds[0].activeHours);
    EXPECT_EQ(session.birds[0].activeHours->Text(), "sunrise-00:30 to sunrise+03:00");
    EXPECT_EQ(LocationText(*session.birds[0].activeHours->location), "52.100N 5.200E");
    ASSERT_TRUE(session.birds[1].activeHours);
    EXPECT_EQ(session.birds[1].activeHours->Text(), "21:00 to 05:00");
    // Owl's own window and place replace the session's. The sign of a coordinate turns into a
    // letter, so -37.8 reads 37.800S.
    EXPECT_EQ(LocationText(*session.birds[1].activeHours->location), "37.800S 145.000E");
    // Wren has a master and Jay records directly; neither takes the session's hours, and the
    // session is still accepted. Only hours written on such a bird itself are a fault, as the
    // cases above show.
    EXPECT_FALSE(session.birds[2].activeHours);
    EXPECT_FALSE(session.birds[3].activeHours);
}

}  // namespace
}  // namespace warblex::host
