/*
 * Holds back and releases the birds' new recordings as their windows close and open, and adds up
 * the time held. Each bird has its own calendar; Apply brings a bird to the state of the moment,
 * and Count books the time since the last count under the state before it. The calls go in this
 * order: Watch, HoldBeforeStart, the engine's start, ReportStart, then Check repeatedly and Finish
 * at the end.
 */
#include "host/active_hours_watch.h"

#include "host/host_bird.h"

namespace warblex::host {
namespace {

int64_t SecondsOf(int64_t ms) {
    // Rounds down for negative times too: -1 ms gives -1 and -1001 ms gives -2, where plain
    // division would give 0 and -1.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

}  // namespace

void ActiveHoursWatch::Watch(HostBird& bird, const ActiveHours& hours) {
    Watched watched;
    // Find compares this address as well, so the bird has to stay where it is for as long as the
    // watch is used.
    watched.bird = &bird;
    watched.calendar = std::make_unique<ActiveHoursCalendar>(hours, clock_);
    birds_.push_back(std::move(watched));
}

void ActiveHoursWatch::HoldBeforeStart() {
    const int64_t nowMs = clock_.NowMilliseconds();
    for (Watched& watched : birds_) {
        // Held time runs from here; without this the first Count of a held bird would measure from
        // 0.
        watched.since = nowMs;
        watched.held = !watched.calendar->IsActive(SecondsOf(nowMs));
        watched.bird->Get().HoldNewRecordings(kHoldReason, watched.held);
    }
}

void ActiveHoursWatch::ReportStart() {
    const int64_t nowMs = clock_.NowMilliseconds();
    const int64_t now = SecondsOf(nowMs);
    for (Watched& watched : birds_) {
        // Counted before Apply, which may change `held`: the time up to now belongs to the state
        // that lasted until now.
        Count(watched, nowMs);
        Apply(watched, now);
        watched.nextChange = watched.calendar->NextChange(now);
        Say(watched, std::string(watched.held ? "outside its active hours ("
                                              : "within its active "
                                                "hours (") +
                         watched.calendar->Hours().Text() + "): " + Until(watched, now));
    }
}

void ActiveHoursWatch::Check() {
    const int64_t nowMs = clock_.NowMilliseconds();
    const int64_t now = SecondsOf(nowMs);
    for (Watched& watched : birds_) {
        Count(watched, nowMs);
        const bool newDay = LocalDayOf(clock_, now) != watched.notedDay;
        const bool due = watched.nextChange && now >= *watched.nextChange;
        if (!newDay && !due)
            continue;
        const bool wasHeld = watched.held;
        Apply(watched, now);
        // A new day without a change: the next change stays where it was, unless none was in
        // sight (the search looks a day further now).
        if (!due && watched.held == wasHeld && watched.nextChange)
            continue;
        // Also needed when a change passed without effect. With checks at 04:59 and 09:01 around a
        // window from 05:00 to 09:00 the bird stays held and says nothing, but its next change
        // must move on.
        watched.nextChange = watched.calendar->NextChange(now);
        if (watched.held != wasHeld) {
            Say(watched, std::string(watched.held ? "active hours end: " : "active hours begin: ") +
                             Until(watched, now) +
                             (watched.held ? "; a recording under way ends by its own rule" : ""));
        }
    }
}

void ActiveHoursWatch::Finish() {
    const int64_t nowMs = clock_.NowMilliseconds();
    for (Watched& watched : birds_)
        Count(watched, nowMs);
}

void ActiveHoursWatch::Apply(Watched& watched, int64_t nowSeconds) {
    const int64_t today = LocalDayOf(clock_, nowSeconds);
    // The notes are told once per local day. `notedDay` starts at INT64_MIN, so the first Apply
    // tells them too.
    if (today != watched.notedDay) {
        watched.notedDay = today;
        for (const std::string& note : watched.calendar->DayPlan(today).notes)
            Say(watched, note);
    }
    watched.held = !watched.calendar->IsActive(nowSeconds);
    watched.bird->Get().HoldNewRecordings(kHoldReason, watched.held);
}

void ActiveHoursWatch::Count(Watched& watched, int64_t nowMs) {
    // From 10000 to 12500 ms adds 2.5 s. A clock set back adds nothing, and counting goes on from
    // its new reading.
    if (watched.held && nowMs > watched.since)
        watched.secondsHeld += static_cast<double>(nowMs - watched.since) / 1000.0;
    watched.since = nowMs;
}

void ActiveHoursWatch::Say(Watched& watched, const std::string& text) {
    watched.bird->Get().AddStatus(text, true);
}

// Reads `held` and `nextChange`, so callers bring both up to date first. A change on another local
// day is given with its date, as a clock time alone would be taken for today's.
std::string ActiveHoursWatch::Until(Watched& watched, int64_t nowSeconds) const {
    const std::string what = watched.held ? "no new recordings" : "recording";
    if (!watched.nextChange) {
        return what + (watched.held ? ": no active hours" : " throughout") + " in the next " +
               std::to_string(ActiveHoursCalendar::kSearchDays) + " days";
    }
    const bool sameDay = LocalDayOf(clock_, *watched.nextChange) == LocalDayOf(clock_, nowSeconds);
    return what + " until " +
           (sameDay ? LocalClockText(clock_, *watched.nextChange)
                    : LocalDateAndClockText(clock_, *watched.nextChange));
}

const ActiveHoursWatch::Watched* ActiveHoursWatch::Find(const HostBird& bird) const {
    for (const Watched& watched : birds_) {
        if (watched.bird == &bird)
            return &watched;
    }
    return nullptr;
}

std::string ActiveHoursWatch::HoursOf(const HostBird& bird) const {
    const Watched* watched = Find(bird);
    return watched != nullptr ? watched->calendar->Hours().Text() : std::string();
}

// Reaches up to the last ReportStart, Check or Finish, not to the moment of the call.
double ActiveHoursWatch::SecondsHeld(const HostBird& bird) const {
    const Watched* watched = Find(bird);
    return watched != nullptr ? watched->secondsHeld : 0.0;
}

}  // namespace warblex::host
