#pragma once

#include <cstdint>
#include <optional>

namespace warblex::host {

// A place on the Earth, in degrees: latitude north positive, longitude east positive.
struct Location {
    double latitude = 0;
    double longitude = 0;
};

// The sunrise and sunset between two instants at a place, as almanacs give them: the moment the
// Sun's upper limb meets a level horizon, with the standard refraction (the Sun's centre 50
// minutes of arc below the horizon).
struct SunEvents {
    std::optional<int64_t> rise;  // Unix seconds; the first rise, when there is one
    std::optional<int64_t> set;   // the first set
    bool upThroughout = false;    // no rise or set: the Sun stayed up the whole time
    bool downThroughout = false;  // ... or stayed down
};

// Finds the Sun's rise and set between `from` and `to` (Unix seconds, a day or so apart), to
// the second, from the Sun's places that libnova computes.
SunEvents FindSunEvents(const Location& where, int64_t from, int64_t to);

}  // namespace warblex::host
