#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/active_hours.h"
#include "host/wall_clock.h"

namespace warblex::host {

class HostBird;

// Keeps the birds that have active hours to them: outside its windows a bird's new recordings
// are held back (Bird::HoldNewRecordings; a recording under way ends by its own rule and is
// kept when it qualifies), and the bird says so in its status lines when the run starts and
// whenever a window opens or closes, with the time of the next change, and on each day that
// leaves a window out (no sunrise or sunset at the place). It counts how long each bird was
// held back.
//
// Host's thread only; the clock is asked on every Check.
class ActiveHoursWatch {
  public:
    // The bit this watch holds birds with (Bird::HoldNewRecordings).
    static constexpr uint32_t kHoldReason = 1u << 0;

    explicit ActiveHoursWatch(const WallClock& clock) : clock_(clock) {}

    void Watch(HostBird& bird, const ActiveHours& hours);
    // Holds back every bird that is outside its hours now, without a word: before the engine
    // starts, so that not even its first blocks start a recording.
    void HoldBeforeStart();
    // Each bird's first status line: inside its hours or not, and until when. Once the engine
    // runs (its start clears the status lines before).
    void ReportStart();
    // Holds or releases the birds whose windows closed or opened since the last call.
    void Check();
    // Counts the time up to now; the end of the run.
    void Finish();

    // The hours of a bird watched here ("" for another), and how long it was held back.
    std::string HoursOf(const HostBird& bird) const;
    double SecondsHeld(const HostBird& bird) const;

  private:
    struct Watched {
        HostBird* bird;
        std::unique_ptr<ActiveHoursCalendar> calendar;
        bool held = false;
        std::optional<int64_t> nextChange;  // Unix seconds
        int64_t since = 0;                  // milliseconds; held time counted up to here
        int64_t notedDay = INT64_MIN;       // the local day whose left-out windows were told
        double secondsHeld = 0;
    };

    void Apply(Watched& watched, int64_t nowSeconds);
    void Count(Watched& watched, int64_t nowMs);
    void Say(Watched& watched, const std::string& text);
    std::string Until(Watched& watched, int64_t nowSeconds) const;
    const Watched* Find(const HostBird& bird) const;

    const WallClock& clock_;
    std::vector<Watched> birds_;
};

}  // namespace warblex::host
