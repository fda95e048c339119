/*
 * Prints, bird by bird, what a run would do, as text on the given stream. PrintDryRun goes through
 * the plans in order and reads the settings from each plan's session bird. WhatItDoes turns the
 * mode bits into one phrase, and PrintHours adds the coming days for a bird that has active hours.
 */
#include "host/dry_run.h"

#include "birds/bird_settings.h"
#include "host/active_hours.h"
#include "host/console_text.h"

namespace warblex::host {
namespace {

// The first matching test wins, so the order ranks the flags: a bird with Active, MonitorOnly and
// Slave all set reads as watched only.
std::string WhatItDoes(const SessionBird& bird) {
    if ((bird.mode & BirdMode::Active) == 0)
        return "not Active: left out of the run";
    if ((bird.mode & BirdMode::MonitorOnly) != 0)
        return "watched only (MonitorOnly): writes no files";
    if ((bird.mode & BirdMode::DirectRecording) != 0)
        return "records on command (DirectRecording)";
    if ((bird.mode & BirdMode::Slave) != 0)
        return "records when \"" + ConsoleText(bird.master) + "\" does";
    return "records on peaks";
}

void PrintHours(const ActiveHours& hours, const WallClock& clock, std::ostream& out) {
    out << "    active hours: " << ConsoleText(hours.Text());
    if (hours.UsesTheSun())
        out << " at " << LocationText(*hours.location);
    out << "\n";
    ActiveHoursCalendar calendar(hours, clock);
    // The clock counts milliseconds and the calendar seconds: 1500 becomes 1.
    const int64_t now = clock.NowMilliseconds() / 1000;
    const int64_t today = LocalDayOf(clock, now);
    for (int64_t day = today; day < today + kDryRunDays; ++day) {
        const ActiveHoursCalendar::Day& plan = calendar.DayPlan(day);
        out << "      " << DayText(day) << " ";
        if (plan.spans.empty())
            out << " none";
        for (size_t i = 0; i < plan.spans.size(); ++i) {
            const ActiveHoursCalendar::Span& span = plan.spans[i];
            out << (i == 0 ? " " : ", ") << LocalClockText(clock, span.start) << " to "
                << LocalClockText(clock, span.end);
            // A span may run past midnight. One from 22:00 to 05:00 gets the day of its end in
            // brackets, so that the end does not read as earlier than the start.
            if (LocalDayOf(clock, span.end) != LocalDayOf(clock, span.start))
                out << " (" << DayText(LocalDayOf(clock, span.end)) << ")";
        }
        out << "\n";
        for (const std::string& note : plan.notes)
            out << "        " << note << "\n";
    }
    const bool active = calendar.IsActive(now);
    // Asked for the same second as IsActive, so the state and the time it lasts until belong
    // together.
    const std::optional<int64_t> change = calendar.NextChange(now);
    out << "      now (" << LocalDateAndClockText(clock, now)
        << "): " << (active ? "within them" : "outside them");
    if (change)
        out << " until " << LocalDateAndClockText(clock, *change) << "\n";
    else
        out << " for the next " << ActiveHoursCalendar::kSearchDays << " days\n";
}

}  // namespace

void PrintDryRun(const Session& session, const std::vector<BirdPlan>& plans, const WallClock& clock,
                 std::ostream& out) {
    out << "Dry run of " << ConsoleText(session.file) << ": " << plans.size()
        << (plans.size() == 1 ? " bird" : " birds") << "; nothing is created or started.\n";
    for (const BirdPlan& plan : plans) {
        const SessionBird& bird = *plan.spec;
        out << ConsoleText(bird.name) << ": " << WhatItDoes(bird) << "\n";
        // This is the device as the session names it, not the resolved one in plan.input. A bird
        // without a channel shows 0.
        out << "    input: " << ConsoleText(bird.input->device) << ", channel "
            << (bird.input->channel ? ConsoleText(bird.input->channel->Text()) : "0") << "\n";
        if (plan.writesFiles) {
            out << "    files: " << ConsoleText(plan.tempPath) << ", kept in "
                << ConsoleText(plan.completedPath) << "\n";
        }
        // A bird without hours is shown as always active only when neither DirectRecording nor
        // Slave is set; with either flag it gets no hours line.
        if (bird.activeHours)
            PrintHours(*bird.activeHours, clock, out);
        else if ((bird.mode & (BirdMode::DirectRecording | BirdMode::Slave)) == 0)
            out << "    active hours: always\n";
    }
}

}  // namespace warblex::host
